// The settings store's load at start, the saves while the program runs and the write-back at the end.
#include "app/settings.h"
#include "app/app.h"
#include "core/strings.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "book/bookmarks.h"
#include "platform/utf8.h"
#include "view/view.h"

static bool g_inShutdown = false;
// Set when Shutdown ran while the settings were still being loaded: they must then never be written.
static bool g_loadAbandoned = false;

bool ParseWindowPlacement(const WCHAR* text, WINDOWPLACEMENT* placement) {
    if (!text) return false;
    long long v[5];
    const WCHAR* p = text;
    for (int i = 0; i < 5; ++i) {
        if (i > 0 && *p++ != u',') return false;
        const bool negative = *p == u'-';
        if (negative) ++p;
        if (*p < u'0' || *p > u'9') return false;
        long long n = 0;
        for (int digits = 0; *p >= u'0' && *p <= u'9'; ++p)
            if (++digits > 6) return false;   // no screen is a million pixels across
            else n = n * 10 + (*p - u'0');
        v[i] = negative ? -n : n;
    }
    if (*p != 0 || v[2] <= 0 || v[3] <= 0 || (v[4] != 0 && v[4] != 1)) return false;
    *placement = WINDOWPLACEMENT{};
    placement->length = sizeof *placement;
    placement->showCmd = v[4] ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    placement->rcNormalPosition = RECT{LONG(v[0]), LONG(v[1]), LONG(v[0] + v[2]), LONG(v[1] + v[3])};
    return true;
}

void FormatWindowPlacement(const WINDOWPLACEMENT& placement, WCHAR* out, size_t units) {
    const RECT& r = placement.rcNormalPosition;
    // Minimised counts as the state it comes back to; full screen is not a placement at all.
    const bool maximised = placement.showCmd == UINT(SW_SHOWMAXIMIZED) ||
                           (placement.showCmd == UINT(SW_SHOWMINIMIZED) && (placement.flags & WPF_RESTORETOMAXIMIZED));
    char text[80];
    snprintf(text, sizeof text, "%d,%d,%d,%d,%d", int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top),
             maximised ? 1 : 0);
    size_t n = 0;
    for (; text[n] && n + 1 < units; ++n) out[n] = WCHAR(text[n]);
    if (units) out[n] = 0;
}

// The place of the top line to store: the view's, or the one read at start when no chapter could be shown.
static uint32_t PlaceToStore() {
    const ReadingView* view = AppState.View;
    return view->Text ? TopPlace(view) : AppState.SavedPlace;
}

static void WriteWindowPlacement() {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    if (!AppState.MainWindow || !GetWindowPlacement(AppState.MainWindow, &placement)) return;
    WCHAR text[80];
    FormatWindowPlacement(placement, text, 80);
    WriteTextSetting(u"WindowPlacement", text);
}

void LoadSettings() {
    g_loadAbandoned = false;
    AppState.SettingsLoaded = false;

    uint32_t byteCount = 0;
    if (WCHAR* face = ReadTextSetting(u"FontName", &byteCount)) {
        if (face[0] != 0) {
            uint32_t units = byteCount / 2, n = 0;
            while (n < units && n < kFaceNameUnits - 1 && face[n] != 0) {
                AppState.Font.FaceName[n] = face[n];
                ++n;
            }
            AppState.Font.FaceName[n] = 0;
        }
        free(face);
    }
    ReadByteTextSetting(u"SearchString", AppState.SearchPattern, kPatternBytes);
    AppState.Font.Height = ReadIntSetting(u"FontSize", 0);
    AppState.Font.FontAsciiBase = ReadIntSetting(u"FontAsciiBase", kBaseUnicode);
    AppState.ZoomHeight = ReadIntSetting(u"ZoomSize", 0);
    if (AppState.ZoomHeight < 0 || AppState.ZoomHeight > kMaxZoomHeight) AppState.ZoomHeight = 0;   // not a height
    AppState.HidePoints = ReadIntSetting(u"HidePoints", 0) == 1;   // anything else shows them, as at first
    AppState.ShowCantillation = ReadIntSetting(u"ShowCantillation", 0) == 1;
    AppState.SavedFirstLine = uint16_t(ReadIntSetting(u"LastPosition", 0));
    // No place is 0xFFFF lines into record 0xFFFF: that value stands for none stored.
    const int32_t place = ReadIntSetting(u"LastPlace", -1);
    AppState.HasSavedPlace = place != -1;
    AppState.SavedPlace = AppState.HasSavedPlace ? uint32_t(place) : 0;
    if (WCHAR* placement = ReadTextSetting(u"WindowPlacement")) {
        ParseWindowPlacement(placement, &AppState.SavedPlacement);
        free(placement);
    }
    AppState.Flags = uint32_t(ReadIntSetting(u"Flags", int32_t(kDefaultFlags)));
    AppState.ShowDivisions = ReadIntSetting(u"ShowDivisions", 1) != 0;
    AppState.MeasureLetters = ReadIntSetting(u"MeasureLetters", kDefaultMeasureLetters);
    if (AppState.MeasureLetters < 0 || AppState.MeasureLetters > kMaxMeasureLetters)
        AppState.MeasureLetters = kDefaultMeasureLetters;
    AppState.CurrentChapter = uint16_t(ReadIntSetting(u"Lesson", 0));
    AppState.Calendar = ReadIntSetting(u"Calendar", CalendarAutomatic);
    if (AppState.Calendar != CalendarIsrael && AppState.Calendar != CalendarDiaspora)
        AppState.Calendar = CalendarAutomatic;
    AppState.CollapsedIcon = LoadBitmapW(AppState.Instance, MAKEINTRESOURCEW(201));
    AppState.ExpandedIcon = LoadBitmapW(AppState.Instance, MAKEINTRESOURCEW(202));
    AppState.EntryIcon = LoadBitmapW(AppState.Instance, MAKEINTRESOURCEW(203));
    LoadBookmarks();
    LoadInterfaceSettings();

    AppState.SettingsLoaded = !g_loadAbandoned;
}

