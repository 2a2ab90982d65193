// Bookmarks: the list, its "Bookmarks" registry value (also damaged ones), the Bookmark command's
// confirmation, and the section put in front of the table of contents.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>
#include "app/settings.h"
#include "book/bookmarks.h"
#include "outline_fixture.h"

using namespace outline_test;

namespace {

std::vector<uint16_t> List() {
    std::vector<uint16_t> list;
    for (const uint16_t* p = AppState.BookmarkList; p && *p; ++p) list.push_back(*p);
    return list;
}

std::vector<uint8_t> StoredValue() {
    uint32_t size = 0;
    uint8_t* bytes = ReadBinarySettingSized(u"Bookmarks", nullptr, &size);
    std::vector<uint8_t> value(bytes, bytes + (bytes ? size : 0));
    free(bytes);
    return value;
}

void Bookmark(std::initializer_list<uint16_t> chapters) {
    for (uint16_t chapter : chapters) {
        AppState.CurrentChapter = chapter;
        ToggleBookmark(IsBookmarked());
    }
}

struct Record {
    uint16_t word;
    uint8_t style, level;
    std::string text;
    bool operator==(const Record&) const = default;
};

std::vector<Record> Records(const uint8_t* stream) {
    std::vector<Record> records;
    for (const uint8_t* r = stream; !IsTocEnd(r); r = NextTocRecord(r))
        records.push_back({TocEntryWord(r), TocStyle(r), TocIndentLevel(r), reinterpret_cast<const char*>(TocText(r))});
    return records;
}

class Bookmarks : public testing::Test {
protected:
    void TearDown() override {
        FreeBookmarks();
        AppState.BookmarkPrompt = 0;
        SetDriverHooks(nullptr);
    }
};

// Message boxes answered by the test; each one is noted.
constexpr int kEscape = -1;   // answered as Escape or the close box would
struct BoxLog {
    int answer = IDNO;
    std::vector<std::u16string> seen;
    std::vector<UINT> types;
};
BoxLog g_boxes;
int AnswerBox(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
    g_boxes.seen.push_back(std::u16string(caption) + u"|" + text);
    g_boxes.types.push_back(type);
    return g_boxes.answer == kEscape ? MessageBoxEscapeResult(type) : g_boxes.answer;
}
const DriverHooks kBoxHooks{nullptr, AnswerBox, nullptr, nullptr, nullptr, nullptr};

}   // namespace

TEST_F(Bookmarks, AreKeptInOrderAndStoredLittleEndianWithAClosingZero) {
    SetDriverHooks(&kBoxHooks);
    g_boxes = {IDNO, {}, {}};
    Bookmark({5, 2, 9, 2});   // the second 2 asks to remove it, and the answer is No
    EXPECT_EQ(List(), (std::vector<uint16_t>{5, 2, 9}));
    EXPECT_EQ(AppState.BookmarkCount, 3);
    SaveBookmarks();
    EXPECT_EQ(StoredValue(), (std::vector<uint8_t>{5, 0, 2, 0, 9, 0, 0, 0}));

    FreeBookmarks();
    LoadBookmarks();
    EXPECT_EQ(List(), (std::vector<uint16_t>{5, 2, 9}));
    AppState.CurrentChapter = 9;
    EXPECT_EQ(IsBookmarked(), 1);
    AppState.CurrentChapter = 3;
    EXPECT_EQ(IsBookmarked(), 0);
}

TEST_F(Bookmarks, RemovingTheOnlyOneLeavesAnEmptyListAndNoSection) {
    SetDriverHooks(&kBoxHooks);
    g_boxes = {IDYES, {}, {}};
    Bookmark({7, 7});
    ASSERT_NE(AppState.BookmarkList, nullptr);
    EXPECT_EQ(AppState.BookmarkList[0], 0);
    EXPECT_EQ(AppState.BookmarkCount, 0);
    uint8_t* toc = StoredShapeToc().Take();
    EXPECT_EQ(MergeBookmarksIntoToc(toc), toc);
    free(toc);
    SaveBookmarks();
    EXPECT_EQ(StoredValue(), (std::vector<uint8_t>{0, 0}));
}

TEST_F(Bookmarks, NoValueStoredMeansNoListAndSavesASingleZero) {
    // A registry file of its own, which holds no value yet.
    const std::string shared = getenv("VELLORA_REGISTRY");
    setenv("VELLORA_REGISTRY", (shared + ".no-bookmarks").c_str(), 1);
    LoadBookmarks();
    EXPECT_EQ(AppState.BookmarkList, nullptr);
    EXPECT_EQ(AppState.BookmarkCount, 0);
    EXPECT_EQ(IsBookmarked(), 0);
    SaveBookmarks();
    EXPECT_EQ(StoredValue(), (std::vector<uint8_t>{0, 0}));
    setenv("VELLORA_REGISTRY", shared.c_str(), 1);
}

