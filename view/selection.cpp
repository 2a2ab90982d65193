// Selecting words with the mouse, and the selection's text for the clipboard.
//
// Right-to-left records are stored in display order, so reading runs from a record's last code to its
// first. A code's reading key is where it stands when the record is read; the keys of a record fill the
// record's own offsets, so keys of different records compare as the records do, and the selection (from
// its first to its last code in reading order) covers one stored stretch of each record it meets.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "book/reference.h"
#include "book/scroll.h"
#include "book/store.h"
#include "core/strings.h"
#include "text/bookcode.h"
#include "text/glyphs.h"
#include "text/logical.h"
#include "text/marks.h"
#include "view/accented.h"
#include "view/reading_text.h"

namespace {

constexpr uint8_t kSpace = 0x20;

// The record whose text holds the offset (its end included, where a one-word row points), or nullptr.
const uint8_t* RecordAt(const uint8_t* text, uint16_t offset) {
    const uint8_t* at = text + offset;
    for (const uint8_t* r = text; !IsStreamEnd(r); r = NextRecord(r)) {
        if (at < RecordText(r)) return nullptr;
        if (at <= RecordText(r) + RecordTextLength(r)) return r;
    }
    return nullptr;
}

bool RightToLeft(const uint8_t* record) { return (RecordStyle(record) & StyleRightToLeft) != 0; }
uint16_t BodyStart(const uint8_t* text, const uint8_t* record) { return RecordOffset(text, RecordText(record)); }

// A code's reading key; the same formula turns a key back into the offset.
uint16_t ReadingKey(const uint8_t* text, const uint8_t* record, uint16_t offset) {
    if (!RightToLeft(record)) return offset;
    return uint16_t(2 * BodyStart(text, record) + RecordTextLength(record) - 1 - offset);
}

// A verse: a right-to-left record whose last stored word (the first read) hangs as its number. Returns
// the offset where that word starts, or 0 for a record without one.
uint16_t VerseNumberStart(const uint8_t* text, const uint8_t* record) {
    if (IsRuleRecord(RecordStyle(record)) || !RightToLeft(record)) return 0;
    const uint8_t* body = RecordText(record);
    if (RecordHangCount(RecordSecondByte(record)) == 0 || body[0] == kSpace || body[0] == 0) return 0;
    const uint8_t* p = body + RecordTextLength(record);
    while (p > body && p[-1] != kSpace) --p;
    return RecordOffset(text, p);
}

bool IsSeparator(uint8_t code, bool lettersOnly) {
    if (code == kSpace || code == 0) return true;
    if (!lettersOnly) return false;
    return code == '-' || code == ':' || code == '|' || code == '[' || code == ']' || code == '(' || code == ')';
}

int DisplayLinesOf(const LineEntry& row) { return (row.Style & StyleExtraLine) ? 2 : 1; }

// The row that FirstLine shows at the top (the row after a blank line that FirstLine names).
const LineEntry* TopRow(const ReadingView* view) {
    int d = 0;
    const LineEntry* row = view->Lines;
    while (row->Style != 0 && d < view->FirstLine) d += DisplayLinesOf(*row++);
    return row;
}

// What the page shows of the codes, in reading order: the letters alone while the points are hidden.
std::u16string Logical(const uint8_t* codes, int count, bool rightToLeft) {
    if (count <= 0) return std::u16string();
    std::vector<uint8_t> shown;
    for (int i = 0; i < count; ++i)
        if (const uint8_t code = ShownCode(codes[i])) shown.push_back(code);
    if (shown.empty()) return std::u16string();
    std::u16string out(shown.size() * kLogicalUnitsPerCode + 1, u'\0');
    out.resize(size_t(ToLogicalUnicode(shown.data(), int(shown.size()), rightToLeft, out.data())));
    return out;
}

int LettersIn(const std::u16string& s) {
    int n = 0;
    for (char16_t u : s) n += IsHebrewLetter(u) ? 1 : 0;
    return n;
}

// A verse's codes [from, to) in reading order as the page shows them, with their marks when it shows
// those; number is where the verse's words end (its hanging number's start).
std::u16string VerseWords(const ReadingView* view, const uint8_t* record, uint16_t from, uint16_t to, uint16_t number) {
    const std::u16string words = Logical(view->Text + from, to - from, true);
    const uint8_t* marks = ShownVerseMarks(view, record);
    if (!marks || words.empty()) return words;
    // The letters read before the part: those of the codes after it, up to the number.
    const int before = LettersIn(Logical(view->Text + to, number - to, true));
    std::u16string out(words.size() + size_t(CountMarks(marks)) + 1, u'\0');
    out.resize(size_t(InsertMarks(words.data(), int(words.size()), marks, before, out.data())));
    return out;
}

std::u16string Trimmed(const std::u16string& s) {
    size_t a = s.find_first_not_of(u' ');
    if (a == std::u16string::npos) return std::u16string();
    return s.substr(a, s.find_last_not_of(u' ') - a + 1);
}

// The code under x in a text row.
uint16_t CodeInRow(ReadingView* view, const LineEntry& row, int x) {
    const uint8_t* text = view->Text;
    const uint8_t* record = RecordAt(text, row.Offset);
    const bool rtl = (row.Style & StyleRightToLeft) != 0;
    HGDIOBJ previous = SelectVariant(view, row.Style);
    uint16_t result = row.Offset;
    if (rtl) {
        const uint16_t number = record ? VerseNumberStart(text, record) : 0;
        if (row.Count == 0 || x >= row.X + row.Width) {
            // Right of the text: the hanging verse number on a verse's first line, else the line's first word.
            if (row.Hang != 0 && number != 0) result = number;
            else if (row.Count != 0) result = uint16_t(row.Offset + row.Count - 1);
        } else if (x >= row.X) {
            int32_t limit = x - row.X, count = row.Count;
            MeasureByTable(view->Widths, text + row.Offset, &limit, &count);
            result = uint16_t(row.Offset + (count < row.Count ? count : row.Count - 1));
        }
    } else {
        const uint8_t* start = text + row.Offset;
        if (row.Hang != 0) {   // a left-to-right hanging word stands before the measured part
            while (*start && *start != kSpace) start++;
            while (*start == kSpace) start++;
        }
        if (x >= row.X && row.Count != 0) {
            int32_t limit = x - row.X, count = row.Count;
            MeasureText(view->Dc, start, &limit, &count);
            result = uint16_t((start - text) + (count < row.Count ? count : row.Count - 1));
        }
    }
    if (previous) SelectObject(view->Dc, previous);
    return result;
}

}   // namespace

