// The hit list: a child window of the main window with its own pattern box (an EDIT in the reading
// font, typed as the Search box is), a line of counts, and rows drawn in the reading font: a verse's
// reference at the right and its words around the first match to the left of it, the matches in the
// reading view's highlight colours.
#include "search/hitlist.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "book/portions.h"
#include "book/reference.h"
#include "core/state.h"
#include "search/findall.h"
#include "search/findnext.h"
#include "search/matcher.h"
#include "search/wording.h"
#include "platform/accessible.h"
#include "platform/controls.h"
#include "text/glyphs.h"
#include "core/palette.h"
#include "view/view.h"

namespace {

constexpr const WCHAR* kHitListClass = u"VelloraHitList";
constexpr int kMargin = 4;
constexpr int kGap = 8;   // between a row's reference and its words
constexpr int kWheelRows = 3;

enum RowKind : uint8_t { RowVerse, RowBook, RowPortion };

struct HitRow {
    RowKind Kind;
    uint32_t Verse;    // verse rows: index into Found.Verses
    int Group;         // headers: the book's index
    uint32_t Verses;   // headers: the group's counts
    uint32_t Matches;
};

struct HitListRec {
    HWND Window;
    HWND Box;
    uint8_t Pattern[kPatternBytes];
    FindAllResult Found;
    std::vector<HitRow> Rows;
    int Top;      // first row shown
    int Chosen;   // row index of the chosen verse, -1 for none
    int Anchor;   // the other end of a selection made with Shift
    // The fonts as last made, and what they were made from.
    HFONT Reading;
    HFONT Interface;
    FontSettings ReadingFrom;
    bool PointsHiddenFrom;
    WidthTable Widths;
    int ReadingHeight;
    int InterfaceHeight;
    BookIndex Books;
    bool HasBooks;
    // Each row's name for a screen reader, made when first asked for after a search.
    std::vector<std::u16string> RowNames;
    ExpandedBook Expanded;   // kept while the list is open, freed when it closes
};
HitListRec HitList;

int RowHeight() { return std::max(HitList.ReadingHeight, HitList.InterfaceHeight) + 4; }
int BoxHeight() { return HitList.ReadingHeight + 8; }
int CountsTop() { return kMargin + BoxHeight() + kMargin; }
int RowsTop() { return CountsTop() + HitList.InterfaceHeight + kMargin; }

int ClientWidth() {
    RECT r{};
    GetClientRect(HitList.Window, &r);
    return r.right;
}

int VisibleRows() {
    RECT r{};
    GetClientRect(HitList.Window, &r);
    return std::max(1, (r.bottom - RowsTop()) / RowHeight());
}

int Advance(uint8_t code) {
    int32_t limit = 0x7FFF, count = 1;
    const uint8_t one[2] = {code, 0};
    MeasureByTable(&HitList.Widths, one, &limit, &count);
    return limit;
}

int CodesWidth(const uint8_t* codes, int n) {
    int32_t limit = 0x7FFF, count = n;
    MeasureByTable(&HitList.Widths, codes, &limit, &count);
    return limit;
}

// The reading view's font, for the rows and the box; remade when the reader changes it.
FontSettings CurrentReadingFont() { return AppState.View ? AppState.View->Font : AppState.Font; }

void LayOutBox() {
    if (HitList.Box)
        MoveWindow(HitList.Box, kMargin, kMargin, std::max(0, ClientWidth() - 2 * kMargin), BoxHeight(), TRUE);
}

void MakeFonts() {
    FontSettings font = CurrentReadingFont();
    font.FontAsciiBase = AppState.Font.FontAsciiBase;   // the widths follow AppState's, as conversions do
    if (HitList.Reading && memcmp(&font, &HitList.ReadingFrom, sizeof font) == 0 &&
        HitList.PointsHiddenFrom == AppState.HidePoints)
        return;
    HitList.ReadingFrom = font;
    HitList.PointsHiddenFrom = AppState.HidePoints;   // hidden points change the widths
    if (HitList.Reading) DeleteObject(HitList.Reading);
    LOGFONTW lf{};
    memcpy(lf.lfFaceName, font.FaceName, sizeof lf.lfFaceName);
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    lf.lfHeight = font.Height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = lf.lfFaceName[0] ? ANSI_CHARSET : HEBREW_CHARSET;
    HitList.Reading = CreateFontIndirectW(&lf);
    if (!HitList.Interface) {
        LOGFONTW ui{};
        HitList.Interface = CreateFontIndirectW(&ui);
    }
    HDC dc = GetDC(HitList.Window);
    TEXTMETRICW tm{};
    HGDIOBJ previous = SelectObject(dc, HitList.Interface);
    GetTextMetricsW(dc, &tm);
    HitList.InterfaceHeight = tm.tmHeight;
    SelectObject(dc, HitList.Reading);
    GetTextMetricsW(dc, &tm);
    HitList.ReadingHeight = tm.tmHeight;
    MarkWidthTableUnbuilt(&HitList.Widths);
    BuildWidthTable(dc, &HitList.Widths, 1);
    SelectObject(dc, previous);
    ReleaseDC(HitList.Window, dc);
    if (HitList.Box) SendMessageW(HitList.Box, WM_SETFONT, WPARAM(HitList.Reading), TRUE);
    LayOutBox();
}

bool IsVerseRow(int row) {
    return row >= 0 && row < int(HitList.Rows.size()) && HitList.Rows[size_t(row)].Kind == RowVerse;
}

void UpdateListScrollBar() {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_POS;
    si.nMin = 0;
    si.nMax = std::max(0, int(HitList.Rows.size()) - VisibleRows());
    si.nPos = HitList.Top;
    SetScrollInfo(HitList.Window, SB_VERT, &si, TRUE);
}

void ScrollTo(int top) {
    HitList.Top = std::clamp(top, 0, std::max(0, int(HitList.Rows.size()) - VisibleRows()));
    UpdateListScrollBar();
    InvalidateRect(HitList.Window, nullptr, FALSE);
}

// The rows in the book's order: each group's header, with its counts, before its first verse.
void BuildRows() {
    HitList.Rows.clear();
    HitList.RowNames.clear();
    const FindAllResult& found = HitList.Found;
    const std::vector<FoundGroup> groups = GroupVerses(found, HitList.HasBooks ? &HitList.Books : nullptr);
    size_t g = 0;
    for (uint32_t i = 0; i < found.Verses.size(); ++i) {
        for (; g < groups.size() && groups[g].FirstVerse == i; ++g)
            HitList.Rows.push_back({groups[g].Level == GroupBook ? RowBook : RowPortion, i, groups[g].Id,
                                    groups[g].VerseCount, groups[g].MatchCount});
        HitList.Rows.push_back({RowVerse, i, -1, 0, 0});
    }
}

int FirstVerseRow() {
    for (int i = 0; i < int(HitList.Rows.size()); ++i)
        if (IsVerseRow(i)) return i;
    return -1;
}

void Search() {
    FindAll(HitList.Pattern, &HitList.Found, HitList.Window ? &HitList.Expanded : nullptr);
    BuildRows();
    HitList.Chosen = HitList.Anchor = FirstVerseRow();
    HitList.Top = 0;
    if (HitList.Window) {
        UpdateListScrollBar();
        InvalidateRect(HitList.Window, nullptr, FALSE);
        // The new counts are told; the rows are read afresh when asked for. (A reorder would have the
        // bridge announce every row one by one, thousands of them at a letter typed.)
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, HitList.Window, OBJID_CLIENT, CHILDID_SELF);
    }
}

