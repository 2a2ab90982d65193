// The Search dialog: taps on the keyboard picture in each encoding, the order they leave, the space
// bar and taps beside the keys, the 33-character limit, what OK and Cancel store, the reading font in
// the box, typing on the computer's keyboard, and the picture itself against the key map.
#include <gtest/gtest.h>
#include <QTest>
#include <QWidget>
#include <cstring>
#include <set>
#include <string>
#include <vector>
#include "support.h"
#include "core/state.h"
#include "book/records.h"
#include "book/store.h"
#include "platform/internal.h"
#include "search/dialog.h"
#include "search/keyboard.h"
#include "tests/dialog_steps.h"
#include "view/view.h"

namespace {

int Advance(WCHAR unit) { return unit >= 0x0591 && unit <= 0x05C7 ? 0 : 9; }

// A chapter resource as literal tokens (see the find-next tests): titles, then one verse per string.
std::vector<uint8_t> ChapterResource(const std::vector<std::string>& verses) {
    std::vector<uint8_t> chapter;
    auto record = [&chapter](uint8_t style, uint8_t second, const std::string& text) {
        chapter.push_back(style);
        chapter.push_back(second);
        chapter.insert(chapter.end(), text.begin(), text.end());
        chapter.push_back(0);
    };
    record(FirstTitleStyle, 0, "ttt");
    record(SecondTitleStyle, 0, "ppp");
    for (const std::string& v : verses) record(BodyStyle, BodySecondByte, v);
    chapter.insert(chapter.end(), 3, 0);
    std::vector<uint8_t> data;
    for (uint8_t b : chapter) {
        if ((b >= 1 && b <= 8) || b >= 0x80) data.push_back(1);
        data.push_back(b);
    }
    std::vector<uint8_t> out;
    for (uint32_t v : {uint32_t(4 + data.size() + 4), 1u, 187u, uint32_t(data.size()), uint32_t(chapter.size())}) {
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
    }
    out.insert(out.end(), data.begin(), data.end());
    out.insert(out.end(), 4, 0);
    return out;
}

std::vector<uint8_t> Pattern() {
    return {AppState.SearchPattern, AppState.SearchPattern + strlen(reinterpret_cast<char*>(AppState.SearchPattern))};
}

void SetPattern(const std::vector<uint8_t>& bytes) {
    memset(AppState.SearchPattern, 0, kPatternBytes);
    std::copy(bytes.begin(), bytes.end(), AppState.SearchPattern);
}

std::u16string Box(HWND dialog) {
    WCHAR text[64] = {};
    GetDlgItemTextW(dialog, kSearchBoxId, text, 64);
    return text;
}

std::pair<int, int> Selection(HWND dialog) {
    DWORD start = 0, end = 0;
    SendDlgItemMessageW(dialog, kSearchBoxId, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    return {int(start), int(end)};
}

// Where the picture control stands in the dialog's client area.
POINT PictureOrigin(HWND dialog) {
    for (HWND child : PlatformWindow(dialog)->children) {
        const WindowRec* c = PlatformWindow(child);
        if (c->cls->name == u"STATIC" && (c->style & 0x1F) == SS_BITMAP) return {c->widget->x(), c->widget->y()};
    }
    ADD_FAILURE() << "no keyboard picture";
    return {0, 0};
}

// A tap at (x, y) of the picture.
void Tap(HWND dialog, int x, int y) {
    const POINT origin = PictureOrigin(dialog);
    SendMessageW(dialog, WM_LBUTTONDOWN, 0, MAKELPARAM(WORD(origin.x + x), WORD(origin.y + y)));
}
void TapKey(HWND dialog, int row, int column) { Tap(dialog, column * kKeyWidth + 8, row * kKeyHeight + 12); }

void Ok(HWND dialog) { SendMessageW(dialog, WM_COMMAND, IDOK, 0); }
void Cancel(HWND dialog) { SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0); }

INT_PTR OpenSearch() { return ShowSearchDialog(AppState.MainWindow); }

class SearchDialog : public testing::Test {
protected:
    void SetUp() override {
        SetFixedTestFontMetrics(12, Advance);
        AppState.MainWindow = MakeTestMainWindow(360, 480);
        dc_ = GetDC(AppState.MainWindow);
        FontSettings font{};
        std::u16string(kFixedTestFace).copy(font.FaceName, kFaceNameUnits - 1);
        font.Height = 12;
        font.FontAsciiBase = 1488;
        AppState.Font = font;
        AppState.Flags = 0;
        const RECT area{0, 0, 340, 440};
        AppState.View = CreateView(dc_, &area, &font, 100);

        // The dialog's own resources and three small chapters: "ba" (bet left of alef) and the
        // stored form of the book's first word occur only in chapter 2.
        for (auto [type, id] : {std::pair{RT_DIALOG, kSearchDialogTemplate}, std::pair{RT_BITMAP, 119}})
            table_.push_back(*FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type)));
        chapters_ = {ChapterResource({"abc def n", "ghi n"}), ChapterResource({"xyz ba n", "{jzayb n"}),
                     ChapterResource({"klm n"})};
        for (size_t i = 0; i < chapters_.size(); ++i)
            table_.push_back(
                {uint16_t(RT_RCDATA), uint16_t(1001 + i), chapters_[i].data(), uint32_t(chapters_[i].size())});
        OverrideResourceTables(table_.data(), table_.size());
        AppState.CurrentChapter = 1;
        ASSERT_EQ(LayoutChapter(AppState.View, LoadChapter(1, nullptr), 1), ViewOk);
    }
    void TearDown() override {
        OverrideResourceTables(nullptr, 0);
        FreeView(AppState.View, 1);
        ReleaseDC(AppState.MainWindow, dc_);
        DestroyWindow(AppState.MainWindow);
        SetFixedTestFontMetrics(12, nullptr);
    }
    AppStateScope appState_;
    HDC dc_ = nullptr;
    std::vector<ResourceEntry> table_;
    std::vector<std::vector<uint8_t>> chapters_;
};

