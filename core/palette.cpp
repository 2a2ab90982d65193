// The two palettes. Night colours: a dark page, light letters, every text at least 7:1 against its
// ground, and the match still a bright box.
#include "core/palette.h"
#include <algorithm>
#include <cmath>
#include "core/state.h"

// Used whenever AppState.Colours is null, so drawing done before the settings choose a scheme
// still has colours; its Window and WindowText match Page and Text.
const PaletteRec LightPalette = {
    .Page = RGB(255, 255, 255),
    .Text = RGB(0, 0, 0),
    .Title = RGB(0, 0, 255),
    .Heading = RGB(0, 0, 0),
    .AliyahLabel = RGB(96, 96, 96),
    .ParagraphMark = RGB(160, 160, 160),
    .Rule = RGB(0, 0, 0),
    .MatchText = RGB(0, 0, 255),
    .MatchBack = RGB(255, 255, 0),
    .SelectionText = RGB(255, 255, 255),
    .SelectionBack = RGB(0, 120, 215),
    .TitleBoxText = RGB(255, 0, 0),
    .TitleBoxBack = RGB(255, 255, 0),
    .TitleBoxOuter = RGB(255, 0, 0),
    .TitleBoxMiddle = RGB(255, 255, 255),
    .TitleBoxInner = RGB(0, 0, 255),
    .OutlineBook = RGB(0, 0, 255),
    .Link = RGB(0, 0, 255),
    .MutedText = RGB(128, 128, 128),
    .Frame = RGB(122, 122, 122),
    .HitBookBack = RGB(224, 224, 224),
    .HitPortionBack = RGB(240, 240, 240),
    .HitChosenBack = RGB(196, 220, 242),
    .HitChosenUnfocusedBack = RGB(228, 228, 228),
    .Window = RGB(255, 255, 255),
    .WindowText = RGB(0, 0, 0),
    .Face = RGB(240, 240, 240),
    .FaceText = RGB(0, 0, 0),
    .Highlight = RGB(0, 120, 215),
    .HighlightText = RGB(255, 255, 255),
    .GrayText = RGB(109, 109, 109),
    .WindowFrame = RGB(122, 122, 122),
};

// The system colours repeat the page's own (Window equals Page, WindowText equals Text), so
// controls and dialogs sit on the same dark ground as the reading page.
const PaletteRec DarkPalette = {
    .Page = RGB(27, 27, 30),
    .Text = RGB(232, 230, 227),
    .Title = RGB(156, 195, 255),
    .Heading = RGB(232, 230, 227),
    .AliyahLabel = RGB(200, 200, 200),
    .ParagraphMark = RGB(176, 176, 176),
    .Rule = RGB(150, 150, 150),
    .MatchText = RGB(20, 20, 24),
    .MatchBack = RGB(255, 215, 94),
    .SelectionText = RGB(255, 255, 255),
    .SelectionBack = RGB(31, 79, 143),
    .TitleBoxText = RGB(255, 215, 94),
    .TitleBoxBack = RGB(43, 43, 48),
    .TitleBoxOuter = RGB(255, 138, 128),
    .TitleBoxMiddle = RGB(27, 27, 30),
    .TitleBoxInner = RGB(156, 195, 255),
    .OutlineBook = RGB(156, 195, 255),
    .Link = RGB(156, 195, 255),
    .MutedText = RGB(176, 176, 176),
    .Frame = RGB(110, 110, 116),
    .HitBookBack = RGB(48, 48, 54),
    .HitPortionBack = RGB(38, 38, 43),
    .HitChosenBack = RGB(24, 50, 84),
    .HitChosenUnfocusedBack = RGB(50, 50, 50),
    .Window = RGB(27, 27, 30),
    .WindowText = RGB(232, 230, 227),
    .Face = RGB(43, 43, 48),
    .FaceText = RGB(232, 230, 227),
    .Highlight = RGB(31, 79, 143),
    .HighlightText = RGB(255, 255, 255),
    .GrayText = RGB(189, 189, 189),
    .WindowFrame = RGB(110, 110, 116),
};

// Returns a reference to one of the static records, never a copy, so the reference stays valid for
// the program's life.
const PaletteRec& Colours() { return AppState.Colours ? *AppState.Colours : LightPalette; }

namespace {

// Turns an 8-bit sRGB channel into linear light: at or below 0.03928 (about 10 of 255) the curve
// is a straight line, above it a power of 2.4; 128 gives about 0.216.
double Channel(BYTE value) {
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights sum to 1, so white gives 1 and black 0.
double Luminance(COLORREF c) {
    return 0.2126 * Channel(GetRValue(c)) + 0.7152 * Channel(GetGValue(c)) + 0.0722 * Channel(GetBValue(c));
}

}   // namespace

double ContrastRatio(COLORREF a, COLORREF b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
