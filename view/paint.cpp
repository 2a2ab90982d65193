// Painting the visible display lines, the search highlight, and scrolling by display lines.
#include <cstring>
#include "text/glyphs.h"
#include "view/view.h"

namespace {

constexpr uint8_t kSpace = 0x20;
constexpr int32_t kNoLimit = 0x7FFF;

// Where painting starts: the row at FirstLine, its top and the room below it.
struct FirstVisible {
    const LineEntry* row;
    int y;
    int room;
};

int DisplayLinesOf(const LineEntry& row) { return (row.Style & StyleExtraLine) ? 2 : 1; }

FirstVisible FindFirstVisible(ReadingView* view) {
    if (view->DisplayLines < view->FirstLine) view->FirstLine = view->MaxFirstLine;
    const LineEntry* row = view->Lines;
    int sum = 0;
    while (row->Style != 0 && sum < view->FirstLine) {
        sum += DisplayLinesOf(*row);
        row++;
    }
    FirstVisible first{row, view->TextArea.Top, view->TextArea.Height};
    if (sum > view->FirstLine) {
        // FirstLine is the blank line after the row before: it shows as space at the top.
        first.y += row[-1].Height;
        first.room -= row[-1].Height;
    }
    return first;
}

// Variant key to start painting with: rules and the end of the table use the default one.
int StartingStyle(const LineEntry& row) { return (row.Style == 0 || IsRuleRecord(row.Style)) ? 1 : row.Style; }

// The hanging word of a right-to-left row: the codes after the spaces that follow its measured
// part, to the end of the record.
const uint8_t* RightHangingWord(const ReadingView* view, const LineEntry& row, int32_t* length) {
    const uint8_t* word = view->Text + row.Offset + row.Count;
    while (*word == kSpace) word++;
    *length = int32_t(strlen(reinterpret_cast<const char*>(word)));
    return word;
}

int32_t WordLength(const uint8_t* codes) {
    int32_t n = 0;
    while (codes[n] != 0 && codes[n] != kSpace) n++;
    return n;
}

const uint8_t* SkipSpaces(const uint8_t* codes) {
    while (*codes == kSpace) codes++;
    return codes;
}

void PaintRule(ReadingView* view, const LineEntry& row, int y) {
    HGDIOBJ oldBrush = SelectObject(view->Dc, GetStockObject(BLACK_BRUSH));
    const int middle = y + row.Height / 2;
    Rectangle(view->Dc, row.X, middle, row.X + row.Width, middle + 1);
    SelectObject(view->Dc, oldBrush);
}

void PaintTextRow(ReadingView* view, const LineEntry& row, int y) {
    HDC dc = view->Dc;
    const uint8_t* start = view->Text + row.Offset;
    if (row.Hang != 0 && (row.Style & StyleRightToLeft)) {
        int32_t count = 0;
        const uint8_t* word = RightHangingWord(view, row, &count);
        int32_t w = row.Hang;
        MeasureByTable(view->Widths, word, &w, &count);
        DrawTextRun(dc, view->Widths, word, count, row.X + row.Width + row.Hang - w, y, w, row.Height);
        DrawTextRun(dc, view->Widths, start, row.Count, row.X, y, row.Width, row.Height);
    } else if (row.Hang != 0) {
        int32_t count = WordLength(start);
        int32_t w = row.Hang;
        const uint8_t* rest = SkipSpaces(start + count);
        MeasureText(dc, start, &w, &count);
        DrawWholeText(dc, start, count, row.X - row.Hang, y, w, row.Height);
        DrawTextRun(dc, view->Widths, rest, row.Count, row.X, y, row.Width, row.Height);
    } else {
        DrawTextRun(dc, view->Widths, start, row.Count, row.X, y, row.Width, row.Height);
    }
}

// Redraws a right-to-left row's hanging word blue, where PaintTextRow put it; boxed, on a yellow box as
// HighlightRun draws one.
void DrawHangingWordInMatchColours(ReadingView* view, const LineEntry& row, int y, bool boxed) {
    int32_t count = 0;
    const uint8_t* word = RightHangingWord(view, row, &count);
    int32_t w = row.Hang;
    MeasureByTable(view->Widths, word, &w, &count);
    const int x = row.X + row.Width + row.Hang - w;
    if (boxed) {
        if (HBRUSH yellow = CreateSolidBrush(ColourYellow)) {
            RECT box{x, y - 1, x + w, y + row.Height + 1};
            FillRect(view->Dc, &box, yellow);
            DeleteObject(yellow);
        }
    }
    DrawColoredText(view->Dc, word, count, x, y, w, row.Height, ColourBlue, ColourYellow);
}

void HighlightRow(ReadingView* view, const LineEntry& row, int y) {
    const uint8_t* start = view->Text + row.Offset;
    if (row.Hang != 0 && (row.Style & StyleRightToLeft)) {
        DrawHangingWordInMatchColours(view, row, y, false);
        HighlightRun(view, view->Text, start, row.Count, row.X, y, &row);
    } else if (row.Hang != 0) {
        const int32_t wordLength = WordLength(start);
        HighlightRun(view, view->Text, start, wordLength, row.X - row.Hang, y, &row);
        HighlightRun(view, view->Text, SkipSpaces(start + wordLength), row.Count, row.X, y, &row);
    } else {
        HighlightRun(view, view->Text, start, row.Count, row.X, y, &row);
    }
}

// The marked verse number: the hanging word that starts at MarkedWord, on whichever visible row hangs it.
void PaintMarkedWord(ReadingView* view) {
    FirstVisible first = FindFirstVisible(view);
    HGDIOBJ previous = nullptr;
    bool selected = false;
    int y = first.y, room = first.room;
    for (const LineEntry* row = first.row; row->Style != 0 && room >= row->Height; row++) {
        if (row->Hang != 0 && (row->Style & StyleRightToLeft) && !IsRuleRecord(row->Style)) {
            int32_t count = 0;
            const uint8_t* word = RightHangingWord(view, *row, &count);
            if (count > 0 && word - view->Text == view->MarkedWord) {
                HGDIOBJ old = SelectVariant(view, row->Style);
                if (!selected) previous = old;
                selected = true;
                DrawHangingWordInMatchColours(view, *row, y, true);
            }
        }
        y += DisplayLinesOf(*row) * row->Height;
        room -= DisplayLinesOf(*row) * row->Height;
    }
    if (selected) SelectObject(view->Dc, previous);
}

}  // namespace

