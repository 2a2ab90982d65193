// Dialog templates 103 (About), 105 (Choose Font) and 121 (Go To), in dialog units, and the logo, bitmap 113.
#include "resources/dialog_resources.h"
#include <array>
#include "dialogs/about.h"
#include "dialogs/font.h"
#include "dialogs/goto.h"
#include "platform/bidiedit.h"

namespace {

constexpr DWORD kDialogStyle = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_SETFONT;
constexpr DWORD kListStyle = WS_BORDER | WS_VSCROLL | WS_GROUP | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;

// The face list marks faces that cannot show the text, so the dialog draws its items; the preview is drawn
// by the dialog through the reader's own text output, points and all. A list's text is its name for a
// screen reader, as no label stands before it.
const DialogItemTemplate kFontItems[] = {
    {u"LISTBOX", u"Font", IdFaceList, kListStyle | LBS_SORT | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 7, 7, 107, 94},
    {u"LISTBOX", u"Size", IdSizeList, kListStyle, 120, 44, 25, 56},
    {u"STATIC", u"", IdPreviewBox, SS_OWNERDRAW, 7, 106, 138, 50},
    {u"STATIC", u"The font for reading the pointed Hebrew text:", IdChoiceLine, SS_LEFT | SS_NOPREFIX, 7, 0, 138, 8},
    // Each encoding by the name a reader knows it by: where the font keeps its Hebrew letters.
    {u"BUTTON", u"DOS Hebrew", IdBase128, BS_AUTORADIOBUTTON | WS_TABSTOP, 116, 7, 29, 10},
    {u"BUTTON", u"ISO Hebrew", IdBase224, BS_AUTORADIOBUTTON, 116, 19, 29, 10},
    {u"BUTTON", u"Unicode", IdBase1488, BS_AUTORADIOBUTTON, 116, 31, 29, 10},
};

const DialogTemplate kFontTemplate = {
    kDialogStyle, WS_EX_CAPTIONOKBTN, 0, 0, 152, 167, u"Choose Font", u"System", 8, int(std::size(kFontItems)),
    kFontItems,
};

// Go To: a label and the reference box, which shows Hebrew and digits in reading order.
const DialogItemTemplate kGoToItems[] = {
    {u"STATIC", u"Book, chapter and verse (Genesis 3:5) or portion (Vayera 2):", -1, SS_LEFT | SS_NOPREFIX, 7, 7, 246,
     8},
    {kBidiEditClass, u"", IdReferenceBox, WS_BORDER | WS_TABSTOP, 7, 19, 246, 14},
};

const DialogTemplate kGoToTemplate = {
    kDialogStyle, WS_EX_CAPTIONOKBTN, 0, 0, 260, 40, u"Go To", u"System", 8, int(std::size(kGoToItems)), kGoToItems,
};

// The link shows the home page as a person reads it: without its scheme and closing slash.
template <size_t N>
constexpr std::array<char16_t, N> ReadableAddress(const char16_t (&address)[N]) {
    std::array<char16_t, N> out{};
    size_t start = 0;
    for (size_t i = 0; i + 2 < N && address[i]; ++i) {
        if (address[i] != u':') continue;
        if (address[i + 1] == u'/' && address[i + 2] == u'/') start = i + 3;
        break;
    }
    size_t n = 0;
    for (size_t i = start; i < N && address[i]; ++i) out[n++] = address[i];
    if (n > 0 && out[n - 1] == u'/') out[--n] = 0;
    return out;
}
constexpr auto kLinkText = ReadableAddress(u"" VELLORA_HOME_PAGE);

const DialogItemTemplate kAboutItems[] = {
    {u"STATIC", u"Vellora", -1, SS_LEFT | SS_NOPREFIX | WS_GROUP, 7, 7, 81, 8},
    {u"STATIC", MAKEINTRESOURCEW(LogoBitmap), -1, SS_BITMAP, 88, 7, 47, 20},
    // Version and copyright run to the right margin (116 units): the desktop's font is wider than the
    // one these lines were once measured for, and a cut line helps nobody.
    {u"STATIC", u"Version " VELLORA_VERSION, -1, SS_LEFT | WS_GROUP, 7, 24, 116, 8},
    {u"STATIC", u"\u00A9 The Vellora developers", -1, SS_LEFT | WS_GROUP, 7, 41, 116, 8},
    {u"BUTTON", kLinkText.data(), IdLinkButton, BS_OWNERDRAW | WS_TABSTOP, 7, 58, 100, 8},
};

// One button: OK. Without a system menu the platform adds no Cancel that would do the same.
const DialogTemplate kAboutTemplate = {
    kDialogStyle & ~WS_SYSMENU,  WS_EX_CAPTIONOKBTN, 0, 0, 130, 85, u"Vellora", u"System", 8,
    int(std::size(kAboutItems)), kAboutItems,
};

// The same dialogs in Hebrew; the platform mirrors them.
const DialogItemTemplate kHebrewFontItems[] = {
    {u"LISTBOX", u"גופן", IdFaceList, kListStyle | LBS_SORT | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 7, 7, 107, 94},
    {u"LISTBOX", u"גודל", IdSizeList, kListStyle, 120, 44, 25, 56},
    {u"STATIC", u"", IdPreviewBox, SS_OWNERDRAW, 7, 106, 138, 50},
    {u"STATIC", u"הגופן לקריאת הטקסט המנוקד:", IdChoiceLine, SS_LEFT | SS_NOPREFIX, 7, 0, 138, 8},
    {u"BUTTON", u"עברית DOS", IdBase128, BS_AUTORADIOBUTTON | WS_TABSTOP, 116, 7, 29, 10},
    {u"BUTTON", u"עברית ISO", IdBase224, BS_AUTORADIOBUTTON, 116, 19, 29, 10},
    {u"BUTTON", u"יוניקוד", IdBase1488, BS_AUTORADIOBUTTON, 116, 31, 29, 10},
};

const DialogTemplate kHebrewFontTemplate = {
    kDialogStyle,     WS_EX_CAPTIONOKBTN, 0, 0, 152, 167, u"בחירת גופן", u"System", 8, int(std::size(kHebrewFontItems)),
    kHebrewFontItems,
};

const DialogItemTemplate kHebrewGoToItems[] = {
    {u"STATIC", u"ספר, פרק ופסוק (בראשית ג ה) או פרשה (וירא ב):", -1, SS_LEFT | SS_NOPREFIX, 7, 7, 246, 8},
    {kBidiEditClass, u"", IdReferenceBox, WS_BORDER | WS_TABSTOP, 7, 19, 246, 14},
};

const DialogTemplate kHebrewGoToTemplate = {
    kDialogStyle,     WS_EX_CAPTIONOKBTN, 0, 0, 260, 40, u"מעבר אל", u"System", 8, int(std::size(kHebrewGoToItems)),
    kHebrewGoToItems,
};

const DialogItemTemplate kHebrewAboutItems[] = {
    {u"STATIC", u"Vellora", -1, SS_LEFT | SS_NOPREFIX | WS_GROUP, 7, 7, 81, 8},
    {u"STATIC", MAKEINTRESOURCEW(LogoBitmap), -1, SS_BITMAP, 88, 7, 47, 20},
    {u"STATIC", u"גרסה " VELLORA_VERSION, -1, SS_LEFT | WS_GROUP, 7, 24, 116, 8},
    {u"STATIC", u"\u00A9 מפתחי Vellora", -1, SS_LEFT | WS_GROUP, 7, 41, 116, 8},
    {u"BUTTON", kLinkText.data(), IdLinkButton, BS_OWNERDRAW | WS_TABSTOP, 7, 58, 100, 8},
};

const DialogTemplate kHebrewAboutTemplate = {
    kDialogStyle & ~WS_SYSMENU,        WS_EX_CAPTIONOKBTN, 0, 0, 130, 85, u"אודות Vellora", u"System", 8,
    int(std::size(kHebrewAboutItems)), kHebrewAboutItems,
};

// An open book, 29 x 21, one bit per pixel.
const char* const kLogoXpm[] = {
    "29 21 2 1",
    ". c #FFFFFF",
    "# c #000000",
    ".............................",
    ".............................",
    "....#######.......#######....",
    "..##.......##...##.......##..",
    ".#...........###...........#.",
    ".#............#............#.",
    ".#............#............#.",
    ".#..########..#..########..#.",
    ".#............#............#.",
    ".#....######..#....######..#.",
    ".#............#............#.",
    ".#..########..#..########..#.",
    ".#............#............#.",
    ".#.....#####..#.....#####..#.",
    ".#............#............#.",
    ".#............#............#.",
    ".#..#######...#...#######..#.",
    ".###.......##.#.##.......###.",
    ".#...........###...........#.",
    ".............................",
    ".............................",
};

}   // namespace

