// Start-up, the main window, commands and chapter navigation.
#pragma once
#include "core/ids.h"
#include "core/state.h"
#include "view/view.h"

constexpr const WCHAR* kMainClassName = u"Vellora";
constexpr const WCHAR* kMainCaption = u"Vellora";

// "SurroundingGutter" as read when the registry holds none: the text gets a default margin.
constexpr int32_t kGutterAbsent = -1;

// Start-up.
// How long a start keeps trying to reach a reader that holds the single-instance name, and how long it
// waits between tries.
constexpr int kHandOffLimitMs = 15000;
constexpr int kHandOffRetryMs = 100;
constexpr int kHandOffNoticeMs = 2000;   // a wait this long is said on standard error
// Hands the lower layers the application's functions they call up to (core/hooks.h).
void InstallAppHooks();
int AppMain(HINSTANCE instance, HINSTANCE previous, LPCWSTR commandLine, int showCommand);
HWND StartInstance(int showCommand);
void RegisterMainClass(HINSTANCE instance, LPCWSTR className);
int RunMessageLoop();

// Main window.
// A key the main window acts on when it is pressed with Ctrl (and Shift, when shift is set).
struct ControlKey {
    WPARAM key;
    bool shift;
    UINT command;
};
const ControlKey* ControlKeys(int* count);
// A key the main window takes without Ctrl (with Alt when alt), and its command (0: a move of the view's own).
struct WindowKey {
    WPARAM key;
    bool alt;
    UINT command;
};
const WindowKey* WindowKeys(int* count);
LRESULT MainWndProc(HWND window, UINT message, WPARAM wp, LPARAM lp);
int CreateViewAndLoad(HWND window);
void ResizeMainWindow(HWND window, int width, int height);
// Fits the view's text area into a client area of that size with the margin in force; true when the
// text was laid out again.
bool FitTextArea(int clientWidth, int clientHeight);
// Gives the view the font settings of AppState, and the text area the margin of the new font.
void ApplyViewFont(HWND window);
// Pixels between the client area's edges and the text.
int TextMargin();
bool HitTextArea(const ReadingView* view, int x, int y);
int TapScroll(HWND window, ReadingView* view, int x, int y);
RECT ComputeTextArea(int clientWidth, int clientHeight, int commandBarHeight, int gutter);

// Commands and navigation.
int DispatchCommand(HWND window, UINT command);
void BuildCommandBar();
int SetMenuCheck(HMENU menu, bool toggle, UINT command, uint32_t state);
void UpdateBookmarkCheck();
// Every check mark of the menu bar from the state (at start, and when the bar is made again).
void UpdateMenuChecks();
void UpdateReverseCheck(bool toggle);
// The "Portions and Aliyot" item's check mark follows AppState.ShowDivisions.
void UpdateDivisionsCheck();
// Shows or hides the portions' headings, the aliyot's names and the paragraph marks; the place stays.
void ToggleDivisions(HWND window);
// Greys Reverse out where the font's encoding ignores it.
void UpdateReverseItem();
void UpdateCantillationItem();
// With the marks asked for and a font that draws none, a message box says so and names the fonts that do.
void SayWhyMarksAreNotDrawn();
// The "Hide Points" item shows AppState.HidePoints.
void UpdateHidePointsCheck();
int GoToChapter(HWND window, uint16_t chapter);
int StepChapter(HWND window, int delta);
// The font the reading view uses: Font, with the zoom's height when there is one.
FontSettings ReadingFont();
// Steps the reading height through the Choose Font heights (+1 larger, -1 smaller; it stops at both
// ends), or with 0 goes back to Font's height; the reading place stays on top.
void Zoom(HWND window, int step);
// Shows a chapter without a repaint: loads it into the view unless the view holds it already.
// 1 when it could not be loaded (nothing changed), else 0.
int OpenChapter(uint16_t chapter);

// Places (places.cpp): where the reader is, Back and Forward, references and the window title.
struct ReferenceRec;
PlaceRec CurrentPlace();
// After a jump from `before`: remembers it for Back, unless the reader stands where he stood.
void RecordJump(PlaceRec before);
int GoToPlace(HWND window, PlaceRec place);
void GoBack(HWND window);
void GoForward(HWND window);
// Opens a looked-up reference with its verse on top (or the last screen) and the verse number marked.
int GoToReference(HWND window, const ReferenceRec* reference);
// Opens weekly portion `number` (1..54, in reading order; book/portions.h has the table) at the first
// verse of `aliyah` (0 or 1: the portion's start, 2..7, kMaftir), with that verse on top and its number
// marked as Go To shows a verse; Back returns to where the reader was. With joinedWithNext the week reads
// it together with the next portion: its heading and the window title name both until another portion is
// opened this way. 0 when shown; 1 when the book has no such portion or aliyah, or it could not be shown
// (nothing changes then).
int GoToPortion(HWND window, int number, int aliyah, bool joinedWithNext = false);
// MsgOpenPlace: goes there now, or when the open dialog has closed. 1 when taken.
LRESULT OpenPlaceRequest(HWND window, uint16_t chapter, uint16_t verse);
// "בראשית ג – Vellora" for the current chapter, "Vellora" when it has no name.
void UpdateTitle();
// Another chapter is on screen: the menu's check marks and the title follow it.
void ChapterShown();

// The interface's language and colours (interface.cpp).
void LoadInterfaceSettings();
void WriteInterfaceSettings();
// The resources' language and the platform's mirroring, from AppState.Language.
void ApplyLanguage();
// The palette and the system colours, from AppState.ColourScheme and the desktop's preference.
void ApplyColours();
bool WantsDarkColours();
void UpdateInterfaceChecks();
void ChooseLanguage(HWND window, LanguageChoice choice);
void ChooseColourScheme(HWND window, uint32_t scheme);
// WM_SETTINGCHANGE: the desktop's colour preference changed.
void DesktopSettingChanged(HWND window, const WCHAR* setting);
// This week's portion (week.cpp).
// Opens the portion read on the coming Sabbath (on a Sabbath, that day's) by the local date, in the
// calendar the Calendar choice names. 1 when it could not be opened.
int OpenThisWeek(HWND window);
// MsgOpenThisWeek: opens it now, or when the open dialog has closed. 1 when taken.
LRESULT ThisWeekRequest(HWND window);
void ChooseCalendar(int32_t choice);
void UpdateCalendarChecks();
