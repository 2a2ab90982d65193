// The outline view: layout of table-of-contents records, the collapsible tree, hit testing and painting.
#include <gtest/gtest.h>
#include <algorithm>
#include "book/bookmarks.h"
#include "app/settings.h"
#include "book/outline.h"
#include "outline_fixture.h"
#include "resources/outline_resources.h"

using namespace outline_test;

namespace {

constexpr RECT kArea{10, 20, 210, 320};   // 200 x 300: thirty lines of the test face
constexpr int kRight = 210;

struct ViewHolder {
    OutlineView* view = nullptr;
    explicit ViewHolder(OutlineView* v) : view(v) {}
    ~ViewHolder() { DestroyOutlineView(view); }
    OutlineView* operator->() const { return view; }
};

OutlineView* LaidOut(HDC dc, const TocBuilder& toc, RECT area = kArea, uint16_t capacity = 100) {
    FontSettings font = TestFont();
    OutlineView* view = CreateOutlineView(dc, &area, &font, capacity);
    EXPECT_EQ(LayoutOutline(view, toc.Take()), OutlineDone);
    return view;
}

std::string Stretch(const OutlineView* view, const OutlineLine& line) {
    return std::string(reinterpret_cast<const char*>(view->Text + line.Offset), line.Count);
}

std::vector<uint16_t> BookHeaders() {
    std::vector<uint16_t> words;
    for (int book = 0; book < 5; ++book) words.push_back(BookHeaderWord(book));
    return words;
}

}   // namespace

TEST(OutlineLayout, StoredShapeGrowsTheTableOnceAndShowsOnlyTheBookHeaders) {
    FaceCanvas canvas(240, 400);
    ViewHolder view(LaidOut(canvas.dc, StoredShapeToc()));
    EXPECT_EQ(view->LineCount, 212);
    EXPECT_EQ(view->LineCapacity, 228);
    EXPECT_EQ(view->ShownCount, 5);
    EXPECT_EQ(view->MaxFirstLine, 0);
    EXPECT_EQ(ShownWords(view.view), BookHeaders());
    for (int i = 0; i < view->LineCount; ++i) {
        const OutlineLine& line = view->Lines[i];
        int level = (line.EntryWord & TocChapter) ? 3 : (line.Style == 0x8C ? 1 : 2);
        EXPECT_EQ(line.X + line.Width, kRight - 13 * level) << i;
        EXPECT_EQ(line.Width, 4 * kAdvance) << i;
        EXPECT_EQ(line.Height, kCellHeight) << i;
    }
    EXPECT_EQ(view->Lines[212].Style, 0);
}

TEST(OutlineLayout, BreaksRecordsIntoRightAlignedLines) {
    // Level 1 in a view 13 + limit pixels wide; the stretches come first line first, each in stored order.
    struct Case {
        const char* text;
        int limit;
        std::vector<std::string> lines;
    } cases[] = {
        {"ab cd ef", 30, {"cd ef", "ab"}},      // fits up to a space
        {"ab cd ef", 24, {"ef", "cd", "ab"}},   // fit ends in a word: break at the space before it
        {"abcdefgh", 30, {"defgh", "abc"}},     // one word wider than the line is cut where the fit ends
        {"ab  ", 30, {"ab"}},                   // spaces at the end of the text belong to no line
        {"ab   cd", 12, {"cd", "ab"}},          // nor do the spaces at a break
        {"abc", 2, {"c", "b", "a"}},            // not one glyph fits: a byte per line, still moving on
    };
    FaceCanvas canvas(240, 400);
    for (const Case& c : cases) {
        TocBuilder toc;
        toc.Add(0x8001, 0x81, 1, c.text).Add(0x4002, 0x81, 1, "z");
        RECT area{0, 0, 13 + c.limit, 300};
        ViewHolder view(LaidOut(canvas.dc, toc, area));
        std::vector<std::string> got;
        for (int i = 0; view->Lines[i].Style && view->Lines[i].EntryWord == 0x8001; ++i) {
            const OutlineLine& line = view->Lines[i];
            got.push_back(Stretch(view.view, line));
            EXPECT_EQ(line.Width, kAdvance * line.Count) << c.text;
            EXPECT_EQ(OutlineIndent(view.view, &line), 13) << c.text;
            EXPECT_EQ(line.Style, 0x81) << c.text;
        }
        EXPECT_EQ(got, c.lines) << c.text << " in " << c.limit;
        EXPECT_EQ(view->ShownCount, c.lines.size() + 1) << c.text;
    }
}

