// The one record of global state, the hooks into the application, and the current chapter.
#include "core/state.h"
#include "core/hooks.h"

AppStateRec AppState;
AppHooksRec AppHooks;

void SetCurrentChapter(uint16_t chapter) {
    if (chapter == 0) {
        if (AppState.CurrentChapter == 0) {
            AppState.CurrentChapter = 1;
            AppState.SavedFirstLine = 0;
            AppState.SavedPlace = 0;
        }
        return;
    }
    if (chapter == AppState.CurrentChapter) return;
    AppState.CurrentChapter = chapter;
    AppState.SavedFirstLine = 0;
    AppState.SavedPlace = 0;
}
