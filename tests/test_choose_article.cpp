// The Choose Article dialog, run modally over the compiled-in table of contents and driven through the
// messages a person's taps, keys and scroll bar send.
#include <gtest/gtest.h>
#include <vector>
#include "book/bookmarks.h"
#include "book/choose_article.h"
#include "book/outline.h"
#include "book/portions.h"
#include "outline_fixture.h"
#include "resources/outline_resources.h"
#include "resources/tables.h"
#include "tests/dialog_steps.h"

using namespace outline_test;

namespace {

using Action = DialogStep;

class ChooseArticle : public testing::Test {
protected:
    void SetUp() override {
        SetFixedTestFontMetrics(kCellHeight, FixedAdvance);
        AppState.Font = TestFont();
        AppState.ClientWidth = 300;
        AppState.ClientHeight = 400;
        AppState.MainWindow = MakeTestMainWindow(AppState.ClientWidth, AppState.ClientHeight);
    }
    void TearDown() override {
        DestroyWindow(AppState.MainWindow);
        AppState.MainWindow = nullptr;
        FreeBookmarks();
        OverrideResourceTables(nullptr, 0);
    }
    uint16_t Run(uint16_t chapter, std::vector<Action> actions) {
        uint16_t result = 0;
        RunWithSteps(std::move(actions), [&] {
            FontSettings font = TestFont();
            result = ShowChooseArticle(AppState.Instance, AppState.MainWindow, chapter, &font);
            return INT_PTR(result);
        });
        return result;
    }
};

SCROLLINFO ScrollBar(HWND dialog) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_POS;
    GetScrollInfo(dialog, SB_VERT, &info);
    return info;
}

int ClientWidth(HWND dialog) {
    RECT r{};
    GetClientRect(dialog, &r);
    return r.right - r.left;
}

// Outline lines that fit in the client area.
int Fits(HWND dialog) {
    RECT r{};
    GetClientRect(dialog, &r);
    return (r.bottom - r.top) / kCellHeight;
}

Action Tap(int fromRight, int y) {
    return [=](HWND d) { SendMessageW(d, WM_LBUTTONDOWN, 0, MAKELPARAM(WORD(ClientWidth(d) - fromRight), WORD(y))); };
}
Action Command(int id) {
    return [=](HWND d) { SendMessageW(d, WM_COMMAND, WPARAM(id), 0); };
}
// A key as the keyboard delivers it: through the dialog's own loop, which handles Return and Escape.
Action Key(UINT key) {
    return [=](HWND d) { PostMessageW(d, WM_KEYDOWN, key, 0); };
}
Action Scroll(UINT code, int position = 0) {
    return [=](HWND d) { SendMessageW(d, WM_VSCROLL, MAKEWPARAM(WORD(code), WORD(position)), 0); };
}
Action Resize(int height) {
    return [=](HWND d) { MoveWindow(d, 0, 0, AppState.ClientWidth, height, FALSE); };
}

// Opened on chapter 15 in the test face, the lines are 10 pixels high: the first book's header, open;
// its groups of chapters, of which 11 to 20 is open with its ten entries (15 on line 7); the four other
// books; the portions tree's header, closed. An entry's text ends 39 pixels left of the right edge (level 3).
constexpr int kOpenedLines = 21;
constexpr int kLineOf15 = 7;
constexpr int kEntryText = 39 + 3;
constexpr int MiddleOfLine(int line) { return line * kCellHeight + kCellHeight / 2; }

}   // namespace

TEST_F(ChooseArticle, TappingAnEntryReturnsItsChapterAndOkAndCancelReturnTheirs) {
    EXPECT_EQ(Run(15, {Tap(kEntryText, MiddleOfLine(kLineOf15))}), 15);
    EXPECT_EQ(Run(15, {Tap(kEntryText, MiddleOfLine(kLineOf15 + 1))}), 16);
    EXPECT_EQ(Run(15, {Command(IDOK)}), 15);
    EXPECT_EQ(Run(15, {Command(IDCANCEL)}), 0);
    EXPECT_EQ(DialogEvents(), (std::vector<std::string>{"open: Choose Chapter", "closed: Choose Chapter 2"}));
    // Taps that find nothing, or toggle a section, leave the dialog open.
    EXPECT_EQ(Run(15, {Tap(kEntryText, 390), Tap(0, 25), Tap(26 + 3, 15), Command(IDOK)}), 15);
}

