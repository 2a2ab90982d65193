// The interface's language and colours: the language the desktop's environment names, the Hebrew
// resources beside the English ones, menus and messages of the real program in both languages, the fit
// of every control's text, mirrored dialogs, the Hebrew keyboard layout, and the night palette.
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QImage>
#include <QMenuBar>
#include <QMessageBox>
#include <QToolButton>
#include <QTest>
#include <QWidget>
#include <array>
#include <map>
#include <optional>
#include <sstream>
#include <unistd.h>
#include "app/app.h"
#include "book/reference.h"
#include "core/palette.h"
#include "core/strings.h"
#include "platform/utf8.h"
#include "dialogs/about.h"
#include "dialogs/font.h"
#include "dialogs/goto.h"
#include "platform/internal.h"
#include "search/dialog.h"
#include "search/keyboard.h"
#include "search/wording.h"
#include "support.h"
#include "tests/dialog_steps.h"

namespace {

// Both constants are full LANGIDs, sublanguage included. The tests compare them with ==, so a
// lookup that yields Hebrew with another sublanguage would not equal kHebrew.
constexpr LANGID kHebrew = MAKELANGID(LANG_HEBREW, SUBLANG_DEFAULT);
constexpr LANGID kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT);

// The interface in one language for the length of a test: resources and mirroring, as ApplyLanguage does.
struct ScopedLanguage {
    // Only a Hebrew primary language mirrors the process layout. Every other language, including
    // one without resources, gets left-to-right layout.
    explicit ScopedLanguage(LANGID language) {
        SetThreadUILanguage(language);
        SetProcessDefaultLayout(PRIMARYLANGID(language) == LANG_HEBREW ? LAYOUT_RTL : 0);
    }
    // Zero hands the thread back to the desktop's language, as the first test shows. A zero layout
    // is left to right. The destructor resets to these defaults whatever was set before, so
    // nesting two of these does not restore the outer language.
    ~ScopedLanguage() {
        SetThreadUILanguage(0);
        SetProcessDefaultLayout(0);
    }
};

// The four locale variables set for one case, and put back afterwards.
class ScopedLocale {
public:
    // Works through the four names in order. It saves the current value if there is one, then sets
    // the case's value, or unsets the variable when the case gives nullptr. An empty string is set
    // as empty rather than unset, and the "empty and C" case relies on that.
    explicit ScopedLocale(const std::array<const char*, 4>& values) {
        for (size_t i = 0; i < kNames.size(); ++i) {
            if (const char* old = getenv(kNames[i])) saved_[i] = old;
            if (values[i]) setenv(kNames[i], values[i], 1);
            else unsetenv(kNames[i]);
        }
    }
    // Restores each saved value and unsets each variable that was absent before, so one case's
    // settings never reach the next case or test.
    ~ScopedLocale() {
        for (size_t i = 0; i < kNames.size(); ++i) {
            if (saved_[i]) setenv(kNames[i], saved_[i]->c_str(), 1);
            else unsetenv(kNames[i]);
        }
    }

private:
    // Same order as the values array each case passes, so index i names the same variable in both.
    static constexpr std::array<const char*, 4> kNames = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    // nullopt marks a variable that was absent, which is different from one set to an empty
    // string; the destructor relies on this difference.
    std::array<std::optional<std::string>, 4> saved_;
};

// U+05D0 to U+05EA runs from alef to tav. Vowel points and other marks in the Hebrew block are
// outside this range, so a string of points alone gives false.
bool HasHebrewLetter(const std::u16string& s) {
    for (char16_t c : s)
        if (c >= 0x5D0 && c <= 0x5EA) return true;
    return false;
}

// Searches UTF-8 bytes. The result is true if any byte is 0xD7, which in UTF-8 only appears as the
// first byte of a two-byte character. It is used on the driver's output lines.
bool HasHebrewLetter(const std::string& utf8) { return utf8.find("\xD7") != std::string::npos; }

// Compares whole lines, not substrings, so an expected menu or box line must match exactly,
// including its check state in brackets.
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// ---- The language ---------------------------------------------------------------------------------

TEST(InterfaceLanguage, ChosenFromTheDesktopsEnvironment) {
    // Each case sets all four variables together and names the language expected. For example,
    // "fr:he" skips fr, which has no resources, and takes he. "fr:de" finds nothing in LANGUAGE,
    // so LC_ALL, LC_MESSAGES and then LANG decide.
    struct Case {
        std::array<const char*, 4> values;   // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
        LANGID expected;
        const char* why;
    } cases[] = {
        {{nullptr, nullptr, nullptr, nullptr}, kEnglish, "nothing set"},
        {{nullptr, nullptr, nullptr, "he_IL.UTF-8"}, kHebrew, "LANG alone"},
        {{nullptr, nullptr, nullptr, "iw_IL"}, kHebrew, "the old code for Hebrew"},
        {{nullptr, nullptr, nullptr, "de_DE.UTF-8"}, kEnglish, "another language is English"},
        {{"he:en", nullptr, nullptr, "en_US.UTF-8"}, kHebrew, "LANGUAGE's first entry comes first"},
        {{"en:he", nullptr, nullptr, "he_IL.UTF-8"}, kEnglish, "LANGUAGE's first entry only"},
        {{"fr:he", nullptr, nullptr, "en_US.UTF-8"}, kHebrew, "LANGUAGE's first language the program has"},
        {{"fr_FR:de:en_GB:he", nullptr, nullptr, "he_IL"}, kEnglish, "English as a later entry"},
        {{"fr:de", nullptr, nullptr, "he_IL.UTF-8"}, kHebrew, "none in LANGUAGE: the locale decides"},
        {{nullptr, "en_US.UTF-8", "he_IL.UTF-8", "he_IL.UTF-8"}, kEnglish, "LC_ALL before LC_MESSAGES"},
        {{nullptr, nullptr, "he", "de_DE"}, kHebrew, "LC_MESSAGES before LANG"},
        {{"", "C", "he_IL.UTF-8", "en_US"}, kHebrew, "empty and C name no language"},
        {{nullptr, "POSIX", nullptr, "he"}, kHebrew, "POSIX names no language"},
        {{nullptr, nullptr, nullptr, "C.UTF-8"}, kEnglish, "C.UTF-8 names none, nothing follows"},
        {{nullptr, nullptr, nullptr, "he@euro"}, kHebrew, "a modifier"},
    };
    // Each case is read two ways: as the user's default language, and as the thread's language
    // once the thread has been reset.
    for (const Case& c : cases) {
        ScopedLocale locale(c.values);
        EXPECT_EQ(GetUserDefaultUILanguage(), c.expected) << c.why;
        // Resetting to 0 makes the thread follow the desktop again, so a choice left over from an
        // earlier case cannot hide this case's environment.
        SetThreadUILanguage(0);
        EXPECT_EQ(GetThreadUILanguage(), c.expected) << c.why << ": the thread follows the desktop until told";
    }
    // With a Hebrew desktop, an explicit English choice must win. The return value is the language
    // now in force.
    ScopedLocale hebrew({nullptr, nullptr, nullptr, "he_IL.UTF-8"});
    EXPECT_EQ(SetThreadUILanguage(kEnglish), kEnglish) << "a choice wins over the desktop";
    EXPECT_EQ(GetThreadUILanguage(), kEnglish);
    // Back to automatic so that later tests see the desktop's language.
    SetThreadUILanguage(0);
}

