// The reading view: a chapter laid out into display lines in the main window's text area,
// its font variants, painting, scrolling, the search highlight and the title box.
#pragma once
#include "core/state.h"
#include "platform/platform.h"
#include "book/records.h"
#include "text/bookcode.h"

// SelectVariant: add to a style byte to have the variant set its text colour.
constexpr int VariantSetsColour = 0x100;
constexpr int TitleBoxStyle = 0x302;

// Plain colours by name; what the program draws in comes from the palette (core/palette.h).
constexpr COLORREF ColourBlack = 0x00000000;
constexpr COLORREF ColourWhite = 0x00FFFFFF;
constexpr COLORREF ColourBlue = 0x00FF0000;
constexpr COLORREF ColourYellow = 0x0000FFFF;
constexpr COLORREF ColourRed = 0x000000FF;
constexpr COLORREF ColourSelection = 0x00D77800;   // the selection's background; its text is white

// Rows the layout adds from the side table of divisions (book/portions.h); they belong to no record's
// text, so nothing copies, searches or counts them in the reading place.
constexpr uint8_t DivisionNone = 0;
constexpr uint8_t DivisionHeading = 1;   // "פרשת וירא" before a portion's first verse
constexpr uint8_t DivisionLabel = 2;   // "שני" .. "שביעי", "מפטיר" before the verse an aliyah begins with
constexpr uint8_t HeadingStyle = 0x59;   // bold, right to left, centred
constexpr uint8_t LabelStyle = 0x33;     // small, right to left, right-aligned over the verse numbers
constexpr int kDivisionCodes = 80;

// Status codes.
constexpr int ViewOk = 0;
constexpr int ViewMissing = -1;
constexpr int ViewNoText = 2;
constexpr int ViewNoMemory = -2;
constexpr int ViewMalformed = -4;
constexpr int ViewBadSize = -5;
constexpr int ScrollNothingMoved = 1;
constexpr int ScrollMovedNotPainted = 3;

// One display line; a Style of 0 ends the table.
struct LineEntry {
    uint16_t Offset;   // text offset of the measured part (of the hanging word, left to right)
    uint16_t Count;    // codes in the measured part; 0 for a rule
    uint16_t X;        // left pixel of the measured part or rule
    uint16_t Hang;     // hanging area width on a paragraph's first line
    uint16_t Width;    // pixel width of the measured part, or the rule's length
    uint16_t Height;   // line height of the font in force
    uint8_t Style;     // the record's style byte; ExtraLine only on its last line
    // DivisionHeading or DivisionLabel: a row of its own before the verse whose record Offset is the
    // text of (Count 0); its text comes from the side table. DivisionNone for the text's own rows.
    uint8_t Division;
    // On a verse's last row: the paragraph break after it (ParagraphOpen or ParagraphClosed), drawn as a
    // mark after its last word; 0 otherwise.
    uint8_t Mark;
    // On a division row: the part of its text the row shows, its first code in display order and their
    // number (a heading wider than the area wraps onto rows of its own); 0 and 0 for the whole text.
    uint8_t PartFrom;
    uint8_t PartCount;
};

// One cached font per variant key.
struct FontVariant {
    FontVariant* Next;
    HFONT Font;
    uint8_t Key;
    WidthTable Widths;
};

struct ReadingView {
    LineEntry* Lines;           // LineCapacity + 1 rows
    HDC Dc;                     // not released by the view
    uint8_t* Text;              // the expanded chapter, owned
    int32_t VisibleLines;       // display lines drawn by the last paint
    FontSettings Font;          // the view's copy; FontAsciiBase is read from AppState instead
    FontVariant* Variants;      // newest first
    const WidthTable* Widths;   // of the variant selected last
    TextAreaRec TextArea;
    uint16_t FirstLine;
    uint16_t DisplayLines;
    uint16_t LineCount;
    uint16_t LineCapacity;
    uint16_t MaxFirstLine;
    uint16_t MatchStart;
    uint16_t MatchEnd;
    // The selection: the text offsets of its first and last code in reading order (a right-to-left
    // record reads from its end); both 0 when nothing is selected.
    uint16_t SelFirst;
    uint16_t SelLast;
    // The place ShowPlace was given, kept while FirstLine stays where it put it: re-layouts start from
    // it rather than from the line's start, and it survives a stop at the chapter's last screen.
    uint32_t HeldPlace;
    uint16_t HeldFirstLine;
    bool HoldsPlace;
    // A hanging word shown in the match colours (the verse number Go To went to): the offset of its
    // first code, 0 for none. Not a search match: the next scroll or layout takes it away.
    uint16_t MarkedWord;
    // The reader's chapter Text holds, whose divisions and paragraph marks the layout shows (with
    // AppState.ShowDivisions); 0 for a text that is no chapter of the book (a preview, a test's own).
    uint16_t Chapter;
    // The title box is on the screen: it goes at its time, at the next key, click or scroll, or with
    // the next erasing paint.
    bool TitleBoxShown;
};

// One title at the head of a chapter.
struct TitleRef {
    uint32_t Length;        // codes; 0 = absent. After measuring, the codes that fit
    uint32_t Width;         // measured pixel width
    const uint8_t* Codes;   // inside the view's text
};