TEST(OutlineLayout, IndentAsWideAsTheViewBecomesZero) {
    FaceCanvas canvas(240, 400);
    TocBuilder toc;
    toc.Add(0x4001, 0x81, 14, "ab").Add(0x4002, 0x81, 16, "ab");   // 182 and 208 pixels in a 200 view
    ViewHolder view(LaidOut(canvas.dc, toc));
    ASSERT_EQ(view->LineCount, 2);
    EXPECT_EQ(OutlineIndent(view.view, &view->Lines[0]), 182);
    EXPECT_EQ(OutlineIndent(view.view, &view->Lines[1]), 0);
    EXPECT_EQ(view->Lines[1].X + view->Lines[1].Width, kRight);
}

TEST(OutlineLayout, RefusesMissingAndEmptyStreams) {
    FaceCanvas canvas(240, 400);
    FontSettings font = TestFont();
    ViewHolder view(CreateOutlineView(canvas.dc, &kArea, &font, 100));
    EXPECT_EQ(LayoutOutline(view.view, nullptr), OutlineNoText);
    uint8_t empty[5] = {};
    EXPECT_EQ(LayoutOutline(view.view, empty), OutlineMalformed);
    uint8_t noText[] = {1, 0x40, 0x81, 1, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(LayoutOutline(view.view, noText), OutlineMalformed);
    EXPECT_EQ(view->Text, nullptr);
    EXPECT_EQ(view->LineCount, 0);
    EXPECT_EQ(PaintOutline(view.view, true), -1);
    EXPECT_EQ(HitTestOutline(view.view, 100, 30), 0);
    EXPECT_EQ(LayoutOutline(nullptr, nullptr), OutlineNoView);
    EXPECT_EQ(CreateOutlineView(nullptr, &kArea, &font, 100), nullptr);
}

TEST(OutlineLayout, MaxFirstLineCountsShownLinesBeyondAFullLastPage) {
    FaceCanvas canvas(240, 400);
    TocBuilder toc = StoredShapeToc();
    RECT area{0, 0, 200, 45};   // four whole lines and a half
    ViewHolder view(LaidOut(canvas.dc, toc, area));
    EXPECT_EQ(view->MaxFirstLine, 1);   // 5 shown, 4 fit
    for (int i = 0; i < view->LineCount; ++i) view->Lines[i].Style |= TocShown;
    view->ShownCount = view->LineCount;
    EXPECT_EQ(UpdateOutlineMaxFirst(view.view), 212 - 4);
    // A hidden line taller than what is left ends the walk, even though it would not be drawn.
    view->Lines[210].Style &= uint8_t(~TocShown);
    view->Lines[210].Height = 40;
    --view->ShownCount;
    EXPECT_EQ(UpdateOutlineMaxFirst(view.view), 211 - 1);
    ResizeOutline(view.view, 200, 2000);
    EXPECT_EQ(view->MaxFirstLine, 0);
}

TEST(OutlineLayout, RunningOutOfMemoryEndsTheTableWhereItStoodAndKeepsNoText) {
    FaceCanvas canvas(240, 400);
    FontSettings font = TestFont();
    ViewHolder view(CreateOutlineView(canvas.dc, &kArea, &font, 100));
    static int boxes = 0;
    DriverHooks hooks{};
    hooks.onMessageBox = [](HWND, LPCWSTR, LPCWSTR, UINT) {
        ++boxes;
        return IDOK;
    };
    SetDriverHooks(&hooks);
    uint8_t* toc = StoredShapeToc().Take();
    SetSafeAllocFailure(60, 1000);   // fails within the records, after the fonts
    EXPECT_EQ(LayoutOutline(view.view, toc), OutlineNoMemory);
    SetSafeAllocFailure(0, 0);
    EXPECT_EQ(view->Text, nullptr);
    EXPECT_EQ(view->LineCount, 0);
    int lines = 0;
    while (view->Lines[lines].Style) ++lines;
    EXPECT_GT(lines, 0);
    EXPECT_LT(lines, 212);
    EXPECT_EQ(boxes, 1);
    // The stream is still the caller's; the quit message that the failure posted is taken off the queue.
    free(toc);
    hooks.onIdle = [] { PostQuitMessage(-1); };
    SetDriverHooks(&hooks);
    MSG m{};
    while (GetMessageW(&m, nullptr, 0, 0) > 0) {}
    SetDriverHooks(nullptr);
}

TEST(OutlineTree, OpeningOnAChapterShowsThePathToItCollapsed) {
    struct Case {
        int chapter;
        int nextWordKind;   // 0: the next chapter, 1: the next group's header, 2: none shown beyond the books
    } cases[] = {{1, 0}, {15, 0}, {20, 1}, {50, 2}, {187, 2}};
    FaceCanvas canvas(240, 400);
    for (const Case& c : cases) {
        ViewHolder view(LaidOut(canvas.dc, StoredShapeToc()));
        ExpandToChapter(view.view, uint16_t(c.chapter));
        int book, group;
        LocateChapter(c.chapter, book, group);
        std::vector<uint16_t> expected = BookHeaders();
        std::vector<uint16_t> path = {GroupHeaderWord(book, group), ChapterWord(c.chapter)};
        if (c.nextWordKind == 0) path.push_back(ChapterWord(c.chapter + 1));
        if (c.nextWordKind == 1) path.push_back(GroupHeaderWord(book, group + 1));
        expected.insert(expected.begin() + book + 1, path.begin(), path.end());
        EXPECT_EQ(ShownWords(view.view), expected) << c.chapter;
        for (int i = 0; i < view->LineCount; ++i) {
            if (view->Lines[i].EntryWord & TocSection) {
                EXPECT_FALSE(view->Lines[i].Style & TocExpanded) << c.chapter;
            }
        }
        EXPECT_EQ(view->ShownCount, expected.size());
    }
}

TEST(OutlineTree, BookmarksComeFirstExpandedAndABookmarkedChapterOpensNothingElse) {
    FaceCanvas canvas(240, 400);
    uint16_t list[] = {120, 5, 0};
    AppState.BookmarkList = list;
    AppState.BookmarkCount = 2;
    uint8_t* merged = MergeBookmarksIntoToc(StoredShapeToc().Take());
    AppState.BookmarkList = nullptr;
    AppState.BookmarkCount = 0;
    FontSettings font = TestFont();
    ViewHolder view(CreateOutlineView(canvas.dc, &kArea, &font, 100));
    ASSERT_EQ(LayoutOutline(view.view, merged), OutlineDone);

    std::vector<uint16_t> expected = {0x8877, ChapterWord(120), ChapterWord(5)};
    for (uint16_t word : BookHeaders()) expected.push_back(word);
    ExpandToChapter(view.view, 5);
    EXPECT_EQ(ShownWords(view.view), expected);
    EXPECT_TRUE(view->Lines[0].Style & TocExpanded);
    // A chapter that is not bookmarked opens its path in the table below.
    ExpandToChapter(view.view, 7);
    EXPECT_EQ(ShownWords(view.view).size(), expected.size() + 3);
}

TEST(OutlineTree, ExpandingShowsDirectChildrenAndCollapsingHidesEveryDepth) {
    FaceCanvas canvas(240, 400);
    ViewHolder view(LaidOut(canvas.dc, StoredShapeToc()));
    const int book2 = LineOf(view.view, BookHeaderWord(1));
    const uint16_t id = BookHeaderWord(1) & TocIdMask;
    const std::vector<uint16_t> collapsed = ShownWords(view.view);

    EXPECT_EQ(ToggleSection(view.view, book2), -id);
    std::vector<uint16_t> expected = collapsed;
    for (int group = 3; group >= 0; --group) expected.insert(expected.begin() + 2, GroupHeaderWord(1, group));
    EXPECT_EQ(ShownWords(view.view), expected);
    EXPECT_TRUE(view->Lines[book2].Style & TocExpanded);

    const int group2 = LineOf(view.view, GroupHeaderWord(1, 1));
    ToggleSection(view.view, group2);
    EXPECT_EQ(view->ShownCount, 5 + 4 + 10);

    ToggleSection(view.view, book2);
    EXPECT_EQ(ShownWords(view.view), collapsed);
    EXPECT_EQ(view->ShownCount, 5);
    EXPECT_TRUE(view->Lines[group2].Style & TocExpanded);   // kept while hidden

    // Expanding again shows the groups only; the one expanded before keeps its expanded icon.
    ToggleSection(view.view, book2);
    EXPECT_EQ(ShownWords(view.view), expected);
    EXPECT_TRUE(view->Lines[group2].Style & TocExpanded);
}

// A header whose text wraps keeps all its lines through collapsing and expanding, whichever of them
// is tapped; its children are the lines below the last of them. A header without children hides none
// of its neighbours.
TEST(OutlineTree, AWrappedHeaderKeepsItsFurtherLines) {
    FaceCanvas canvas(240, 400);
    TocBuilder toc;
    toc.Add(0x8101, 0xC1, 1, "abcd efgh").Add(0x4001, 0x81, 2, "a").Add(0x4002, 0x81, 2, "b").Add(0x8102, 0x81, 1, "c");
    toc.Add(0x8103, 0xC1, 1, "d").Add(0x8104, 0x81, 1, "e");
    RECT area{0, 0, 60, 300};
    ViewHolder view(LaidOut(canvas.dc, toc, area));
    ASSERT_EQ(view->LineCount, 7);   // the first header takes two lines
    const std::vector<uint16_t> all{0x8101, 0x8101, 0x4001, 0x4002, 0x8102, 0x8103, 0x8104};
    const std::vector<uint16_t> collapsed{0x8101, 0x8101, 0x8102, 0x8103, 0x8104};
    auto shownLines = [&] {
        std::vector<uint16_t> words;
        for (int i = 0; i < view->LineCount; ++i)
            if (view->Lines[i].Style & TocShown) words.push_back(view->Lines[i].EntryWord);
        return words;
    };
    ASSERT_EQ(shownLines(), all);
    for (uint32_t tapped : {0u, 1u}) {
        SCOPED_TRACE(tapped);
        EXPECT_EQ(ToggleSection(view.view, tapped), -0x101);
        EXPECT_EQ(shownLines(), collapsed);
        EXPECT_EQ(view->ShownCount, 5);
        EXPECT_FALSE(view->Lines[0].Style & TocExpanded);
        EXPECT_FALSE(view->Lines[1].Style & TocExpanded);
        ToggleSection(view.view, tapped);
        EXPECT_EQ(shownLines(), all);
        EXPECT_TRUE(view->Lines[0].Style & TocExpanded);
        EXPECT_TRUE(view->Lines[1].Style & TocExpanded);
    }
    EXPECT_EQ(ToggleSection(view.view, 5), -0x103);
    EXPECT_EQ(shownLines(), all);
}

TEST(OutlineTree, TapsHitEntriesTextAndIconsAndToggleHeaders) {
    // Open on chapter 15: book 1 header, its second group, entries 15 and 16, then books 2 to 5.
    // Levels 1, 2, 3 put the text's right edge at 197, 184 and 171, and each text is 24 pixels wide.
    const uint16_t group = GroupHeaderWord(0, 1);
    struct Case {
        int x, y;
        int32_t result;
    } cases[] = {
        {147, 45, 15},        // left edge of entry 15's text
        {171 + 13, 45, 15},   // right end of its icon
        {171 + 14, 45, 0},    // right of an entry's icon
        {146, 45, 0},         // left of the text
        {160, 50, 15},        // the boundary between two lines belongs to the upper one
        {160, 51, 16},
        {190, 35, -(group & TocIdMask)},   // on a header's icon
        {198, 35, -(group & TocIdMask)},   // right of a header's icon still toggles it
        {150, 35, 0},                      // left of a header's text
        {180, 101, OutlineHitPastEnd},     // below the last line
        {180, 19, 0},                      // above the view
        {9, 45, 0},                        // left of the view
        {211, 45, 0},                      // right of the view
        {180, 321, 0},                     // below the view
    };
    FaceCanvas canvas(240, 400);
    for (const Case& c : cases) {
        ViewHolder view(LaidOut(canvas.dc, StoredShapeToc()));
        ExpandToChapter(view.view, 15);
        EXPECT_EQ(HitTestOutline(view.view, c.x, c.y), c.result) << c.x << "," << c.y;
    }
}

TEST(OutlineTree, ExpansionSurvivesARelayoutAndTheBookmarksSectionComesBackExpanded) {
    FaceCanvas canvas(240, 400);
    uint16_t list[] = {5, 9, 0};
    AppState.BookmarkList = list;
    AppState.BookmarkCount = 2;
    uint8_t* merged = MergeBookmarksIntoToc(StoredShapeToc().Take());
    AppState.BookmarkList = nullptr;
    AppState.BookmarkCount = 0;
    FontSettings font = TestFont();
    RECT area{0, 0, 200, 60};
    ViewHolder view(CreateOutlineView(canvas.dc, &area, &font, 100));
    ASSERT_EQ(LayoutOutline(view.view, merged), OutlineDone);
    ExpandToChapter(view.view, 33);
    ToggleSection(view.view, LineOf(view.view, BookHeaderWord(2)));
    EXPECT_EQ(ToggleSection(view.view, 0), -2167);   // collapse the bookmarks section
    ScrollOutline(view.view, 3);
    const std::vector<uint16_t> before = ShownWords(view.view);
    const uint16_t firstLine = view->FirstLine;
    ASSERT_EQ(firstLine, 3);

    ExpansionPair* snapshot = SaveExpansion(view.view);
    ASSERT_NE(snapshot, nullptr);
    ASSERT_EQ(ResizeOutline(view.view, 180, 70), OutlineDone);
    EXPECT_EQ(RestoreExpansion(view.view, snapshot), 0);
    free(snapshot);

    std::vector<uint16_t> expected = before;
    expected.insert(expected.begin() + 1, {ChapterWord(5), ChapterWord(9)});
    EXPECT_EQ(ShownWords(view.view), expected);
    EXPECT_TRUE(view->Lines[0].Style & TocExpanded);
    EXPECT_TRUE(view->Lines[LineOf(view.view, BookHeaderWord(2))].Style & TocExpanded);
    EXPECT_EQ(view->FirstLine, firstLine);
    EXPECT_EQ(view->ShownCount, expected.size());
}

TEST(OutlinePaint, ScrollingClampsAndRepaintsOnlyWhenItMoves) {
    FaceCanvas canvas(240, 400);
    RECT area{0, 0, 200, 40};
    ViewHolder view(LaidOut(canvas.dc, StoredShapeToc(), area));
    ASSERT_EQ(view->MaxFirstLine, 1);
    PaintOutline(view.view, true);
    RECT mark{0, 0, 4, 4};
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    FillRect(canvas.dc, &mark, black);
    ScrollOutline(view.view, -1);
    EXPECT_EQ(view->FirstLine, 0);
    EXPECT_EQ(GetPixel(canvas.dc, 1, 1), 0x000000u);   // not repainted
    ScrollOutline(view.view, 100);
    EXPECT_EQ(view->FirstLine, 1);
    EXPECT_EQ(GetPixel(canvas.dc, 1, 1), 0xFFFFFFu);   // repainted
    FillRect(canvas.dc, &mark, black);
    ScrollOutline(view.view, 1);
    EXPECT_EQ(GetPixel(canvas.dc, 1, 1), 0x000000u);
    ScrollOutline(view.view, -100);
    EXPECT_EQ(view->FirstLine, 0);
}

TEST(OutlinePaint, DrawsLinesWithColoursAndNodeIcons) {
    FaceCanvas canvas(240, 400);
    RegisterOutlineResources();
    AppState.CollapsedIcon = LoadBitmapW(AppState.Instance, MAKEINTRESOURCEW(201));
    AppState.ExpandedIcon = LoadBitmapW(AppState.Instance, MAKEINTRESOURCEW(202));
    AppState.EntryIcon = LoadBitmapW(AppState.Instance, MAKEINTRESOURCEW(203));
    ASSERT_TRUE(AppState.CollapsedIcon && AppState.ExpandedIcon && AppState.EntryIcon);
    ViewHolder view(LaidOut(canvas.dc, StoredShapeToc()));
    ExpandToChapter(view.view, 15);
    const COLORREF colourBefore = SetTextColor(canvas.dc, 0x00123456);
    ASSERT_EQ(PaintOutline(view.view, true), 0);
    EXPECT_EQ(view->VisibleLines, 8);
    EXPECT_EQ(GetTextColor(canvas.dc), 0x00123456u);
    SetTextColor(canvas.dc, colourBefore);

    auto inkIn = [&](const OutlineLine& line, int y, COLORREF colour) {
        for (int py = y; py < y + line.Height; ++py)
            for (int px = line.X; px < line.X + line.Width; ++px)
                if (GetPixel(canvas.dc, px, py) == colour) return true;
        return false;
    };
    EXPECT_TRUE(inkIn(view->Lines[0], 20, 0x00FF0000));   // book header: blue
    const OutlineLine& entry = view->Lines[LineOf(view.view, ChapterWord(15))];
    EXPECT_TRUE(inkIn(entry, 40, 0x00000000));
    EXPECT_FALSE(inkIn(entry, 40, 0x00FF0000));

    // Icons sit 4 pixels right of the text, centred on the line: the plus's upright stroke shows
    // on a collapsed header and goes when it expands.
    const OutlineLine& header = view->Lines[0];
    const int iconLeft = header.X + header.Width + 4, iconTop = 20;
    EXPECT_EQ(GetPixel(canvas.dc, iconLeft, iconTop), 0x000000u);   // frame corner
    EXPECT_EQ(GetPixel(canvas.dc, iconLeft + 4, iconTop + 2), 0x000000u);
    ToggleSection(view.view, 0);
    EXPECT_EQ(GetPixel(canvas.dc, iconLeft + 4, iconTop + 2), 0xFFFFFFu);
    EXPECT_EQ(GetPixel(canvas.dc, iconLeft + 4, iconTop + 4), 0x000000u);   // the minus

    // Scrolled past everything shown: the first line goes back to the last useful one.
    view->FirstLine = 400;
    PaintOutline(view.view, true);
    EXPECT_EQ(view->FirstLine, view->MaxFirstLine);

    DeleteObject(AppState.CollapsedIcon);
    DeleteObject(AppState.ExpandedIcon);
    DeleteObject(AppState.EntryIcon);
    AppState.CollapsedIcon = AppState.ExpandedIcon = AppState.EntryIcon = nullptr;
}
