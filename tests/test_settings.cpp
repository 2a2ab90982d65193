// The settings store against the real registry file: what a load takes, what Shutdown writes back and
// what it leaves alone, and how running out of memory ends the program without spoiling the settings.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/settings.h"
#include "platform/platform.h"
#include "resources/outline_resources.h"
#include "view/view.h"
#include "support.h"

namespace {

// A registry file with the maker's key and the program's key holding the lines given.
std::string StoredFile(const std::string& programLines, const std::string& makerLines = "") {
    return "Windows Registry Editor Version 5.00\n\n"
           "[HKEY_CURRENT_USER\\Software\\Korrivel]\n" +
           makerLines + "\n[HKEY_CURRENT_USER\\Software\\Korrivel\\Vellora]\n" + programLines;
}

std::string Hex(const uint8_t* bytes) {
    std::string out;
    char buf[4];
    for (; *bytes; ++bytes) {
        snprintf(buf, sizeof buf, "%02x", *bytes);
        out += buf;
    }
    return out;
}

// The loaded state in one line, so a table of cases compares everything at once.
std::string Summary() {
    std::string face;
    for (const WCHAR* p = AppState.Font.FaceName; *p; ++p) face += char(*p);
    std::string marks;
    for (const uint16_t* p = AppState.BookmarkList; p && *p; ++p)
        marks.append(marks.empty() ? "" : ",").append(std::to_string(*p));
    char flags[16];
    snprintf(flags, sizeof flags, "0x%08x", AppState.Flags);
    return "face=" + face + " height=" + std::to_string(AppState.Font.Height) +
           " base=" + std::to_string(AppState.Font.FontAsciiBase) + " line=" + std::to_string(AppState.SavedFirstLine) +
           " flags=" + flags + " chapter=" + std::to_string(AppState.CurrentChapter) +
           " pattern=" + Hex(AppState.SearchPattern) + " bookmarks=" + marks +
           " gutter=" + std::to_string(ReadIntValue(MakerKey, u"SurroundingGutter", 0));
}

// The code of the quit message waiting in the queue, or -1 when none is waiting.
int TakeQuitCode() {
    DriverHooks hooks{};
    hooks.onMessageBox = RecordBox;
    hooks.onIdle = [] { PostQuitMessage(-1); };
    SetDriverHooks(&hooks);
    MSG m{};
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {}
    hooks.onIdle = nullptr;
    SetDriverHooks(&hooks);
    return int(intptr_t(m.wParam));
}

// Releases what a load took without writing anything back, and clears the state for the next load.
void ForgetLoaded() {
    for (HBITMAP icon : {AppState.CollapsedIcon, AppState.ExpandedIcon, AppState.EntryIcon})
        if (icon) DeleteObject(icon);
    free(AppState.BookmarkList);
    AppState = AppStateRec{};
}

// Puts the file in place and reads it, as a start of the program does.
std::string g_path;
void Store(const std::string& text) {
    WriteFile(g_path, text);
    RegistryLoad();
}

class Settings : public testing::Test {
protected:
    void SetUp() override {
        static bool iconsRegistered = false;   // the node icons, bitmaps 201 to 203
        if (!iconsRegistered) RegisterOutlineResources();
        iconsRegistered = true;
        g_path = path_;
        while (RegistryTakeNotice()) {}   // what earlier tests left
        AppState = AppStateRec{};
        SetSafeAllocFailure(0, 0);
        RecordedBoxes.clear();
        DriverHooks hooks{};
        hooks.onMessageBox = RecordBox;
        SetDriverHooks(&hooks);
    }
    void TearDown() override {
        while (TakeQuitCode() != -1) {}
        SetDriverHooks(nullptr);
        SetSafeAllocFailure(0, 0);
        ForgetLoaded();
    }
    ScopedRegistry registry_;
    const std::string& dir_ = registry_.dir;
    const std::string& path_ = registry_.path;
};

TEST_F(Settings, EmptyRegistryGivesDefaultsAndShutdownWritesOnlyWhatItMust) {
    LoadSettings();
    EXPECT_EQ(Summary(), "face= height=0 base=1488 line=0 flags=0xd1140040 chapter=0 pattern= bookmarks= gutter=0");
    EXPECT_TRUE(AppState.SettingsLoaded);
    EXPECT_NE(AppState.CollapsedIcon, nullptr);
    EXPECT_NE(AppState.ExpandedIcon, nullptr);
    EXPECT_NE(AppState.EntryIcon, nullptr);
    EXPECT_EQ(access(path_.c_str(), F_OK), -1) << "reading creates no file";

    Shutdown();
    EXPECT_EQ(ReadFile(path_),
              "Windows Registry Editor Version 5.00\n\n"
              "[HKEY_CURRENT_USER\\Software\\Korrivel\\Vellora]\n"
              "\"FontAsciiBase\"=dword:000005d0\n"
              "\"Flags\"=dword:d1140040\n"
              "\"Bookmarks\"=hex:00,00\n");
    struct stat st {};
    ASSERT_EQ(stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(AppState.CollapsedIcon, nullptr);
    EXPECT_EQ(AppState.ExpandedIcon, nullptr);
    EXPECT_EQ(AppState.EntryIcon, nullptr);
    EXPECT_EQ(TakeQuitCode(), 0);
}

TEST_F(Settings, StoredValuesLoadWithTheirLimitsAndConversions) {
    const std::string searchOf40 =
        "hex:61,62,63,64,65,66,67,68,69,6a,6b,6c,6d,6e,6f,70,71,72,73,74,75,76,77,78,79,7a,41,42,43,44,45,46,47,48,49,"
        "4a,4b,4c,4d,4e";
    struct Case {
        std::string lines, maker, expected;
    } cases[] = {
        {"\"Flags\"=\"123\"\n", "",
         "face= height=0 base=1488 line=0 flags=0x0000007b chapter=0 pattern= bookmarks= gutter=0"},
        {"\"Flags\"=dword:0000007b\n", "",
         "face= height=0 base=1488 line=0 flags=0x0000007b chapter=0 pattern= bookmarks= gutter=0"},
        {"\"FontName\"=\"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn\"\n", "",
         "face=ABCDEFGHIJKLMNOPQRSTUVWXYZabcde height=0 base=1488 line=0 flags=0xd1140040 chapter=0 pattern= "
         "bookmarks= gutter=0"},
        {"\"FontName\"=\"\"\n", "",
         "face= height=0 base=1488 line=0 flags=0xd1140040 chapter=0 pattern= bookmarks= gutter=0"},
        {"\"SearchString\"=" + searchOf40 + "\n", "",
         "face= height=0 base=1488 line=0 flags=0xd1140040 chapter=0 "
         "pattern=6162636465666768696a6b6c6d6e6f707172737475767778797a41424344454647 bookmarks= gutter=0"},
        {"\"SearchString\"=hex:00,62,63\n", "",
         "face= height=0 base=1488 line=0 flags=0xd1140040 chapter=0 pattern= bookmarks= gutter=0"},
        {"\"Lesson\"=dword:00010001\n", "",
         "face= height=0 base=1488 line=0 flags=0xd1140040 chapter=1 pattern= bookmarks= gutter=0"},
        {"\"Lesson\"=dword:0000012c\n", "",
         "face= height=0 base=1488 line=0 flags=0xd1140040 chapter=300 pattern= bookmarks= gutter=0"},
        {"\"Lesson\"=\"17\"\n\"LastPosition\"=dword:00012345\n", "",
         "face= height=0 base=1488 line=9029 flags=0xd1140040 chapter=17 pattern= bookmarks= gutter=0"},
        {"\"FontSize\"=dword:fffffff4\n\"FontAsciiBase\"=dword:000000e0\n", "",
         "face= height=-12 base=224 line=0 flags=0xd1140040 chapter=0 pattern= bookmarks= gutter=0"},
        {"\"Bookmarks\"=hex:05,00,02,00,09,00,00,00\n", "\"SurroundingGutter\"=dword:00000006\n",
         "face= height=0 base=1488 line=0 flags=0xd1140040 chapter=0 pattern= bookmarks=5,2,9 gutter=6"},
        {"\"SurroundingGutter\"=dword:00000006\n", "",
         "face= height=0 base=1488 line=0 flags=0xd1140040 chapter=0 pattern= bookmarks= gutter=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        Store(StoredFile(c.lines, c.maker));
        ForgetLoaded();
        LoadSettings();
        EXPECT_EQ(Summary(), c.expected);
    }
    EXPECT_TRUE(RecordedBoxes.empty());
}

// A text setting stored as an odd number of bytes (a binary value, or hex(1), under its name) is read
// within its bytes, the half unit at its end left out, and the settings beside it are kept.
TEST_F(Settings, TextValuesOfAnOddByteCountAreReadWithinTheirBytes) {
    struct Case {
        const char* line;
        LanguageChoice language;
        std::u16string face;
    } cases[] = {
        {"\"Language\"=hex:68\n", LanguageChoice::Automatic, u""},
        {"\"Language\"=hex(1):68\n", LanguageChoice::Automatic, u""},
        {"\"Language\"=hex(1):68,00,65\n", LanguageChoice::Automatic, u""},
        {"\"Language\"=hex:68,00,65,00,00\n", LanguageChoice::Hebrew, u""},
        {"\"WindowPlacement\"=hex:31\n", LanguageChoice::Automatic, u""},
        {"\"FontName\"=hex:41,00,42\n", LanguageChoice::Automatic, u"A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Store(StoredFile(std::string("\"Lesson\"=dword:00000011\n\"Flags\"=dword:0000007b\n") + c.line));
        ForgetLoaded();
        LoadSettings();
        EXPECT_EQ(AppState.Language, c.language);
        EXPECT_EQ(AppState.SavedPlacement.showCmd, 0u) << "no placement in one byte";
        EXPECT_EQ(AppState.CurrentChapter, 17);
        EXPECT_EQ(AppState.Flags, 0x7bu);
        EXPECT_TRUE(std::u16string(AppState.Font.FaceName) == c.face);
    }
}

TEST_F(Settings, ShutdownWritesBackWhatWasReadAndLeavesEverythingElse) {
    const std::string stored =
        "Windows Registry Editor Version 5.00\n\n"
        "; written by hand\n"
        "[HKEY_CURRENT_USER\\Software\\Other]\n"
        "\"Keep\"=hex(2):41,00,00,00\n\n"
        "[HKEY_CURRENT_USER\\Software\\Korrivel]\n"
        "\"SurroundingGutter\"=dword:00000004\n\n"
        "[HKEY_CURRENT_USER\\Software\\Korrivel\\Vellora]\n"
        "\"FontName\"=\"Ezra SIL\"\n"
        "\"SearchString\"=hex:62,61,00\n"
        "\"FontSize\"=dword:00000012\n"
        "\"FontAsciiBase\"=dword:000000e0\n"
        "\"LastPosition\"=dword:00000021\n"
        "\"Flags\"=dword:d1140840\n"
        "\"Lesson\"=dword:0000012c\n"
        "\"Bookmarks\"=hex:05,00,02,00,00,00\n"
        "\"Unknown\"=hex(7):41,00,00,00,00,00\n";
    Store(stored);
    LoadSettings();
    ASSERT_EQ(Summary(),
              "face=Ezra SIL height=18 base=224 line=33 flags=0xd1140840 chapter=300 pattern=6261 "
              "bookmarks=5,2 gutter=4");

    // A run that emptied the pattern, went back to the default height, toggled Reverse twice and never
    // created the view: nothing in the file changes.
    AppState.SearchPattern[0] = 0;
    AppState.Font.Height = 0;
    AppState.Flags ^= ReverseBit;
    AppState.Flags ^= ReverseBit;
    Shutdown();
    EXPECT_EQ(ReadFile(path_), stored);

    // Values read in another form are written back in their own.
    Store(StoredFile("\"Flags\"=\"123\"\n\"Lesson\"=dword:00010001\n"));
    AppState = AppStateRec{};
    LoadSettings();
    Shutdown();
    EXPECT_EQ(ReadFile(path_), StoredFile("\"Flags\"=dword:0000007b\n\"Lesson\"=dword:00000001\n"
                                          "\"FontAsciiBase\"=dword:000005d0\n\"Bookmarks\"=hex:00,00\n"));
}

TEST_F(Settings, LastPositionComesFromTheViewAlsoAtItsTop) {
    const std::pair<uint16_t, std::string> cases[] = {{0, "00000000"}, {513, "00000201"}, {65535, "0000ffff"}};
    for (const auto& [firstLine, stored] : cases) {
        Store(StoredFile("\"LastPosition\"=dword:00000021\n"));
        AppState = AppStateRec{};
        LoadSettings();
        HDC dc = CreateCompatibleDC(nullptr);
        AppState.View = CreateView(dc, nullptr, &AppState.Font, 0);
        ASSERT_NE(AppState.View, nullptr);
        AppState.View->FirstLine = firstLine;
        Shutdown();
        DeleteDC(dc);
        EXPECT_EQ(AppState.View, nullptr);
        EXPECT_NE(ReadFile(path_).find("\"LastPosition\"=dword:" + stored + "\n"), std::string::npos)
            << ReadFile(path_);
    }
}

TEST_F(Settings, FailedAllocationReportsAndShutsDownWritingTheSettingsHeld) {
    Store(StoredFile("\"Flags\"=dword:d1140040\n\"Lesson\"=dword:00000005\n"));
    LoadSettings();
    AppState.Flags |= ReverseBit;
    AppState.CurrentChapter = 9;

    SetSafeAllocFailure(1, 1);
    void* first = SafeAlloc(16);
    EXPECT_NE(first, nullptr) << "the first one is skipped";
    free(first);
    EXPECT_EQ(SafeAlloc(16), nullptr);
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].text, u"There is not enough memory, aborting");
    EXPECT_EQ(RecordedBoxes[0].caption, u"Error");
    EXPECT_EQ(RecordedBoxes[0].type, MB_ICONERROR | MB_OK);

    std::string text = ReadFile(path_);
    EXPECT_NE(text.find("\"Flags\"=dword:d1140840\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Lesson\"=dword:00000009\n"), std::string::npos) << text;
    EXPECT_EQ(AppState.CollapsedIcon, nullptr);
    EXPECT_EQ(TakeQuitCode(), 0);
    void* after = SafeAlloc(16);
    EXPECT_NE(after, nullptr) << "only the one allocation fails";
    free(after);
}

