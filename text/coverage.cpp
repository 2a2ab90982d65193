// Which encodings a font can show, asked of the font's character map one unit at a time.
#include "text/coverage.h"
#include <vector>
#include "core/state.h"
#include "text/bookcode.h"

namespace {

constexpr int kLetterCount = 27;
constexpr WCHAR kFirstNonAscii = 0x0080;

// The units a font must have for the encoding, each once: under 1488 those of what the page shows,
// which is the letters alone when the points are hidden.
std::vector<WCHAR> RequiredUnits(int32_t base, bool hidePoints) {
    std::vector<WCHAR> units;
    auto add = [&units](WCHAR u) {
        if (u < kFirstNonAscii) return;
        for (WCHAR have : units)
            if (have == u) return;
        units.push_back(u);
    };
    if (base == kBaseUnicode) {
        for (int code = kFirstTableCode; code <= kLastTableCode; ++code) {
            const uint8_t shown = hidePoints ? BareCode(uint8_t(code)) : uint8_t(code);
            if (shown < kFirstTableCode || shown > kLastTableCode) continue;
            add(UnicodePairTable[shown - kFirstTableCode][0]);
            add(UnicodePairTable[shown - kFirstTableCode][1]);
        }
    } else {
        for (int i = 0; i < kLetterCount; ++i) units.push_back(WCHAR(base + i));
    }
    return units;
}

bool FontShows(HDC dc, int32_t base, bool hidePoints) {
    std::vector<WCHAR> units = RequiredUnits(base, hidePoints);
    std::vector<WORD> glyphs(units.size());
    if (GetGlyphIndicesW(dc, units.data(), int(units.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
        return false;
    for (WORD g : glyphs)
        if (g == 0xFFFF) return false;
    return true;
}

bool FaceShows(const WCHAR* face, int32_t base, bool hidePoints) {
    LOGFONTW lf{};
    for (int i = 0; face && i < LF_FACESIZE - 1 && face[i]; ++i) lf.lfFaceName[i] = face[i];
    lf.lfHeight = -16;   // any size: the character map is the same at every size
    lf.lfWeight = FW_NORMAL;
    HFONT font = CreateFontIndirectW(&lf);
    if (!font) return false;
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    bool shows = FontShows(dc, base, hidePoints);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return shows;
}

}   // namespace

bool FontShowsEncoding(HDC dc, int32_t base) { return FontShows(dc, base, AppState.HidePoints); }

bool FaceShowsEncoding(const WCHAR* face, int32_t base) { return FaceShows(face, base, AppState.HidePoints); }

bool FaceShowsPoints(const WCHAR* face) { return FaceShows(face, AppState.Font.FontAsciiBase, false); }