TEST_F(SearchDialog, TheRightmostKeyOfTheTopRowInsertsAlefInEachEncoding) {
    for (int32_t base : {1488, 224, 128, 97}) {
        SCOPED_TRACE(base);
        AppState.Font.FontAsciiBase = base;
        SetPattern({});
        std::u16string box;
        EXPECT_EQ(RunWithSteps({[&](HWND d) {
                                    TapKey(d, 0, 8);
                                    box = Box(d);
                                },
                                Cancel},
                               OpenSearch),
                  IDCANCEL);
        EXPECT_EQ(box, std::u16string(1, char16_t(base)));
    }
}

TEST_F(SearchDialog, TwoTapsLeaveBetLeftOfAlefAndOkStoresThemAndSearches) {
    SetPattern({});
    std::u16string box;
    const INT_PTR result = RunWithSteps({[](HWND d) { TapKey(d, 0, 8); },   // alef
                                         [&](HWND d) {
                                             TapKey(d, 0, 7);
                                             box = Box(d);
                                         },   // bet
                                         Ok},
                                        OpenSearch);
    EXPECT_EQ(box, u"\u05D1\u05D0");
    EXPECT_EQ(Pattern(), (std::vector<uint8_t>{0x62, 0x61}));
    EXPECT_EQ(result, IDOK) << "found: the dialog closes";
    EXPECT_EQ(AppState.CurrentChapter, 2);
    EXPECT_NE(AppState.View->MatchStart, 0);
}

TEST_F(SearchDialog, TheSpaceBarInsertsASpaceAndTapsBesideTheKeysNothing) {
    struct Case {
        const char* what;
        int x, y;
        std::u16string inserted;
    };
    const Case cases[] = {
        {"space bar, left end", 34, 80, u" "},
        {"space bar, right end", 118, 94, u" "},
        {"space bar, bottom", 60, 99, u" "},
        {"fourth row, column 1: any one letter", 25, 85, u"?"},
        {"fourth row, column 0: any letters", 1, 99, u"*"},
        {"fourth row, column 7: maqaf", 7 * 17 + 5, 85, u"-"},
        {"the picture's last pixel column", 153, 12, u""},
        {"the picture's last pixel row", 40, 100, u""},
        {"below the picture", 40, 101, u""},
        {"left of the picture", -1, 12, u""},
        {"above the picture", 40, -1, u""},
        {"top-left pixel: the leftmost key of the top row", 0, 0, u"\u05D8"},
        {"last pixel of the bottom-right key", 152, 74, u"\u05E2"},
        {"a key beside a grid line", 17, 25, u"\u05DF"},
    };
    std::vector<std::u16string> got;
    std::vector<DialogStep> steps;
    for (const Case& c : cases)
        steps.push_back([&got, c](HWND d) {
            SetDlgItemTextW(d, kSearchBoxId, u"");
            Tap(d, c.x, c.y);
            got.push_back(Box(d));
        });
    steps.push_back(Cancel);
    RunWithSteps(steps, OpenSearch);
    ASSERT_EQ(got.size(), std::size(cases));
    for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], cases[i].inserted) << cases[i].what;
}

