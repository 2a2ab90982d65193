// The outline's node icons and the Choose Article dialog template.
#include "resources/outline_resources.h"
#include "book/choose_article.h"
#include "platform/platform.h"

// 9 x 9, one bit per pixel, as XPM images.
static const char* const kCollapsedIcon[] = {
    "9 9 2 1",   "# c #000000", ". c #FFFFFF", "#########", "#.......#", "#...#...#",
    "#...#...#", "#.#####.#",   "#...#...#",   "#...#...#", "#.......#", "#########",
};

static const char* const kExpandedIcon[] = {
    "9 9 2 1",   "# c #000000", ". c #FFFFFF", "#########", "#.......#", "#.......#",
    "#.......#", "#.#####.#",   "#.......#",   "#.......#", "#.......#", "#########",
};

// A page with its top right corner folded over.
static const char* const kEntryIcon[] = {
    "9 9 2 1",   "# c #000000", ". c #FFFFFF", "#####....", "#...##...", "#...#.#..",
    "#...####.", "#......#.",   "#......#.",   "#......#.", "#......#.", "########.",
};

// No controls: the outline is drawn on the client area and scrolled with the dialog's own scroll bar,
// which WS_VSCROLL gives it. The dialog is moved over the text area at once.
static const DialogTemplate kChooseArticleTemplate = {
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_VSCROLL | DS_CENTER | DS_SETFONT,
    WS_EX_CAPTIONOKBTN,
    0,
    0,
    160,
    160,
    u"Choose Chapter",
    u"System",
    8,
    0,
    nullptr,
};

static const DialogTemplate kHebrewChooseArticleTemplate = {
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_VSCROLL | DS_CENTER | DS_SETFONT,
    WS_EX_CAPTIONOKBTN,
    0,
    0,
    160,
    160,
    u"בחירת פרק",
    u"System",
    8,
    0,
    nullptr,
};

static const ResourceEntry kHebrewOutlineResources[] = {
    {uint16_t(RT_DIALOG), kChooseArticleDialogId, &kHebrewChooseArticleTemplate, sizeof kHebrewChooseArticleTemplate},
};

const ResourceEntry kOutlineResources[] = {
    {uint16_t(RT_BITMAP), 201, kCollapsedIcon, 0},
    {uint16_t(RT_BITMAP), 202, kExpandedIcon, 0},
    {uint16_t(RT_BITMAP), 203, kEntryIcon, 0},
    {uint16_t(RT_DIALOG), kChooseArticleDialogId, &kChooseArticleTemplate, sizeof kChooseArticleTemplate},
};
const size_t kOutlineResourceCount = sizeof kOutlineResources / sizeof kOutlineResources[0];

void RegisterOutlineResources() {
    RegisterResourceTable(kOutlineResources, kOutlineResourceCount);
    RegisterResourceTable(kHebrewOutlineResources, 1, MAKELANGID(LANG_HEBREW, SUBLANG_DEFAULT));
}
