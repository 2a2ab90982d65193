// The outline on screen: painting the shown lines with their node icons, scrolling, and hit testing.
#include <cstdlib>
#include "core/palette.h"
#include "book/outline.h"
#include "text/glyphs.h"

// Icons are square bitmaps of this size, copied one to one from the bitmap's top-left corner.
constexpr int kIconSize = 9;
constexpr int kIconGap = 4;      // between a line's text and its icon
constexpr int kIconReach = 13;   // a tap this far right of the text still hits the line

static bool IsEndLine(const OutlineLine& line) { return line.Style == 0; }
static bool IsShown(const OutlineLine& line) { return (line.Style & TocShown) != 0; }

// The first line drawn: the one after the first FirstLine shown lines.
static uint32_t FirstDrawnLine(const OutlineView* view) {
    // Counts shown lines until FirstLine of them are passed, so i lands just after the last one
    // counted. Example: FirstLine 2 over shown, hidden, shown, shown gives 3. With fewer shown
    // lines than FirstLine it stops on the end line.
    uint32_t i = 0;
    for (uint32_t passed = 0; passed < view->FirstLine && !IsEndLine(view->Lines[i]); ++i)
        if (IsShown(view->Lines[i])) ++passed;
    return i;
}

void DrawNodeIcon(OutlineView* view, const OutlineLine* line, int32_t y) {
    HBITMAP icon = AppState.EntryIcon;
    // Sections show the expanded or collapsed icon by their TocExpanded bit; every other record
    // shows the entry icon.
    if (line->EntryWord & TocSection)
        icon = (line->Style & TocExpanded) ? AppState.ExpandedIcon : AppState.CollapsedIcon;
    if (!icon) return;
    HDC memory = CreateCompatibleDC(view->Dc);
    if (!memory) return;
    HGDIOBJ previous = SelectObject(memory, icon);
    // The icon stands kIconGap pixels right of the text, centred on a line taller than it and
    // top-aligned otherwise.
    int32_t left = line->X + line->Width + kIconGap;
    int32_t offset = (line->Height - kIconSize) / 2;
    int32_t top = offset > 0 ? y + offset : y;
    StretchBlt(view->Dc, left, top, kIconSize, kIconSize, memory, 0, 0, kIconSize, kIconSize, SRCCOPY);
    // The previous bitmap goes back into the memory DC before it is deleted, so the icon is not
    // left selected in it.
    SelectObject(memory, previous);
    DeleteDC(memory);
}

// A line of the selected record: white on the selection colour, a little wider than its text.
static void DrawSelectedLine(OutlineView* view, const OutlineLine& line, int32_t y) {
    HBRUSH brush = CreateSolidBrush(Colours().SelectionBack);
    if (brush) {
        RECT r{line.X - 2, y, line.X + line.Width + 2, y + line.Height};
        FillRect(view->Dc, &r, brush);
        DeleteObject(brush);
    }
    const COLORREF text = SetTextColor(view->Dc, Colours().SelectionText);
    const COLORREF back = SetBkColor(view->Dc, Colours().SelectionBack);
    DrawWholeText(view->Dc, view->Text + line.Offset, line.Count, line.X, y, line.Width, line.Height);
    SetBkColor(view->Dc, back);
    SetTextColor(view->Dc, text);
}