// The keys choose a record: opened on chapter 15, the shown records are those of kOpenedLines.
TEST_F(ChooseArticle, KeysChooseAndOpenWithoutTheMouse) {
    struct Case {
        std::vector<UINT> keys;
        uint16_t want;
        const char* what;
    } cases[] = {
        {{VK_RETURN}, 15, "it opens with the current chapter chosen"},
        {{VK_DOWN, VK_RETURN}, 16, "Down"},
        {{VK_DOWN, VK_DOWN, VK_UP, VK_RETURN}, 16, "Up"},
        {{VK_UP, VK_RETURN}, 14, "the entries before it are shown too"},
        {{VK_RIGHT, VK_LEFT, VK_RETURN}, 11, "Right goes to the group; Left on an open header goes to its first child"},
        {{VK_RIGHT, VK_RETURN, VK_DOWN, VK_LEFT, VK_DOWN, VK_RETURN},
         21,
         "Enter on the open group closes it: Down goes on to the next group, Left opens it"},
        {{VK_RIGHT, VK_RIGHT, VK_DOWN, VK_LEFT, VK_LEFT, VK_RETURN}, 21, "Right closes an open header"},
        {{VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_LEFT, VK_LEFT, VK_LEFT, VK_RETURN},
         1,
         "Right on a closed header goes to the header above"},
        {{VK_HOME, VK_LEFT, VK_LEFT, VK_LEFT, VK_RETURN}, 1, "Home: the first book, open"},
        {{VK_END, VK_UP, VK_LEFT, VK_DOWN, VK_LEFT, VK_DOWN, VK_RETURN},
         154,
         "End: the portions; above it the last book"},
        {{VK_NEXT, VK_UP, VK_LEFT, VK_DOWN, VK_LEFT, VK_DOWN, VK_RETURN},
         154,
         "Page Down, a page of records up to the last"},
        {{VK_END, VK_LEFT, VK_DOWN, VK_LEFT, VK_DOWN, VK_LEFT, VK_DOWN, VK_DOWN, VK_RETURN},
         AliyahStart(PortionByNumber(1), 2).Chapter,
         "the portions tree: its first book, first portion, second aliyah"},
        {{VK_PRIOR, VK_LEFT, VK_LEFT, VK_LEFT, VK_RETURN}, 1, "Page Up, back to the first"},
        {{VK_DOWN, VK_ESCAPE}, 0, "Escape still cancels"},
    };
    for (const auto& c : cases) {
        std::vector<Action> steps;
        for (UINT key : c.keys) steps.push_back(Key(key));
        EXPECT_EQ(Run(15, steps), c.want) << c.what;
    }
}

// A tap that closes the section around the chosen entry chooses the entry's header instead.
TEST_F(ChooseArticle, ClosingTheChosenEntrysSectionChoosesItsHeader) {
    // The tap closes the group of 11 to 20; from its header Down goes on to the next group.
    EXPECT_EQ(Run(15, {Tap(26 + 3, MiddleOfLine(2)), Key(VK_DOWN), Key(VK_LEFT), Key(VK_LEFT), Key(VK_RETURN)}), 21);
}