TEST_F(Bookmarks, RemovalAsksAndCancelStopsAskingForTheRun) {
    SetDriverHooks(&kBoxHooks);
    struct Case {
        int answer;
        std::vector<uint16_t> left;
        bool asksAgain;
    } cases[] = {{IDNO, {4, 8}, true}, {kEscape, {4, 8}, true}, {IDYES, {4}, true}, {IDCANCEL, {4}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        FreeBookmarks();
        AppState.BookmarkPrompt = 0;
        Bookmark({4, 8});
        g_boxes = {c.answer, {}, {}};
        Bookmark({8});
        EXPECT_EQ(List(), c.left);
        ASSERT_EQ(g_boxes.seen.size(), 1u);
        EXPECT_EQ(g_boxes.seen[0], u"Bookmark|Remove Bookmark?\n\nCancel - Don't ask again");
        // Yes, No and Cancel are buttons; Escape and the close box mean No, not Cancel.
        EXPECT_EQ(g_boxes.types[0], MB_YESNOCANCEL | MB_ESCAPENO);
        // The next removal asks again unless Cancel said not to.
        g_boxes = {IDNO, {}, {}};
        Bookmark({4});
        EXPECT_EQ(g_boxes.seen.size(), c.asksAgain ? 1u : 0u);
    }
    // After Cancel the removal asked nothing and still removed.
    EXPECT_TRUE(List().empty());
}

TEST_F(Bookmarks, DamagedStoredValuesAreReadWithinTheirBytes) {
    struct Case {
        std::vector<uint8_t> value;
        std::vector<uint16_t> list;
    } cases[] = {
        {{}, {}},
        {{5}, {}},                              // odd size, no whole element
        {{5, 0, 7}, {5}},                       // odd size
        {{5, 0, 7, 0}, {5, 7}},                 // no closing 0
        {{5, 0, 0, 0, 7, 0, 0, 0}, {5}},        // a 0 before the end: the list ends there
        {{188, 0, 0, 16, 0, 0}, {188, 4096}},   // outside 1..187: kept, harmless
        {{5, 0, 5, 0, 0, 0}, {5, 5}},           // twice
    };
    for (const Case& c : cases) {
        WriteBinarySetting(u"Bookmarks", c.value.data(), uint32_t(c.value.size()));
        LoadBookmarks();
        EXPECT_EQ(List(), c.list) << c.value.size();
        EXPECT_EQ(AppState.BookmarkCount, c.list.size());
        // Every walk stays in the list: adding, merging, removing and saving.
        AppState.CurrentChapter = 3;
        AddBookmark();
        std::vector<uint16_t> added = c.list;
        added.push_back(3);
        EXPECT_EQ(List(), added);
        free(MergeBookmarksIntoToc(StoredShapeToc().Take()));
        RemoveBookmark();
        SaveBookmarks();
        EXPECT_EQ(StoredValue().size(), 2 * c.list.size() + 2);
    }
}

TEST_F(Bookmarks, AChapterStoredTwiceIsRemovedEverywhere) {
    const std::vector<uint8_t> value{6, 0, 2, 0, 6, 0, 0, 0};
    WriteBinarySetting(u"Bookmarks", value.data(), uint32_t(value.size()));
    LoadBookmarks();
    AppState.BookmarkPrompt = 1;
    AppState.CurrentChapter = 6;
    ToggleBookmark(IsBookmarked());
    EXPECT_EQ(List(), (std::vector<uint16_t>{2}));
    EXPECT_EQ(AppState.BookmarkCount, 1);
}

// Each entry names its book: the chapter's entry text, then (stored in display order, so read first) the
// name of the book whose header stands above it.
TEST_F(Bookmarks, SectionPrecedesTheTableInListOrderAndNamesEachChaptersBook) {
    Bookmark({5, 92, 188, 2, 51});   // 188 has no entry, so no record; 92 is in the third book, 51 the second
    TocBuilder toc = StoredShapeToc();
    uint8_t* merged = MergeBookmarksIntoToc(toc.Take());
    std::vector<Record> expected = {
        {0x8877, 0xC1, 1, "jiyu"},
        {ChapterWord(5), 0x81, 2, ChapterText(5) + " " + BookName(0)},
        {ChapterWord(92), 0x81, 2, ChapterText(92) + " " + BookName(2)},
        {ChapterWord(2), 0x81, 2, ChapterText(2) + " " + BookName(0)},
        {ChapterWord(51), 0x81, 2, ChapterText(51) + " " + BookName(1)},
    };
    uint8_t* plain = toc.Take();
    std::vector<Record> table = Records(plain);
    free(plain);
    expected.insert(expected.end(), table.begin(), table.end());
    EXPECT_EQ(Records(merged), expected);
    free(merged);
    // The stored value is unchanged by what the section shows.
    SaveBookmarks();
    EXPECT_EQ(StoredValue(), (std::vector<uint8_t>{5, 0, 92, 0, 188, 0, 2, 0, 51, 0, 0, 0}));

    // A table without book headers: the entry's text alone.
    TocBuilder flat;
    flat.Add(ChapterWord(5), 0x01, 3, ChapterText(5));
    uint8_t* plainMerged = MergeBookmarksIntoToc(flat.Take());
    EXPECT_EQ(Records(plainMerged)[1], (Record{ChapterWord(5), 0x81, 2, ChapterText(5)}));
    free(plainMerged);

    // Without a table of contents the section is its header alone.
    uint8_t* alone = MergeBookmarksIntoToc(nullptr);
    EXPECT_EQ(Records(alone), (std::vector<Record>{{0x8877, 0xC1, 1, "jiyu"}}));
    EXPECT_EQ(std::vector<uint8_t>(alone + 9, alone + 14), std::vector<uint8_t>(5, 0));
    free(alone);
}