int PaintOutline(OutlineView* view, bool erase) {
    if (!view || !view->Text || !view->Lines) return -1;
    const TextAreaRec& area = view->TextArea;
    view->VisibleLines = 0;
    int32_t remaining = area.Height;
    // A FirstLine beyond the shown count falls back to MaxFirstLine before the first drawn line is
    // found.
    if (view->ShownCount < view->FirstLine) view->FirstLine = view->MaxFirstLine;
    uint32_t i = FirstDrawnLine(view);
    int32_t y = uint16_t(area.Top);

    COLORREF previousColour = GetTextColor(view->Dc);
    const COLORREF previousBack = SetBkColor(view->Dc, Colours().Page);   // whole texts are drawn on their ground
    uint8_t key = view->Lines[i].Style & TocKeyMask;
    // The font is chosen from the first drawn line's style; previousFont keeps the font it
    // replaced, which is put back once painting ends.
    HFONT previousFont = SelectOutlineVariant(view, view->Lines[i].Style | 0x100u);
    if (erase) {
        RECT r{area.Left, area.Top, area.Left + area.Width, area.Top + area.Height};
        HBRUSH page = CreateSolidBrush(Colours().Page);
        FillRect(view->Dc, &r, page);
        DeleteObject(page);
    }
    uint16_t lastEntry = 0;
    // The selected record's lines.
    uint32_t selectedFrom = 0, selectedTo = 0;
    // The selected record runs from SelectedLine to the first line with another entry word or the
    // end line; a selection out of range leaves the range empty.
    if (view->SelectedLine >= 0 && view->SelectedLine < view->LineCount) {
        selectedFrom = selectedTo = uint32_t(view->SelectedLine);
        while (!IsEndLine(view->Lines[selectedTo]) &&
               view->Lines[selectedTo].EntryWord == view->Lines[selectedFrom].EntryWord)
            ++selectedTo;
    }
    for (; !IsEndLine(view->Lines[i]); ++i) {
        const OutlineLine& line = view->Lines[i];
        // Painting stops at the first line that would not fit whole in the height that remains.
        if (remaining < line.Height) break;
        if (!IsShown(line)) continue;
        // The font changes only when the variant key changes; if the first selection returned no
        // previous font, the first later one that does supplies the font to restore.
        if ((line.Style & TocKeyMask) != key) {
            key = line.Style & TocKeyMask;
            HFONT before = SelectOutlineVariant(view, line.Style | 0x100u);
            if (!previousFont) previousFont = before;
        }
        if (line.EntryWord != lastEntry) {   // one icon per record, at its first drawn line
            DrawNodeIcon(view, &line, y);
            lastEntry = line.EntryWord;
        }
        if (i >= selectedFrom && i < selectedTo) {
            DrawSelectedLine(view, line, y);
        } else {
            DrawWholeText(view->Dc, view->Text + line.Offset, line.Count, line.X, y, line.Width, line.Height);
        }
        y += line.Height;
        ++view->VisibleLines;
        remaining -= line.Height;
    }
    if (previousFont) SelectObject(view->Dc, previousFont);
    SetTextColor(view->Dc, previousColour);
    SetBkColor(view->Dc, previousBack);
    return 0;
}

void ScrollOutline(OutlineView* view, int32_t delta) {
    if (!view) return;
    // FirstLine moves by delta, clamped to 0..MaxFirstLine: FirstLine 3 with delta -5 gives 0. An
    // unchanged value skips the erase and repaint.
    int32_t next = int32_t(view->FirstLine) + delta;
    if (next < 0) next = 0;
    else if (next > view->MaxFirstLine) next = view->MaxFirstLine;
    if (next == view->FirstLine) return;
    view->FirstLine = uint16_t(next);
    PaintOutline(view, true);
}

int32_t HitTestOutline(OutlineView* view, int32_t x, int32_t y) {
    if (!view || !view->Text || !view->Lines) return 0;
    const TextAreaRec& area = view->TextArea;
    // A point outside the text area hits nothing and returns 0.
    if (x < area.Left || x > area.Left + area.Width || y < area.Top || y > area.Top + area.Height) return 0;
    uint32_t i = FirstDrawnLine(view);
    int32_t bottom = uint16_t(area.Top);
    int32_t remaining = area.Height;
    // Each shown line's bottom is added up from the area's top; running out of lines, or meeting
    // one that would not fit whole, as painting stops there, returns OutlineHitPastEnd.
    for (;; ++i) {
        const OutlineLine& line = view->Lines[i];
        if (IsEndLine(line) || remaining < line.Height) return OutlineHitPastEnd;
        if (!IsShown(line)) continue;
        bottom += line.Height;
        remaining -= line.Height;
        if (bottom >= y) break;   // a point on the boundary belongs to the upper line
    }
    const OutlineLine& hit = view->Lines[i];
    const int32_t textRight = hit.X + hit.Width;
    // The text span plus kIconReach pixels to its right hits the line: with X 100 and Width 50, x
    // from 100 to 163. A chapter entry returns its id; otherwise ToggleSection runs and its result
    // is returned.
    if (x >= hit.X && x <= textRight + kIconReach) {
        if (hit.EntryWord & TocChapter) return hit.EntryWord & TocIdMask;
        return ToggleSection(view, i);
    }
    // Further right only a section toggles; a point left of the text, or past an entry's reach,
    // returns 0.
    if ((hit.EntryWord & TocSection) && x > textRight) return ToggleSection(view, i);
    return 0;
}
