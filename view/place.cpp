// The reading position as a place in the text: which record, and how far into it in reading order, the
// top line starts. Display lines change with the width, the font and the scale; a place does not.
#include "book/reference.h"
#include "view/view.h"

namespace {

int DisplayLinesOf(const LineEntry& row) { return (row.Style & StyleExtraLine) ? 2 : 1; }

// Walks the rows alongside the records they were made from.
struct RowWalk {
    const uint8_t* text;
    const uint8_t* record;   // the record of the current row
    int index = 0;           // its index in the chapter
    int previous = -1;       // the record of the row before
    bool firstOfRecord = false;

    explicit RowWalk(const uint8_t* chapter) : text(chapter), record(chapter) {}

    // Moves on to the record that holds the row; rows come in record order.
    void Reach(const LineEntry& row) {
        while (!IsStreamEnd(record) && row.Offset > RecordOffset(text, RecordText(record)) + RecordTextLength(record)) {
            record = NextRecord(record);
            ++index;
        }
        firstOfRecord = index != previous;
        previous = index;
    }

    // Codes of the record's text before the row, in reading order; a record's first row starts at 0 (a
    // hanging word stands before its measured part).
    uint32_t ReadingOffset(const LineEntry& row) const {
        if (firstOfRecord) return 0;
        const uint32_t stored = uint32_t(row.Offset - RecordOffset(text, RecordText(record)));
        if (!(RecordStyle(record) & StyleRightToLeft)) return stored;
        // Right-to-left text is stored leftmost first: the line's first code in reading order is its last.
        const uint32_t length = RecordTextLength(record);
        return length >= stored + row.Count ? length - stored - row.Count : 0;
    }
};

bool HasLayout(const ReadingView* view) {
    return view && view->Text && view->Lines && view->LineCount > 0 && view->DisplayLines > 0;
}

}   // namespace

uint32_t TopPlace(const ReadingView* view) {
    if (!HasLayout(view)) return 0;
    if (view->HoldsPlace && view->FirstLine == view->HeldFirstLine) return view->HeldPlace;
    // The first row drawn: a FirstLine on a blank line names the row after it; past the end, the last row.
    // A heading or an aliyah's name on top stands for the verse it comes before.
    RowWalk walk(view->Text);
    const LineEntry* top = nullptr;
    int sum = 0;
    for (const LineEntry* row = view->Lines; row->Style != 0; ++row) {
        if (row->Division == DivisionNone) {
            walk.Reach(*row);
            top = row;
            if (sum >= view->FirstLine) break;
        }
        sum += DisplayLinesOf(*row);
    }
    if (!top) return 0;
    const uint32_t offset = walk.ReadingOffset(*top);
    return uint32_t(walk.index) << 16 | (offset > 0xFFFF ? 0xFFFF : offset);
}

int ShowPlace(ReadingView* view, uint32_t place) {
    if (!HasLayout(view)) return 0;
    const int wantedRecord = int(place >> 16);
    const uint32_t wantedOffset = place & 0xFFFF;
    // The last row of the place's record that starts at or before it; a record without rows (a rule that
    // draws nothing, or a place from another text) gives the first row after it.
    // A verse's start brings the heading and aliyah name before it along.
    RowWalk walk(view->Text);
    int found = -1;
    int line = 0;
    int divisionsFrom = -1;   // the line of the first division row just above the current row
    for (const LineEntry* row = view->Lines; row->Style != 0; ++row) {
        if (row->Division != DivisionNone) {
            if (divisionsFrom < 0) divisionsFrom = line;
            line += DisplayLinesOf(*row);
            continue;
        }
        walk.Reach(*row);
        const int from = walk.firstOfRecord && divisionsFrom >= 0 ? divisionsFrom : line;
        divisionsFrom = -1;
        if (walk.index > wantedRecord) {
            if (found < 0) found = from;
            break;
        }
        if (walk.index == wantedRecord && walk.ReadingOffset(*row) <= wantedOffset) found = from;
        line += DisplayLinesOf(*row);
    }
    if (found < 0) found = view->MaxFirstLine;   // beyond the chapter's end: its last screen
    view->FirstLine = uint16_t(found < view->MaxFirstLine ? found : view->MaxFirstLine);
    // The place itself is kept, not the line's start, so going back to an earlier width or leaving the last
    // screen brings the same line back to the top.
    view->HeldPlace = place;
    view->HeldFirstLine = view->FirstLine;
    view->HoldsPlace = true;
    return 1;
}

int RelayoutKeepingPlace(ReadingView* view) {
    const bool hadLayout = HasLayout(view);
    const uint32_t place = TopPlace(view);
    const int status = LayoutChapter(view, view->Text, 0);
    if (status == ViewOk && hadLayout) ShowPlace(view, place);
    return status;
}

uint16_t VerseAtTop(const ReadingView* view) {
    if (!HasLayout(view)) return 0;
    // The verse of the top line's record, or of the first verse record after it (the titles).
    const uint32_t wanted = TopPlace(view) >> 16;
    uint32_t index = 0;
    for (const uint8_t* r = view->Text; !IsStreamEnd(r); r = NextRecord(r), ++index)
        if (index >= wanted)
            if (const uint16_t verse = VerseOfRecord(r)) return verse;
    return 0;
}
