// The hit list of Find All: a pane of the main window, beside or below the text, with its own pattern
// box, the counts, and one row per verse that matches, grouped under its book and portion.
#pragma once
#include <cstdint>
#include "platform/platform.h"

constexpr int kHitListBoxId = 1014;
// Sent by the list to the main window (WM_COMMAND) to open the chosen row's verse, so that the main
// window can remember the place it leaves for Back.
constexpr UINT CmdOpenHit = 40111;

// Opens the pane in the main window (or keeps it open) and gives its box the focus. With a pattern,
// the box and the rows take it; without one (nullptr) they stay as they were.
void OpenHitList(HWND mainWindow, const uint8_t* pattern);
void CloseHitList();
bool HitListIsOpen();
// The pane's window, or null while it is closed.
HWND HitListWindow();
// A pattern as it is typed: the rows follow it at once when it differs from the list's.
void SetHitListPattern(const uint8_t* pattern);
// The chapters are shown in another form (the points hidden or shown): an open list searches them again.
void SearchHitListAgain();
// The pane's place in a main window client area of that size whose text starts below `top` (the
// command bar), and what is left for the text: beside the text in a wide window, below it otherwise.
void PlaceHitList(int width, int height, int top, RECT* list, RECT* text);
// Opens the chosen row's verse with its first match shown as find-next shows it; the list's pattern
// becomes the search pattern, so that find-next goes on from there. False when no verse is chosen.
bool OpenChosenHit();
// For the main window's message loop: keys and clicks sent to the main window that belong to the pane
// (its focus, a click in its area) go to it, and the box's moving keys to the rows.
void RouteToHitList(MSG* msg);

// What the pane shows, for the driver and tests.
struct HitListSummary {
    bool Open;
    uint32_t Verses;
    uint32_t Matches;
    uint32_t Rows;            // headers included
    int Chosen;               // row index, -1 for none
    uint16_t ChosenChapter;   // of the chosen verse row, 0 for none
    uint16_t ChosenVerse;
};
HitListSummary DescribeHitList();
