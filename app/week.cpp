// This week's portion: the reading of the coming Sabbath by the local date, in Israel's calendar or the
// diaspora's as the Go menu's Calendar choice says, opened at its first verse as Go To opens a verse.
#include "app/app.h"
#include "app/settings.h"
#include "book/schedule.h"

void UpdateCalendarChecks() {
    HMENU menu = CommandBar_GetMenu(AppState.CommandBar, 0);
    SetMenuCheck(menu, false, CmdCalendarAutomatic, AppState.Calendar == CalendarAutomatic);
    SetMenuCheck(menu, false, CmdCalendarIsrael, AppState.Calendar == CalendarIsrael);
    SetMenuCheck(menu, false, CmdCalendarDiaspora, AppState.Calendar == CalendarDiaspora);
}

void ChooseCalendar(int32_t choice) {
    if (choice != CalendarIsrael && choice != CalendarDiaspora) choice = CalendarAutomatic;
    AppState.Calendar = choice;
    UpdateCalendarChecks();
    SaveSettingsNow();
}

int OpenThisWeek(HWND window) {
    SabbathReading week;
    if (!WeekReading(LocalToday(), ChoiceMeansIsrael(AppState.Calendar), &week)) return 1;
    return GoToPortion(window, week.Portion, 0, week.Joined);
}

LRESULT ThisWeekRequest(HWND window) {
    if (!IsWindowEnabled(window)) {
        // A dialog is open: the request waits for it (WM_ENABLE); the latest request wins.
        AppState.PendingThisWeek = true;
        AppState.PendingChapter = AppState.PendingVerse = 0;
        return 1;
    }
    return OpenThisWeek(window) == 0 ? 1 : 0;
}
