// The interface resources: the menu bar and the toolbar images; other tables add dialogs and bitmaps.
#include "resources/tables.h"
#include "core/ids.h"
#include <iterator>
#include "platform/dialog.h"
#include "resources/dialog_resources.h"
#include "resources/outline_resources.h"
#include "resources/search_resources.h"

namespace {

// An item's key follows a tab: the menu shows it, the main window handles it.
const MenuItemTemplate kFileItems[] = {
    {u"&About\tF1", CmdAbout},
    {u"Check For &Updates", CmdCheckForUpdates},
    {u"&Choose Chapter", CmdChooseArticle},
    {nullptr, 0},
    {u"F&ont", CmdFont},
    {u"Re&verse for Left-to-Right Fonts", CmdReverse},
    {nullptr, 0},
    {u"E&xit\tCtrl+Q", CmdExit},
};

// The Go popup's items in menu order. Choose Chapter sends CmdChooseArticle, the same command as
// its entry under File, so both menus lead to one handler. The keys after the tabs pair up: Left
// and Right step one chapter, while Alt+Left and Alt+Right walk back and forward. The {nullptr, 0}
// entries carry no text and no command and stand between the groups: moving, the week's portion
// and calendar, searching.
const MenuItemTemplate kGoItems[] = {
    {u"&Choose Chapter", CmdChooseArticle},
    {u"&Bookmark", CmdBookmark},
    {u"&Previous Chapter\tLeft", CmdPreviousArticle},
    {u"&Next Chapter\tRight", CmdNextArticle},
    {u"Go &To...\tCtrl+G", CmdGoTo},
    {u"Bac&k\tAlt+Left", CmdBack},
    {u"For&ward\tAlt+Right", CmdForward},
    {nullptr, 0},
    {u"This W&eek's Portion\tCtrl+T", CmdThisWeek},
    {u"Calendar: &Automatic", CmdCalendarAutomatic},
    {u"Calendar: Is&rael", CmdCalendarIsrael},
    {u"Calendar: &Diaspora", CmdCalendarDiaspora},
    {nullptr, 0},
    {u"&Search\tCtrl+F", CmdSearch},
    {u"F&ind All\tCtrl+Shift+F", CmdFindAll},
    {u"Search A&gain\tF3", CmdSearchAgain},
};

// Each language is named in itself, as a person looking for theirs will read it.
const MenuItemTemplate kViewItems[] = {
    {u"&Portions and Aliyot", CmdShowDivisions},
    {u"&Hide Points\tCtrl+Shift+P", CmdHidePoints},
    {u"&Cantillation\tCtrl+Shift+K", CmdShowCantillation},
    {nullptr, 0},
    {u"Language: &Automatic", CmdLanguageAutomatic},
    {u"&עברית", CmdLanguageHebrew},
    {u"&English", CmdLanguageEnglish},
    {nullptr, 0},
    {u"Colours: A&utomatic", CmdColoursAutomatic},
    {u"&Light Colours", CmdColoursLight},
    {u"&Dark Colours", CmdColoursDark},
};

// The menu bar's popups in order: File, Go, View. Each count comes from std::size of its item
// array, so an item added to or taken from kFileItems, kGoItems or kViewItems needs no count
// changed here.
const MenuPopupTemplate kPopups[] = {
    {u"&File", int(std::size(kFileItems)), kFileItems},
    {u"&Go", int(std::size(kGoItems)), kGoItems},
    {u"&View", int(std::size(kViewItems)), kViewItems},
};

// The whole bar: three popups, with the count again taken from the array. It is reached through
// kInterfaceResources under IdMenuBar.
const MenuTemplate kMenuBar = {int(std::size(kPopups)), kPopups};

// The same menu in Hebrew. Keys keep the names printed on the keyboard. Each access key is a Hebrew
// letter on a letter key, so that it works under a Hebrew layout and, by the key it sits on, a Latin one.
const MenuItemTemplate kHebrewFileItems[] = {
    {u"&אודות\tF1", CmdAbout},
    {u"&בדיקת עדכונים", CmdCheckForUpdates},
    {u"ב&חירת פרק", CmdChooseArticle},
    {nullptr, 0},
    {u"&גופן", CmdFont},
    {u"&היפוך לגופנים משמאל לימין", CmdReverse},
    {nullptr, 0},
    {u"&יציאה\tCtrl+Q", CmdExit},
};

// The Hebrew Go items hold the same commands in the same order as kGoItems, so an item added to
// one list belongs at the same place in the other. The access key need not start the label: in
// הפרק ה&קודם it falls on ק inside the text, and in חיפו&ש on the last letter.
const MenuItemTemplate kHebrewGoItems[] = {
    {u"&בחירת פרק", CmdChooseArticle},
    {u"&סימנייה", CmdBookmark},
    {u"הפרק ה&קודם\tLeft", CmdPreviousArticle},
    {u"הפרק הב&א\tRight", CmdNextArticle},
    {u"&מעבר אל...\tCtrl+G", CmdGoTo},
    {u"&חזרה\tAlt+Left", CmdBack},
    {u"ק&דימה\tAlt+Right", CmdForward},
    {nullptr, 0},
    {u"&פרשת השבוע\tCtrl+T", CmdThisWeek},
    {u"לוח: או&טומטי", CmdCalendarAutomatic},
    {u"לוח: ארץ &ישראל", CmdCalendarIsrael},
    {u"לוח: חוץ &לארץ", CmdCalendarDiaspora},
    {nullptr, 0},
    {u"חיפו&ש\tCtrl+F", CmdSearch},
    {u"חיפוש ה&כול\tCtrl+Shift+F", CmdFindAll},
    {u"&המשך חיפוש\tF3", CmdSearchAgain},
};

// The Hebrew View items match kViewItems one for one. The two language names, עברית and English,
// are written exactly as in the English menu, so a reader finds their own language whichever menu
// is showing.
const MenuItemTemplate kHebrewViewItems[] = {
    {u"&פרשות ועליות", CmdShowDivisions},
    {u"&הסתרת הניקוד\tCtrl+Shift+P", CmdHidePoints},
    {u"&טעמי המקרא\tCtrl+Shift+K", CmdShowCantillation},
    {nullptr, 0},
    {u"&שפה: אוטומטית", CmdLanguageAutomatic},
    {u"&עברית", CmdLanguageHebrew},
    {u"&English", CmdLanguageEnglish},
    {nullptr, 0},
    {u"&צבעים: אוטומטיים", CmdColoursAutomatic},
    {u"צבעים &בהירים", CmdColoursLight},
    {u"צבעים &כהים", CmdColoursDark},
};

// The Hebrew popups, in the same order as kPopups, so each position on the bar holds the same menu
// in both languages.
const MenuPopupTemplate kHebrewPopups[] = {
    {u"&קובץ", int(std::size(kHebrewFileItems)), kHebrewFileItems},
    {u"&מעבר", int(std::size(kHebrewGoItems)), kHebrewGoItems},
    {u"ת&צוגה", int(std::size(kHebrewViewItems)), kHebrewViewItems},
};

// The Hebrew bar has three popups like kMenuBar. It is registered under the same IdMenuBar, and
// only the language id of its table tells the two apart.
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

// The same pictures for the mirrored (Hebrew) window, where "previous" is the chapter to the right: its
// arrow and the next chapter's point the other way, and the contents page reads from the right.
static const char* const kHebrewToolbarXpm[] = {
    "96 16 3 1",
    ". c None",
    "# c #000000",
    "r c #C00000",
    "...........................................................................................rrr..",
    ".................##############........................##.........###......###....###.....r...r.",
    ".........#.......#............#.......#................##.........###......###....###.........r.",
    ".........##......#.#######.##.#......##...............####.......#####....#####..#####.......rrr",
    ".........###.....#............#.....###...............#.##.......#####....#####..#####........r.",
    ".############....#..######....#....############......##..##......##############..##############.",
    ".#############...#............#...#############......#...##.....###############.###############.",
    ".##############..#..######....#..##############.....##....##....#####.####.####.#####.####.####.",
    ".#############...#............#...#############.....########....####...##...###.####...##...###.",
    ".############....#.#######.##.#....############....##......##...####...##...###.####...##...###.",
    ".........###.....#............#.....###............#.......##...####...##...###.####...##...###.",
    ".........##......#..######....#......##...........##........##..#####.####.####.#####.####.####.",
    ".........#.......#............#.......#..........####......####..####......####..####......####.",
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

// The neutral-language table holds the menu bar, the toolbar strip and the program's icon. The
// menu entry's size is sizeof kMenuBar, the MenuTemplate alone: its popups and items are reached
// through its pointers, not counted in that size. The two XPM entries give 0 as their size,
// whereas the logo entry in dialog_resources.cpp gives its line count.
const ResourceEntry kInterfaceResources[] = {
    {uint16_t(RT_MENU), IdMenuBar, &kMenuBar, sizeof kMenuBar},
    {uint16_t(RT_BITMAP), IdToolbarBitmap, kToolbarXpm, 0},
    {uint16_t(RT_ICON), IdMainIcon, kIconXpm, 0},
};
// This is three, the same value std::size would give, and RegisterProgramResources passes it along
// with the table.
const size_t kInterfaceResourceCount = sizeof kInterfaceResources / sizeof kInterfaceResources[0];

// Hebrew entries for two of the three ids in kInterfaceResources: the menu bar and the mirrored
// toolbar strip. The icon has no entry here, so kInterfaceResources is the only table shown that
// registers IdMainIcon.
static const ResourceEntry kHebrewInterfaceResources[] = {
    {uint16_t(RT_MENU), IdMenuBar, &kHebrewMenuBar, sizeof kHebrewMenuBar},
    {uint16_t(RT_BITMAP), IdToolbarBitmap, kHebrewToolbarXpm, 0},
};

// Registers every resource table the program uses, books first. Each neutral table goes in before
// its Hebrew counterpart, and the Hebrew one is tagged with MAKELANGID(LANG_HEBREW,
// SUBLANG_DEFAULT) so one id can stand for both languages. Of the calls made here,
// RegisterDialogResources alone guards itself with a static flag. The three RegisterResourceTable
// calls in this function carry no such guard.
void RegisterProgramResources() {
    RegisterResourceTable(kBookResources, kBookResourceCount);
    RegisterResourceTable(kInterfaceResources, kInterfaceResourceCount);
    // These entries use the same ids as kInterfaceResources. The language id passed with the table
    // is what marks them as the Hebrew ones.
    RegisterResourceTable(kHebrewInterfaceResources, std::size(kHebrewInterfaceResources),
                          MAKELANGID(LANG_HEBREW, SUBLANG_DEFAULT));
    // Adds the string table, which is kept apart from the menus and images above.
    RegisterStringResources();
    // Adds the Choose Font, About and Go To templates and the logo bitmap, then the Hebrew
    // templates of those three dialogs. A second call returns at once because of its static flag.
    RegisterDialogResources();
    // Adds the outline table, through its own registration call.
    RegisterOutlineResources();
    // Adds the search table last, after everything the menus and dialogs above need.
    RegisterSearchResources();
}
