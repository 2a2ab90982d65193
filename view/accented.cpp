// The verses' cantillation marks on the page.
#include "view/accented.h"
#include <algorithm>
#include <cstring>
#include <utility>
#include "book/accents.h"
#include "book/scroll.h"
#include "platform/shaped.h"
#include "text/bookcode.h"
#include "text/logical.h"
#include "text/marks.h"

namespace {

constexpr uint8_t kSpace = 0x20;

bool HasHangingNumber(const uint8_t* record) {
    return !IsRuleRecord(RecordStyle(record)) && RecordHangCount(RecordSecondByte(record)) != 0;
}

// Codes in reading order as the page shows them (hidden points left out).
std::u16string ShownLogical(const uint8_t* codes, int32_t count) {
    std::vector<uint8_t> shown;
    for (int32_t i = 0; i < count; ++i)
        if (const uint8_t code = ShownCode(codes[i])) shown.push_back(code);
    std::u16string out(shown.size() * kLogicalUnitsPerCode + 1, u'\0');
    out.resize(size_t(ToLogicalUnicode(shown.data(), int(shown.size()), true, out.data())));
    return out;
}

int LettersIn(const std::u16string& s) {
    int n = 0;
    for (char16_t u : s) n += IsHebrewLetter(u) ? 1 : 0;
    return n;
}

// The cantillation marks and meteg on a tall letter with a vowel below, and on the letter that reaches
// lowest, and every point under a letter: the farthest anything a line with marks draws goes (its words
// without marks draw their points unshaped).
std::u16string MarksSample() {
    static const char16_t kUsed[] =
        u"\u0591\u0592\u0593\u0594\u0595\u0596\u0597\u0598\u0599\u059A\u059B\u059C\u059D"
        u"\u059E\u059F\u05A0\u05A1\u05A3\u05A4\u05A5\u05A6\u05A7\u05A8\u05A9\u05AA\u05AE"
        u"\u05BD\u05C4";
    static const char16_t kPoints[] = u"\u05B0\u05B1\u05B2\u05B3\u05B4\u05B5\u05B6\u05B7\u05B8\u05B9\u05BB";
    std::u16string s;
    for (const char16_t* point = kPoints; *point; ++point) {
        s += u'\u05D3';
        s += *point;
        s += u' ';
    }
    for (const char16_t* m = kUsed; *m; ++m) {
        const WCHAR mark = *m;
        s += u'\u05DC';
        s += u'\u05B2';
        s += mark;
        s += u'\u05DF';
        s += mark;
        s += u' ';
    }
    return s;
}

}   // namespace

bool DrawsMarks(HDC dc) { return MarksShown() && CanShapeText(dc) && DcInksCharacter(dc, kProbeMark); }

const uint8_t* ShownVerseMarks(const ReadingView* view, const uint8_t* record) {
    if (!view || !view->Text || !HasHangingNumber(record)) return nullptr;
    // Asked with the record's own font, as the page draws it: copy asks outside a paint too.
    HGDIOBJ previous = SelectVariant(const_cast<ReadingView*>(view), RecordStyle(record));
    // The scroll's letters carry their upper dots whatever the cantillation switch says.
    const bool scroll = ScrollShown();
    const bool draws = scroll ? CanShapeText(view->Dc) : DrawsMarks(view->Dc);
    SelectObject(view->Dc, previous);
    if (!draws) return nullptr;
    int verse = 0;
    for (const uint8_t* r = view->Text; !IsStreamEnd(r) && r <= record; r = NextRecord(r)) verse += HasHangingNumber(r);
    return scroll ? ScrollVerseDots(view->Chapter, verse) : ChapterVerseMarks(view->Chapter, verse);
}

bool FaceDrawsMarks(const WCHAR* face) {
    static std::vector<std::pair<std::u16string, bool>> known;
    const std::u16string name = face ? face : u"";
    for (const auto& k : known)
        if (k.first == name) return k.second;
    const bool draws = !name.empty() && FaceInksCharacter(name.c_str(), kProbeMark);
    known.emplace_back(name, draws);
    return draws;
}

namespace {

int CollectFaceThatDrawsMarks(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD, LPARAM list) {
    auto* faces = reinterpret_cast<std::u16string*>(list);
    if (metrics->tmCharSet == HEBREW_CHARSET && FaceDrawsMarks(font->lfFaceName)) {
        if (!faces->empty()) *faces += u", ";
        *faces += font->lfFaceName;
    }
    return 1;
}

}   // namespace

std::u16string FacesThatDrawMarks() {
    std::u16string faces;
    HDC dc = GetDC(nullptr);
    EnumFontsW(dc, nullptr, CollectFaceThatDrawsMarks, reinterpret_cast<LPARAM>(&faces));
    ReleaseDC(nullptr, dc);
    return faces;
}

MarksReach MarksRoom(HDC dc) {
    MarksReach room{0, 0};
    if (!DrawsMarks(dc)) return room;
    static const std::u16string sample = MarksSample();
    ShapedInkBeyondCell(dc, sample.c_str(), int(sample.size()), &room.Above, &room.Below);
    return room;
}

std::vector<AccentedWord> AccentedWords(const uint8_t* record, const uint8_t* marks, const uint8_t* run,
                                        int32_t count) {
    std::vector<AccentedWord> words;
    // The verse's words end where its hanging number, the record's last word, begins.
    const uint8_t* body = RecordText(record);
    const uint8_t* number = body + RecordTextLength(record);
    while (number > body && number[-1] != kSpace) --number;
    // Reading order runs from the run's right end: the letters read before it are those after it.
    int before = run + count < number ? LettersIn(ShownLogical(run + count, int32_t(number - (run + count)))) : 0;
    for (int32_t to = count; to > 0;) {
        while (to > 0 && run[to - 1] == kSpace) --to;
        int32_t from = to;
        while (from > 0 && run[from - 1] != kSpace) --from;
        if (from == to) break;
        const std::u16string plain = ShownLogical(run + from, to - from);
        std::u16string text(plain.size() + size_t(CountMarks(marks)) + 1, u'\0');
        text.resize(size_t(InsertMarks(plain.data(), int(plain.size()), marks, before, text.data())));
        words.push_back(AccentedWord{from, to, text.size() > plain.size() ? text : std::u16string()});
        before += LettersIn(plain);
        to = from;
    }
    return words;
}
