// The framed box with the chapter's two titles, drawn at the bottom of the text area over a search hit.
#include <cstring>
#include "core/palette.h"
#include "core/state.h"
#include "text/glyphs.h"
#include "view/view.h"

namespace {

// Leaves the title as it is when the caller did not ask for it; otherwise points it at the
// record's own text and length, without copying.
void TakeTitle(const uint8_t* record, TitleRef* title) {
    if (!title) return;
    title->Codes = RecordText(record);
    title->Length = RecordTextLength(record);
}

}   // namespace

// Both titles are cleared first, so a missing title reads as length zero; the second title is
// looked for right after the first, or at the text's start when the text has no first title.
void ParseTitles(const uint8_t* text, TitleRef* first, TitleRef* second) {
    if (first) *first = TitleRef{};
    if (second) *second = TitleRef{};
    if (!text) return;
    const uint8_t* next = text;
    if (text[0] == FirstTitleStyle) {
        TakeTitle(text, first);
        next = NextRecord(text);
    }
    if (next[0] == SecondTitleStyle) TakeTitle(next, second);
}

// Draws n nested rectangles, moving each side of the rect in by one pixel after each, so the
// caller's rect ends inside the frames; without a pen the rect still shrinks.
void DrawFrames(HDC dc, RECT* rect, COLORREF colour, int n) {
    HPEN pen = CreatePen(PS_SOLID, 0, colour);
    HGDIOBJ oldPen = pen ? SelectObject(dc, pen) : nullptr;
    for (int i = 0; i < n; i++) {
        if (pen) Rectangle(dc, rect->left, rect->top, rect->right, rect->bottom);
        rect->left++;
        rect->top++;
        rect->right--;
        rect->bottom--;
    }
    if (pen) {
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    }
}

void DrawTitleBox(ReadingView* view) {
    if (!view || !view->Text) return;
    TitleRef titles[2];
    ParseTitles(view->Text, &titles[0], &titles[1]);
    const bool present[2] = {titles[0].Length != 0, titles[1].Length != 0};
    if (!present[0] && !present[1]) return;
    HDC dc = view->Dc;
    const TextAreaRec& area = view->TextArea;
    HGDIOBJ previous = SelectVariant(view, TitleBoxStyle);
    const int lines = (present[0] && present[1]) ? 2 : 1;
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    const int h = tm.tmHeight;
    int widest = 0;
    for (TitleRef& title : titles) {
        if (!title.Length) continue;
        // Measured against the area's width; the width and count that MeasureText gives back
        // replace the title's, and the drawing below uses them.
        int32_t width = area.Width, length = int32_t(title.Length);
        MeasureText(dc, title.Codes, &width, &length);
        title.Width = uint32_t(width);
        title.Length = uint32_t(length);
        if (width > widest) widest = width;
    }
    // The widest title plus one title height and 4 pixels on each side, capped at the area's
    // width: widest 300 and h 20 give 348.
    int b = widest + 2 * h + 8;
    if (b >= area.Width) b = area.Width;
    RECT box;
    box.left = area.Left + (area.Width - b) / 2;
    box.right = box.left + b;
    // At the bottom the box is lines*h + 10 pixels high and ends 2 pixels above the area's end.
    box.top = area.Top + area.Height - lines * h - 12;
    box.bottom = area.Top + area.Height - 2;
    // The box never hides the hit it names: where the bottom would cover it, it stands at the top.
    int matchTop = 0, matchBottom = 0;
    const bool covers = MatchBand(view, &matchTop, &matchBottom) && matchTop < box.bottom && box.top < matchBottom;
    // Where the box would end if moved up: the same height, starting 2 pixels below the area's
    // top.
    const int atTop = area.Top + 2 + lines * h + 10;
    // The box moves up only if the match is also clear of the top spot; a match that both spots
    // would cover leaves it at the bottom.
    if (covers && !(matchTop < atTop && area.Top + 2 < matchBottom)) {
        box.top = area.Top + 2;
        box.bottom = atTop;
    }
    const PaletteRec& colours = Colours();
    // Five pixels of frame on each side, outer to inner; the fill and the text use only the space
    // left inside them.
    DrawFrames(dc, &box, colours.TitleBoxOuter, 2);
    DrawFrames(dc, &box, colours.TitleBoxMiddle, 1);
    DrawFrames(dc, &box, colours.TitleBoxInner, 2);
    if (HBRUSH yellow = CreateSolidBrush(colours.TitleBoxBack)) {
        FillRect(dc, &box, yellow);
        DeleteObject(yellow);
    }
    const int innerWidth = box.right - box.left;
    int top = box.top;
    for (int i = 0; i < 2; i++) {
        if (!present[i]) continue;
        const int width = int(titles[i].Width);
        // Signed halving: a title wider than the box overhangs it equally on both sides.
        DrawColoredText(dc, titles[i].Codes, int32_t(titles[i].Length), box.left + (innerWidth - width) / 2, top, width,
                        h, colours.TitleBoxText, colours.TitleBoxBack);
        top += h;
    }
    SelectObject(dc, previous);
}

namespace {

constexpr UINT_PTR kTitleBoxTimer = 0x7B1;

// One tick only: the timer is killed before the box is hidden.
void TitleBoxTimeUp(HWND window, UINT, UINT_PTR id, DWORD) {
    KillTimer(window, id);
    HideTitleBox(AppState.View);
}

}   // namespace

// Each call sets the same timer id again, so the box stays up for kTitleBoxMs after the latest
// showing.
void ShowTitleBox(ReadingView* view) {
    if (!view) return;
    DrawTitleBox(view);
    view->TitleBoxShown = true;
    if (AppState.MainWindow) SetTimer(AppState.MainWindow, kTitleBoxTimer, kTitleBoxMs, TitleBoxTimeUp);
}

void HideTitleBox(ReadingView* view) {
    if (AppState.MainWindow) KillTimer(AppState.MainWindow, kTitleBoxTimer);
    // The timer is killed before the checks, so no pending timeout fires later even when no box is
    // shown.
    if (!view || !view->TitleBoxShown || view->Dc == nullptr) return;
    RefreshView(nullptr, PaintAll);   // an erasing paint: the box goes, the text and the match stay
    view->TitleBoxShown = false;
}