TEST_F(Settings, AllocationFailingWhileLoadingNeverOverwritesTheStoredSettings) {
    // Every value here that is read into a new buffer: the face, the pattern, the text-form Flags and the
    // bookmarks (read, then copied into the list).
    const std::string stored = StoredFile(
        "\"FontName\"=\"Ezra SIL\"\n\"SearchString\"=hex:62,61,00\n\"Flags\"=\"123\"\n"
        "\"Bookmarks\"=hex:05,00,02,00,00,00\n");
    for (int skip = 0; skip < 5; ++skip) {
        SCOPED_TRACE("allocation " + std::to_string(skip) + " fails");
        Store(stored);
        ForgetLoaded();
        RecordedBoxes.clear();
        SetSafeAllocFailure(skip, 1);
        LoadSettings();
        EXPECT_EQ(RecordedBoxes.size(), 1u);
        EXPECT_FALSE(AppState.SettingsLoaded);
        Shutdown();   // the window's end, which follows once the quit message ends the run
        EXPECT_EQ(ReadFile(path_), stored);
        EXPECT_EQ(TakeQuitCode(), 0);
    }
}

// Two allocation failures in one run: the first ends the program and writes the settings; the second
// comes after the state was freed and must not write that empty state over them.
TEST_F(Settings, ASecondAllocationFailureNeverWritesAnEmptiedBookmarkList) {
    Store(StoredFile("\"Lesson\"=dword:00000005\n\"Bookmarks\"=hex:05,00,02,00,00,00\n"));
    LoadSettings();
    AppState.CurrentChapter = 9;
    SetSafeAllocFailure(0, 2);
    EXPECT_EQ(SafeAlloc(16), nullptr);
    std::string afterFirst = ReadFile(path_);
    EXPECT_NE(afterFirst.find("\"Bookmarks\"=hex:05,00,02,00,00,00\n"), std::string::npos) << afterFirst;
    EXPECT_NE(afterFirst.find("\"Lesson\"=dword:00000009\n"), std::string::npos) << afterFirst;
    EXPECT_EQ(SafeAlloc(16), nullptr);
    EXPECT_EQ(RecordedBoxes.size(), 2u);
    EXPECT_EQ(ReadFile(path_), afterFirst);
    EXPECT_FALSE(SaveSettingsNow()) << "nothing is left to save";
    EXPECT_EQ(ReadFile(path_), afterFirst);
}

