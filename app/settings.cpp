// The settings store's load at start and write-back at the end.
#include "app/settings.h"

#include <cstdlib>

#include "book/bookmarks.h"
#include "view/view.h"

static bool g_inShutdown = false;
// Set when Shutdown ran while the settings were still being loaded: they must then never be written.
static bool g_loadAbandoned = false;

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
    AppState.SavedFirstLine = uint16_t(ReadIntSetting(u"LastPosition", 0));
    AppState.Flags = uint32_t(ReadIntSetting(u"Flags", int32_t(kDefaultFlags)));
    AppState.CurrentChapter = uint16_t(ReadIntSetting(u"Lesson", 0));
    AppState.CollapsedIcon = LoadBitmapW(AppState.Instance, MAKEINTRESOURCEW(201));
    AppState.ExpandedIcon = LoadBitmapW(AppState.Instance, MAKEINTRESOURCEW(202));
    AppState.EntryIcon = LoadBitmapW(AppState.Instance, MAKEINTRESOURCEW(203));
    LoadBookmarks();

    AppState.SettingsLoaded = !g_loadAbandoned;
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
    if (write) {
        if (AppState.SearchPattern[0]) WriteByteTextSetting(u"SearchString", AppState.SearchPattern);
        if (AppState.Font.FaceName[0]) WriteTextSetting(u"FontName", AppState.Font.FaceName);
        if (AppState.Font.Height != 0) WriteIntSetting(u"FontSize", AppState.Font.Height);
        if (AppState.Font.FontAsciiBase != 0) WriteIntSetting(u"FontAsciiBase", AppState.Font.FontAsciiBase);
        if (AppState.View) WriteIntSetting(u"LastPosition", int32_t(uint16_t(AppState.View->FirstLine)));
        WriteIntSetting(u"Flags", int32_t(AppState.Flags));
        if (AppState.CurrentChapter != 0) WriteIntSetting(u"Lesson", AppState.CurrentChapter);
    }
    if (AppState.View) {
        FreeView(AppState.View, 1);
        AppState.View = nullptr;
    }
    if (write) SaveBookmarks();
    FreeBookmarks();
    PostQuitMessage(0);
    g_inShutdown = false;
}