TEST(InterfaceLanguage, TextsComeInTheThreadsLanguageWithEnglishForTheRest) {
    {
        // The inner block limits Hebrew to these checks. When it closes, the destructor resets the
        // thread, and the English checks that follow depend on that reset.
        ScopedLanguage hebrew(kHebrew);
        EXPECT_EQ(std::u16string(UiText(IdsNotFound)), u"לא נמצא!");
        // UiFormat fills the numbered arguments in order: the book's name first, then its chapter
        // count.
        EXPECT_EQ(UiFormat(IdsRefNoChapter, {u"שמות", u"40"}), u"בספר שמות יש 40 פרקים.");
        ReferenceRec reference;
        // "Foo" names no book, so the result is ReferenceNoBook. The message goes into
        // reference.Message in the thread's language and quotes the unknown name exactly as typed.
        EXPECT_EQ(LookUpReference(u"Foo 3", 0, &reference), ReferenceNoBook);
        EXPECT_EQ(std::u16string(reference.Message), u"אין ספר בשם \"Foo\".");
        // Exodus has 40 chapters, so chapter 99 gives ReferenceNoChapter. The message names the
        // book in Hebrew even though it was typed in English.
        EXPECT_EQ(LookUpReference(u"Exodus 99", 0, &reference), ReferenceNoChapter);
        EXPECT_EQ(std::u16string(reference.Message), u"בספר שמות יש 40 פרקים.") << "the book by its Hebrew name";
        // Find All's counts: one by its word, more by their number.
        EXPECT_EQ(CountsText(1, 1), u"פסוק אחד, מופע אחד");
        EXPECT_EQ(CountsText(12, 15), u"12 פסוקים, 15 מופעים");
        EXPECT_EQ(VerseCountText(2), u"2 פסוקים");
        EXPECT_EQ(NothingFoundText(), u"אין פסוק מתאים");
    }
    // The same counts outside the block come back in English, which shows the Hebrew came from the
    // scoped language and not from a cache.
    EXPECT_EQ(CountsText(12, 15), u"12 verses, 15 matches");
    EXPECT_EQ(std::u16string(UiText(IdsNotFound)), u"Not Found!");
    EXPECT_EQ(UiFormat(IdsRefVerseCount, {u"Exodus", u"20", u"26"}), u"Exodus 20 has 26 verses.");
    EXPECT_EQ(
        UiFormat(IdsFontLegacyAsk, {u"F", u"E"}),
        u"The font \u201CF\u201D has real Hebrew letters. With E it shows other characters in their place, and no "
        u"vowel points.\n\nUse E all the same?")
        << "an argument used twice";
    // A language without resources of its own gets the neutral (English) ones.
    SetThreadUILanguage(MAKELANGID(0x07, SUBLANG_DEFAULT));
    EXPECT_EQ(std::u16string(UiText(IdsNotFound)), u"Not Found!");
    WCHAR buffer[6];
    // With a 6-unit buffer, LoadStringW copies at most 5 units plus a terminator and returns the
    // number copied. "Not Found!" becomes "Not F", and the call returns 5.
    EXPECT_EQ(LoadStringW(nullptr, IdsNotFound, buffer, 6), 5) << "cut to the buffer";
    EXPECT_EQ(std::u16string(buffer), u"Not F");
    // An id with no string returns 0, and the next check requires that the buffer still holds an
    // empty string.
    EXPECT_EQ(LoadStringW(nullptr, 0xFEFE, buffer, 6), 0);
    EXPECT_EQ(buffer[0], 0);
    // Undoes the language chosen above so later tests see the desktop's language.
    SetThreadUILanguage(0);
}

// Every English string, dialog and menu has a Hebrew one of the same shape: a text added in English only
// shows up here.
TEST(InterfaceLanguage, EveryEnglishResourceHasItsHebrew) {
    // Counts the English strings found. Without the count, a lookup that found nothing would pass
    // every check below.
    int strings = 0;
    // Looks at every id from 1000 up to 0xFFFF, so any string numbered below 1000 goes unchecked.
    for (UINT id = 1000; id < 0x10000; ++id) {
        HRSRC english = FindResourceExW(nullptr, MAKEINTRESOURCEW(RT_STRING), MAKEINTRESOURCEW(id), kEnglish);
        if (!english) continue;
        ++strings;
        // The comparison is between handles. A Hebrew lookup that returns the English resource
        // itself counts as a missing translation.
        HRSRC hebrew = FindResourceExW(nullptr, MAKEINTRESOURCEW(RT_STRING), MAKEINTRESOURCEW(id), kHebrew);
        EXPECT_NE(hebrew, english) << "string " << id << " has no Hebrew";
    }
    EXPECT_GT(strings, 50);

    // Each dialog id must exist in both languages as two separate templates. The ASSERTs stop the
    // loop before a null template could be dereferenced.
    for (int id : {103, 105, 115, 118, 121}) {
        auto find = [id](LANGID l) {
            HRSRC r = FindResourceExW(nullptr, MAKEINTRESOURCEW(RT_DIALOG), MAKEINTRESOURCEW(id), l);
            return r ? static_cast<const DialogTemplate*>(r->data) : nullptr;
        };
        const DialogTemplate *en = find(kEnglish), *he = find(kHebrew);
        ASSERT_TRUE(en && he) << "dialog " << id;
        ASSERT_NE(en, he) << "dialog " << id << " has no Hebrew template";
        // std::tie turns the five fields into tuples and compares them in one expectation. Any
        // difference in style, extended style, size or item count fails with the dialog's id.
        EXPECT_EQ(std::tie(en->style, en->exStyle, en->cx, en->cy, en->itemCount),
                  std::tie(he->style, he->exStyle, he->cx, he->cy, he->itemCount))
            << "dialog " << id;
        // The smaller of the two counts keeps the loop inside both item arrays, even when the
        // counts already differed above, since that check is only an EXPECT.
        for (int i = 0; i < std::min(en->itemCount, he->itemCount); ++i) {
            const DialogItemTemplate &a = en->items[i], &b = he->items[i];
            // Id, style, position and size must match item for item. The Hebrew template keeps the
            // English layout and changes only the words; mirroring comes from the process layout
            // at run time.
            EXPECT_EQ(std::tie(a.id, a.style, a.x, a.y, a.cx, a.cy), std::tie(b.id, b.style, b.x, b.y, b.cx, b.cy))
                << "dialog " << id << " item " << i;
            // Sentences are translated; names and codes ("Vellora", "224") stay.
            if (!IS_INTRESOURCE(a.text) && std::u16string(a.text).find(u' ') != std::u16string::npos) {
                EXPECT_TRUE(HasHebrewLetter(b.text)) << "dialog " << id << " item " << i;
            }
        }
    }

    auto menu = [](LANGID l) {
        HRSRC r = FindResourceExW(nullptr, MAKEINTRESOURCEW(RT_MENU), MAKEINTRESOURCEW(102), l);
        return r ? static_cast<const MenuTemplate*>(r->data) : nullptr;
    };
    const MenuTemplate *en = menu(kEnglish), *he = menu(kHebrew);
    ASSERT_TRUE(en && he && en != he);
    // The counts must match before the loop, because it indexes both templates with the same p.
    ASSERT_EQ(en->popupCount, he->popupCount);
    for (int p = 0; p < en->popupCount; ++p) {
        EXPECT_TRUE(HasHebrewLetter(he->popups[p].text));
        ASSERT_EQ(en->popups[p].itemCount, he->popups[p].itemCount) << "popup " << p;
        for (int i = 0; i < en->popups[p].itemCount; ++i) {
            const MenuItemTemplate &a = en->popups[p].items[i], &b = he->popups[p].items[i];
            EXPECT_EQ(a.command, b.command) << "popup " << p << " item " << i;
            // Items with no text are skipped. "&English" may stay in Latin letters in the Hebrew
            // menu; every other item needs at least one Hebrew letter.
            if (b.text && std::u16string(b.text) != u"&English") {
                EXPECT_TRUE(HasHebrewLetter(b.text)) << "popup " << p << " item " << i;
            }
        }
    }
}

