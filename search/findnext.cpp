// Find-next: the rest of the current chapter, then every other chapter with wrap-around, then the
// current chapter from its start. Chapters are expanded one at a time and released unless they hold
// the match, whose text goes to the view as it is.
#include "search/findnext.h"
#include <cstdlib>
#include "core/hooks.h"
#include "core/state.h"
#include "book/records.h"
#include "book/store.h"
#include "search/matcher.h"
#include "view/view.h"

namespace {

uint16_t ChapterAfter(uint16_t chapter) { return chapter >= kChapterCount ? 1 : uint16_t(chapter + 1); }

// The first place after a match in reading order: the byte below its lowest byte, or, when the match
// begins its record's text, the following record's style byte, so the record is not searched again.
uint16_t OffsetBelowMatch(const uint8_t* text, uint16_t matchStart) {
    for (const uint8_t* record = text; !IsStreamEnd(record); record = NextRecord(record)) {
        const uint16_t first = RecordOffset(text, RecordText(record));
        const uint16_t end = uint16_t(first + RecordTextLength(record));   // its terminating zero
        if (matchStart <= end) return matchStart == first ? uint16_t(end + 1) : uint16_t(matchStart - 1);
    }
    return uint16_t(matchStart - 1);
}

// The row that holds the match's highest byte becomes the first visible line. A byte in a right-to-left
// hanging word lies on no row; that word is drawn on the first row below it, which is found by walking
// down over the word and the spaces after it.
void ShowLineOfMatch(ReadingView* view, uint16_t end) {
    uint32_t offset = end;
    while (!ShowLineOfOffset(view, uint16_t(offset)) && offset > 2) --offset;
}

void ShowMatch(ReadingView* view, uint16_t end, int32_t length) {
    const uint16_t start = uint16_t(end - length + 1);
    ShowLineOfMatch(view, end);
    RefreshView(nullptr, PaintAll);
    view->MatchStart = start;
    view->MatchEnd = uint16_t(end + 1);
    PaintView(view, 1);
    if (AppHooks.ChapterShown) AppHooks.ChapterShown();
    DrawTitleBox(view);
}

}  // namespace

uint16_t SearchStartOffset() {
    const ReadingView* view = AppState.View;
    // E: the row of the first visible line; a row with ExtraLine counts twice, and a FirstLine on its
    // blank line takes the row after it.
    const LineEntry* row = view->Lines;
    int32_t remainder = view->FirstLine;
    while (remainder > 0 && row->Style != 0) {
        remainder -= (row->Style & StyleExtraLine) ? 2 : 1;
        ++row;
    }
    const uint32_t s = row->Offset;
    const uint32_t t = s + row->Count;
    const bool matchOnTopLine = s <= view->MatchEnd && view->MatchEnd <= t;
    if (view->MatchStart != 0 && (matchOnTopLine || view->FirstLine >= view->MaxFirstLine)) {
        // A match that begins the top line ends (in reading order) with it: go on with the next row.
        if (view->MatchStart == s && row->Style != 0 && row[1].Style != 0) return uint16_t(row[1].Offset + row[1].Count);
        return OffsetBelowMatch(view->Text, view->MatchStart);
    }
    return uint16_t(t - 1);
}

int32_t FindNext(HWND owner) {
    ReadingView* view = AppState.View;
    if (AppState.SearchPattern[0] == 0 || !view) return 0;
    int32_t length = 0;
    uint16_t end = 0;
    if (view->Text) end = FindInChapter(view->Text, SearchStartOffset(), &length);

    const uint16_t current = AppState.CurrentChapter;
    const bool currentValid = current >= 1 && current <= kChapterCount;
    uint16_t chapter = currentValid ? current : 0;
    for (int tries = currentValid ? kChapterCount - 1 : kChapterCount; end == 0 && tries > 0; --tries) {
        chapter = ChapterAfter(chapter);
        uint32_t size = 0;
        uint8_t* text = LoadChapter(chapter, nullptr, &size);
        if (!text) continue;
        end = FindInChapterText(text, size, 0, &length);
        if (end == 0) {
            free(text);
            continue;
        }
        // The view takes the text; a text it refuses is passed over like one that cannot be loaded.
        if (LayoutChapter(view, text, 1) != ViewOk) {
            if (view->Text != text) free(text);
            end = 0;
            continue;
        }
        SetCurrentChapter(chapter);
    }

    if (end == 0 && view->Text) end = FindInChapter(view->Text, 0, &length);
    if (end == 0) {
        MessageBoxW(owner, u"Not Found!", u"Vellora", MB_OK);
        return 0;
    }
    ShowMatch(view, end, length);
    return 1;
}

namespace {

// Hebrew points and accents pasted with the letters. The matcher steps over the book's points, so a
// pattern leaves them out; kept, they would become codes that match nothing.
bool IsHebrewMark(WCHAR u) {
    return (u >= 0x0591 && u <= 0x05BD) || u == 0x05BF || u == 0x05C1 || u == 0x05C2 || u == 0x05C4 ||
           u == 0x05C5 || u == 0x05C7;
}

}  // namespace

void ToBookCode(const WCHAR* units) {
    const int32_t base = AppState.Font.FontAsciiBase;
    uint8_t* pattern = AppState.SearchPattern;
    int n = 0;
    for (int i = 0; units[i] != 0 && n < kPatternBytes - 1; ++i) {
        const WCHAR u = units[i];
        if (IsHebrewMark(u)) continue;
        if (u == u' ' && units[i + 1] == u' ') continue;   // a run of spaces keeps its last one
        const uint8_t code = (u >= base && u < base + 27) ? uint8_t(u - base + 0x61) : uint8_t(u & 0xFF);
        if (code == 0) break;
        pattern[n++] = code;
    }
    for (; n < kPatternBytes; ++n) pattern[n] = 0;
}