// ---- Painting ---------------------------------------------------------------------------------------

void FillColour(HDC dc, const RECT& r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// Whether the interface reads right to left (a Hebrew interface): its words then need the bidi layout.
bool InterfaceRightToLeft() {
    DWORD layout = 0;
    return GetProcessDefaultLayout(&layout) && (layout & LAYOUT_RTL);
}

void DrawInterfaceText(HDC dc, const std::u16string& text, RECT r, UINT align) {
    HGDIOBJ previous = SelectObject(dc, HitList.Interface);
    SetTextColor(dc, Colours().Text);
    const UINT order = InterfaceRightToLeft() ? DT_RTLREADING : 0;
    DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | align | order);
    SelectObject(dc, previous);
}

// Draws codes in the reading font with their right edge at `right`; returns their width.
int DrawCodesRightAligned(HDC dc, const uint8_t* codes, int n, int right, int y, COLORREF colour) {
    const int width = CodesWidth(codes, n);
    if (n <= 0) return 0;
    HGDIOBJ previous = SelectObject(dc, HitList.Reading);
    SetTextColor(dc, colour);
    DrawTextRun(dc, &HitList.Widths, codes, n, right - width, y, width, HitList.ReadingHeight);
    SelectObject(dc, previous);
    return width;
}

// The part of a verse's words that fits `room` pixels around its first match: the whole verse when it
// fits, else the match with some words before it (to its right) and as many after it as there is room.
void ChooseExcerpt(const uint8_t* words, int count, int matchStart, int matchEnd, int room, int* lo, int* hi) {
    *lo = 0;
    *hi = count;
    if (CodesWidth(words, count) <= room) return;
    int a = matchStart, b = matchEnd;
    const int matchWidth = CodesWidth(words + a, b - a);
    int width = matchWidth;
    // Reading runs from the higher offsets: up to a third of the room for what comes before the match.
    while (b < count && width + Advance(words[b]) <= matchWidth + room / 3) width += Advance(words[b++]);
    while (a > 0 && width + Advance(words[a - 1]) <= room) width += Advance(words[--a]);
    while (b < count && width + Advance(words[b]) <= room) width += Advance(words[b++]);
    // Whole words at both ends where the match leaves room: a space or a maqaf just beyond each end.
    auto separator = [](uint8_t code) { return code == ' ' || code == '-'; };
    while (b > matchEnd && b < count && !separator(words[b])) --b;
    while (a < matchStart && a > 0 && !separator(words[a - 1])) ++a;
    while (a < matchStart && separator(words[a])) ++a;
    while (b > matchEnd && separator(words[b - 1])) --b;
    *lo = a;
    *hi = b;
}