// In both languages every menu title and item has an access key, none shared with a neighbour: by the
// key it lies on, so a Hebrew letter's key under a Latin layout is the same key. The toolbar's arrows
// point the other way in the mirrored Hebrew window: previous and next trade pictures.
TEST(InterfaceLanguage, EveryMenuHasItsOwnAccessKeysAndTheArrowsFollowTheLayout) {
    for (LANGID language : {kEnglish, kHebrew}) {
        // SCOPED_TRACE tags every failure in this iteration with the language being checked.
        SCOPED_TRACE(language == kHebrew ? "Hebrew" : "English");
        HRSRC r = FindResourceExW(nullptr, MAKEINTRESOURCEW(RT_MENU), MAKEINTRESOURCEW(102), language);
        ASSERT_NE(r, nullptr);
        const auto* bar = static_cast<const MenuTemplate*>(r->data);
        std::map<UINT, std::u16string> titles;
        for (int p = 0; p < bar->popupCount; ++p) {
            const MenuPopupTemplate& popup = bar->popups[p];
            // MenuAccessKey returns 0 when the text has no access key. The map goes from key to
            // title, and emplace's second is false when the key is already taken, so a clash
            // fails.
            const UINT key = MenuAccessKey(popup.text);
            EXPECT_NE(key, 0u) << ToUtf8(popup.text);
            EXPECT_TRUE(titles.emplace(key, popup.text).second) << ToUtf8(popup.text) << " shares its key";
            // There is a new map for each popup. Item keys only need to be unique within one
            // popup, not across the whole menu bar.
            std::map<UINT, std::u16string> items;
            for (int i = 0; i < popup.itemCount; ++i) {
                const WCHAR* text = popup.items[i].text;
                if (!text) continue;
                const UINT itemKey = MenuAccessKey(text);
                EXPECT_NE(itemKey, 0u) << ToUtf8(text);
                // This message is only built when emplace failed, so items[itemKey] finds the
                // existing entry and names the item that took the key first.
                EXPECT_TRUE(items.emplace(itemKey, text).second)
                    << ToUtf8(text) << " shares its key with " << ToUtf8(items[itemKey].c_str());
            }
        }
    }
    // Treats the bitmap resource data as an array of XPM lines for QImage's XPM constructor. A
    // missing resource gives a null image, which the ASSERT below catches.
    auto strip = [](LANGID language) {
        HRSRC r = FindResourceExW(nullptr, MAKEINTRESOURCEW(RT_BITMAP), MAKEINTRESOURCEW(IdToolbarBitmap), language);
        return r ? QImage(static_cast<const char* const*>(r->data)) : QImage();
    };
    const QImage en = strip(kEnglish), he = strip(kHebrew);
    ASSERT_FALSE(en.isNull() || he.isNull());
    // The pictures are 16×16 and sit side by side, so picture i starts at x = 16·i. For example,
    // picture 2 covers x from 32 to 47.
    auto picture = [](const QImage& s, int i) { return s.copy(16 * i, 0, 16, 16); };
    EXPECT_EQ(picture(he, 0), picture(en, 2)) << "previous points as next does in English";
    EXPECT_EQ(picture(he, 2), picture(en, 0));
    // mirrored(true, false) flips left to right only. The middle picture is the English one
    // reversed, while the pictures on either side trade places.
    EXPECT_EQ(picture(he, 1), picture(en, 1).mirrored(true, false));
    for (int i = 3; i < 6; ++i) EXPECT_EQ(picture(he, i), picture(en, i)) << "picture " << i;
}

// ---- The real program in each language --------------------------------------------------------------

// The readers here: DejaVu Sans at 16 pixels, on the second chapter.
const std::string kSettings = kDejaVu16 + "\"Lesson\"=dword:00000002\n";

// Menus, the not-found box, a Go To error, the bookmark question and dialog captions, all in the
// desktop's language; a Hebrew desktop's reader sees no English item, an English one no Hebrew.
TEST(InterfaceLanguage, MenusAndMessagesSpeakTheDesktopsLanguage) {
    // The driver runs the script's lines in order. "menus" prints every menu item as a "menu: "
    // line before any command changes state.
    const std::string script =
        "menus\n"
        "command 116\ntype \xD7\xA7\xD7\xA7\xD7\xA7\xD7\xA7\xD7\xA7\xD7\xA7\xD7\xA7\nok\n"   // seven qofs: not in the book
        "command 40007\ntype Foo 3\nok\ncancel\n"
        "command 123\ncommand 123\nclose\n";
    // For each environment: whether Hebrew is expected, and the box, menu and dialog-caption lines
    // that must appear. The second case puts LANGUAGE=en_GB ahead of a Hebrew LANG.
    struct Case {
        const char* env;
        bool hebrew;
        std::vector<std::string> boxes;
        std::vector<std::string> menus;
        std::vector<std::string> dialogs;
    } cases[] = {
        {"LANGUAGE= LC_ALL= LC_MESSAGES= LANG=he_IL.UTF-8",
         true,
         {"Vellora: לא נמצא!", "מעבר אל: אין ספר בשם \"Foo\".",
          "סימנייה: להסיר את הסימנייה?\\n\\nביטול – לא לשאול שוב"},
         {"&קובץ/&אודות\\tF1 [plain]", "&מעבר/הפרק הב&א\\tRight [plain]", "&מעבר/&סימנייה [unchecked]",
          "ת&צוגה/&שפה: אוטומטית [checked]", "ת&צוגה/&צבעים: אוטומטיים [checked]", "ת&צוגה/צבעים &כהים [unchecked]"},
         {"מעבר אל"}},
        {"LANGUAGE=en_GB LANG=he_IL.UTF-8",
         false,
         {"Vellora: Not Found!", "Go To: No book named \"Foo\".",
          "Bookmark: Remove Bookmark?\\n\\nCancel - Don't ask again"},
         {"&File/&About\\tF1 [plain]", "&Go/&Next Chapter\\tRight [plain]", "&Go/&Bookmark [unchecked]",
          "&View/Language: &Automatic [checked]", "&View/Colours: A&utomatic [checked]",
          "&View/&Dark Colours [unchecked]"},
         {"Go To"}},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so settings written by one run cannot carry into the next.
        ReaderFolder reader(kSettings);
        const DriveResult r = reader.Drive(script, c.env);
        // A nonzero exit stops the case, and the driver's full output is printed to show where it
        // stopped.
        ASSERT_EQ(r.exitCode, 0) << r.out;
        // LinesAfter collects the rest of each output line that begins with the prefix, one entry
        // per line.
        const std::vector<std::string> boxes = LinesAfter(r.out, "messagebox: "), menus = LinesAfter(r.out, "menu: ");
        for (const std::string& box : c.boxes)
            EXPECT_TRUE(Contains(boxes, box)) << c.env << ": " << box << "\n" << r.out;
        for (const std::string& item : c.menus)
            EXPECT_TRUE(Contains(menus, item)) << c.env << ": " << item << "\n" << r.out;
        for (const std::string& caption : c.dialogs)
            EXPECT_TRUE(Contains(LinesAfter(r.out, "dialog: "), caption)) << c.env << ": " << caption;
        // Requiring at least 20 items guards against a dump that stopped early, which would let
        // the language checks below pass on almost nothing.
        EXPECT_GE(menus.size(), 20u);
        for (const std::string& item : menus) {
            // Lines naming a language are exempt, because both languages' names appear in either
            // menu as the language choice.
            const bool languageName =
                item.find("English") != std::string::npos || item.find("עברית") != std::string::npos;
            if (!languageName) {
                EXPECT_EQ(HasHebrewLetter(item), c.hebrew) << c.env << ": " << item;
            }
        }
        // Every message box must be in the case's language, not just the expected ones.
        for (const std::string& box : boxes) EXPECT_EQ(HasHebrewLetter(box), c.hebrew) << c.env << ": " << box;
    }
}

