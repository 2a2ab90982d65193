// The About box with its link to the home page, and the update page.
#pragma once
#include <string>
#include "platform/platform.h"

constexpr int AboutDialogTemplate = 103;
constexpr int LogoBitmap = 113;
constexpr int IdLinkButton = 1025;

// Deployment values, from the build settings VELLORA_HOME_PAGE and VELLORA_UPDATE_SERVER (may be empty).
extern const WCHAR* const HomePageAddress;
extern const WCHAR* const UpdateServer;

void ShowAboutDialog(HWND owner);
INT_PTR AboutDialogProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp);
HFONT MakeLinkFont(HWND dialog);
void DrawLinkButton(HWND dialog, HWND control, const DRAWITEMSTRUCT* item);
void OpenInBrowser(HWND window, LPCWSTR address);
void OpenHomePage(HWND window);
// The update service's page for this build's platform ("linux-x86_64"), product and version; without a
// service (the setting left empty), the home page.
std::u16string UpdateAddress(const WCHAR* server);
void CheckForUpdates(HWND window);
// The update address's encoding of a query value: a space becomes "+", digits, ASCII letters, "." and "/"
// stay, any other unit becomes "%" and its value in upper-case hexadecimal, at least two digits.
void AppendQueryText(std::u16string& address, LPCWSTR text);