// A short dialog opens scrolled to the current chapter with the entries before it in view, and keeps the
// chosen record shown as the keys move past the bottom.
TEST_F(ChooseArticle, TheChosenRecordIsInView) {
    AppState.ClientHeight = 100;
    EXPECT_EQ(Run(16, {[](HWND d) {
                           const int line = kLineOf15 + 1;
                           ASSERT_LT(Fits(d), line) << "entry 16 must be below the first screen";
                           ASSERT_GE(Fits(d), 3);
                           // A third of the lines stand above it.
                           EXPECT_EQ(ScrollBar(d).nPos, line - Fits(d) / 3);
                       },
                       Key(VK_HOME), [](HWND d) { EXPECT_EQ(ScrollBar(d).nPos, 0); }, Key(VK_END),
                       [](HWND d) { EXPECT_EQ(ScrollBar(d).nPos, ScrollBar(d).nMax); }, Command(IDOK)}),
              16);
}

// The wheel scrolls the list: 40 units a line, smaller turns adding up.
TEST_F(ChooseArticle, TheWheelScrolls) {
    AppState.ClientHeight = 60;
    auto wheel = [](int delta) {
        return [=](HWND d) { SendMessageW(d, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(SHORT(delta))), 0); };
    };
    Run(15, {Key(VK_HOME), wheel(-120), [](HWND d) { EXPECT_EQ(ScrollBar(d).nPos, 3); }, wheel(20),
             [](HWND d) { EXPECT_EQ(ScrollBar(d).nPos, 3); }, wheel(20),
             [](HWND d) { EXPECT_EQ(ScrollBar(d).nPos, 2); }, Command(IDOK)});
}

// Opening does not paint the outline while the dialog is still hidden: the paint that shows it does.
TEST_F(ChooseArticle, OpensWithTheOutlineDrawn) {
    bool drawn = false;
    Run(15, {[&](HWND d) {
                 UpdateWindow(d);   // whatever paint is still due
                 HDC dc = GetDC(d);
                 for (int y = 0; y < 60 && !drawn; ++y)   // the first lines' text, wherever it stands
                     for (int x = 0; x < ClientWidth(d) && !drawn; ++x)
                         drawn = GetPixel(dc, x, y) != RGB(255, 255, 255);
                 ReleaseDC(d, dc);
             },
             Command(IDOK)});
    EXPECT_TRUE(drawn);
}

TEST_F(ChooseArticle, TheScrollBarByItsCodes) {
    // Opened on chapter 15, kOpenedLines are shown, of which Fits(d) fit.
    constexpr int kShown = kOpenedLines;
    auto expect = [](int position, const char* where) {
        return [=](HWND d) {
            const int maximum = kShown - Fits(d);
            EXPECT_EQ(ScrollBar(d).nMax, maximum) << where;
            EXPECT_EQ(ScrollBar(d).nPos, position < 0 ? maximum : position) << where;
        };
    };
    uint16_t result = Run(
        15,
        {
            Resize(80),
            [](HWND d) { ASSERT_GT(kShown - Fits(d), Fits(d)) << "the page must be shorter than the scroll range"; },
            Scroll(SB_TOP),
            expect(0, "top"),
            Scroll(SB_PAGEDOWN),
            [](HWND d) { EXPECT_EQ(ScrollBar(d).nPos, Fits(d)) << "page down: the lines drawn"; },
            Scroll(SB_PAGEUP),
            expect(0, "page up"),
            Scroll(SB_LINEDOWN),
            expect(1, "line down"),
            Scroll(SB_THUMBTRACK, 100),
            expect(-1, "thumb past the end"),
            Scroll(SB_LINEDOWN),
            expect(-1, "line down at the end"),
            Scroll(SB_THUMBPOSITION, 2),
            expect(2, "thumb"),
            Scroll(SB_TOP),
            expect(0, "top"),
            Scroll(SB_BOTTOM),
            expect(1, "bottom moves one line"),
            Scroll(SB_ENDSCROLL),
            expect(1, "end scroll"),
            Command(IDOK),
        });
    EXPECT_EQ(result, 15);
}