// Every value the program keeps, in the order a first save adds them to the file.
static void WriteSettingValues() {
    if (AppState.SearchPattern[0]) WriteByteTextSetting(u"SearchString", AppState.SearchPattern);
    if (AppState.Font.FaceName[0]) WriteTextSetting(u"FontName", AppState.Font.FaceName);
    if (AppState.Font.Height != 0) WriteIntSetting(u"FontSize", AppState.Font.Height);
    if (AppState.Font.FontAsciiBase != 0) WriteIntSetting(u"FontAsciiBase", AppState.Font.FontAsciiBase);
    // Written when there is a zoom, and when going back to none must replace a stored one.
    if (AppState.ZoomHeight != 0 || ReadIntSetting(u"ZoomSize", 0) != 0)
        WriteIntSetting(u"ZoomSize", AppState.ZoomHeight);
    if (AppState.HidePoints || ReadIntSetting(u"HidePoints", 0) != 0)
        WriteIntSetting(u"HidePoints", AppState.HidePoints);
    if (AppState.ShowCantillation || ReadIntSetting(u"ShowCantillation", 0) != 0)
        WriteIntSetting(u"ShowCantillation", AppState.ShowCantillation);
    if (AppState.View) {
        WriteIntSetting(u"LastPosition", int32_t(uint16_t(AppState.View->FirstLine)));
        WriteIntSetting(u"LastPlace", int32_t(PlaceToStore()));
    }
    WriteWindowPlacement();
    WriteIntSetting(u"Flags", int32_t(AppState.Flags));
    // Written when hidden, and when showing them again must replace a stored 0.
    if (!AppState.ShowDivisions || ReadIntSetting(u"ShowDivisions", 1) != 1)
        WriteIntSetting(u"ShowDivisions", AppState.ShowDivisions ? 1 : 0);
    // Written when it differs from the default, and when a stored value must be replaced.
    if (AppState.MeasureLetters != kDefaultMeasureLetters ||
        ReadIntSetting(u"MeasureLetters", kDefaultMeasureLetters) != kDefaultMeasureLetters)
        WriteIntSetting(u"MeasureLetters", AppState.MeasureLetters);
    if (AppState.CurrentChapter != 0) WriteIntSetting(u"Lesson", AppState.CurrentChapter);
    if (AppState.Calendar != CalendarAutomatic || ReadIntSetting(u"Calendar", CalendarAutomatic) != CalendarAutomatic)
        WriteIntSetting(u"Calendar", AppState.Calendar);
    SaveBookmarks();
    WriteInterfaceSettings();
}

bool SaveSettingsNow() {
    if (!AppState.SettingsLoaded) return false;   // not loaded yet, or already written back and freed
    RegistryBeginBatch();
    WriteSettingValues();
    bool saved = RegistryEndBatch() == ERROR_SUCCESS;
    ShowSettingsNotices();
    return saved;
}

static bool g_noticesToStandardError = false;

void SendSettingsNoticesToStandardError() { g_noticesToStandardError = true; }

void ShowSettingsNotices() {
    static bool showing = false;
    if (showing) return;   // a save while a box is open: its notices wait for the box to close
    showing = true;
    while (const WCHAR* notice = RegistryTakeNotice()) {
        std::u16string text = notice;
        if (g_noticesToStandardError) fprintf(stderr, "vellora: %s\n", ToUtf8(text.c_str()).c_str());
        else MessageBoxW(AppState.MainWindow, text.c_str(), UiText(IdsSettingsCaption), MB_ICONWARNING | MB_OK);
    }
    showing = false;
}

static void DeleteIcon(HBITMAP* icon) {
    if (*icon) DeleteObject(*icon);
    *icon = nullptr;
}

void Shutdown() {
    if (g_inShutdown) return;   // an allocation failing inside the write-back must not start it again
    g_inShutdown = true;
    // Before the load has finished the record still holds zeros, not the user's settings.
    bool write = AppState.SettingsLoaded;
    if (!write) g_loadAbandoned = true;

    DeleteIcon(&AppState.CollapsedIcon);
    DeleteIcon(&AppState.ExpandedIcon);
    DeleteIcon(&AppState.EntryIcon);
    if (write) SaveSettingsNow();
    // From here the record no longer holds the user's settings: a later failure must not write it.
    AppState.SettingsLoaded = false;
    if (AppState.View) {
        FreeView(AppState.View, 1);
        AppState.View = nullptr;
    }
    FreeBookmarks();
    PostQuitMessage(0);
    g_inShutdown = false;
}