void PaintVerseRow(HDC dc, const HitRow& row, int y, int width) {
    const FindAllResult& found = HitList.Found;
    const FoundVerse& verse = found.Verses[row.Verse];
    const int textY = y + (RowHeight() - HitList.ReadingHeight) / 2;
    const std::vector<uint8_t> reference =
        DisplayCodes(VerseReference(HitList.HasBooks ? &HitList.Books : nullptr, verse.Chapter, verse.Verse));
    const int right = width - kMargin;
    const int referenceWidth =
        DrawCodesRightAligned(dc, reference.data(), int(reference.size()), right, textY, Colours().Title);

    const uint8_t* words = VerseWords(found, verse);
    const FoundMatch& first = found.Matches[verse.FirstMatch];
    const int count = verse.WordCount;
    auto inWords = [&](uint16_t offset) { return std::clamp(int(offset) - int(verse.WordsOffset), 0, count); };
    const int wordsRight = right - referenceWidth - kGap;
    int lo = 0, hi = count;
    ChooseExcerpt(words, count, inWords(first.Start), inWords(first.End), std::max(0, wordsRight - kMargin), &lo, &hi);
    const int excerptWidth = CodesWidth(words + lo, hi - lo);
    const int left = wordsRight - excerptWidth;
    DrawCodesRightAligned(dc, words + lo, hi - lo, wordsRight, textY, Colours().Text);

    // Every match of the verse that shows, in the reading view's colours of a match.
    HGDIOBJ previous = SelectObject(dc, HitList.Reading);
    for (uint32_t m = verse.FirstMatch; m < verse.FirstMatch + verse.MatchCount; ++m) {
        const int s = std::max(lo, inWords(found.Matches[m].Start));
        const int e = std::min(hi, inWords(found.Matches[m].End));
        if (e <= s) continue;
        const int x = left + CodesWidth(words + lo, s - lo);
        const int w = CodesWidth(words + s, e - s);
        FillColour(dc, RECT{x, textY - 1, x + w, textY + HitList.ReadingHeight + 1}, Colours().MatchBack);
        SetTextColor(dc, Colours().MatchText);
        SetBkColor(dc, Colours().MatchBack);
        DrawTextRun(dc, &HitList.Widths, words + s, e - s, x, textY, w, HitList.ReadingHeight);
    }
    SelectObject(dc, previous);
}