// Saving while the program runs: all values in one save, a failure shown once in a box with the path and
// the reason, and shown again only after a save has worked.
TEST_F(Settings, SavingNowWritesEverythingAndAFailureIsShownOnce) {
    Store(StoredFile("\"Lesson\"=dword:00000005\n"));
    LoadSettings();
    AppState.CurrentChapter = 6;
    AppState.Flags |= ReverseBit;
    AppState.BookmarkList = static_cast<uint16_t*>(calloc(2, sizeof(uint16_t)));
    AppState.BookmarkList[0] = 6;
    AppState.BookmarkCount = 1;
    EXPECT_TRUE(SaveSettingsNow());
    EXPECT_EQ(ReadFile(path_), StoredFile("\"Lesson\"=dword:00000006\n\"FontAsciiBase\"=dword:000005d0\n"
                                          "\"Flags\"=dword:d1140840\n\"Bookmarks\"=hex:06,00,00,00\n"));
    EXPECT_TRUE(RecordedBoxes.empty());

    std::string blocker = dir_ + "/blocker";
    std::string blocked = blocker + "/registry.reg";
    WriteFile(blocker, "not a folder");
    setenv("VELLORA_REGISTRY", blocked.c_str(), 1);
    RegistryLoad();
    EXPECT_FALSE(SaveSettingsNow());
    ASSERT_EQ(RecordedBoxes.size(), 1u);
    EXPECT_EQ(RecordedBoxes[0].caption, u"Settings");
    std::u16string text = RecordedBoxes[0].text;
    EXPECT_NE(text.find(std::u16string(blocked.begin(), blocked.end()) + u": Not a directory"), std::u16string::npos);
    AppState.CurrentChapter = 7;
    EXPECT_FALSE(SaveSettingsNow());
    EXPECT_EQ(RecordedBoxes.size(), 1u) << "shown once while the saves keep failing";

    unlink(blocker.c_str());
    mkdir(blocker.c_str(), 0700);
    EXPECT_TRUE(SaveSettingsNow());
    EXPECT_NE(ReadFile(blocked).find("\"Lesson\"=dword:00000007\n"), std::string::npos);
    EXPECT_EQ(RecordedBoxes.size(), 1u);
    setenv("VELLORA_REGISTRY", path_.c_str(), 1);
}

}   // namespace

