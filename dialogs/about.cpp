// The About box: name, logo, version, copyright and a link to the home page drawn as blue, underlined,
// extra-bold text. The link and the update page go to the desktop's opener; nothing here talks to the
// network.
#include "dialogs/about.h"
#include "core/palette.h"
#include "core/strings.h"
#include <algorithm>

const WCHAR* const HomePageAddress = u"" VELLORA_HOME_PAGE;
const WCHAR* const UpdateServer = u"" VELLORA_UPDATE_SERVER;

namespace {

constexpr int kLinkTextUnits = 100;

// Made when the box opens, deleted when it closes by OK or Cancel.
HFONT LinkFont;

}   // namespace

HFONT MakeLinkFont(HWND dialog) {
    HWND button = GetDlgItem(dialog, IdLinkButton);
    HDC dc = GetDC(button);
    LOGFONTW lf{};
    auto current = reinterpret_cast<HGDIOBJ>(SendMessageW(button, WM_GETFONT, 0, 0));
    if (current) GetObjectW(current, sizeof lf, &lf);
    lf.lfUnderline = 1;
    if (!lf.lfFaceName[0]) std::copy_n(u"Tahoma", 7, lf.lfFaceName);
    if (lf.lfHeight == 0) lf.lfHeight = -(GetDeviceCaps(dc, LOGPIXELSY) * 10 / 72);
    lf.lfWeight = FW_EXTRABOLD;
    HFONT font = CreateFontIndirectW(&lf);
    if (font) {
        HGDIOBJ old = SelectObject(dc, font);
        WCHAR text[kLinkTextUnits] = {};
        int n = GetWindowTextW(button, text, kLinkTextUnits);
        SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        SIZE size{};
        GetTextExtentExPointW(dc, text, n, 0, nullptr, nullptr, &size);
        size.cx += 2 * GetSystemMetrics(SM_CXEDGE);
        size.cy += 2 * GetSystemMetrics(SM_CYEDGE);
        SetWindowPos(button, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
        SelectObject(dc, old);
    }
    ReleaseDC(button, dc);
    return font;
}

void DrawLinkButton(HWND, HWND control, const DRAWITEMSTRUCT* item) {
    WCHAR text[kLinkTextUnits] = {};
    int n = GetWindowTextW(control, text, kLinkTextUnits);
    HDC dc = item->hDC;
    COLORREF oldText = SetTextColor(dc, Colours().Link);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    COLORREF oldBack = SetBkColor(dc, Colours().Page);
    ExtTextOutW(dc, GetSystemMetrics(SM_CXEDGE) / 2, 0, ETO_OPAQUE, &item->rcItem, text, UINT(n), nullptr);
    SetBkColor(dc, oldBack);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldText);
}

INT_PTR AboutDialogProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp) {
    switch (message) {
    case WM_INITDIALOG: LinkFont = MakeLinkFont(dialog); return FALSE;
    case WM_DRAWITEM:
        DrawLinkButton(dialog, reinterpret_cast<const DRAWITEMSTRUCT*>(lp)->hwndItem,
                       reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
        return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case IDOK:
        case IDCANCEL:
            EndDialog(dialog, LOWORD(wp));
            if (LinkFont) {
                // The button lets go of the font first, so it never holds a dead handle.
                SendDlgItemMessageW(dialog, IdLinkButton, WM_SETFONT, 0, FALSE);
                DeleteObject(LinkFont);
                LinkFont = nullptr;
            }
            return TRUE;
        case IdLinkButton: OpenHomePage(GetDlgItem(dialog, IdLinkButton)); return FALSE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

void ShowAboutDialog(HWND owner) {
    RunDialog(AboutDialogTemplate, owner, AboutDialogProc, 0);
    // Closed some other way (its owner went away): the font is not needed any more.
    if (LinkFont) {
        DeleteObject(LinkFont);
        LinkFont = nullptr;
    }
}

void OpenInBrowser(HWND window, LPCWSTR address) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.hwnd = window;
    info.lpVerb = u"Open";
    info.lpFile = address;
    if (ShellExecuteEx(&info)) return;
    // Nothing could take the address (no opener installed): say so, and give the address to copy.
    const std::u16string text = UiFormat(IdsOpenerMissing, {address ? address : u""});
    MessageBoxW(window, text.c_str(), u"Vellora", MB_OK | MB_ICONINFORMATION);
}

void OpenHomePage(HWND window) { OpenInBrowser(window, HomePageAddress); }

void AppendQueryText(std::u16string& address, LPCWSTR text) {
    static const char hex[] = "0123456789ABCDEF";
    for (const WCHAR* p = text; p && *p; ++p) {
        WCHAR u = *p;
        bool plain =
            (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'.' || u == u'/';
        if (u == u' ') {
            address += u'+';
        } else if (plain) {
            address += u;
        } else {
            // "%" and the value in upper-case hexadecimal, at least two digits.
            int digits = u > 0xFFF ? 4 : u > 0xFF ? 3 : 2;
            address += u'%';
            for (int d = digits - 1; d >= 0; --d) address += WCHAR(hex[(u >> (4 * d)) & 0xF]);
        }
    }
}

// The address grows as needed: a long deployment value is never cut short.
std::u16string UpdateAddress(const WCHAR* server) {
    if (!server || !server[0]) return HomePageAddress;
    std::u16string address = server;
    address += u"/cgi-bin/upgrade?p=";
    AppendQueryText(address, u"" VELLORA_PLATFORM);
    address += u'/';
    AppendQueryText(address, u"Korrivel/Vellora");
    address += u"&v=" VELLORA_VERSION;
    return address;
}

void CheckForUpdates(HWND window) { OpenInBrowser(window, UpdateAddress(UpdateServer).c_str()); }