// The View menu's choice takes effect at once, without a restart, and is kept as "Language".
TEST(InterfaceLanguage, TheViewMenuChangesItAtOnceAndKeepsIt) {
    ReaderFolder reader(kSettings);
    // The menus are printed twice, once after each language command. The Go To dialog is opened
    // and cancelled between them, while the first language is still in force.
    DriveResult r = reader.Drive("command 40202\nmenus\ncommand 40007\ncancel\ncommand 40203\nmenus\nclose\n");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    std::vector<std::string> menus = LinesAfter(r.out, "menu: ");
    // An even total shows both dumps have the same length, so menus[half] is the first item of the
    // second dump.
    ASSERT_EQ(menus.size() % 2, 0u);
    const size_t half = menus.size() / 2;
    EXPECT_EQ(menus[0], "&קובץ/&אודות\\tF1 [plain]");
    EXPECT_TRUE(Contains(menus, "ת&צוגה/&עברית [checked]"));
    EXPECT_EQ(menus[half], "&File/&About\\tF1 [plain]");
    EXPECT_EQ(menus.back(), "&View/&Dark Colours [unchecked]");
    EXPECT_TRUE(Contains(LinesAfter(r.out, "dialog: "), "מעבר אל"));
    // The last choice is written to the reader's registry file as "Language"="en".
    EXPECT_NE(ReadFile(reader.reg).find("\"Language\"=\"en\""), std::string::npos) << ReadFile(reader.reg);

    ReaderFolder stored(kSettings + "\"Language\"=\"he\"\n");
    // LANGUAGE=en in the environment loses to the stored "he". Then the command run after the dump
    // stores an empty value.
    r = stored.Drive("menus\ncommand 40201\nclose\n", "LANGUAGE=en");
    EXPECT_EQ(LinesAfter(r.out, "menu: ").at(0), "&קובץ/&אודות\\tF1 [plain]")
        << "a stored choice wins over the desktop";
    EXPECT_NE(ReadFile(stored.reg).find("\"Language\"=\"\""), std::string::npos) << "automatic again";

    // Values the program does not know, for both language and colours, fall back to automatic when
    // read.
    ReaderFolder strange(kSettings + "\"Language\"=\"xx\"\n\"ColourScheme\"=dword:00000009\n");
    r = strange.Drive("menus\nclose\n", "LANGUAGE=en");
    EXPECT_TRUE(Contains(LinesAfter(r.out, "menu: "), "&View/Language: &Automatic [checked]"))
        << "an unknown value: automatic";
    EXPECT_TRUE(Contains(LinesAfter(r.out, "menu: "), "&View/Colours: A&utomatic [checked]"));
}

// ---- Fit ------------------------------------------------------------------------------------------

// What a control's text needs and has, in pixels, drawn as the control draws it.
struct Fit {
    // need and height are the measured size of the text; room and roomHeight are the size of the
    // control's client area.
    int need = 0, room = 0, height = 0, roomHeight = 0;
};

// Measures with DT_CALCRECT on an empty rectangle, which grows it to the single line's size
// without drawing. It uses the control's WM_GETFONT font, or the platform default when the control
// has none.
Fit MeasureControl(const WindowRec* c) {
    Fit fit;
    RECT client{};
    GetClientRect(const_cast<WindowRec*>(c), &client);
    HDC dc = GetDC(const_cast<WindowRec*>(c));
    auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(const_cast<WindowRec*>(c), WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font ? font : PlatformDefaultFont());
    RECT r{0, 0, 0, 0};
    // A control with right-to-left layout is measured in right-to-left reading order, the same
    // order in which it draws.
    const UINT order = (c->exStyle & WS_EX_LAYOUTRTL) ? DT_RTLREADING : 0;
    // DT_NOPREFIX counts '&' as a character, so a caption with an access key is measured one
    // character wider than it draws. That errs on the side of reporting a cut.
    DrawTextW(dc, c->caption.c_str(), int(c->caption.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | order);
    SelectObject(dc, old);
    ReleaseDC(const_cast<WindowRec*>(c), dc);
    fit.need = r.right;
    fit.height = r.bottom;
    fit.room = client.right;
    fit.roomHeight = client.bottom;
    // The radio circle and gap take min(13, client height − 2) + 5 pixels. For example, a
    // 20-pixel-high button loses 13 + 5 = 18, and a 10-pixel one loses 8 + 5 = 13.
    if (c->cls->name == u"BUTTON" && (c->style & 0x0F) == BS_AUTORADIOBUTTON)
        fit.room -= std::min(13, int(client.bottom) - 2) + 5;   // the circle and the gap beside it
    return fit;
}

// The low five style bits give a static's type and the low four give a button's type. Owner-drawn
// controls and bitmaps are skipped because their pixels are not text drawn by DrawText.
bool IsTextControl(const WindowRec* c) {
    if (c->cls->name == u"STATIC") return (c->style & 0x1F) != SS_BITMAP && (c->style & 0x1F) != SS_OWNERDRAW;
    return c->cls->name == u"BUTTON" && (c->style & 0x0F) != BS_OWNERDRAW;
}

// Every visible control's text within its control, the controls within the dialog and clear of each
// other, and the button row's texts within their buttons.
void ExpectEverythingFits(HWND dialog, const std::string& name) {
    const WindowRec* d = PlatformWindow(dialog);
    // ASSERT inside a void helper only returns from the helper; the calling test goes on to its
    // next step.
    ASSERT_TRUE(d);
    RECT client{};
    GetClientRect(dialog, &client);
    std::vector<std::pair<const WindowRec*, QRect>> shown;
    for (HWND h : d->children) {
        const WindowRec* c = PlatformWindow(h);
        // Skips controls without a widget, controls hidden within the dialog, and the command bar,
        // whose layout the InterfaceFitBar test checks separately.
        if (!c || !c->widget || !c->widget->isVisibleTo(d->widget) || c->cls->name == u"VelloraCommandBar") continue;
        const QRect g = c->widget->geometry();
        EXPECT_TRUE(QRect(0, 0, client.right, client.bottom).contains(g))
            << name << ": \"" << ToUtf8(c->caption.c_str()) << "\" at " << g.x() << "," << g.y() << " " << g.width()
            << "x" << g.height();
        // Each control is checked against every visible control placed before it, so each
        // overlapping pair is reported once, under the later control's caption.
        for (const auto& [other, rect] : shown)
            EXPECT_FALSE(rect.intersects(g)) << name << ": \"" << ToUtf8(c->caption.c_str()) << "\" overlaps \""
                                             << ToUtf8(other->caption.c_str()) << "\"";
        shown.emplace_back(c, g);
        if (!IsTextControl(c) || c->caption.empty()) continue;
        const Fit fit = MeasureControl(c);
        EXPECT_LE(fit.need, fit.room) << name << ": \"" << ToUtf8(c->caption.c_str()) << "\" is cut";
        // Two pixels of slack below before the text counts as cut at the bottom.
        EXPECT_LE(fit.height, fit.roomHeight + 2) << name << ": \"" << ToUtf8(c->caption.c_str()) << "\" is cut below";
    }
    // Qt button boxes are measured with Qt's own metrics: the row's minimum width must fit the
    // dialog, and each button's text must fit that button.
    for (auto* row : d->widget->findChildren<QDialogButtonBox*>()) {
        EXPECT_LE(row->minimumSizeHint().width(), d->widget->width()) << name << ": the button row";
        for (QAbstractButton* b : row->buttons())
            EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->width())
                << name << ": " << b->text().toStdString();
    }
}

