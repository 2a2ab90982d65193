// The outline of the table of contents: records laid out into right-aligned, indented lines, shown as a
// collapsible tree in the Choose Article dialog.
#pragma once
#include <cstdint>
#include "core/state.h"
#include "book/records.h"

// Hit-test result for a point below the last line that can be shown.
constexpr int32_t OutlineHitPastEnd = INT32_MIN;   // 0x80000000

struct OutlineLine {
    uint16_t Offset;      // first byte in Text of the stretch drawn
    uint16_t Count;
    uint16_t X;           // left edge of the stretch
    uint16_t Width;
    uint16_t Height;
    uint16_t EntryWord;
    uint8_t Style;        // the record's style byte; TocShown and TocExpanded change with the tree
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
    uint16_t FirstLine;     // shown lines scrolled off the top
    uint16_t ShownCount;
    uint16_t LineCount;
    uint16_t LineCapacity;  // one more line is always allocated for the end line
    uint16_t MaxFirstLine;
};

// An element of an expansion snapshot; a snapshot ends with an entry word of 0.
struct ExpansionPair {
    uint16_t EntryWord;
    uint16_t Expanded;      // 0 or TocExpanded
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
ExpansionPair* SaveExpansion(const OutlineView* view);
int RestoreExpansion(OutlineView* view, const ExpansionPair* snapshot);
