// The colours the program draws in: one palette for light colours and one for night colours.
#pragma once
#include "platform/platform.h"

struct PaletteRec {
    COLORREF Page;                   // the reading page, Choose Article's page, the font preview, the link's ground
    COLORREF Text;                   // verses, the outline's entries
    COLORREF Title;                  // chapter titles, a verse number in a row that meets the match
    COLORREF Heading;                // the portions' headings on the page
    COLORREF AliyahLabel;            // the aliyot's names: quieter than the text
    COLORREF ParagraphMark;          // "פ" and "ס" after a paragraph: lighter still
    COLORREF Rule;                   // the rule between parts of a chapter
    COLORREF MatchText, MatchBack;   // the match and the verse number Go To marks
    COLORREF SelectionText, SelectionBack;
    COLORREF TitleBoxText, TitleBoxBack;
    COLORREF TitleBoxOuter, TitleBoxMiddle, TitleBoxInner;   // the title box's three frames
    COLORREF OutlineBook;                                    // book headers in Choose Article
    COLORREF Link;                                           // the About box's address
    COLORREF MutedText;                                      // fonts that cannot show the text, in the Choose Font list
    COLORREF Frame;                                          // the font preview's frame
    // Find All's list: its page is Page, references Title, words Text, matches as on the page; the rows
    // of a book and of a portion, and the chosen rows with the list focused or not.
    COLORREF HitBookBack, HitPortionBack, HitChosenBack, HitChosenUnfocusedBack;
    // The system colours: controls, dialogs, menus, the command bar, scroll bars, message boxes.
    COLORREF Window, WindowText, Face, FaceText, Highlight, HighlightText, GrayText, WindowFrame;
};

extern const PaletteRec LightPalette;
extern const PaletteRec DarkPalette;

// "ColourScheme": 0 follows the desktop, 1 light, 2 dark.
constexpr uint32_t ColourSchemeAutomatic = 0;
constexpr uint32_t ColourSchemeLight = 1;
constexpr uint32_t ColourSchemeDark = 2;

// The palette in use (AppState.Colours, light until the settings choose).
const PaletteRec& Colours();
// WCAG contrast ratio of two colours, 1 to 21.
double ContrastRatio(COLORREF a, COLORREF b);