class InterfaceFit : public testing::TestWithParam<LANGID> {
protected:
    // FontSettings{} zeroes the face name, so copying at most kFaceNameUnits − 1 units keeps its
    // terminator. A fixed font makes the measurements the same on every machine.
    void SetUp() override {
        AppState.Font = FontSettings{};
        std::u16string(u"DejaVu Sans").copy(AppState.Font.FaceName, kFaceNameUnits - 1);
        AppState.Font.Height = 16;
        AppState.Font.FontAsciiBase = kBaseUnicode;
        AppState.MainWindow = MakeTestMainWindow(480, 640);
        AppState.ClientWidth = 480;   // the dialogs that cover the screen take this size
        AppState.ClientHeight = 600;
    }
    // Destroys the window while appState_ is still alive, since members are destroyed only after
    // TearDown returns.
    void TearDown() override {
        DestroyWindow(AppState.MainWindow);
        AppState.MainWindow = nullptr;
    }
    // Being a member, it is built before SetUp and lasts until after TearDown, so it spans every
    // change the fixture makes to AppState.
    AppStateScope appState_;
};

TEST_P(InterfaceFit, EveryControlsTextFitsItsControl) {
    ScopedLanguage language(GetParam());
    const std::string tag = PRIMARYLANGID(GetParam()) == LANG_HEBREW ? "Hebrew " : "English ";
    HWND main = AppState.MainWindow;
    // Each dialog gets two steps: check the fit, then cancel so the Show call returns. name is
    // captured by copy because check's parameter is gone by the time the steps run; tag lives for
    // the whole test.
    auto check = [&](const std::string& name) {
        return std::vector<DialogStep>{[&, name](HWND d) { ExpectEverythingFits(d, tag + name); },
                                       [](HWND d) { SendMessageW(d, WM_COMMAND, IDCANCEL, 0); }};
    };
    // The lambda supplies the INT_PTR result itself instead of using anything from
    // ShowAboutDialog.
    RunWithSteps(check("About"), [&] {
        ShowAboutDialog(main);
        return INT_PTR(0);
    });
    ReferenceRec reference;
    RunWithSteps(check("Go To"), [&] { return ShowGoToDialog(main, &reference); });
    // A copy, so whatever the Font dialog changes stays out of AppState.Font.
    FontSettings font = AppState.Font;
    RunWithSteps(check("Choose Font"), [&] { return ShowFontDialog(main, &font); });
    RunWithSteps(check("Search"), [&] { return ShowSearchDialog(main); });
}

// The name generator labels the two instances English and Hebrew instead of numbering them.
INSTANTIATE_TEST_SUITE_P(BothLanguages, InterfaceFit, testing::Values(kEnglish, kHebrew),
                         [](const testing::TestParamInfo<LANGID>& info) {
                             return std::string(PRIMARYLANGID(info.param) == LANG_HEBREW ? "Hebrew" : "English");
                         });

// The command bar in each language at a narrow window's width: every menu title in view (no overflow
// arrow), every tool button inside the bar and clear of the others.
TEST(InterfaceFitBar, EveryMenuTitleAndButtonShowsInBothLanguages) {
    // Each language gets a fresh AppState and registry. The stored "Language" makes the program
    // start in that language, and FontSize 0x10 is 16.
    for (const char* language : {"en", "he"}) {
        AppStateScope scope;
        ScopedRegistry registry;
        WriteFile(registry.path,
                  RegistryWith("\"FontName\"=\"DejaVu Sans\"\n\"FontSize\"=dword:00000010\n\"Language\"=\"" +
                               std::string(language) + "\"\n"));
        const HINSTANCE instance = AppState.Instance;
        // Clears all of AppState but the instance handle, which is kept from the scope for
        // StartInstance.
        AppState = AppStateRec{};
        AppState.Instance = instance;
        HWND window = StartInstance(SW_SHOW);
        ASSERT_TRUE(window);
        // 360 pixels is narrow enough that any title which doesn't fit would move behind the
        // overflow arrow.
        MoveWindow(window, 0, 0, 360, 600, TRUE);
        SettleWindows();
        QWidget* strip = AppState.CommandBar->widget;
        auto* bar = strip->findChild<QMenuBar*>();
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->layoutDirection(), std::string(language) == "he" ? Qt::RightToLeft : Qt::LeftToRight);
        for (QAction* a : bar->actions())
            EXPECT_TRUE(bar->rect().contains(bar->actionGeometry(a))) << language << ": " << a->text().toStdString();
        // QMenuBar's overflow button; the check passes if there is no such button or if it is
        // hidden.
        auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
        EXPECT_TRUE(!more || !more->isVisible()) << language << ": titles behind the overflow arrow";
        // Starts with the menu bar's rectangle in the strip's coordinates, so every tool button is
        // also checked against the bar.
        std::vector<QRect> taken{QRect(bar->mapTo(strip, QPoint(0, 0)), bar->size())};
        for (QToolButton* b : strip->findChildren<QToolButton*>()) {
            // Skips hidden buttons and the bar's own child buttons, such as its overflow arrow.
            if (!b->isVisible() || b->parentWidget() == bar) continue;
            const QRect g(b->mapTo(strip, QPoint(0, 0)), b->size());
            EXPECT_TRUE(strip->rect().contains(g)) << language << ": " << b->toolTip().toStdString();
            for (const QRect& other : taken)
                EXPECT_FALSE(other.intersects(g)) << language << ": " << b->toolTip().toStdString();
            taken.push_back(g);
        }
        EXPECT_GE(taken.size(), 8u) << "the menu bar, six buttons and the close box";
        DestroyWindow(window);
        MSG m;
        while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
        // Starting in a stored language changes the thread's language and the process layout, so
        // both are reset before the next loop or test.
        SetThreadUILanguage(0);
        SetProcessDefaultLayout(0);
    }
}