int OffsetAtPoint(ReadingView* view, int x, int y) {
    if (!view || !view->Text || !view->Lines || view->Lines[0].Style == 0) return -1;
    const TextAreaRec& a = view->TextArea;
    const LineEntry* first = TopRow(view);
    // The blank line that FirstLine may name shows as space above the first row.
    int top = a.Top;
    if (first != view->Lines) {
        int d = 0;
        for (const LineEntry* r = view->Lines; r < first; r++) d += DisplayLinesOf(*r);
        if (d > view->FirstLine) top += first[-1].Height;
    }
    const LineEntry* chosen = nullptr;
    int room = a.Height - (top - a.Top);
    for (const LineEntry* row = first; row->Style != 0 && room >= row->Height; row++) {
        const int band = DisplayLinesOf(*row) * row->Height;
        if (!IsRuleRecord(row->Style) && row->Division == DivisionNone) {
            chosen = row;
            if (y < top + band) break;   // above the first row counts as on it
        }
        top += band;
        room -= band;
    }
    if (!chosen) return -1;
    return CodeInRow(view, *chosen, x);
}

bool WordAround(const ReadingView* view, uint16_t offset, bool lettersOnly, uint16_t* first, uint16_t* last) {
    if (!view || !view->Text) return false;
    const uint8_t* record = RecordAt(view->Text, offset);
    if (!record || IsSeparator(view->Text[offset], lettersOnly)) return false;
    const uint16_t begin = BodyStart(view->Text, record);
    uint16_t lo = offset, hi = uint16_t(offset + 1);
    while (lo > begin && !IsSeparator(view->Text[lo - 1], lettersOnly)) lo--;
    while (!IsSeparator(view->Text[hi], lettersOnly)) hi++;
    *first = lo;
    *last = hi;
    return true;
}

