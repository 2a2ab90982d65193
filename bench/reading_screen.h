// A screen of the reader's usual size in memory, with a reading view on it in the default settings and
// the benchmarks' face.
#pragma once
#include "bench/bench_env.h"
#include "core/state.h"
#include "platform/platform.h"
#include "view/view.h"

constexpr int kScreenWidth = 480;
constexpr int kScreenHeight = 720;

struct ReadingScreen {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    ReadingView* view = nullptr;
};

inline ReadingScreen OpenReadingScreen() {
    AppState.Font = FontSettings{};
    AppState.Font.FontAsciiBase = 1488;
    for (size_t i = 0; kBenchFace[i] && i + 1 < size_t(kFaceNameUnits); ++i)
        AppState.Font.FaceName[i] = char16_t(kBenchFace[i]);
    AppState.Flags = kDefaultFlags;
    ReadingScreen screen;
    screen.dc = CreateCompatibleDC(nullptr);
    screen.bitmap = CreateBitmap(kScreenWidth, kScreenHeight);
    SelectObject(screen.dc, screen.bitmap);
    const RECT area{0, 0, kScreenWidth, kScreenHeight};
    screen.view = CreateView(screen.dc, &area, &AppState.Font, 100);
    return screen;
}

inline void CloseReadingScreen(ReadingScreen& screen) {
    if (screen.view) FreeView(screen.view, 1);
    DeleteDC(screen.dc);
    DeleteObject(screen.bitmap);
    screen = ReadingScreen{};
}