int PaintView(ReadingView* view, int erase) {
    if (!view || !view->Text || !view->Lines) return ViewMissing;
    view->VisibleLines = 0;
    FirstVisible first = FindFirstVisible(view);
    const int style = StartingStyle(*first.row);
    uint8_t key = uint8_t(style & StyleKeyMask);
    const COLORREF oldColour = GetTextColor(view->Dc);
    HGDIOBJ previous = SelectVariant(view, style | VariantSetsColour);
    if (erase) FillTextArea(view->Dc, &view->TextArea, WHITE_BRUSH);
    int y = first.y, room = first.room;
    // Only whole rows are drawn: the first that does not fit ends the paint.
    for (const LineEntry* row = first.row; row->Style != 0 && room >= row->Height; row++) {
        if (IsRuleRecord(row->Style)) {
            PaintRule(view, *row, y);
        } else {
            if ((row->Style & StyleKeyMask) != key) {
                SelectVariant(view, row->Style | VariantSetsColour);
                key = row->Style & StyleKeyMask;
            }
            PaintTextRow(view, *row, y);
        }
        for (int i = 0; i < DisplayLinesOf(*row); i++) {
            view->VisibleLines++;
            y += row->Height;
            room -= row->Height;
        }
    }
    SelectObject(view->Dc, previous);
    SetTextColor(view->Dc, oldColour);
    if (view->MarkedWord != 0) PaintMarkedWord(view);
    if (view->MatchStart != 0 || view->MatchEnd != 0) return PaintMatch(view);
    return ViewOk;
}

int PaintMatch(ReadingView* view) {
    if (!view || !view->Text || !view->Lines) return ViewMissing;
    FirstVisible first = FindFirstVisible(view);
    const int style = StartingStyle(*first.row);
    uint8_t key = uint8_t(style & StyleKeyMask);
    HGDIOBJ previous = SelectVariant(view, style);
    int y = first.y, room = first.room;
    for (const LineEntry* row = first.row; row->Style != 0 && room >= row->Height; row++) {
        const bool meets = view->MatchEnd >= row->Offset && row->Offset + row->Count >= view->MatchStart;
        if (!IsRuleRecord(row->Style) && meets) {
            if ((row->Style & StyleKeyMask) != key) {
                SelectVariant(view, row->Style);
                key = row->Style & StyleKeyMask;
            }
            HighlightRow(view, *row, y);
        }
        y += DisplayLinesOf(*row) * row->Height;
        room -= DisplayLinesOf(*row) * row->Height;
    }
    SelectObject(view->Dc, previous);
    return ViewOk;
}

void HighlightRun(ReadingView* view, const uint8_t* text, const uint8_t* run, int count, int x, int y,
                  const LineEntry* row) {
    // Match offsets count codes in stored order, which is left to right on screen for both directions.
    const ptrdiff_t before = (text + view->MatchStart) - run;
    if (before >= 0) {
        if (count < before) {
            count = 0;
        } else {
            int32_t w = kNoLimit, n = int32_t(before);
            MeasureByTable(view->Widths, run, &w, &n);
            x += w;
            run += before;
            count -= int(before);
        }
    }
    const ptrdiff_t end = (text + view->MatchEnd) - run;
    if (end < count) count = int(end);
    if (count <= 0) return;
    int32_t w = kNoLimit, n = count;
    MeasureByTable(view->Widths, run, &w, &n);
    HBRUSH yellow = CreateSolidBrush(ColourYellow);
    if (yellow) {
        // One pixel beyond the line above and below.
        RECT box{x, y - 1, x + w, y + row->Height + 1};
        FillRect(view->Dc, &box, yellow);
    }
    const COLORREF oldText = SetTextColor(view->Dc, ColourBlue);
    const COLORREF oldBack = SetBkColor(view->Dc, ColourYellow);
    DrawTextRun(view->Dc, view->Widths, run, count, x, y, w, row->Height);
    SetBkColor(view->Dc, oldBack);
    SetTextColor(view->Dc, oldText);
    if (yellow) DeleteObject(yellow);
}

int ScrollView(ReadingView* view, int delta, int repaint, int stopAtEnd) {
    if (!view) return ViewMissing;
    int target = view->FirstLine + delta;
    if (target < 0) {
        target = 0;
    } else if (stopAtEnd || target > view->DisplayLines) {
        // Already at the end: nothing moves forward from there.
        if (target >= view->FirstLine && view->FirstLine >= view->MaxFirstLine) return ScrollNothingMoved;
        // A forward move may end anywhere up to the last line; only past it is pulled back.
        if (target > view->DisplayLines) target = view->MaxFirstLine;
    }
    if (repaint == 1 && target == view->FirstLine) repaint = 0;
    const bool moved = target != view->FirstLine;
    if (moved) {
        view->FirstLine = uint16_t(target);
        view->MarkedWord = 0;   // the mark shows where Go To landed, until the reader moves on
    }
    if (repaint) return PaintView(view, 1);
    return moved ? ScrollMovedNotPainted : ScrollNothingMoved;
}
