// Choosing in the outline with the keys: moving between shown records, a section's header and its
// children, and keeping the chosen record in view.
#include "book/outline.h"
#include <algorithm>

static bool IsEndLine(const OutlineLine& line) { return line.Style == 0; }
static bool IsShown(const OutlineLine& line) { return (line.Style & TocShown) != 0; }

static bool ValidLine(const OutlineView* view, int32_t line) {
    return view && view->Lines && line >= 0 && line < view->LineCount && !IsEndLine(view->Lines[line]);
}

int32_t RecordStartLine(const OutlineView* view, int32_t line) {
    if (!ValidLine(view, line)) return -1;
    while (line > 0 && view->Lines[line - 1].EntryWord == view->Lines[line].EntryWord) --line;
    return line;
}

// The line after the last line of a line's record.
static int32_t AfterRecord(const OutlineView* view, int32_t line) {
    const uint16_t word = view->Lines[line].EntryWord;
    while (!IsEndLine(view->Lines[line]) && view->Lines[line].EntryWord == word) ++line;
    return line;
}

int32_t NextShownRecord(const OutlineView* view, int32_t line, int step) {
    line = RecordStartLine(view, line);
    if (line < 0) return -1;
    if (step > 0) {
        for (int32_t i = AfterRecord(view, line); !IsEndLine(view->Lines[i]); i = AfterRecord(view, i))
            if (IsShown(view->Lines[i])) return i;
        return -1;
    }
    for (int32_t i = line - 1; i >= 0; --i)
        if (IsShown(view->Lines[i])) return RecordStartLine(view, i);
    return -1;
}

int32_t FirstShownRecord(const OutlineView* view) {
    if (!view || !view->Lines) return -1;
    for (int32_t i = 0; !IsEndLine(view->Lines[i]); ++i)
        if (IsShown(view->Lines[i])) return i;
    return -1;
}

int32_t LastShownRecord(const OutlineView* view) {
    if (!view || !view->Lines) return -1;
    int32_t last = -1;
    for (int32_t i = 0; !IsEndLine(view->Lines[i]); ++i)
        if (IsShown(view->Lines[i])) last = i;
    return last < 0 ? -1 : RecordStartLine(view, last);
}

int32_t ParentRecord(const OutlineView* view, int32_t line) {
    line = RecordStartLine(view, line);
    if (line < 0) return -1;
    const int32_t indent = OutlineIndent(view, &view->Lines[line]);
    for (int32_t i = line - 1; i >= 0; --i) {
        const OutlineLine& l = view->Lines[i];
        if (IsShown(l) && (l.EntryWord & TocSection) && OutlineIndent(view, &l) < indent)
            return RecordStartLine(view, i);
    }
    return -1;
}

// Shown lines before a line: its place in FirstLine's count.
static int32_t ShownBefore(const OutlineView* view, int32_t line) {
    int32_t n = 0;
    for (int32_t i = 0; i < line; ++i)
        if (IsShown(view->Lines[i])) ++n;
    return n;
}

// The height of the shown line that FirstLine would count as number k.
static int32_t ShownLineHeight(const OutlineView* view, int32_t k) {
    for (int32_t i = 0; !IsEndLine(view->Lines[i]); ++i)
        if (IsShown(view->Lines[i]) && k-- == 0) return view->Lines[i].Height;
    return 0;
}

void SelectOutlineLine(OutlineView* view, int32_t line) {
    if (!view) return;
    line = RecordStartLine(view, line);
    view->SelectedLine = line;
    if (line < 0) return;
    const int32_t first = ShownBefore(view, line);
    if (first < view->FirstLine) {   // above the top: the record becomes the first line
        view->FirstLine = uint16_t(first);
        return;
    }
    // Below the bottom: as few lines scroll off the top as let the record's last line fit.
    const int32_t last = ShownBefore(view, AfterRecord(view, line)) - 1;
    int32_t height = 0;
    for (int32_t k = view->FirstLine; k <= last; ++k) height += ShownLineHeight(view, k);
    while (height > view->TextArea.Height && view->FirstLine < first)
        height -= ShownLineHeight(view, view->FirstLine++);
}

void ShowSelectionAmongNeighbours(OutlineView* view) {
    if (!view || !view->Lines || view->SelectedLine < 0) return;
    // The lines that fill a third of the view above the chosen record.
    int32_t first = ShownBefore(view, view->SelectedLine), room = view->TextArea.Height / 3;
    while (first > 0 && room >= ShownLineHeight(view, first - 1)) room -= ShownLineHeight(view, --first);
    view->FirstLine = uint16_t(std::min<int32_t>(first, view->MaxFirstLine));
}

int32_t ChapterLine(const OutlineView* view, uint16_t chapter) {
    if (!view || !view->Lines || chapter == 0) return -1;
    for (int32_t i = 0; !IsEndLine(view->Lines[i]); ++i) {
        const uint16_t word = view->Lines[i].EntryWord;
        if (!(word & TocSection) && (word & TocIdMask) == chapter) return i;
    }
    return -1;
}

OutlineMark MarkSelection(const OutlineView* view) {
    OutlineMark mark{0, 0};
    const int32_t line = view ? RecordStartLine(view, view->SelectedLine) : -1;
    if (line < 0) return mark;
    mark.EntryWord = view->Lines[line].EntryWord;
    for (int32_t i = 0; i < line; i = AfterRecord(view, i))
        if (view->Lines[i].EntryWord == mark.EntryWord) ++mark.Occurrence;
    return mark;
}

void RestoreSelection(OutlineView* view, OutlineMark mark) {
    if (!view || !view->Lines || mark.EntryWord == 0) return;
    uint16_t seen = 0;
    for (int32_t i = 0; !IsEndLine(view->Lines[i]); i = AfterRecord(view, i))
        if (view->Lines[i].EntryWord == mark.EntryWord && seen++ == mark.Occurrence) {
            view->SelectedLine = i;
            return;
        }
}