// Message boxes wrap their text; their buttons carry the resources' words, whole.
TEST(InterfaceFitMessages, ButtonsOfEveryKindOfBoxFitInBothLanguages) {
    for (LANGID l : {kEnglish, kHebrew}) {
        ScopedLanguage language(l);
        // One box per type, owned by the unique_ptr. Each button text must be in the scoped
        // language and within the button's preferred width.
        for (UINT type : {UINT(MB_OK), UINT(MB_OKCANCEL), UINT(MB_YESNOCANCEL)}) {
            std::unique_ptr<QMessageBox> box(
                MakeMessageBox(nullptr, UiText(IdsRemoveBookmark), UiText(IdsBookmarkCaption), type));
            // adjustSize lays the box out first, so the buttons' size hints reflect its layout.
            box->adjustSize();
            EXPECT_EQ(box->layoutDirection(), l == kHebrew ? Qt::RightToLeft : Qt::LeftToRight);
            for (QAbstractButton* b : box->buttons()) {
                EXPECT_EQ(HasHebrewLetter(b->text().toStdU16String()), l == kHebrew) << b->text().toStdString();
                EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->sizeHint().width());
            }
        }
    }
}

// ---- Mirroring --------------------------------------------------------------------------------------

// A mirrored dialog places its controls from the right and lays its button row out right to left; the
// keyboard picture moves with it but is not flipped, so a click on a key still types that key's letter.
TEST(Mirroring, DialogsLayOutFromTheRightAndKeysStayWhereTheyAreDrawn) {
    AppStateScope scope;
    AppState.Font = FontSettings{};
    std::u16string(u"DejaVu Sans").copy(AppState.Font.FaceName, kFaceNameUnits - 1);
    AppState.Font.Height = 16;
    AppState.Font.FontAsciiBase = kBaseUnicode;
    AppState.MainWindow = MakeTestMainWindow(480, 640);
    // For each language, the dialog's first child's geometry and the dialog's width, which the
    // mirror check compares.
    std::map<LANGID, std::pair<QRect, int>> label;   // the Search label's place and the dialog's width
    std::map<LANGID, std::u16string> typed;
    for (LANGID l : {kEnglish, kHebrew}) {
        ScopedLanguage language(l);
        // The first step measures and clicks. The second reads the search box once the click has
        // been handled, then cancels so ShowSearchDialog returns.
        RunWithSteps({[&](HWND d) {
                          const WindowRec* w = PlatformWindow(d);
                          EXPECT_EQ(w->widget->layoutDirection(), l == kHebrew ? Qt::RightToLeft : Qt::LeftToRight);
                          // The first child is taken as the Search label, and its place is
                          // measured in dialog coordinates.
                          label[l] = {PlatformWindow(w->children.front())->widget->geometry(), w->widget->width()};
                          // Bet: the top row's eighth key from the left of the picture as drawn.
                          const QRect picture = PlatformWindow(GetDlgItem(d, kKeyboardPictureId))->widget->geometry();
                          // 7·kKeyWidth + 8 from the picture's left edge and 12 down lands inside
                          // the eighth key of the top row.
                          QTest::mouseClick(w->widget, Qt::LeftButton, Qt::NoModifier,
                                            picture.topLeft() + QPoint(7 * kKeyWidth + 8, 12));
                      },
                      [&](HWND d) {
                          WCHAR text[8] = {};
                          // Eight units is room for the one letter the click types, plus a
                          // terminator.
                          GetDlgItemTextW(d, kSearchBoxId, text, 8);
                          typed[l] = text;
                          SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
                      }},
                     [] { return ShowSearchDialog(AppState.MainWindow); });
    }
    DestroyWindow(AppState.MainWindow);
    const auto& [en, enWidth] = label[kEnglish];
    const auto& [he, heWidth] = label[kHebrew];
    // For example, with a 400-pixel-wide dialog and an English label at x = 10, 60 wide, the
    // Hebrew label must sit at 400 − x − 60 = 10 from the right, so at x = 330.
    EXPECT_EQ(en.x(), heWidth - he.x() - he.width()) << "the label as far from the right as it was from the left";
    EXPECT_EQ(enWidth, heWidth);
    EXPECT_EQ(typed[kEnglish], u"\u05D1");
    EXPECT_EQ(typed[kHebrew], u"\u05D1") << "the key under the click, though the picture moved";
}

// ---- The Hebrew keyboard layout ---------------------------------------------------------------------

struct KeySeen {
    // The message and its wParam: the virtual key for WM_KEYDOWN, the character for WM_CHAR.
    UINT msg;
    WPARAM wp;
};
// Global because the window procedure has nowhere else to put what it records. It is cleared
// before each key.
std::vector<KeySeen> g_keys;

// Records key-down and character messages in arrival order, then lets default handling run as
// usual.
LRESULT KeyRecorder(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_KEYDOWN || msg == WM_CHAR) g_keys.push_back({msg, wp});
    return DefWindowProcW(w, msg, wp, lp);
}

// With a Hebrew layout the letter keys give Hebrew letters; Ctrl with them is still Ctrl+A, Ctrl+C...
TEST(HebrewKeyboard, CtrlWithAHebrewLetterIsTheCommandOfItsKey) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = KeyRecorder;
    wc.lpszClassName = u"HebrewKeyTest";
    RegisterClassW(&wc);
    // The handle is the platform's window record, so the recorder window's widget is reached
    // straight through it.
    HWND w = CreateWindowExW(0, u"HebrewKeyTest", u"", WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(w);
    struct Case {
        char16_t letter;
        UINT vk;
    } cases[] = {{u'ש', 'A'}, {u'ב', 'C'}, {u'כ', 'F'}, {u'ע', 'G'}, {u'ם', 'O'}, {u'ק', 'E'}, {u'ת', 0}};
    for (const Case& c : cases) {
        for (bool ctrl : {false, true}) {
            g_keys.clear();
            // Qt::Key(letter) uses the letter's code point as the key code, as a Hebrew layout
            // reports it.
            QTest::sendKeyEvent(QTest::Press, w->widget, Qt::Key(c.letter), QString(QChar(c.letter)),
                                ctrl ? Qt::ControlModifier : Qt::NoModifier);
            // Runs the window's messages so the posted key and character messages reach
            // KeyRecorder before the comparison.
            RunMessagesFor(w, 20);
            std::vector<std::pair<UINT, WPARAM>> seen;
            for (const KeySeen& k : g_keys) seen.emplace_back(k.msg, k.wp);
            std::vector<std::pair<UINT, WPARAM>> want;
            // A key-down comes first, only when there is a Latin key. Then comes one character:
            // the letter without Ctrl. With Ctrl it is the control character vk − 'A' + 1, so 'C'
            // gives 3, or the letter itself when there is no key.
            if (c.vk) want.emplace_back(WM_KEYDOWN, c.vk);
            if (!ctrl) want.emplace_back(WM_CHAR, c.letter);
            else if (c.vk) want.emplace_back(WM_CHAR, c.vk - 'A' + 1);   // its control character, not the letter
            else want.emplace_back(WM_CHAR, c.letter);
            EXPECT_EQ(seen, want) << "letter " << int(c.letter) << (ctrl ? " with Ctrl" : "");
        }
    }
    DestroyWindow(w);
}

