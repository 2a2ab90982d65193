#include "app/app.h"

AppStateRec AppState;

int AppMain(HINSTANCE instance, HINSTANCE, LPCWSTR, int) {
    AppState = AppStateRec{};
    AppState.Instance = instance;
    return 0;
}