std::u16string HeaderName(const HitRow& row) {
    if (row.Kind == RowBook && HitList.HasBooks && row.Group >= 0) return HitList.Books.Books[row.Group].Name;
    if (row.Kind == RowPortion)
        if (const PortionRec* portion = PortionByNumber(row.Group)) return portion->HebrewName;
    return std::u16string();
}

void PaintHeaderRow(HDC dc, const HitRow& row, int y, int width) {
    FillColour(dc, RECT{0, y, width, y + RowHeight()},
               row.Kind == RowBook ? Colours().HitBookBack : Colours().HitPortionBack);
    const int textY = y + (RowHeight() - HitList.ReadingHeight) / 2;
    const std::u16string name = HeaderName(row);
    // A portion's name stands a little in from its book's.
    const int right = width - kMargin - (row.Kind == RowPortion ? 2 * kGap : 0);
    const std::vector<uint8_t> codes = DisplayCodes(name);
    DrawCodesRightAligned(dc, codes.data(), int(codes.size()), right, textY, Colours().Text);
    DrawInterfaceText(dc, CountsText(row.Verses, row.Matches), RECT{kMargin, y, width - kMargin, y + RowHeight()}, 0);
}

bool IsSelected(int row) {
    if (HitList.Chosen < 0 || !IsVerseRow(row)) return false;
    return row >= std::min(HitList.Chosen, HitList.Anchor) && row <= std::max(HitList.Chosen, HitList.Anchor);
}

std::u16string ListCountsText() {
    if (HitList.Found.Unfinished) return UnfinishedPatternText();
    if (HitList.Found.Verses.empty()) return NothingFoundText();
    return CountsText(uint32_t(HitList.Found.Verses.size()), uint32_t(HitList.Found.Matches.size()));
}

void PaintHitList(HDC dc) {
    MakeFonts();
    RECT client{};
    GetClientRect(HitList.Window, &client);
    FillColour(dc, client, Colours().Page);
    const COLORREF oldText = GetTextColor(dc);
    const int oldMode = SetBkMode(dc, TRANSPARENT);

    DrawInterfaceText(dc, ListCountsText(),
                      RECT{kMargin, CountsTop(), client.right - kMargin, CountsTop() + HitList.InterfaceHeight},
                      InterfaceRightToLeft() ? DT_RIGHT : 0);

    const bool focused = GetFocus() == HitList.Window;
    int y = RowsTop();
    for (int i = HitList.Top; i < int(HitList.Rows.size()) && y < client.bottom; ++i, y += RowHeight()) {
        const HitRow& row = HitList.Rows[size_t(i)];
        if (row.Kind != RowVerse) {
            PaintHeaderRow(dc, row, y, client.right);
            continue;
        }
        if (IsSelected(i))
            FillColour(dc, RECT{0, y, client.right, y + RowHeight()},
                       focused ? Colours().HitChosenBack : Colours().HitChosenUnfocusedBack);
        PaintVerseRow(dc, row, y, client.right);
    }
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldText);
}

// ---- Keys and the mouse -----------------------------------------------------------------------------

void ShowChosen() {
    if (HitList.Chosen < HitList.Top)
        ScrollTo(HitList.Chosen > 0 && !IsVerseRow(HitList.Chosen - 1) ? HitList.Chosen - 1 : HitList.Chosen);
    else if (HitList.Chosen >= HitList.Top + VisibleRows()) ScrollTo(HitList.Chosen - VisibleRows() + 1);
    InvalidateRect(HitList.Window, nullptr, FALSE);
}

// The verse row nearest `row` in the direction of `step` (a header is passed over), or the last one
// that way when none lies beyond.
int VerseRowFrom(int row, int step) {
    const int n = int(HitList.Rows.size());
    row = std::clamp(row, 0, n - 1);
    for (int i = row; i >= 0 && i < n; i += step)
        if (IsVerseRow(i)) return i;
    for (int i = row; i >= 0 && i < n; i -= step)
        if (IsVerseRow(i)) return i;
    return -1;
}