// view.cpp
ReadingView* CreateView(HDC dc, const RECT* rect, const FontSettings* font, int capacity);
inline ReadingView* CreateView(HDC dc, const RECT& rect, const FontSettings* font, int capacity) {
    return CreateView(dc, &rect, font, capacity);
}
void FreeView(ReadingView* view, int releaseSelf);
int ResizeView(ReadingView* view, int width, int height);
int SetViewFont(ReadingView* view, const FontSettings* font);
HGDIOBJ SelectVariant(ReadingView* view, int style);
// The metrics of the view's plain text font; the DC keeps the font it had.
TEXTMETRICW PlainTextMetrics(ReadingView* view);
// The mean advance of the 27 letters in the verses' font: the unit of the text column's measure.
int AverageLetterWidth(ReadingView* view);
void CreateVariantFont(ReadingView* view, FontVariant* variant, uint8_t key);
int GrowLineTable(ReadingView* view, int index);
void FillTextArea(HDC dc, const TextAreaRec* area, COLORREF colour);

// layout.cpp
int LayoutChapter(ReadingView* view, uint8_t* text, int replace);
// The view takes a chapter of the book: its text (handed over whatever happens) laid out with that
// chapter's divisions and paragraph marks. On failure the view keeps the chapter number it had.
int LayoutBookChapter(ReadingView* view, uint16_t chapter, uint8_t* text);
int ComputeMaxFirstLine(ReadingView* view);
int ShowLineOfOffset(ReadingView* view, uint16_t offset);
// The first visible line ShowLineOfOffset would set for an offset, or -1 when no row holds it.
int LineOfOffset(const ReadingView* view, uint16_t offset);
// The text a division row shows (all of it, or its part of a wrapped heading) in BookCode display order
// (as titles are stored), zero-terminated; its length, 0 when there is none.
int DivisionCodes(const ReadingView* view, const LineEntry& row, uint8_t* out, int size);
// The BookCode of a paragraph mark: "פ" for an open paragraph, "ס" for a closed one.
uint8_t ParagraphMarkCode(uint8_t kind);

// place.cpp. A place is the top line's record index << 16 | the number of codes of that record's text
// before the line in reading order (0 for the record's first line). It outlives any layout of the text.
uint32_t TopPlace(const ReadingView* view);
// Brings the line that holds the place to the top, or the chapter's last screen when the place lies on
// it; 0 when the view has nothing laid out.
int ShowPlace(ReadingView* view, uint32_t place);
// Lays the view's own text out again (new size or fonts) with the same place at the top.
int RelayoutKeepingPlace(ReadingView* view);
// The verse of the top line (a heading's is the verse it stands before; the titles' the first verse).
uint16_t VerseAtTop(const ReadingView* view);

// paint.cpp
int PaintView(ReadingView* view, int erase);
// Draws the visible rows that meet the match again, each over its own line erased first.
int PaintMatch(ReadingView* view);
int ScrollView(ReadingView* view, int delta, int repaint, int stopAtEnd);
// The band of the text area that the visible rows meeting the match cover, their boxes included
// [*top, *bottom); false when no visible row meets it.
bool MatchBand(ReadingView* view, int* top, int* bottom);

// selection.cpp: selecting words with the mouse, and the selection's text.
// The offset of the code under a point of the text area (the nearest text row above or below it), or -1
// when the view shows no text.
int OffsetAtPoint(ReadingView* view, int x, int y);
// The word around a code, as a stored range [*first, *last): between spaces, or with lettersOnly just
// its letters and points (no maqaf, sof pasuq, paseq or brackets). False when the code is no word's.
bool WordAround(const ReadingView* view, uint16_t offset, bool lettersOnly, uint16_t* first, uint16_t* last);
// Selects from the word at one code to the word at another, in reading order whichever comes first.
void SelectWords(ReadingView* view, uint16_t anchor, uint16_t active, bool lettersOnly);
// Selects every verse of the chapter (not its titles); false when it has none.
bool SelectChapter(ReadingView* view);
void ClearSelection(ReadingView* view);
bool HasSelection(const ReadingView* view);
// The stored range [*first, *last) of a record that the selection covers; false when it covers none of it.
bool SelectedPartOf(const ReadingView* view, const uint8_t* record, uint16_t* first, uint16_t* last);
// The selection as Unicode text in reading order (see selection.cpp), in a new allocation the caller
// frees; nullptr when nothing is selected or memory is short.
WCHAR* SelectionText(const ReadingView* view);

// screen.cpp: the main window's paint requests, a set of bits.
constexpr uint32_t PaintText = 0x001;    // paint the reading view
constexpr uint32_t PaintErase = 0x100;   // erase the text area first
constexpr uint32_t PaintAll = 0x1FF;
// Paints the main window through `dc`, or through BeginPaint/EndPaint when dc is null.
void PaintMain(HDC dc, HWND window, uint32_t request);
// Repaints the reading view at once (window null: the main window) and updates the scroll bar.
void RefreshView(HWND window, uint32_t request);
// Pushes the view's position and range to the main window's scroll bar, when it has one.
void UpdateScrollBar(HWND window);

// titlebox.cpp
// Draws the box at the bottom of the text area, or at its top where the bottom would cover the match.
void DrawTitleBox(ReadingView* view);
// Draws the box over a search hit for a while: it goes by itself after kTitleBoxMs.
constexpr unsigned kTitleBoxMs = 2000;
void ShowTitleBox(ReadingView* view);
// Takes a box that is still shown away at once (the reader pressed a key, clicked or scrolled).
void HideTitleBox(ReadingView* view);
void ParseTitles(const uint8_t* text, TitleRef* first, TitleRef* second);
void DrawFrames(HDC dc, RECT* rect, COLORREF colour, int n);