const ResourceEntry kDialogResources[] = {
    {uint16_t(RT_DIALOG), uint16_t(AboutDialogTemplate), &kAboutTemplate, sizeof kAboutTemplate},
    {uint16_t(RT_DIALOG), uint16_t(FontDialogTemplate), &kFontTemplate, sizeof kFontTemplate},
    {uint16_t(RT_DIALOG), uint16_t(GoToDialogTemplate), &kGoToTemplate, sizeof kGoToTemplate},
    {uint16_t(RT_BITMAP), uint16_t(LogoBitmap), kLogoXpm, sizeof kLogoXpm / sizeof kLogoXpm[0]},
};
const size_t kDialogResourceCount = std::size(kDialogResources);

static const ResourceEntry kHebrewDialogResources[] = {
    {uint16_t(RT_DIALOG), uint16_t(AboutDialogTemplate), &kHebrewAboutTemplate, sizeof kHebrewAboutTemplate},
    {uint16_t(RT_DIALOG), uint16_t(FontDialogTemplate), &kHebrewFontTemplate, sizeof kHebrewFontTemplate},
    {uint16_t(RT_DIALOG), uint16_t(GoToDialogTemplate), &kHebrewGoToTemplate, sizeof kHebrewGoToTemplate},
};

void RegisterDialogResources() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    RegisterResourceTable(kDialogResources, kDialogResourceCount);
    RegisterResourceTable(kHebrewDialogResources, std::size(kHebrewDialogResources),
                          MAKELANGID(LANG_HEBREW, SUBLANG_DEFAULT));
}