// A screen reader follows the chosen row: it has the focus while the rows have it.
void AnnounceChosen() {
    if (!IsVerseRow(HitList.Chosen)) return;
    const LONG part = HitList.Chosen + 1;
    NotifyWinEvent(EVENT_OBJECT_SELECTION, HitList.Window, OBJID_CLIENT, part);
    if (GetFocus() == HitList.Window) NotifyWinEvent(EVENT_OBJECT_FOCUS, HitList.Window, OBJID_CLIENT, part);
}

void Choose(int row, bool extend) {
    if (row < 0) return;
    HitList.Chosen = row;
    if (!extend || HitList.Anchor < 0) HitList.Anchor = row;
    ShowChosen();
    AnnounceChosen();
}

void CopyChosenRows() {
    if (HitList.Chosen < 0) return;
    std::u16string text;
    const int first = std::min(HitList.Chosen, HitList.Anchor), last = std::max(HitList.Chosen, HitList.Anchor);
    for (int i = first; i <= last; ++i) {
        if (!IsVerseRow(i)) continue;
        const FoundVerse& verse = HitList.Found.Verses[HitList.Rows[size_t(i)].Verse];
        if (!text.empty()) text += u'\n';
        text += VerseReference(HitList.HasBooks ? &HitList.Books : nullptr, verse.Chapter, verse.Verse) + u' ' +
                VerseText(HitList.Found, verse);
    }
    if (!text.empty()) SetClipboardText(text.c_str());
}

void OpenChosen() { SendMessageW(GetParent(HitList.Window), WM_COMMAND, CmdOpenHit, 0); }

// Keys of the rows. The box's moving keys arrive here too (RouteToHitList) and bring the focus along,
// so that Ctrl+C then copies rows; letters typed at the rows go back to the box.
LRESULT OnKey(HWND window, WPARAM key, LPARAM lp) {
    const bool shift = GetKeyState(VK_SHIFT) < 0, control = GetKeyState(VK_CONTROL) < 0;
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
        if (GetFocus() != window) SetFocus(window);
        break;
    case VK_TAB: SetFocus(GetFocus() == window ? HitList.Box : window); return 0;
    case VK_BACK:
    case VK_DELETE: SetFocus(HitList.Box); return SendMessageW(HitList.Box, WM_KEYDOWN, key, lp);
    }
    const int n = int(HitList.Rows.size());
    const int page = std::max(1, VisibleRows() - 1);
    const int chosen = HitList.Chosen < 0 ? FirstVerseRow() : HitList.Chosen;
    switch (key) {
    case VK_UP: Choose(HitList.Chosen < 0 ? chosen : VerseRowFrom(chosen - 1, -1), shift); return 0;
    case VK_DOWN: Choose(HitList.Chosen < 0 ? chosen : VerseRowFrom(chosen + 1, +1), shift); return 0;
    case VK_PRIOR: Choose(VerseRowFrom(chosen - page, -1), shift); return 0;
    case VK_NEXT: Choose(VerseRowFrom(chosen + page, +1), shift); return 0;
    case VK_HOME: Choose(VerseRowFrom(0, +1), shift); return 0;
    case VK_END: Choose(VerseRowFrom(n - 1, -1), shift); return 0;
    case VK_RETURN: OpenChosen(); return 0;
    case VK_ESCAPE: SetFocus(GetParent(window)); return 0;
    case 'C':
        if (control) {
            CopyChosenRows();
            return 0;
        }
        break;
    case 'A':
        if (control && n > 0) {
            HitList.Anchor = VerseRowFrom(0, +1);
            Choose(VerseRowFrom(n - 1, -1), true);
            return 0;
        }
        break;
    }
    // Everything else is the reader's: F3, the chapter keys, the menus' keys.
    return SendMessageW(GetParent(window), WM_KEYDOWN, key, lp);
}

int RowAt(int y) {
    if (y < RowsTop()) return -1;
    const int row = HitList.Top + (y - RowsTop()) / RowHeight();
    return row < int(HitList.Rows.size()) ? row : -1;
}

void OnClick(HWND window, int y) {
    SetFocus(window);
    const int row = RowAt(y);
    if (!IsVerseRow(row)) return;
    Choose(row, GetKeyState(VK_SHIFT) < 0);
    UpdateWindow(window);
    OpenChosen();
}