// With the keys alone a reader writes maqaf and the wildcards, each to the left of the one before, and
// erases what was typed last (or the selection); OK stores what the box shows.
TEST_F(SearchDialog, TheFourthRowTypesMaqafAndTheWildcardsAndErases) {
    SetPattern({});
    std::vector<std::u16string> boxes;
    auto tapAndLook = [&boxes](int row, int column) {
        return [&boxes, row, column](HWND d) {
            TapKey(d, row, column);
            boxes.push_back(Box(d));
        };
    };
    const INT_PTR result = RunWithSteps({tapAndLook(0, 8),    // alef
                                         tapAndLook(3, 7),    // maqaf
                                         tapAndLook(3, 1),    // ?
                                         tapAndLook(3, 0),    // *
                                         tapAndLook(3, 8),    // erase: the "*" typed last
                                         tapAndLook(3, 8),    // and the "?"
                                         tapAndLook(0, 7),    // bet
                                         [&boxes](HWND d) {   // with the whole text selected, erase empties the box
                                             SendDlgItemMessageW(d, kSearchBoxId, EM_SETSEL, 0, -1);
                                             TapKey(d, 3, 8);
                                             boxes.push_back(Box(d));
                                             TapKey(d, 3, 8);   // nothing left: nothing happens
                                             boxes.push_back(Box(d));
                                             for (int column : {1, 7, 0}) TapKey(d, 3, column);
                                             boxes.push_back(Box(d));
                                         },
                                         Ok, Cancel},   // not found: the dialog stays until Cancel
                                        OpenSearch);
    EXPECT_EQ(boxes, (std::vector<std::u16string>{u"\u05D0", u"-\u05D0", u"?-\u05D0", u"*?-\u05D0", u"?-\u05D0",
                                                  u"-\u05D0", u"\u05D1-\u05D0", u"", u"", u"*-?"}));
    EXPECT_EQ(Pattern(), (std::vector<uint8_t>{'*', '-', '?'})) << "OK stores the keys' pattern, found or not";
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(SearchDialog, TheBoxHoldsAtMost33CharactersAndANotFoundPatternStaysSelected) {
    SetPattern({});
    std::u16string box;
    std::pair<int, int> selection;
    RunWithSteps({[](HWND d) {
                      for (int i = 0; i < 40; ++i) TapKey(d, 0, 6);   // gimel
                  },
                  [&](HWND d) {
                      box = Box(d);
                      Ok(d);   // found nowhere: "Not Found!" and the dialog stays
                  },
                  [&](HWND d) {
                      selection = Selection(d);
                      Cancel(d);
                  }},
                 OpenSearch);
    EXPECT_EQ(box, std::u16string(33, u'\u05D2'));
    EXPECT_EQ(Pattern(), std::vector<uint8_t>(33, 0x63));
    EXPECT_EQ(selection, std::make_pair(0, 33));
}

// The old pattern is selected when the dialog opens, so typing replaces it.
TEST_F(SearchDialog, TheOldPatternIsSelectedAtOpening) {
    SetPattern({'x', 'y', 'z'});
    DWORD start = 99, end = 99;
    RunWithSteps(
        {[&](HWND d) { SendDlgItemMessageW(d, kSearchBoxId, EM_GETSEL, WPARAM(&start), LPARAM(&end)); }, Cancel},
        OpenSearch);
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 3u);
}

TEST_F(SearchDialog, CancelKeepsThePatternAndOkOnAnEmptyBoxEmptiesIt) {
    SetPattern({'x', 'y'});
    EXPECT_EQ(RunWithSteps({[](HWND d) { TapKey(d, 1, 0); }, Cancel}, OpenSearch), IDCANCEL);
    EXPECT_EQ(Pattern(), (std::vector<uint8_t>{'x', 'y'}));

    const ReadingView before = *AppState.View;
    EXPECT_EQ(RunWithSteps({[](HWND d) {
                               SetDlgItemTextW(d, kSearchBoxId, u"");
                               Ok(d);
                           }},
                           OpenSearch),
              IDOK);
    EXPECT_TRUE(Pattern().empty());
    EXPECT_EQ(AppState.View->MatchStart, before.MatchStart) << "nothing was searched";
    EXPECT_EQ(AppState.CurrentChapter, 1);
}