void SelectWords(ReadingView* view, uint16_t anchor, uint16_t active, bool lettersOnly) {
    if (!view || !view->Text) return;
    const uint8_t* text = view->Text;
    uint16_t firstKey = 0xFFFF, lastKey = 0;
    for (uint16_t at : {anchor, active}) {
        const uint8_t* record = RecordAt(text, at);
        if (!record) return;
        uint16_t lo = at, hi = uint16_t(at + 1);
        if (!WordAround(view, at, lettersOnly, &lo, &hi) && text[at] == 0) return;
        for (uint16_t o : {lo, uint16_t(hi - 1)}) {
            const uint16_t key = ReadingKey(text, record, o);
            if (key < firstKey) firstKey = key;
            if (key > lastKey) lastKey = key;
        }
    }
    view->SelFirst = ReadingKey(text, RecordAt(text, firstKey), firstKey);
    view->SelLast = ReadingKey(text, RecordAt(text, lastKey), lastKey);
}

bool SelectChapter(ReadingView* view) {
    if (!view || !view->Text) return false;
    const uint8_t* text = view->Text;
    const uint8_t *first = nullptr, *last = nullptr;
    for (const uint8_t* r = text; !IsStreamEnd(r); r = NextRecord(r))
        if (VerseNumberStart(text, r)) {
            if (!first) first = r;
            last = r;
        }
    if (!first) return false;
    view->SelFirst = ReadingKey(text, first, BodyStart(text, first));
    view->SelLast = ReadingKey(text, last, uint16_t(BodyStart(text, last) + RecordTextLength(last) - 1));
    return true;
}

void ClearSelection(ReadingView* view) {
    if (view) view->SelFirst = view->SelLast = 0;
}

bool HasSelection(const ReadingView* view) { return view && view->Text && (view->SelFirst != 0 || view->SelLast != 0); }

bool SelectedPartOf(const ReadingView* view, const uint8_t* record, uint16_t* first, uint16_t* last) {
    if (!HasSelection(view) || IsRuleRecord(RecordStyle(record)) || RecordTextLength(record) == 0) return false;
    const uint8_t* text = view->Text;
    const uint8_t* firstRecord = RecordAt(text, view->SelFirst);
    const uint8_t* lastRecord = RecordAt(text, view->SelLast);
    if (!firstRecord || !lastRecord) return false;
    const int begin = BodyStart(text, record), end = begin + int(RecordTextLength(record));   // keys begin..end-1
    const int fromKey = std::max<int>(ReadingKey(text, firstRecord, view->SelFirst), begin);
    const int toKey = std::min<int>(ReadingKey(text, lastRecord, view->SelLast), end - 1);
    if (fromKey > toKey) return false;
    const int a = ReadingKey(text, record, uint16_t(fromKey)), b = ReadingKey(text, record, uint16_t(toKey));
    *first = uint16_t(std::min(a, b));
    *last = uint16_t(std::max(a, b) + 1);
    return true;
}