void OnScroll(WPARAM wp) {
    int top = HitList.Top;
    switch (LOWORD(wp)) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= VisibleRows() - 1; break;
    case SB_PAGEDOWN: top += VisibleRows() - 1; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: top = int16_t(HIWORD(wp)); break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = int(HitList.Rows.size()); break;
    default: return;
    }
    ScrollTo(top);
}

std::vector<uint8_t> BoxPattern() {
    std::vector<uint8_t> pattern(kPatternBytes);
    MakePattern(PatternBoxText(HitList.Box).c_str(), AppState.Font.FontAsciiBase, pattern.data());
    return pattern;
}

void TakeTypedPattern() {
    ShowLatinKeysAsHebrew(HitList.Box);
    SetHitListPattern(BoxPattern().data());
}

void ShowPatternInBox() {
    if (!HitList.Box) return;
    WCHAR* units = PatternToUnits(HitList.Pattern);
    SetWindowTextW(HitList.Box, units ? units : u"");
    free(units);
}

// For a screen reader the pane is a list named by its counts: each book's and portion's row with its
// counts, then each verse's row named by its reference and its words; the chosen rows selected.
void DescribeRows(HWND window, ACCINFO* info) {
    const bool focused = GetFocus() == window;
    info->self.role = ROLE_SYSTEM_LIST;
    info->self.name = ListCountsText();
    info->self.state = STATE_SYSTEM_FOCUSABLE | (focused ? STATE_SYSTEM_FOCUSED : 0);
    if (HitList.RowNames.size() != HitList.Rows.size()) {
        HitList.RowNames.clear();
        const BookIndex* books = HitList.HasBooks ? &HitList.Books : nullptr;
        for (const HitRow& row : HitList.Rows) {
            if (row.Kind != RowVerse) {
                HitList.RowNames.push_back(GroupCountsText(HeaderName(row), row.Verses, row.Matches));
                continue;
            }
            const FoundVerse& verse = HitList.Found.Verses[row.Verse];
            HitList.RowNames.push_back(VerseReference(books, verse.Chapter, verse.Verse) + u' ' +
                                       VerseText(HitList.Found, verse));
        }
    }
    const int width = ClientWidth();
    info->parts.reserve(info->parts.size() + HitList.Rows.size());
    for (int i = 0; i < int(HitList.Rows.size()); ++i) {
        ACCELEMENT item;
        item.role = ROLE_SYSTEM_LISTITEM;
        item.name = HitList.RowNames[size_t(i)];
        if (IsVerseRow(i)) item.state = STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE;
        if (IsSelected(i)) item.state |= STATE_SYSTEM_SELECTED;
        if (i == HitList.Chosen && focused) item.state |= STATE_SYSTEM_FOCUSED;
        const int y = RowsTop() + (i - HitList.Top) * RowHeight();
        if (i >= HitList.Top && i < HitList.Top + VisibleRows()) item.rect = RECT{0, y, width, y + RowHeight()};
        info->parts.push_back(std::move(item));
    }
}