TEST_F(ChooseArticle, ASizeChangeKeepsTheExpansionAndResetsTheFirstLineWhenAllFits) {
    uint16_t result = Run(15, {
                                  Resize(60),
                                  [](HWND d) { ASSERT_GE(kOpenedLines - Fits(d), 3); },
                                  Scroll(SB_THUMBPOSITION, 3),
                                  [](HWND d) { EXPECT_EQ(ScrollBar(d).nPos, 3); },
                                  Resize(400),
                                  [](HWND d) {
                                      EXPECT_EQ(ScrollBar(d).nPos, 0);
                                      EXPECT_EQ(ScrollBar(d).nMax, 0);
                                  },
                                  Resize(60),
                                  [](HWND d) {
                                      EXPECT_EQ(ScrollBar(d).nMax, kOpenedLines - Fits(d));   // the group is still open
                                      EXPECT_EQ(ScrollBar(d).nPos, 0);   // from the reset while everything fitted
                                  },
                                  Command(IDOK),
                              });
    EXPECT_EQ(result, 15);
}

TEST_F(ChooseArticle, OpensWithoutATableOfContents) {
    OverrideResourceTables(kOutlineResources, kOutlineResourceCount);
    uint16_t list[] = {5, 0};
    AppState.BookmarkList = static_cast<uint16_t*>(malloc(sizeof list));
    memcpy(AppState.BookmarkList, list, sizeof list);
    AppState.BookmarkCount = 1;
    EXPECT_EQ(Run(15, {Tap(kEntryText, 25), Tap(13 + 3, 5), Command(IDOK)}), 15);
    EXPECT_EQ(Run(15, {Command(IDCANCEL)}), 0);
    FreeBookmarks();
    EXPECT_EQ(Run(15, {Tap(kEntryText, 5), Command(IDOK)}), 15);
}

TEST_F(ChooseArticle, WithoutItsTemplateReturnsTheChapterGiven) {
    static const ResourceEntry nothing[] = {{uint16_t(RT_RCDATA), 1, "", 0}};
    OverrideResourceTables(nothing, 1);
    EXPECT_EQ(Run(42, {}), 42);
}

TEST(OutlineWithoutContents, HoldsOnlyTheBookmarksHeader) {
    Canvas canvas(240, 400);
    uint16_t list[] = {5, 9, 0};
    AppState.BookmarkList = list;
    AppState.BookmarkCount = 2;
    uint8_t* section = MergeBookmarksIntoToc(nullptr);
    AppState.BookmarkList = nullptr;
    AppState.BookmarkCount = 0;
    FontSettings font = TestFont();
    RECT area{0, 0, 200, 300};
    OutlineView* view = CreateOutlineView(canvas.dc, &area, &font, 100);
    ASSERT_EQ(LayoutOutline(view, section), OutlineDone);
    EXPECT_EQ(ShownWords(view), (std::vector<uint16_t>{0x8877}));
    EXPECT_EQ(view->LineCount, 1);
    EXPECT_EQ(HitTestOutline(view, 199, 5), -2167);
    DestroyOutlineView(view);
}

// Another start of the program asks for the dialog while it is open: the one dialog stays, and works.
TEST_F(ChooseArticle, AskedForAgainWhileOpenItKeepsTheOneDialogWorking) {
    HWND first = nullptr;
    uint16_t again = 0;
    const uint16_t result = Run(15, {
                                        [&](HWND d) {
                                            first = d;
                                            FontSettings font = TestFont();
                                            again =
                                                ShowChooseArticle(AppState.Instance, AppState.MainWindow, 15, &font);
                                        },
                                        [&](HWND d) { EXPECT_EQ(d, first) << "no second dialog over the first"; },
                                        Key(VK_DOWN),
                                        Key(VK_UP),
                                        Tap(kEntryText, MiddleOfLine(kLineOf15 + 1)),
                                    });
    EXPECT_EQ(again, 15) << "the request changes nothing";
    EXPECT_EQ(result, 16) << "the open dialog still takes taps";
    EXPECT_EQ(DialogEvents(), (std::vector<std::string>{"open: Choose Chapter", "closed: Choose Chapter 1"}));
}
