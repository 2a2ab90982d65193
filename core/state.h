// The one record of global state, all zero at start.
#pragma once
#include "platform/platform.h"

struct ReadingView;

constexpr int kFaceNameUnits = 32;
constexpr int kPatternBytes = 34;
constexpr uint16_t kChapterCount = 187;
constexpr int32_t kMaxZoomHeight = 255;
// "MeasureLetters" when none is stored: a line holds at most about this many letters of the reading
// font, as printed books keep to a measure the eye follows back without losing its place.
constexpr int32_t kDefaultMeasureLetters = 70;
constexpr int32_t kMaxMeasureLetters =
    1000;   // a stored measure above it counts as none stored   // a stored zoom above it is no height the reader offers

// Where a font places the Hebrew letters (FontAsciiBase): the code of its first letter.
constexpr int32_t kBaseUnicode = 1488;
constexpr int32_t kBaseHigh = 128;
constexpr int32_t kBase224 = 224;
constexpr int32_t kBaseLatin = 97;

struct FontSettings {
    WCHAR FaceName[kFaceNameUnits];   // empty: none chosen yet
    int32_t Height;                   // 0: the font's default
    int32_t FontAsciiBase;            // kBaseLatin, kBaseHigh, kBase224 or kBaseUnicode
};

// A stored height scaled for a larger or smaller variant, in a width that cannot overflow: a damaged
// setting may hold any 32-bit value (the font code takes the default size for heights out of its range).
inline int32_t ScaledFontHeight(int32_t height, int times, int per) {
    int64_t v = int64_t(height) * times / per;
    return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

// Where a view draws, in its window's client coordinates: the reading view's and the outline's.
struct TextAreaRec {
    int32_t Left;
    int32_t Top;
    int32_t Width;
    int32_t Height;
};
inline TextAreaRec TextAreaOf(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

// A place in the book: a chapter and the place of its top line in the text (TopPlace of the view).
struct PlaceRec {
    uint16_t Chapter;
    uint32_t Place;
};
constexpr int kHistorySize = 32;

constexpr uint32_t kDefaultFlags = 0xD1140040;
constexpr uint32_t ScrollBarBits = 0x000000C0;
constexpr uint32_t ReverseBit = 0x00000800;
constexpr uint32_t TapSplitVertical = 0x10000000;
constexpr uint32_t TapScrollOn = 0x80000000;
// "Calendar": whose weekly reading this week's portion follows.
enum CalendarChoice : int32_t {
    CalendarAutomatic = 0,   // Israel's when the local time zone is Israel's, the diaspora's otherwise
    CalendarIsrael = 1,
    CalendarDiaspora = 2,
};

inline uint32_t KeyPageSize(uint32_t flags) { return (flags >> 20) & 7; }
inline uint32_t TapPageSize(uint32_t flags) { return (flags >> 24) & 7; }

struct PaletteRec;

// "Language": empty follows the desktop, "he" Hebrew, "en" English.
enum class LanguageChoice : uint8_t { Automatic, Hebrew, English };

struct AppStateRec {
    HINSTANCE Instance;
    FontSettings Font;
    uint16_t SavedFirstLine;
    uint32_t Flags;
    uint16_t CurrentChapter;
    uint8_t SearchPattern[kPatternBytes];
    ReadingView* View;
    int32_t ClientHeight;
    int32_t ClientWidth;
    int32_t Gutter;
    HWND CommandBar;
    HWND MainWindow;
    HBITMAP CollapsedIcon;
    HBITMAP ExpandedIcon;
    HBITMAP EntryIcon;
    uint16_t BookmarkCount;
    uint16_t* BookmarkList;
    uint16_t BookmarkPrompt;
    // Stored as "ZoomSize": the reading height chosen with the zoom keys, kept apart from Font's height
    // (the Choose Font dialog's choice, "FontSize"); 0 when the reading view uses Font's height.
    int32_t ZoomHeight;
    // Stored as "HidePoints": the letters alone, as in the scroll (no vowel points, dagesh or dots), on
    // the page and in what is copied; the stored text keeps them.
    bool HidePoints;
    // Stored as "ShowCantillation": the verses with their cantillation marks and metegs (the book's second
    // layer), where the Unicode placement can draw them; off at first.
    bool ShowCantillation;
    // Not part of the stored state: set once LoadSettings has filled the record, so a failure
    // before then never writes still-empty fields over what the registry holds.
    bool SettingsLoaded;
    // The top line as a place in the text ("LastPlace"), restored in preference to SavedFirstLine.
    uint32_t SavedPlace;
    bool HasSavedPlace;
    // The main window's placement at the last exit ("WindowPlacement"); showCmd 0 when none was stored.
    WINDOWPLACEMENT SavedPlacement;
    // Places the reader jumped from and to (Go To, search, Choose Article), for Back and Forward:
    // History[HistoryPos] stands for the place shown now and is brought up to date on leaving it.
    PlaceRec History[kHistorySize];
    uint16_t HistoryLength;
    uint16_t HistoryPos;
    // A place asked for (command line, another start) that waits until no dialog is open; chapter 0: none.
    uint16_t PendingChapter;
    uint16_t PendingVerse;
    // A start with --this-week that waits, as PendingChapter does, until no dialog is open.
    bool PendingThisWeek;
    // Stored as "Calendar" (a CalendarChoice).
    int32_t Calendar;
    // The exit code of a start that ends at once (0 unless handing a place over failed).
    int32_t ExitCode;
    // The interface's language and colours as chosen ("Language", "ColourScheme"), and the palette
    // they give (null: the light one).
    LanguageChoice Language;
    uint32_t ColourScheme;
    const PaletteRec* Colours;
    // Stored as "ShowDivisions": the page shows the portions' headings, the aliyot's names and the
    // paragraph marks. LoadSettings sets it (on by default).
    bool ShowDivisions;
    // Stored as "MeasureLetters": the text column's widest measure in letters of the reading font,
    // centred in a wider window; 0 for no limit.
    int32_t MeasureLetters;
    // A portion read together with the next one this week (its number, 0 for none): its heading and the
    // window title name both ("תזריע–מצרע"). Not stored.
    uint8_t JoinedPortion;
};

extern AppStateRec AppState;

// Makes `chapter` current and starts it at its top; 0 takes chapter 1 when none is current yet.
void SetCurrentChapter(uint16_t chapter);