LRESULT HitListProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
    switch (message) {
    case WM_CREATE:
        HitList.Window = window;
        HitList.HasBooks = LoadBookIndex(&HitList.Books);
        // The box's name for a screen reader, as a label before it names a dialog's box; the pane shows
        // no label, so this one is never shown.
        CreateWindowExW(0, u"STATIC", FindAllBoxName().c_str(), WS_CHILD, 0, 0, 0, 0, window, nullptr, nullptr,
                        nullptr);
        HitList.Box =
            CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_RIGHT | ES_AUTOHSCROLL,
                            0, 0, 10, 10, window, reinterpret_cast<HMENU>(intptr_t(kHitListBoxId)), nullptr, nullptr);
        LimitPatternBox(HitList.Box);
        MakeFonts();
        return 0;
    case WM_SIZE:
        MakeFonts();
        LayOutBox();
        ScrollTo(HitList.Top);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        PaintHitList(dc);
        EndPaint(window, &ps);
        return 0;
    }
    case WM_COMMAND:
        if (LOWORD(wp) == kHitListBoxId && HIWORD(wp) == EN_CHANGE) TakeTypedPattern();
        return 0;
    case WM_KEYDOWN: return OnKey(window, wp, lp);
    case WM_CHAR:
        if (wp >= 0x20 && wp != 0x7F) {
            SetFocus(HitList.Box);
            SendMessageW(HitList.Box, WM_CHAR, wp, lp);
        }
        return 0;
    case WM_LBUTTONDOWN: OnClick(window, SHORT(HIWORD(lp))); return 0;
    case WM_LBUTTONDBLCLK: OnClick(window, SHORT(HIWORD(lp))); return 0;
    case WM_MOUSEWHEEL: ScrollTo(HitList.Top - SHORT(HIWORD(wp)) * kWheelRows / WHEEL_DELTA); return 0;
    case WM_VSCROLL: OnScroll(wp); return 0;
    case WM_SETFOCUS:
        InvalidateRect(window, nullptr, FALSE);
        AnnounceChosen();
        return 0;
    case WM_KILLFOCUS: InvalidateRect(window, nullptr, FALSE); return 0;
    case WM_GETOBJECT: DescribeRows(window, reinterpret_cast<ACCINFO*>(lp)); return TRUE;
    case WM_DESTROY:
        if (HitList.Reading) DeleteObject(HitList.Reading);
        if (HitList.Interface) DeleteObject(HitList.Interface);
        HitList.Reading = HitList.Interface = nullptr;
        MarkWidthTableUnbuilt(&HitList.Widths);
        HitList.Window = HitList.Box = nullptr;
        FreeExpandedBook(&HitList.Expanded);
        return 0;
    }
    return DefWindowProcW(window, message, wp, lp);
}

// The main window lays the pane out with the text on its WM_SIZE, and repaints both.
void ArrangeMainWindow(HWND mainWindow) {
    RECT client{};
    GetClientRect(mainWindow, &client);
    SendMessageW(mainWindow, WM_SIZE, 0, MAKELPARAM(WORD(client.right), WORD(client.bottom)));
    InvalidateRect(mainWindow, nullptr, TRUE);
}

bool IsInside(HWND outer, HWND w) {
    for (; w; w = GetParent(w))
        if (w == outer) return true;
    return false;
}

}   // namespace

void OpenHitList(HWND mainWindow, const uint8_t* pattern) {
    if (!HitList.Window) {
        WNDCLASSW wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = HitListProc;
        wc.lpszClassName = kHitListClass;
        RegisterClassW(&wc);   // once; later calls find it registered
        RegisterStandardControls();
        if (!CreateWindowExW(0, kHitListClass, u"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 10, 10, mainWindow,
                             nullptr, AppState.Instance, nullptr))
            return;
        ArrangeMainWindow(mainWindow);
        if (!pattern) pattern = HitList.Pattern;
        memcpy(HitList.Pattern, pattern, kPatternBytes);
        Search();
        ShowPatternInBox();
    } else if (pattern && memcmp(pattern, HitList.Pattern, kPatternBytes) != 0) {
        SetHitListPattern(pattern);
    }
    SetFocus(HitList.Box);
    SendMessageW(HitList.Box, EM_SETSEL, 0, -1);
}

void CloseHitList() {
    if (!HitList.Window) return;
    HWND mainWindow = GetParent(HitList.Window);
    DestroyWindow(HitList.Window);
    ArrangeMainWindow(mainWindow);
    SetFocus(mainWindow);
}

bool HitListIsOpen() { return HitList.Window != nullptr; }

HWND HitListWindow() { return HitList.Window; }

void SetHitListPattern(const uint8_t* pattern) {
    if (memcmp(pattern, HitList.Pattern, kPatternBytes) == 0 && HitList.Window) return;
    memcpy(HitList.Pattern, pattern, kPatternBytes);
    Search();
    // A pattern from elsewhere (the Search dialog's box) shows in the pane's box too; the box's own
    // typing already gives this pattern and keeps its caret.
    if (HitList.Box && memcmp(BoxPattern().data(), pattern, kPatternBytes) != 0) ShowPatternInBox();
}

void SearchHitListAgain() {
    if (!HitList.Window) return;
    FreeExpandedBook(&HitList.Expanded);   // expanded in the form shown before
    Search();
}