// ---- Night colours ----------------------------------------------------------------------------------

TEST(NightColours, EveryTextReadsAtSevenToOneAndTheMatchStandsOut) {
    // All the pairs below are read from the dark palette; the light palette is not checked here.
    const PaletteRec& p = DarkPalette;
    // Each pair has a name, a foreground, a background and the smallest contrast ratio allowed
    // between them.
    struct Pair {
        const char* name;
        COLORREF text, ground;
        double least;
    } pairs[] = {
        {"verses", p.Text, p.Page, 7},
        {"titles and matched verse numbers", p.Title, p.Page, 7},
        {"the portions' headings", p.Heading, p.Page, 7},
        {"the aliyot's names", p.AliyahLabel, p.Page, 7},
        {"paragraph marks", p.ParagraphMark, p.Page, 7},
        {"the match", p.MatchText, p.MatchBack, 7},
        {"the selection", p.SelectionText, p.SelectionBack, 7},
        {"the title box", p.TitleBoxText, p.TitleBoxBack, 7},
        {"Choose Article's books", p.OutlineBook, p.Page, 7},
        {"the About link", p.Link, p.Page, 7},
        {"fonts without Hebrew", p.MutedText, p.Window, 7},
        {"controls", p.WindowText, p.Window, 7},
        {"dialogs, menus, the command bar", p.FaceText, p.Face, 7},
        {"highlighted items", p.HighlightText, p.Highlight, 7},
        {"disabled items", p.GrayText, p.Face, 7},
        {"Find All's references on a book's row", p.Title, p.HitBookBack, 7},
        {"Find All's counts on a book's row", p.Text, p.HitBookBack, 7},
        {"Find All's counts on a portion's row", p.Text, p.HitPortionBack, 7},
        {"Find All's references on a chosen row", p.Title, p.HitChosenBack, 7},
        {"Find All's words on a chosen row", p.Text, p.HitChosenBack, 7},
        {"Find All's references on a chosen row, list unfocused", p.Title, p.HitChosenUnfocusedBack, 7},
        {"Find All's words on a chosen row, list unfocused", p.Text, p.HitChosenUnfocusedBack, 7},
        {"the match's box on the page", p.MatchBack, p.Page, 7},
        {"the match's box on a chosen row", p.MatchBack, p.HitChosenBack, 7},
        {"the selection's box on the page", p.SelectionBack, p.Page, 1.5},
        {"the rule on the page", p.Rule, p.Page, 3},
    };
    // Most pairs must reach 7:1. The selection's box only needs 1.5:1 against the page, and the
    // rule 3:1.
    for (const Pair& pair : pairs) EXPECT_GE(ContrastRatio(pair.text, pair.ground), pair.least) << pair.name;
    // Below 1.5 against pure black means the page itself is close to black.
    EXPECT_LT(ContrastRatio(p.Page, RGB(0, 0, 0)), 1.5) << "a dark page";
    // Three steps of lightness: text, then aliyot names at least 1.2 apart from it, then paragraph
    // marks at least 1.2 further, and more than 1.5 from the text.
    EXPECT_GT(ContrastRatio(p.ParagraphMark, p.Text), 1.5) << "paragraph marks lighter than the text";
    EXPECT_GT(ContrastRatio(p.AliyahLabel, p.Text), 1.2) << "the aliyot's names quieter than the text";
    EXPECT_GT(ContrastRatio(p.ParagraphMark, p.AliyahLabel), 1.2) << "paragraph marks quieter still";
    // A chosen row stands apart from the list's page and from the group rows, focused or not.
    for (COLORREF row : {p.HitChosenBack, p.HitChosenUnfocusedBack, p.HitBookBack})
        EXPECT_GT(ContrastRatio(row, p.Page), 1.25) << std::hex << row;
    // Focused and unfocused chosen rows must differ, so the list shows whether it has focus.
    EXPECT_NE(p.HitChosenBack, p.HitChosenUnfocusedBack);
    EXPECT_GT(ContrastRatio(p.MutedText, p.Text), 1.5) << "fonts without Hebrew still look apart";
    // Two fixed values check ContrastRatio itself. White on black gives 21, the largest ratio
    // possible. Grey 119 on white gives 4.48, which sits just under 4.5.
    EXPECT_NEAR(ContrastRatio(RGB(255, 255, 255), RGB(0, 0, 0)), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(RGB(119, 119, 119), RGB(255, 255, 255)), 4.48, 0.01);
}

// The most common colour of a region of an image, and whether any pixel in it reads against it.
struct Region {
    // ground is the most frequent colour. strongest starts at 1, the ratio of a colour to itself,
    // so a single-colour region reports 1.
    QRgb ground = 0;
    double strongest = 1;
};

// Counts each pixel's RGB with alpha masked off. QRect's right() and bottom() are inclusive, so
// the loops cover the whole area. In a tie the lowest colour value wins, because the map is
// ordered and only a strictly larger count replaces it.
Region Survey(const QImage& image, QRect area) {
    std::map<QRgb, int> count;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) count[image.pixel(x, y) & 0xFFFFFF]++;
    Region r;
    int most = 0;
    for (auto [colour, n] : count)
        if (n > most) most = n, r.ground = colour;
    // Converts Qt's colour to a COLORREF so the platform's ContrastRatio can compare it with the
    // ground.
    auto ref = [](QRgb c) { return RGB(BYTE(qRed(c)), BYTE(qGreen(c)), BYTE(qBlue(c))); };
    for (auto [colour, n] : count) r.strongest = std::max(r.strongest, ContrastRatio(ref(colour), ref(r.ground)));
    return r;
}

// The same conversion, for use in the test bodies.
COLORREF Ref(QRgb c) { return RGB(BYTE(qRed(c)), BYTE(qGreen(c)), BYTE(qBlue(c))); }

// "ColourScheme" 2 gives a dark page with light letters, 1 and automatic without a desktop preference a
// light page with dark ones; the dialogs follow.
TEST(NightColours, TheSchemeGivesThePageAndTheDialogs) {
    // The empty value stores no scheme, so it is automatic. With no desktop preference available,
    // automatic comes out light.
    struct Case {
        const char* value;
        COLORREF page;
        bool dark;
    } cases[] = {{"\"ColourScheme\"=dword:00000002\n", DarkPalette.Page, true},
                 {"\"ColourScheme\"=dword:00000001\n", LightPalette.Page, false},
                 {"", LightPalette.Page, false}};
    for (const Case& c : cases) {
        ReaderFolder reader(kSettings + c.value);
        // The driver writes both snapshots: the page first, then the page with the dialog over it.
        const std::string page = reader.dir + "/page.png", dialog = reader.dir + "/dialog.png";
        const DriveResult r =
            reader.Drive("snapshot " + page + "\ncommand 40007\nsnapshot " + dialog + "\ncancel\nclose\n");
        ASSERT_EQ(r.exitCode, 0) << r.out;
        QImage shot(QString::fromStdString(page));
        ASSERT_FALSE(shot.isNull()) << r.out;
        // Samples the middle half of the page's height and three quarters of its width. For a
        // 480×640 shot that is QRect(60, 160, 360, 320), which avoids the bars and margins.
        const Region text =
            Survey(shot, QRect(shot.width() / 8, shot.height() / 4, shot.width() * 3 / 4, shot.height() / 2));
        EXPECT_EQ(Ref(text.ground), c.page) << c.value;
        EXPECT_GE(text.strongest, 7) << c.value << ": letters that read on the page";
        QImage both(QString::fromStdString(dialog));
        ASSERT_FALSE(both.isNull());
        // The dialog sits in the middle of the snapshot; its ground is the window colour of the palette.
        const Region box = Survey(both, QRect(both.width() / 2 - 20, both.height() / 2 - 5, 40, 10));
        // A ratio below 2 against black counts as a dark ground, so dark cases must have a dark
        // dialog and light cases a light one.
        EXPECT_EQ(ContrastRatio(Ref(box.ground), RGB(0, 0, 0)) < 2, c.dark) << c.value << ": the dialog";
    }
}