// With the Reverse option the box still shows the pattern in stored order, the order in which keys and
// typing build it, so opening the dialog and pressing OK searches the same pattern again.
TEST_F(SearchDialog, WithReverseOnTheBoxShowsTheStoredOrderAndOkKeepsThePattern) {
    AppState.Flags |= ReverseBit;
    SetPattern({0x62, 0x61});
    std::u16string box;
    EXPECT_EQ(RunWithSteps({[&](HWND d) {
                               box = Box(d);
                               Ok(d);
                           }},
                           OpenSearch),
              IDOK);
    EXPECT_EQ(box, u"\u05D1\u05D0");
    EXPECT_EQ(Pattern(), (std::vector<uint8_t>{0x62, 0x61}));
    EXPECT_EQ(AppState.CurrentChapter, 2);
}

TEST_F(SearchDialog, TheBoxShowsThePatternInTheReadingFont) {
    for (int32_t base : {1488, 224}) {
        SCOPED_TRACE(base);
        AppState.Font.FontAsciiBase = base;
        SetPattern({0x62, 0x61});
        LOGFONTW lf{};
        std::u16string box;
        RunWithSteps({[&](HWND d) {
                         auto font = HFONT(SendDlgItemMessageW(d, kSearchBoxId, WM_GETFONT, 0, 0));
                         GetObjectW(font, sizeof lf, &lf);
                         box = Box(d);
                         Cancel(d);
                     }},
                     OpenSearch);
        EXPECT_EQ(std::u16string(lf.lfFaceName), std::u16string(kFixedTestFace));
        EXPECT_EQ(lf.lfHeight, 12);
        EXPECT_EQ(box, (std::u16string{char16_t(base + 1), char16_t(base)}));
    }
}

TEST_F(SearchDialog, TypingOnTheComputerKeyboardBuildsThePatternLeftwards) {
    SetPattern({});
    std::u16string box;
    int focus = 0;
    const INT_PTR result =
        RunWithSteps({[&](HWND d) {
                          focus = GetDlgCtrlID(GetFocus());
                          TypeText(u"\u05D1\u05E8\u05D0\u05E9\u05D9\u05EA");   // the book's first word
                      },
                      [&](HWND d) {
                          box = Box(d);
                          Ok(d);
                      }},
                     OpenSearch);
    EXPECT_EQ(focus, kSearchBoxId) << "the box has the focus";
    EXPECT_EQ(box, u"\u05EA\u05D9\u05E9\u05D0\u05E8\u05D1");
    EXPECT_EQ(Pattern(), (std::vector<uint8_t>{'{', 'j', 'z', 'a', 'y', 'b'}));
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(AppState.CurrentChapter, 2);
}

// Without a Hebrew keyboard layout a reader types the Latin keys that bear the letters: the box shows
// the Hebrew letters. Points typed or pasted with the letters take no room of the 33.
TEST_F(SearchDialog, LatinKeysTypeTheirHebrewLettersAndPointsTakeNoRoom) {
    SetPattern({});
    std::u16string latin, pointed;
    const std::u16string word = u"\u05D1\u05B0\u05BC\u05E8\u05B5\u05D0\u05E9\u05C1\u05B4\u05D9\u05EA";   // בְּרֵאשִׁית
    std::u16string many;
    for (int i = 0; i < 5; ++i) many += word + u" ";   // 35 letters and spaces, 60 units
    RunWithSteps({[](HWND) { TypeText(u"cr"); },
                  [&](HWND d) {
                      latin = Box(d);
                      SetDlgItemTextW(d, kSearchBoxId, u"");
                      SendDlgItemMessageW(d, kSearchBoxId, EM_REPLACESEL, TRUE, LPARAM(many.c_str()));
                  },
                  [&](HWND d) {
                      pointed = Box(d);
                      Cancel(d);
                  }},
                 OpenSearch);
    EXPECT_EQ(latin, u"\u05E8\u05D1");   // typed leftwards: bet, then resh to its left
    EXPECT_EQ(pointed, many.substr(0, many.size() - 2)) << "cut after 33 letters and spaces, their points kept";
}

// A person's click on a key of the picture, as the window system delivers it: to the dialog's own window,
// which a click gives the focus.
void ClickKey(HWND dialog, int row, int column) {
    const POINT origin = PictureOrigin(dialog);
    QTest::mouseClick(PlatformWindow(dialog)->widget, Qt::LeftButton, Qt::NoModifier,
                      QPoint(origin.x + column * kKeyWidth + 8, origin.y + row * kKeyHeight + 12));
}

