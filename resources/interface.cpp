// The interface resources: the menu bar and the toolbar images; other tables add dialogs and bitmaps.
#include "resources/tables.h"
#include <iterator>
#include "platform/dialog.h"
#include "resources/dialog_resources.h"
#include "resources/outline_resources.h"
#include "resources/search_resources.h"

namespace {

// An item's key follows a tab: the menu shows it, the main window handles it.
const MenuItemTemplate kFileItems[] = {
    {u"&About\tF1", 40004},
    {u"Check For &Updates", 129},
    {u"&Choose Article", 119},
    {nullptr, 0},
    {u"F&ont", 40006},
    {u"Re&verse for Left-to-Right Fonts", 122},
    {nullptr, 0},
    {u"E&xit\tCtrl+Q", 40005},
};

const MenuItemTemplate kGoItems[] = {
    {u"&Choose Article", 119},
    {u"&Bookmark", 123},
    {u"&Previous Article\tLeft", 110},
    {u"&Next Article\tRight", 109},
    {u"Go &To...\tCtrl+G", 40007},
    {u"Bac&k\tAlt+Left", 40008},
    {u"For&ward\tAlt+Right", 40009},
    {nullptr, 0},
    {u"This W&eek's Portion\tCtrl+T", 40020},
    {u"Calendar: &Automatic", 40021},
    {u"Calendar: Is&rael", 40022},
    {u"Calendar: &Diaspora", 40023},
    {nullptr, 0},
    {u"&Search\tCtrl+F", 116},
    {u"Search A&gain\tF3", 117},
};

// Each language is named in itself, as a person looking for theirs will read it.
const MenuItemTemplate kViewItems[] = {
    {u"&Portions and Aliyot", 40010},
    {u"&Hide Points\tCtrl+Shift+P", 40120},
    {nullptr, 0},
    {u"Language: &Automatic", 40201},
    {u"עברית", 40202},
    {u"&English", 40203},
    {nullptr, 0},
    {u"Colours: A&utomatic", 40211},
    {u"&Light Colours", 40212},
    {u"&Dark Colours", 40213},
};

const MenuPopupTemplate kPopups[] = {
    {u"&File", int(std::size(kFileItems)), kFileItems},
    {u"&Go", int(std::size(kGoItems)), kGoItems},
    {u"&View", int(std::size(kViewItems)), kViewItems},
};

const MenuTemplate kMenuBar = {int(std::size(kPopups)), kPopups};

// The same menu in Hebrew. Keys keep the names printed on the keyboard.
const MenuItemTemplate kHebrewFileItems[] = {
    {u"אודות\tF1", 40004}, {u"בדיקת עדכונים", 129},   {u"בחירת פרק", 119},
    {nullptr, 0},          {u"גופן", 40006},          {u"היפוך לגופנים משמאל לימין", 122},
    {nullptr, 0},          {u"יציאה\tCtrl+Q", 40005},
};

const MenuItemTemplate kHebrewGoItems[] = {
    {u"בחירת פרק", 119},
    {u"סימנייה", 123},
    {u"הפרק הקודם\tLeft", 110},
    {u"הפרק הבא\tRight", 109},
    {u"מעבר אל...\tCtrl+G", 40007},
    {u"חזרה\tAlt+Left", 40008},
    {u"קדימה\tAlt+Right", 40009},
    {nullptr, 0},
    {u"פרשת השבוע\tCtrl+T", 40020},
    {u"לוח: אוטומטי", 40021},
    {u"לוח: ארץ ישראל", 40022},
    {u"לוח: חוץ לארץ", 40023},
    {nullptr, 0},
    {u"חיפוש\tCtrl+F", 116},
    {u"המשך חיפוש\tF3", 117},
};

const MenuItemTemplate kHebrewViewItems[] = {
    {u"פרשות ועליות", 40010},
    {u"הסתרת הניקוד\tCtrl+Shift+P", 40120},
    {nullptr, 0},
    {u"שפה: אוטומטית", 40201},
    {u"עברית", 40202},
    {u"English", 40203},
    {nullptr, 0},
    {u"צבעים: אוטומטיים", 40211},
    {u"צבעים בהירים", 40212},
    {u"צבעים כהים", 40213},
};

const MenuPopupTemplate kHebrewPopups[] = {
    {u"קובץ", int(std::size(kHebrewFileItems)), kHebrewFileItems},
    {u"מעבר", int(std::size(kHebrewGoItems)), kHebrewGoItems},
    {u"תצוגה", int(std::size(kHebrewViewItems)), kHebrewViewItems},
};

const MenuTemplate kHebrewMenuBar = {int(std::size(kHebrewPopups)), kHebrewPopups};

// Six 16 x 16 images side by side: previous, contents, next, font, search, search again.
static const char* const kToolbarXpm[] = {
    "96 16 3 1",
    ". c None",
    "# c #000000",
    "r c #C00000",
    "...........................................................................................rrr..",
    ".................##############........................##.........###......###....###.....r...r.",
    "......#..........#............#..........#.............##.........###......###....###.........r.",
    ".....##..........#.##.#######.#..........##...........####.......#####....#####..#####.......rrr",
    "....###..........#............#..........###..........#.##.......#####....#####..#####........r.",
    "...############..#....######..#..############........##..##......##############..##############.",
    "..#############..#............#..#############.......#...##.....###############.###############.",
    ".##############..#....######..#..##############.....##....##....#####.####.####.#####.####.####.",
    "..#############..#............#..#############......########....####...##...###.####...##...###.",
    "...############..#.##.#######.#..############......##......##...####...##...###.####...##...###.",
    "....###..........#............#..........###.......#.......##...####...##...###.####...##...###.",
    ".....##..........#....######..#..........##.......##........##..#####.####.####.#####.####.####.",
    "......#..........#............#..........#.......####......####..####......####..####......####.",
    ".................##############.................................................................",
    "................................................................................................",
    "................................................................................................",
};

// The program's icon (window and class icon).
static const char* const kIconXpm[] = {
    "32 32 5 1",
    ". c None",
    "b c #1F3F8F",
    "w c #FFFFFF",
    "k c #202020",
    "y c #C89B2A",
    "................................",
    "................................",
    "................................",
    "................................",
    "................................",
    "..........wwwwwkkwwwww..........",
    "..bbwwwwwwwwwwwkkwwwwwwwwwwwbb..",
    "..bwwwwwwwwwwwwkkwwwwwwwwwwwwb..",
    "..bwwwwwwwwwwwwkkwwwwwwwwwwwwb..",
    "..bwwkkkkkkkkkykkwkkkkkkkkkywb..",
    "..bwwwwwwwwwwwwkkwwwwwwwwwwwwb..",
    "..bwwwwwwwwwwwwkkwwwwwwwwwwwwb..",
    "..bwwwwkkkkkkkykkwwkkkkkkkkywb..",
    "..bwwwwwwwwwwwwkkwwwwwwwwwwwwb..",
    "..bwwwwwwwwwwwwkkwwwwwwwwwwwwb..",
    "..bwwkkkkkkkkkykkwwwkkkkkkkywb..",
    "..bwwwwwwwwwwwwkkwwwwwwwwwwwwb..",
    "..bwwwwwwwwwwwwkkwwwwwwwwwwwwb..",
    "..bwwwwkkkkkkkykkwkkkkkkkkkywb..",
    "..bwwwwwwwwwwwwkkwwwwwwwwwwwwb..",
    "..bwwwwwwwwwwwwkkwwwwwwwwwwwwb..",
    "..bwwkkkkkkkkkykkwwkkkkkkkkywb..",
    "..bwwwwwwwwwwwwkkwwwwwwwwwwwwb..",
    "..bwwwwwwwwwwwwkkwwwwwwwwwwwwb..",
    "..bwwwwwwwwwwwwkkwwwwwwwwwwwwb..",
    "..bwwwwwwwwwwwwkkwwwwwwwwwwwwb..",
    "..bbbbbbbbbbbbbkkbbbbbbbbbbbbb..",
    "..bbbbbbbbbbbbbbbbbbbbbbbbbbbb..",
    "................................",
    "................................",
    "................................",
    "................................",
};

}   // namespace

const ResourceEntry kInterfaceResources[] = {
    {uint16_t(RT_MENU), 102, &kMenuBar, sizeof kMenuBar},
    {uint16_t(RT_BITMAP), 114, kToolbarXpm, 0},
    {uint16_t(RT_ICON), 101, kIconXpm, 0},
};
const size_t kInterfaceResourceCount = sizeof kInterfaceResources / sizeof kInterfaceResources[0];

static const ResourceEntry kHebrewInterfaceResources[] = {
    {uint16_t(RT_MENU), 102, &kHebrewMenuBar, sizeof kHebrewMenuBar},
};

void RegisterProgramResources() {
    RegisterResourceTable(kBookResources, kBookResourceCount);
    RegisterResourceTable(kInterfaceResources, kInterfaceResourceCount);
    RegisterResourceTable(kHebrewInterfaceResources, std::size(kHebrewInterfaceResources),
                          MAKELANGID(LANG_HEBREW, SUBLANG_DEFAULT));
    RegisterStringResources();
    RegisterDialogResources();
    RegisterOutlineResources();
    RegisterSearchResources();
}