void PlaceHitList(int width, int height, int top, RECT* list, RECT* text) {
    if (width >= height && width >= 640) {
        const int listWidth = std::clamp(width * 2 / 5, std::min(240, width / 2), std::max(width / 2, width - 360));
        *list = RECT{0, top, listWidth, height};
        *text = RECT{listWidth, 0, width, height};
    } else {
        const int listHeight = std::max((height - top) * 2 / 5, std::min(160, (height - top) / 2));
        *list = RECT{0, height - listHeight, width, height};
        *text = RECT{0, 0, width, height - listHeight};
    }
}

bool OpenChosenHit() {
    if (!IsVerseRow(HitList.Chosen)) return false;
    const FoundVerse& verse = HitList.Found.Verses[HitList.Rows[size_t(HitList.Chosen)].Verse];
    const FoundMatch& match = HitList.Found.Matches[verse.FirstMatch];
    memcpy(AppState.SearchPattern, HitList.Pattern, kPatternBytes);
    return ShowFoundMatch(verse.Chapter, uint16_t(match.End - 1), int32_t(match.End - match.Start)) == 1;
}

void RouteToHitList(MSG* msg) {
    HWND list = HitList.Window;
    if (!list) return;
    HWND mainWindow = GetParent(list);
    const UINT m = msg->message;
    const bool key = m == WM_KEYDOWN || m == WM_CHAR || m == WM_KEYUP;
    if (key && msg->hwnd == mainWindow) {
        HWND focus = GetFocus();
        if (focus && focus != mainWindow && IsInside(list, focus)) msg->hwnd = focus;
    }
    if (m == WM_KEYDOWN && msg->hwnd == HitList.Box) {
        // The box keeps what edits it; moving keys go to the rows, and the reader's own keys (function
        // keys, Ctrl with anything but the editing letters) through the rows to the main window.
        const WPARAM k = msg->wParam;
        const bool control = GetKeyState(VK_CONTROL) < 0;
        const bool editing = k == 'A' || k == 'C' || k == 'V' || k == 'X' || k == VK_LEFT || k == VK_RIGHT ||
                             k == VK_HOME || k == VK_END || k == VK_BACK || k == VK_DELETE;
        switch (k) {
        case VK_UP:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_RETURN:
        case VK_ESCAPE:
        case VK_TAB: msg->hwnd = list; break;
        default:
            if ((k >= VK_F1 && k < VK_F1 + 12) || (control && !editing)) msg->hwnd = list;
            break;
        }
    }
    // Alt's keys (Back, Forward, the menus) are the main window's wherever the focus is.
    if ((m == WM_SYSKEYDOWN || m == WM_SYSCHAR) && (msg->hwnd == list || msg->hwnd == HitList.Box))
        msg->hwnd = mainWindow;
    // A click in the pane's area given to the main window (the driver's taps) lands on the pane.
    if ((m == WM_LBUTTONDOWN || m == WM_LBUTTONUP || m == WM_LBUTTONDBLCLK || m == WM_MOUSEWHEEL) &&
        msg->hwnd == mainWindow) {
        RECT r{};
        GetWindowRect(list, &r);
        RECT main{};
        GetWindowRect(mainWindow, &main);
        const int x = SHORT(LOWORD(msg->lParam)), y = SHORT(HIWORD(msg->lParam));
        const int left = r.left - main.left, top = r.top - main.top;
        if (m != WM_MOUSEWHEEL && x >= left && x < r.right - main.left && y >= top && y < r.bottom - main.top) {
            msg->hwnd = list;
            msg->lParam = MAKELPARAM(WORD(SHORT(x - left)), WORD(SHORT(y - top)));
        }
    }
}

HitListSummary DescribeHitList() {
    HitListSummary s{};
    s.Open = HitList.Window != nullptr;
    if (!s.Open) return s;
    s.Verses = uint32_t(HitList.Found.Verses.size());
    s.Matches = uint32_t(HitList.Found.Matches.size());
    s.Rows = uint32_t(HitList.Rows.size());
    s.Chosen = HitList.Chosen;
    if (IsVerseRow(HitList.Chosen)) {
        const FoundVerse& verse = HitList.Found.Verses[HitList.Rows[size_t(HitList.Chosen)].Verse];
        s.ChosenChapter = verse.Chapter;
        s.ChosenVerse = verse.Verse;
    }
    return s;
}