// One verse's selected words; several verses one a line, each after its number, then a line naming
// the chapter and the verses ("<book> <chapter>:<first>–<last>"). A selection in the titles alone is
// their text.
WCHAR* SelectionText(const ReadingView* view) {
    if (!HasSelection(view)) return nullptr;
    const uint8_t* text = view->Text;
    std::u16string verses, plain, firstNumber, lastNumber;
    int verseCount = 0;
    for (const uint8_t* r = text; !IsStreamEnd(r); r = NextRecord(r)) {
        uint16_t lo, hi;
        if (!SelectedPartOf(view, r, &lo, &hi)) continue;
        const uint16_t number = VerseNumberStart(text, r);
        if (!number) {
            if (!plain.empty()) plain += u'\n';
            plain += Trimmed(Logical(text + lo, hi - lo, RightToLeft(r)));
            continue;
        }
        const uint16_t end = uint16_t(BodyStart(text, r) + RecordTextLength(r));
        const std::u16string name = Logical(text + number, end - number, true);
        const uint16_t to = std::min(hi, number);
        const std::u16string words = lo < to ? Trimmed(VerseWords(view, r, lo, to, number)) : std::u16string();
        if (verseCount++) verses += u'\n';
        verses += words.empty() ? name : name + u' ' + words;
        if (firstNumber.empty()) firstNumber = name;
        lastNumber = name;
        if (verseCount == 1) plain = words.empty() ? name : words;   // one verse: just its words
    }
    std::u16string out = plain;
    if (verseCount >= 2) {
        // The titles: the book's name, then the chapter word and the chapter's number.
        std::u16string reference;
        const uint8_t* first = text;
        const uint8_t* second = IsStreamEnd(first) ? first : NextRecord(first);
        if (!IsStreamEnd(second) && !VerseNumberStart(text, first) && !VerseNumberStart(text, second)) {
            const std::u16string book =
                Trimmed(Logical(RecordText(first), int(RecordTextLength(first)), RightToLeft(first)));
            const std::u16string title =
                Trimmed(Logical(RecordText(second), int(RecordTextLength(second)), RightToLeft(second)));
            const size_t space = title.find_last_of(u' ');
            reference = book + u' ' + (space == std::u16string::npos ? title : title.substr(space + 1)) + u':';
        }
        out = verses + u'\n' + reference + firstNumber + u'\u2013' + lastNumber;
    }
    auto* result = static_cast<WCHAR*>(malloc((out.size() + 1) * sizeof(WCHAR)));
    if (!result) return nullptr;
    memcpy(result, out.c_str(), (out.size() + 1) * sizeof(WCHAR));
    return result;
}

// ---- The chapter for a screen reader ------------------------------------------------------------------

namespace {

// Codes in reading order with every point, whatever the page shows: speech engines may use them.
std::u16string Pointed(const uint8_t* codes, int count, bool rightToLeft) {
    if (count <= 0) return std::u16string();
    std::u16string out(size_t(count) * kLogicalUnitsPerCode + 1, u'\0');
    out.resize(size_t(ToLogicalUnicode(codes, count, rightToLeft, out.data())));
    return out;
}

// A verse's line in the reading text: where it starts, and its record's number and end.
struct VerseLineRec {
    const uint8_t* Record;
    size_t Start;
    uint16_t Number;
    uint16_t End;
    size_t NameUnits;
};

// Where a code of a verse stands in the reading text: after the units read before it in its line.
int PositionOf(const uint8_t* text, const std::vector<VerseLineRec>& lines, uint16_t offset) {
    for (const VerseLineRec& line : lines) {
        if (offset < BodyStart(text, line.Record) || offset >= line.End) continue;
        if (offset >= line.Number)
            return int(line.Start + Pointed(text + offset + 1, line.End - offset - 1, true).size());
        const std::u16string before = Pointed(text + offset + 1, line.Number - offset - 1, true);
        const size_t words = before.find_first_not_of(u' ');
        return int(line.Start + line.NameUnits + 1 + (words == std::u16string::npos ? 0 : before.size() - words));
    }
    return -1;
}

}   // namespace

// The letters the scroll writes for the verse's words read otherwise, after the verse, for a screen reader
// (the page marks the words with a small circle while the points are shown).
static std::u16string KetivNotes(const ReadingView* view, const uint8_t* record) {
    std::u16string notes;
    const int verse = VerseOfRecord(record);
    for (const ScrollKetiv& k : BookScrollLayer().Ketiv) {
        if (k.Chapter != view->Chapter || k.Verse != verse) continue;
        std::u16string written;
        for (int i = 0; i < k.Length; ++i) written += char16_t(u'\u05D0' + (k.Letters[i] - kFirstLetterCode));
        notes += u' ' + UiFormat(IdsNameKetiv, {written.c_str()});
    }
    return notes;
}