// The push buttons the platform draws (Search's Find All) take the dialog's colours: a dark face with light
// words at night, a light one with dark words by day, in both languages.
TEST(NightColours, PushButtonsReadInBothSchemes) {
    HWND main = MakeTestMainWindow(480, 720);
    AppState.MainWindow = main;
    for (const bool dark : {true, false}) {
        for (const LANGID language : {kEnglish, kHebrew}) {
            ScopedLanguage scoped(language);
            // Sets the scheme and applies it before each dialog opens, so the button is drawn with
            // the new colours.
            AppState.ColourScheme = dark ? ColourSchemeDark : ColourSchemeLight;
            ApplyColours();
            Region face;
            RunWithSteps({[&](HWND d) {
                             QWidget* button = PlatformWindow(GetDlgItem(d, kFindAllButtonId))->widget;
                             const QImage image = button->grab().toImage();
                             // Inside the frame: the face and the words.
                             face = Survey(image, image.rect().adjusted(2, 2, -3, -3));
                             SendMessageW(d, WM_COMMAND, IDCANCEL, 0);
                         }},
                         [main] { return ShowSearchDialog(main); });
            // The face must be dark exactly in the dark scheme, with words reaching 7:1 in both
            // schemes.
            EXPECT_EQ(ContrastRatio(Ref(face.ground), RGB(0, 0, 0)) < 2, dark) << dark << " " << language;
            EXPECT_GE(face.strongest, 7) << dark << " " << language << ": the words read on the face";
        }
    }
    // Restores the light scheme and clears the shared pointers, so later tests do not start from
    // this test's state.
    AppState.ColourScheme = ColourSchemeLight;
    ApplyColours();
    AppState.Colours = nullptr;
    AppState.MainWindow = nullptr;
    DestroyWindow(main);
}

// Automatic follows the desktop's preference as the portal announces it, while the program runs; a
// chosen scheme does not.
TEST(NightColours, AutomaticFollowsTheDesktopWhileRunning) {
    AppStateScope scope;
    ScopedRegistry registry;
    WriteFile(registry.path, RegistryWith("\"FontName\"=\"DejaVu Sans\"\n\"FontSize\"=dword:00000010\n"));
    const HINSTANCE instance = AppState.Instance;
    AppState = AppStateRec{};
    AppState.Instance = instance;
    HWND window = StartInstance(SW_SHOW);
    ASSERT_TRUE(window);
    // Settles the windows first, so a repaint after a scheme change is finished. It then samples
    // one pixel 4 pixels in from the left and 4 below the command bar's bottom edge, on the page.
    auto page = [window] {
        SettleWindows();
        HDC dc = GetDC(window);
        const COLORREF c = GetPixel(dc, 4, CommandBar_Height(AppState.CommandBar) + 4);
        ReleaseDC(window, dc);
        return c;
    };
    EXPECT_EQ(page(), LightPalette.Page) << "no portal: light";
    // A dark preference from the desktop must switch the palette pointer, the system colours and
    // the page together.
    SimulateDesktopColourScheme(DESKTOP_SCHEME_DARK);
    EXPECT_EQ(AppState.Colours, &DarkPalette);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), DarkPalette.Window);
    EXPECT_EQ(page(), DarkPalette.Page);
    SimulateDesktopColourScheme(DESKTOP_SCHEME_LIGHT);
    EXPECT_EQ(page(), LightPalette.Page);
    // Choosing dark by command pins the scheme. The desktop changes after it must leave the page
    // dark.
    SendMessageW(window, WM_COMMAND, CmdColoursDark, 0);
    SimulateDesktopColourScheme(DESKTOP_SCHEME_LIGHT);
    SimulateDesktopColourScheme(DESKTOP_SCHEME_NONE);
    EXPECT_EQ(page(), DarkPalette.Page) << "a chosen scheme stays";
    // Back to automatic, the last desktop state, no preference, gives the light page.
    SendMessageW(window, WM_COMMAND, CmdColoursAutomatic, 0);
    EXPECT_EQ(page(), LightPalette.Page);
    DestroyWindow(window);
    // Runs messages until the loop ends, so the destroyed window's messages do not reach later
    // tests.
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
}

// The D-Bus path itself, on a bus of the test's own with a stand-in portal (this program run with
// --fake-portal): the reader reads the preference at start and follows the portal's change signal.
TEST(NightColours, AutomaticReadsAndFollowsThePortalOnTheSessionBus) {
    // Without dbus-run-session the test is skipped, not failed.
    if (system("command -v dbus-run-session > /dev/null 2>&1") != 0) GTEST_SKIP() << "no dbus-run-session";
    ReaderFolder reader(kSettings);
    const std::string first = reader.dir + "/first.png", second = reader.dir + "/second.png";
    const std::string script = reader.dir + "/portal-script.txt", ready = reader.dir + "/portal-ready";
    // The question does not hold the window back: the answer may come after the first paint.
    WriteFile(script, "wait 300\nsnapshot " + first + "\nwait 1500\nsnapshot " + second + "\nclose\n");
    // readlink writes no terminator; the zeroed buffer and the size − 1 limit leave one.
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // The portal says dark, then light; the reader waits for it to be on the bus (5 s at most).
    const std::string command =
        "timeout 60 dbus-run-session -- sh -c '\"$0\" --fake-portal 1 2 \"$1\" & "
        "for i in $(seq 100); do [ -e \"$1\" ] && break; sleep 0.05; done; "
        "VELLORA_REGISTRY=\"$2\" XDG_RUNTIME_DIR=\"$3\" QT_QPA_PLATFORM=offscreen LANGUAGE=en \"$4\" \"$5\"' '" +
        std::string(self) + "' '" + ready + "' '" + reader.reg + "' '" + reader.dir + "' '" + VELLORA_DRIVE_EXE +
        "' '" + script + "' > /dev/null 2>&1";
    // system returns 0 only when the whole command succeeds within the timeout.
    ASSERT_EQ(system(command.c_str()), 0);
    // The first snapshot must show the dark page, and the second, taken after the portal changes,
    // the light one.
    for (const auto& [path, page] : {std::pair{first, DarkPalette.Page}, std::pair{second, LightPalette.Page}}) {
        QImage shot(QString::fromStdString(path));
        ASSERT_FALSE(shot.isNull()) << path;
        const Region text =
            Survey(shot, QRect(shot.width() / 8, shot.height() / 4, shot.width() * 3 / 4, shot.height() / 2));
        EXPECT_EQ(Ref(text.ground), page) << path;
    }
}

}   // namespace