// After a click on an on-screen key, typing, Backspace and Enter on the computer's keyboard reach the box
// at once: the click does not leave the keyboard with the dialog.
TEST_F(SearchDialog, AfterAClickOnAKeyTheComputerKeyboardStillReachesTheBox) {
    SetPattern({});
    std::u16string afterClick, afterTyping, afterBack;
    const INT_PTR result =
        RunWithSteps({[&](HWND d) { ClickKey(d, 0, 7); },   // bet
                      [&](HWND d) {
                          afterClick = Box(d);
                          // Keys go where the window system sends them: the focused widget.
                          for (char16_t letter : {u'\u05D0', u'\u05D2'})   // alef, gimel
                              QTest::sendKeyEvent(QTest::Click, static_cast<QWidget*>(nullptr), Qt::Key_unknown,
                                                  QString(QChar(letter)), Qt::NoModifier);
                      },
                      [&](HWND d) {
                          afterTyping = Box(d);
                          QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Backspace);
                      },
                      [&](HWND d) {
                          afterBack = Box(d);
                          QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
                      }},
                     OpenSearch);
    EXPECT_EQ(afterClick, u"\u05D1");
    EXPECT_EQ(afterTyping, u"\u05D2\u05D0\u05D1") << "typed letters go to the left of the clicked one";
    EXPECT_EQ(afterBack, u"\u05D0\u05D1");
    EXPECT_EQ(result, IDOK) << "Enter is OK";
    EXPECT_EQ(Pattern(), (std::vector<uint8_t>{'a', 'b'}));
}

TEST(KeyboardPicture, GridSpaceBarAndOneLetterPerKey) {
    HBITMAP picture = LoadBitmapW(nullptr, MAKEINTRESOURCEW(119));
    ASSERT_NE(picture, nullptr);
    int size[2] = {};
    GetObjectW(picture, sizeof size, size);
    ASSERT_EQ(size[0], kKeyboardWidth);
    ASSERT_EQ(size[1], kKeyboardHeight);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, picture);
    auto black = [dc](int x, int y) { return GetPixel(dc, x, y) == 0x000000; };
    std::set<COLORREF> colours;
    for (int y = 0; y < kKeyboardHeight; ++y)
        for (int x = 0; x < kKeyboardWidth; ++x) colours.insert(GetPixel(dc, x, y));
    EXPECT_EQ(colours, (std::set<COLORREF>{0x000000, 0xFFFFFF})) << "one bit per pixel";

    for (int y = 0; y <= 75; ++y)
        for (int x = 0; x <= 153; x += 17) EXPECT_TRUE(black(x, y)) << x << "," << y;
    for (int y = 0; y <= 75; y += 25)
        for (int x = 0; x <= 153; ++x) EXPECT_TRUE(black(x, y)) << x << "," << y;
    // The space bar's outline: its sides, and nothing inside.
    for (int x = 40; x <= 113; ++x) EXPECT_TRUE(black(x, 79) && black(x, 96) && !black(x, 87)) << x;
    for (int y = 83; y <= 92; ++y) EXPECT_TRUE(black(34, y) && black(119, y) && !black(76, y)) << y;
    EXPECT_FALSE(black(37, 78)) << "nothing above the bar's top line";
    // The fourth row's keys at both ends are framed as the letters' keys are.
    for (int x : {0, 17, 34, 119, 136, 153})
        for (int y = 75; y <= 100; ++y) EXPECT_TRUE(black(x, y)) << x << "," << y;
    for (int x = 0; x <= 153; ++x) EXPECT_EQ(black(x, 100), x <= 34 || x >= 119) << x;

    // Every key holds a drawing of its own inside the grid lines, unlike every other key's.
    std::set<std::vector<bool>> keys;
    for (int row = 0; row <= kKeyRows; ++row)
        for (int column = 0; column < kKeyColumns; ++column) {
            if (row == kKeyRows && FourthRowKey(column) < 0) continue;
            std::vector<bool> ink;
            for (int y = 1; y < kKeyHeight; ++y)
                for (int x = 1; x < kKeyWidth; ++x) ink.push_back(black(column * kKeyWidth + x, row * kKeyHeight + y));
            EXPECT_GT(std::count(ink.begin(), ink.end(), true), 8) << "row " << row << " column " << column;
            keys.insert(ink);
        }
    EXPECT_EQ(keys.size(), size_t(kKeyRows * kKeyColumns + 4));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(picture);
}

}   // namespace
