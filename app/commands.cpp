// Commands from the menu bar, the toolbar, keys and other programs; the command bar; chapter navigation.
#include "app/app.h"
#include "core/strings.h"
#include "core/palette.h"
#include <cstring>
#include "app/settings.h"
#include "view/view.h"
#include "book/store.h"
#include "book/scroll.h"
#include "book/bookmarks.h"
#include "book/choose_article.h"
#include "search/findnext.h"
#include "search/dialog.h"
#include "search/hitlist.h"
#include "dialogs/font.h"
#include "dialogs/about.h"
#include "dialogs/goto.h"
#include "book/reference.h"
#include "text/coverage.h"
#include "view/accented.h"
#include "platform/shaped.h"
#include <cstdlib>
#include <string>

static const TBBUTTON kButtons[] = {
    {0, int(CmdPreviousArticle), TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
    {1, int(CmdChooseArticle), TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
    {2, int(CmdNextArticle), TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
    {3, int(CmdFont), TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
    {4, int(CmdSearch), TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
    {5, int(CmdSearchAgain), TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
};

void BuildCommandBar() {
    HWND bar = CommandBar_Create(AppState.Instance, AppState.MainWindow, 1);
    AppState.CommandBar = bar;
    CommandBar_InsertMenubar(bar, AppState.Instance, IdMenuBar, 0);
    const LPCWSTR tips[] = {u"",
                            UiText(IdsTipPrevious),
                            UiText(IdsTipChooseArticle),
                            UiText(IdsTipNext),
                            UiText(IdsTipFont),
                            UiText(IdsTipSearch),
                            UiText(IdsTipSearchAgain)};
    CommandBar_AddToolTips(bar, 7, tips);
    CommandBar_AddBitmap(bar, AppState.Instance, IdToolbarBitmap, 6, 16, 16);
    CommandBar_AddButtons(bar, 6, kButtons);
    CommandBar_AddAdornments(bar, 0, 0);
    CommandBar_Show(bar, TRUE);
}

int SetMenuCheck(HMENU menu, bool toggle, UINT command, uint32_t state) {
    bool checked = state != 0;
    if (toggle) {
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STATE;
        GetMenuItemInfoW(menu, command, FALSE, &info);
        checked = !(info.fState & MFS_CHECKED);
    }
    CheckMenuItem(menu, command, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
    return checked ? 1 : 0;
}

static HMENU MenuBar() { return CommandBar_GetMenu(AppState.CommandBar, 0); }

void UpdateBookmarkCheck() { SetMenuCheck(MenuBar(), false, CmdBookmark, IsBookmarked() ? 1 : 0); }

void UpdateMenuChecks() {
    UpdateReverseCheck(false);
    UpdateBookmarkCheck();
    UpdateDivisionsCheck();
    UpdateCalendarChecks();
    UpdateHidePointsCheck();
    UpdateInterfaceChecks();
}

void UpdateReverseCheck(bool toggle) {
    if (SetMenuCheck(MenuBar(), toggle, CmdReverse, AppState.Flags & ReverseBit) == 1) AppState.Flags |= ReverseBit;
    else AppState.Flags &= ~ReverseBit;
    UpdateReverseItem();
}

// Reverse turns the text around for fonts that lay Hebrew out left to right; letters in the Latin places
// are drawn as stored whatever it says, so there it is greyed out.
void UpdateReverseItem() {
    EnableMenuItem(MenuBar(), CmdReverse,
                   MF_BYCOMMAND | (AppState.Font.FontAsciiBase == kBaseLatin ? MF_GRAYED : MF_ENABLED));
    UpdateCantillationItem();
}

// Only the Unicode placement has the marks' own characters: under the others the item is greyed, and its
// key says why.
void UpdateCantillationItem() {
    SetMenuCheck(MenuBar(), false, CmdShowCantillation, AppState.ShowCantillation ? 1 : 0);
    EnableMenuItem(MenuBar(), CmdShowCantillation,
                   MF_BYCOMMAND | (AppState.Font.FontAsciiBase == kBaseUnicode ? MF_ENABLED : MF_GRAYED));
}

void UpdateDivisionsCheck() { SetMenuCheck(MenuBar(), false, CmdShowDivisions, AppState.ShowDivisions ? 1 : 0); }

void ToggleDivisions(HWND window) {
    AppState.ShowDivisions = !AppState.ShowDivisions;
    UpdateDivisionsCheck();
    if (AppState.View && AppState.View->Text) {
        RelayoutKeepingPlace(AppState.View);
        RefreshView(window, PaintAll);
    }
    SaveSettingsNow();
}

void UpdateHidePointsCheck() { SetMenuCheck(MenuBar(), false, CmdHidePoints, AppState.HidePoints ? 1 : 0); }

// The page's chapter in the form now shown (the scroll's letters or the stored text), the same code on top.
static void ReloadShownChapter() {
    ReadingView* view = AppState.View;
    const uint16_t chapter = AppState.CurrentChapter;
    if (!view || !view->Text) return;
    uint8_t* stored = LoadStoredChapter(chapter, nullptr);
    uint8_t* text = stored ? LoadChapter(chapter, nullptr) : nullptr;
    if (!text) {
        free(stored);
        return;
    }
    const uint32_t place = TopPlace(view);
    const uint32_t moved =
        ScrollShown() ? ScrollPlaceOfStored(stored, chapter, place) : StoredPlaceOfScroll(stored, chapter, place);
    free(stored);
    if (LayoutBookChapter(view, chapter, text) == ViewOk) ShowPlace(view, moved);
}

// The letters alone, or with their points again: every width changes, so the page is laid out anew with
// the same place on top. A font that has the letters but not the points keeps them hidden.
static void ToggleHidePoints(HWND window) {
    const bool hide = !AppState.HidePoints;
    if (!hide && AppState.Font.FaceName[0] && !FaceShowsPoints(AppState.Font.FaceName)) {
        MessageBoxW(AppState.MainWindow, UiFormat(IdsNoPointGlyphs, {AppState.Font.FaceName}).c_str(), u"Vellora",
                    MB_ICONINFORMATION | MB_OK);
        return;
    }
    AppState.HidePoints = hide;
    UpdateHidePointsCheck();
    ReloadShownChapter();
    SearchHitListAgain();
    ApplyViewFont(window);
    SaveSettingsNow();
}

// The marks shown or hidden: the line height and every accented word change, so the page is laid out
// anew with the same place on top.
static void ToggleCantillation(HWND window) {
    if (AppState.Font.FontAsciiBase != kBaseUnicode) {
        MessageBoxW(AppState.MainWindow, UiText(IdsCantillationNeedsUnicode), u"Vellora", MB_ICONINFORMATION | MB_OK);
        return;
    }
    AppState.ShowCantillation = !AppState.ShowCantillation;
    UpdateCantillationItem();
    ApplyViewFont(window);
    SaveSettingsNow();
    SayWhyMarksAreNotDrawn();
}

void SayWhyMarksAreNotDrawn() {
    if (!AppState.ShowCantillation || AppState.Font.FontAsciiBase != kBaseUnicode || !AppState.View) return;
    if (DrawsMarks(AppState.View->Dc) || !CanShapeText(AppState.View->Dc)) return;
    const std::u16string face = AppState.Font.FaceName[0] ? AppState.Font.FaceName : UiText(IdsDefaultFace);
    const std::u16string others = FacesThatDrawMarks();
    const std::u16string text =
        others.empty() ? UiFormat(IdsNoFaceDrawsMarks, {face}) : UiFormat(IdsNoMarkGlyphs, {face, others});
    MessageBoxW(AppState.MainWindow, text.c_str(), u"Vellora", MB_ICONINFORMATION | MB_OK);
}

// The view takes the chapter's text; when it cannot be loaded, the chapter and Flags stay as they were.
static bool LoadIntoView(uint16_t chapter) {
    uint16_t oldChapter = AppState.CurrentChapter;
    uint32_t oldFlags = AppState.Flags;
    SetCurrentChapter(chapter);
    uint8_t* text = LoadChapter(AppState.CurrentChapter, nullptr);
    if (!text || !AppState.View) {
        free(text);
        AppState.CurrentChapter = oldChapter;
        AppState.Flags = oldFlags;
        return false;
    }
    LayoutBookChapter(AppState.View, AppState.CurrentChapter, text);
    return true;
}

int GoToChapter(HWND window, uint16_t chapter) {
    if (!LoadIntoView(chapter)) return 1;
    AppState.View->FirstLine = 0;
    RefreshView(window, PaintAll);
    ChapterShown();
    return 0;
}

int OpenChapter(uint16_t chapter) {
    if (AppState.View && AppState.View->Text && chapter == AppState.CurrentChapter) return 0;
    return LoadIntoView(chapter) ? 0 : 1;
}

int StepChapter(HWND window, int delta) {
    int n = int(AppState.CurrentChapter) + delta;
    if (n >= kChapterCount + 1) n = 1;
    else if (n <= 0) n = kChapterCount;
    return GoToChapter(window, uint16_t(n));
}

FontSettings ReadingFont() {
    FontSettings font = AppState.Font;
    if (AppState.ZoomHeight != 0) font.Height = AppState.ZoomHeight;
    return font;
}

// The cell height the reading view's text has now (the platform's default size when none is set).
static int32_t ReadingHeight(ReadingView* view) {
    const FontSettings font = ReadingFont();
    if (font.Height > 0 || !view) return font.Height;
    return PlainTextMetrics(view).tmHeight;
}

static void ApplyZoom(HWND window, int32_t zoom) {
    const ReadingView* view = AppState.View;
    if (zoom == AppState.Font.Height) zoom = 0;
    if (zoom == AppState.ZoomHeight) return;
    AppState.ZoomHeight = zoom;
    if (view) {
        ApplyViewFont(window);   // a new layout keeps the reading place on top
        UpdateScrollBar(window);
    }
    SaveSettingsNow();
}

void Zoom(HWND window, int step) {
    if (step == 0) {
        ApplyZoom(window, 0);
        return;
    }
    const int32_t now = ReadingHeight(AppState.View);
    int32_t next = 0;
    auto consider = [&](int32_t h) {
        if (h <= 0) return;
        if (step > 0 && h > now && (next == 0 || h < next)) next = h;
        if (step < 0 && h < now && h > next) next = h;
    };
    for (int32_t h : FontDialogSizes) consider(h);
    consider(AppState.Font.Height);   // the dialog's own height, when it is not one of the list's
    if (next != 0) ApplyZoom(window, next);
}

static void CopySelection() {
    if (!AppState.View) return;
    if (WCHAR* text = SelectionText(AppState.View)) {
        SetClipboardText(text);
        free(text);
    }
}

static void ChooseArticle(HWND window) {
    const PlaceRec before = CurrentPlace();
    const uint16_t here = AppState.View ? VerseAtTop(AppState.View) : 0;
    uint16_t verse = 0;
    uint16_t chosen = ShowChooseArticle(AppState.Instance, AppState.MainWindow, AppState.CurrentChapter, &AppState.Font,
                                        here, &verse);
    if (chosen != 0 && verse != 0) {
        // An aliyah: its first verse on top, as Go To shows it.
        ReferenceRec reference;
        if (LookUpPlace(chosen, verse, &reference) == ReferenceOk) GoToReference(window, &reference);
        return;
    }
    if (chosen != 0 && chosen != AppState.CurrentChapter && GoToChapter(window, chosen) == 0) RecordJump(before);
}

static void GoToCommand(HWND window) {
    ReferenceRec reference;
    if (ShowGoToDialog(AppState.MainWindow, &reference) == IDOK) GoToReference(window, &reference);
}

int DispatchCommand(HWND window, UINT command) {
    switch (command) {
    case CmdChooseArticleAlt:
    case CmdChooseArticle: ChooseArticle(window); return 0;
    case CmdNextArticle: StepChapter(window, +1); return 0;
    case CmdPreviousArticle: StepChapter(window, -1); return 0;
    case CmdSearch: {
        const PlaceRec before = CurrentPlace();
        uint8_t pattern[kPatternBytes];
        memcpy(pattern, AppState.SearchPattern, sizeof pattern);
        const INT_PTR result = ShowSearchDialog(AppState.MainWindow);
        RecordJump(before);
        if (memcmp(pattern, AppState.SearchPattern, sizeof pattern) != 0) SaveSettingsNow();
        if (result == kSearchFindAll) OpenHitList(AppState.MainWindow, nullptr);   // its box takes the focus
        return 0;
    }
    case CmdFindAll:
        // Opens the list with the search pattern, or goes back to an open list as it stands.
        OpenHitList(AppState.MainWindow, HitListIsOpen() ? nullptr : AppState.SearchPattern);
        return 0;
    case CmdOpenHit: {
        const PlaceRec before = CurrentPlace();
        uint8_t pattern[kPatternBytes];
        memcpy(pattern, AppState.SearchPattern, sizeof pattern);
        if (OpenChosenHit()) RecordJump(before);
        if (memcmp(pattern, AppState.SearchPattern, sizeof pattern) != 0) SaveSettingsNow();
        return 0;
    }
    case CmdSearchAgain: {
        const PlaceRec before = CurrentPlace();
        FindNext(AppState.MainWindow);
        RecordJump(before);
        return 0;
    }
    case CmdGoTo: GoToCommand(window); return 0;
    case CmdBack: GoBack(window); return 0;
    case CmdForward: GoForward(window); return 0;
    case CmdThisWeek: OpenThisWeek(window); return 0;   // a jump that Back retraces, as Go To's
    case CmdCalendarAutomatic:
    case CmdCalendarIsrael:
    case CmdCalendarDiaspora: ChooseCalendar(int32_t(command - CmdCalendarAutomatic)); return 0;
    case CmdReverse:
        UpdateReverseCheck(true);
        if (AppState.View) PaintView(AppState.View, 1);
        if (HWND pane = HitListWindow()) InvalidateRect(pane, nullptr, TRUE);
        SaveSettingsNow();
        return 0;
    case CmdHidePoints: ToggleHidePoints(window); return 0;
    case CmdBookmark:
        ToggleBookmark(IsBookmarked());
        UpdateBookmarkCheck();
        SaveSettingsNow();
        return 0;
    case CmdShowDivisions: ToggleDivisions(window); return 0;
    case CmdShowCantillation: ToggleCantillation(window); return 0;
    case CmdCheckForUpdates: CheckForUpdates(AppState.MainWindow); return 0;
    case CmdAbout: ShowAboutDialog(window); return 0;
    case CmdExit: DestroyWindow(AppState.MainWindow); return 0;
    case CmdFont:
        if (ShowFontDialog(AppState.MainWindow, &AppState.Font) == IDOK) {
            AppState.ZoomHeight = 0;   // the height just chosen is the one to read in
            ApplyViewFont(AppState.MainWindow);
            SaveSettingsNow();
            SayWhyMarksAreNotDrawn();
        }
        return 0;
    case CmdCopy: CopySelection(); return 0;
    case CmdSelectAll:
        if (AppState.View && SelectChapter(AppState.View)) RefreshView(window, PaintAll);
        return 0;
    case CmdZoomIn: Zoom(window, +1); return 0;
    case CmdZoomOut: Zoom(window, -1); return 0;
    case CmdZoomReset: Zoom(window, 0); return 0;
    case CmdLanguageAutomatic: ChooseLanguage(window, LanguageChoice::Automatic); return 0;
    case CmdLanguageHebrew: ChooseLanguage(window, LanguageChoice::Hebrew); return 0;
    case CmdLanguageEnglish: ChooseLanguage(window, LanguageChoice::English); return 0;
    case CmdColoursAutomatic: ChooseColourScheme(window, ColourSchemeAutomatic); return 0;
    case CmdColoursLight: ChooseColourScheme(window, ColourSchemeLight); return 0;
    case CmdColoursDark: ChooseColourScheme(window, ColourSchemeDark); return 0;
    case CmdFullScreen:
        ShowWindow(AppState.MainWindow, IsFullScreen(AppState.MainWindow) ? SW_RESTORE : SW_FULLSCREEN);
        return 0;
    }
    return 1;
}