namespace {

std::string Formatted(const WINDOWPLACEMENT& p) {
    WCHAR text[80];
    FormatWindowPlacement(p, text, 80);
    std::string out;
    for (const WCHAR* u = text; *u; ++u) out += char(*u);
    return out;
}

}   // namespace

TEST(WindowPlacementText, ReadsFiveWholeNumbersAndWritesThemBack) {
    struct Case {
        std::u16string text;
        bool taken;
        std::string written;   // what a placement read from it is written back as
    } cases[] = {
        {u"100,39,460,400,0", true, "100,39,460,400,0"},
        {u"-1280,-20,900,600,1", true, "-1280,-20,900,600,1"},   // a screen left of the primary one
        {u"0,0,1,1,0", true, "0,0,1,1,0"},
        {u"", false, ""},
        {u"100,39,460,400", false, ""},
        {u"100,39,460,400,0,7", false, ""},
        {u"100,39,0,400,0", false, ""},
        {u"100,39,460,-400,0", false, ""},
        {u"100,39,460,400,2", false, ""},
        {u"100, 39,460,400,0", false, ""},
        {u"100,39,4600000,400,0", false, ""},
        {u"1e2,39,460,400,0", false, ""},
        {u"--1,39,460,400,0", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        WINDOWPLACEMENT p{};
        p.showCmd = 77;
        EXPECT_EQ(ParseWindowPlacement(c.text.c_str(), &p), c.taken);
        if (c.taken) EXPECT_EQ(Formatted(p), c.written);
        else EXPECT_EQ(p.showCmd, 77u) << "left alone";
    }
    // Minimised is written as what it comes back to.
    WINDOWPLACEMENT minimised{sizeof minimised, WPF_RESTORETOMAXIMIZED, UINT(SW_SHOWMINIMIZED), {}, {},
                              {5, 6, 105, 206}};
    EXPECT_EQ(Formatted(minimised), "5,6,100,200,1");
    minimised.flags = 0;
    EXPECT_EQ(Formatted(minimised), "5,6,100,200,0");
}

TEST_F(Settings, LastPlaceIsReadAndWrittenBackEvenWhenNoChapterCouldBeShown) {
    WriteFile(path_, StoredFile("\"LastPosition\"=dword:00000021\n\"LastPlace\"=dword:00140023\n"));
    LoadSettings();
    EXPECT_TRUE(AppState.HasSavedPlace);
    EXPECT_EQ(AppState.SavedPlace, 0x00140023u);
    // A view without a text (the chapter could not be loaded): the place read is kept.
    HDC dc = CreateCompatibleDC(nullptr);
    AppState.View = CreateView(dc, nullptr, &AppState.Font, 0);
    Shutdown();
    DeleteDC(dc);
    EXPECT_NE(ReadFile(path_).find("\"LastPlace\"=dword:00140023\n"), std::string::npos) << ReadFile(path_);

    WriteFile(path_, StoredFile("\"LastPosition\"=dword:00000021\n"));
    ForgetLoaded();
    RegistryLoad();   // read again, as a new start would
    LoadSettings();
    EXPECT_FALSE(AppState.HasSavedPlace) << "none stored: LastPosition is used";
}
