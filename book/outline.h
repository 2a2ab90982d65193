// The outline of the table of contents: records laid out into right-aligned, indented lines, shown as a
// collapsible tree in the Choose Article dialog.
#pragma once
#include <cstdint>
#include "core/state.h"
#include "book/records.h"

// Hit-test result for a point below the last line that can be shown.
constexpr int32_t OutlineHitPastEnd = INT32_MIN;   // 0x80000000

struct OutlineLine {
    uint16_t Offset;   // first byte in Text of the stretch drawn
    uint16_t Count;
    uint16_t X;   // left edge of the stretch
    uint16_t Width;
    uint16_t Height;
    uint16_t EntryWord;
    uint8_t Style;   // the record's style byte; TocShown and TocExpanded change with the tree
};

// One font per variant key; the outline measures through the platform, so it keeps no width table.
struct OutlineVariant {
    OutlineVariant* Next;
    HFONT Font;
    uint8_t Key;
};

struct OutlineView {
    OutlineLine* Lines;
    HDC Dc;                 // belongs to the dialog
    uint8_t* Text;          // owned from a successful layout on
    int32_t VisibleLines;   // lines drawn by the last paint
    FontSettings Font;
    OutlineVariant* Variants;
    TextAreaRec TextArea;
    uint16_t FirstLine;   // shown lines scrolled off the top
    uint16_t ShownCount;
    uint16_t LineCount;
    uint16_t LineCapacity;   // one more line is always allocated for the end line
    uint16_t MaxFirstLine;
    int32_t SelectedLine;   // the first line of the record chosen with the keys, or -1
};

// An element of an expansion snapshot; a snapshot ends with an entry word of 0.
struct ExpansionPair {
    uint16_t EntryWord;
    uint16_t Expanded;   // 0 or TocExpanded
};

// Layout statuses (returned as unsigned 16-bit).
constexpr uint16_t OutlineDone = 0;
constexpr uint16_t OutlineNoText = 2;
constexpr uint16_t OutlineNoView = uint16_t(-1);
constexpr uint16_t OutlineNoMemory = uint16_t(-2);
constexpr uint16_t OutlineMalformed = uint16_t(-4);

OutlineView* CreateOutlineView(HDC dc, const RECT* rect, const FontSettings* font, uint16_t capacity);
uint16_t LayoutOutline(OutlineView* view, uint8_t* text);
uint16_t ResizeOutline(OutlineView* view, int32_t width, int32_t height);
HFONT SelectOutlineVariant(OutlineView* view, uint32_t key);
int32_t UpdateOutlineMaxFirst(OutlineView* view);
void DestroyOutlineView(OutlineView* view);
// The record's indent in pixels, derived from where its lines stand against the view's right edge.
int32_t OutlineIndent(const OutlineView* view, const OutlineLine* line);

// The tree.
int PaintOutline(OutlineView* view, bool erase);
void DrawNodeIcon(OutlineView* view, const OutlineLine* line, int32_t y);
void ScrollOutline(OutlineView* view, int32_t delta);
int32_t HitTestOutline(OutlineView* view, int32_t x, int32_t y);
int32_t ToggleSection(OutlineView* view, uint32_t line);
void ShowEntryLines(OutlineView* view, uint32_t line, int step);
void ExpandToChapter(OutlineView* view, uint16_t chapter);
// Opens every section that holds an entry (a chapter, or an aliyah of the portions tree), so the entry
// shows among its neighbours and the sections beside them stay there, closed.
void OpenOutlineAt(OutlineView* view, uint16_t chapter);
ExpansionPair* SaveExpansion(const OutlineView* view);
int RestoreExpansion(OutlineView* view, const ExpansionPair* snapshot);

// Choosing with the keys (outline_keys.cpp). A record is the run of lines with one entry word; the
// selected record is drawn in white on the selection colour.
// The first line of the record holding a line.
int32_t RecordStartLine(const OutlineView* view, int32_t line);
// The first line of the next (step +1) or previous (-1) shown record, or -1 when there is none.
int32_t NextShownRecord(const OutlineView* view, int32_t line, int step);
// The first and the last shown record, or -1.
int32_t FirstShownRecord(const OutlineView* view);
int32_t LastShownRecord(const OutlineView* view);
// The header of the section a line sits in: the nearest shown record above with a smaller indent, or -1.
int32_t ParentRecord(const OutlineView* view, int32_t line);
// Selects the record of a line (-1: none) and scrolls as little as makes all of it shown; no painting.
void SelectOutlineLine(OutlineView* view, int32_t line);
// Scrolls so that the selected record stands a third of the way down, the records before it in view.
void ShowSelectionAmongNeighbours(OutlineView* view);
// The chapter entry of a chapter (the first, which the bookmarks section holds when it is bookmarked).
int32_t ChapterLine(const OutlineView* view, uint16_t chapter);
// Where the selected record is, to find it again after a new layout, and finding it.
struct OutlineMark {
    uint16_t EntryWord;    // 0: nothing selected
    uint16_t Occurrence;   // records with that entry word before it (a bookmarked chapter appears twice)
};
OutlineMark MarkSelection(const OutlineView* view);
void RestoreSelection(OutlineView* view, OutlineMark mark);   // selects it again; no scrolling