// A code of the page's text (the scroll's form) as the code of the stored text it stands for.
static uint16_t StoredOffsetOf(const ReadingView* view, const uint8_t* stored, uint16_t offset) {
    uint32_t index = 0;
    const uint8_t* s = stored;
    for (const uint8_t* r = view->Text; !IsStreamEnd(r) && !IsStreamEnd(s);
         r = NextRecord(r), s = NextRecord(s), ++index) {
        const uint16_t start = RecordOffset(view->Text, RecordText(r));
        const uint32_t length = RecordTextLength(r);
        if (offset < start || offset >= start + length) continue;
        const uint32_t reading = length - 1 - (offset - start);
        const uint32_t moved = StoredPlaceOfScroll(stored, view->Chapter, index << 16 | reading) & 0xFFFF;
        const uint32_t storedLength = RecordTextLength(s);
        const uint32_t at = moved < storedLength ? storedLength - 1 - moved : 0;
        return uint16_t(RecordOffset(stored, RecordText(s)) + at);
    }
    return offset;
}

bool ChapterReadingText(const ReadingView* view, ReadingTextRec* out) {
    *out = ReadingTextRec{};
    if (!view || !view->Text) return false;
    // The stored text is read out while the page shows the scroll's letters: speech engines need the
    // points to pronounce a word.
    uint8_t* stored = ScrollShown() ? LoadStoredChapter(view->Chapter, nullptr) : nullptr;
    const uint8_t* text = stored ? stored : view->Text;
    const auto spoken = [&](uint16_t offset) { return stored ? StoredOffsetOf(view, stored, offset) : offset; };
    std::vector<VerseLineRec> lines;
    const uint8_t* top = nullptr;
    const uint32_t place = stored ? StoredPlaceOfScroll(stored, view->Chapter, TopPlace(view)) : TopPlace(view);
    uint32_t index = 0;
    const uint8_t* shown = view->Text;
    for (const uint8_t* r = text; !IsStreamEnd(r) && !IsStreamEnd(shown);
         r = NextRecord(r), shown = NextRecord(shown), ++index) {
        if (index == place >> 16) top = r;
        const uint16_t number = VerseNumberStart(text, r);
        if (!number) continue;
        // The portion's heading and the aliyah's name the page shows before the verse, each a line of its
        // own, so a reader hears where a portion or an aliyah begins.
        const uint16_t body = BodyStart(view->Text, shown);
        for (const LineEntry* row = view->Lines; row && row->Style != 0; ++row) {
            uint8_t codes[kDivisionCodes];
            if (row->Division == DivisionNone || row->Offset != body) continue;
            const int count = DivisionCodes(view, *row, codes, kDivisionCodes);
            if (count == 0) continue;
            if (!out->Text.empty()) out->Text += u'\n';
            out->Text += Pointed(codes, count, true);
        }
        const uint16_t end = uint16_t(BodyStart(text, r) + RecordTextLength(r));
        const std::u16string name = Pointed(text + number, end - number, true);
        const std::u16string words = Trimmed(Pointed(text + BodyStart(text, r), number - BodyStart(text, r), true));
        if (!out->Text.empty()) out->Text += u'\n';
        lines.push_back(VerseLineRec{r, out->Text.size(), number, end, name.size()});
        out->Text += words.empty() ? name : name + u' ' + words;
        out->Text += KetivNotes(view, r);
    }
    // The caret: at a highlighted match's first code in reading order, else where the top line starts.
    int caret = -1;
    if (view->MatchStart != view->MatchEnd) caret = PositionOf(text, lines, spoken(uint16_t(view->MatchEnd - 1)));
    if (caret < 0 && top && (place & 0xFFFF) < RecordTextLength(top))
        caret = PositionOf(text, lines, uint16_t(BodyStart(text, top) + RecordTextLength(top) - 1 - (place & 0xFFFF)));
    out->Caret = std::max(caret, 0);
    out->SelectionStart = out->SelectionEnd = out->Caret;
    if (HasSelection(view)) {
        const int first = PositionOf(text, lines, spoken(view->SelFirst));
        const uint16_t lastCode = spoken(view->SelLast);
        const int last = PositionOf(text, lines, lastCode);
        out->SelectionStart = std::max(first, 0);
        out->SelectionEnd = last < 0 ? out->SelectionStart : last + int(Pointed(text + lastCode, 1, true).size());
    }
    free(stored);
    return true;
}
