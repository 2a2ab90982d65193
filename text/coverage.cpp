// Which encodings a font can show, asked of the font's character map one unit at a time.
#include "text/coverage.h"
#include <vector>
#include "text/bookcode.h"

namespace {

constexpr int kLetterCount = 27;
constexpr WCHAR kFirstNonAscii = 0x0080;

// The units a font must have for the encoding, each once.
std::vector<WCHAR> RequiredUnits(int32_t base) {
    std::vector<WCHAR> units;
    auto add = [&units](WCHAR u) {
        if (u < kFirstNonAscii) return;
        for (WCHAR have : units)
            if (have == u) return;
        units.push_back(u);
    };
    if (base == kBaseUnicode) {
        for (int i = 0; i < kTableCodes; ++i) {
            add(UnicodePairTable[i][0]);
            add(UnicodePairTable[i][1]);
        }
    } else {
        for (int i = 0; i < kLetterCount; ++i) units.push_back(WCHAR(base + i));
    }
    return units;
}

}  // namespace

bool FontShowsEncoding(HDC dc, int32_t base) {
    std::vector<WCHAR> units = RequiredUnits(base);
    std::vector<WORD> glyphs(units.size());
    if (GetGlyphIndicesW(dc, units.data(), int(units.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
        return false;
    for (WORD g : glyphs)
        if (g == 0xFFFF) return false;
    return true;
}

bool FaceShowsEncoding(const WCHAR* face, int32_t base) {
    LOGFONTW lf{};
    for (int i = 0; face && i < LF_FACESIZE - 1 && face[i]; ++i) lf.lfFaceName[i] = face[i];
    lf.lfHeight = -16;   // any size: the character map is the same at every size
    lf.lfWeight = FW_NORMAL;
    HFONT font = CreateFontIndirectW(&lf);
    if (!font) return false;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    bool shows = FontShowsEncoding(dc, base);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return shows;
}
