// What a screen reader is told: the chapter's reading text with its caret and selection, the standard
// controls, the parts a window draws itself, menu items, and the main window's document, read through
// the same accessibility interfaces the desktop's bridge reads.
#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <memory>
#include "app/app.h"
#include "platform/controls.h"
#include "platform/bidiedit.h"
#include "platform/bridge.h"
#include "support.h"
#include "tests/view_fixture.h"
#include "view/reading_text.h"

using namespace fixture;

namespace {

// "^" in a fixture is the qamats code, which follows its letter in reading order.
std::string Pointed(std::string reading) {
    // The string is taken by value, so the caller's literal stays untouched while each '^' in the
    // copy is replaced in place.
    for (char& c : reading)
        if (c == '^') c = 0x16;
    return reading;
}

// Titles "bgd" and "prq a"; verses a, b (pointed, ending a paragraph) and c, the last long enough to wrap.
Chapter Sample() {
    Chapter c;
    c.Titles("bgd", "prq a");
    c.Rtl(BodyStyle, BodySecondByte, "a bc de:");
    c.Rtl(BodyStyleParagraphEnd, BodySecondByte, Pointed("b fg^ hi-jk:"));
    c.Rtl(BodyStyle, BodySecondByte, "c lm no pq rs tu vw xy za bc de fg hi jk lm:");
    return c;
}

class ReadingText : public testing::Test {
protected:
    void SetUp() override {
        // The face is set before the view is built and laid out, so the rows the tests walk, and
        // where the last verse wraps, come from this face.
        UseFixedFace(12);
        v = std::make_unique<ViewOnCanvas>(10, 10, 120, 200);
        // An ASSERT in SetUp ends the test at once if layout fails, so no test body reaches a
        // half-built v->view.
        ASSERT_EQ(v->Layout(chapter), ViewOk);
    }
    ReadingTextRec Read() const {
        // The record starts zeroed, so a failed read still returns empty text and zero offsets
        // while EXPECT_TRUE reports it.
        ReadingTextRec r{};
        EXPECT_TRUE(ChapterReadingText(v->view, &r));
        return r;
    }
    // The offset of the k-th code read in record n.
    uint16_t At(int n, int k) const {
        // The text is zero-terminated and stored in the reverse of reading order, so the code read
        // first is the last byte. For record 2, "a bc de:" (8 codes), At(2,2) is the 'b' (read
        // after 'a' and the space), stored at start+5.
        const uint16_t start = chapter.TextOffset(n);
        const size_t length = strlen(reinterpret_cast<const char*>(chapter.bytes.data() + start));
        return uint16_t(start + length - 1 - k);
    }
    // Declared before v, so the chapter exists when SetUp lays it out.
    Chapter chapter = Sample();
    std::unique_ptr<ViewOnCanvas> v;
};

TEST_F(ReadingText, OneVerseALineInReadingOrderWithItsPointsAndNoTitles) {
    // Each verse is one line, and the lines are joined by newlines with none after the last; the
    // two titles do not appear.
    const std::u16string want = H("a bc de:\nb fg^ hi-jk:\nc lm no pq rs tu vw xy za bc de fg hi jk lm:");
    EXPECT_EQ(Read().Text, want);
    // The same text whatever the screen does: another width, Reverse, the points hidden.
    ResizeView(v->view, 300, 200);
    // AppState is global, so each flag set here is cleared again before the next check and cannot
    // leak into later tests.
    AppState.Flags |= ReverseBit;
    EXPECT_EQ(Read().Text, want);
    AppState.Flags &= ~ReverseBit;
    AppState.HidePoints = true;
    EXPECT_EQ(Read().Text, want);
    AppState.HidePoints = false;
    // It is what Copy gives for the whole chapter, before Copy's reference line.
    ASSERT_TRUE(SelectChapter(v->view));
    WCHAR* copied = SelectionText(v->view);
    ASSERT_NE(copied, nullptr);
    // Copy adds a reference line after the verses, so only the first want.size()+1 units are
    // compared: the verses and the newline before the reference.
    EXPECT_EQ(std::u16string(copied).substr(0, want.size() + 1), want + u'\n');
    // The caller owns the copied buffer and releases it with free.
    free(copied);
}

TEST_F(ReadingText, TheCaretIsWhereTheTopLineStartsOrAtTheMatch) {
    EXPECT_EQ(Read().Caret, 0) << "the titles on top: the text's start";
    const std::u16string text = Read().Text;
    // Each row of the last verse on top in turn: the caret stands where that row's words start.
    int rows = 0;
    for (int line = 0; line < v->view->DisplayLines; ++line) {
        v->view->FirstLine = uint16_t(line);
        v->view->HoldsPlace = false;
        const LineEntry& row = *[&] {
            int d = 0;
            const LineEntry* r = v->view->Lines;
            while (r->Style != 0 && d + ((r->Style & StyleExtraLine) ? 2 : 1) <= line)
                d += (r++->Style & StyleExtraLine) ? 2 : 1;
            return r;
        }();
        if (row.Style != BodyStyle || row.Hang != 0) continue;   // rows after a verse's first
        const std::u16string words = H(RowReading(v->view, row));
        // The row's leading spaces are skipped, and its first two codes are the key looked up in
        // the reading text.
        const size_t first = words.find_first_not_of(u' ');
        ASSERT_NE(first, std::u16string::npos);
        // The search starts at the last verse because its words "bc", "de" and others also occur
        // earlier; a search from the start would find verse a's copy.
        EXPECT_EQ(size_t(Read().Caret), text.find(words.substr(first, 2), text.find(H("c lm")))) << "row " << line;
        ++rows;
    }
    // At least two rows are expected because the last verse wraps in the 120-wide view.
    EXPECT_GE(rows, 2) << "the last verse wraps onto rows of its own";
    // A verse's first row: the caret at its number.
    v->view->FirstLine = 0;
    ASSERT_EQ(ShowPlace(v->view, 3u << 16), 1);
    EXPECT_EQ(size_t(Read().Caret), text.find(H("b fg")));
    // A highlighted match: the caret at its first code in reading order.
    v->view->MatchStart = At(3, 4);   // "hi-jk:" read from its end: "j" is read after "hi-"
    // Read codes 2 to 4 of record 3 are 'f', 'g' and '^'. Stored in reverse, they run from At(3,4)
    // up to At(3,2), so the end is one past At(3,2) and the range ascends. The first of them read
    // is 'f'.
    v->view->MatchEnd = uint16_t(At(3, 2) + 1);
    EXPECT_EQ(size_t(Read().Caret), text.find(H("fg")));
}

TEST_F(ReadingText, TheSelectionCoversTheSelectedWords) {
    const std::u16string text = Read().Text;
    struct Case {
        // Each end is given as (record, code index in reading order) and turned into a stored
        // offset by At.
        int n1, k1, n2, k2;
        std::u16string want;
        const char* what;
    } cases[] = {
        {2, 2, 2, 3, H("bc"), "one word"},
        {3, 2, 3, 4, H("fg^"), "a word with its point"},
        {2, 2, 3, 4, H("bc de:\nb fg^"), "across a verse's end: the next verse's number and words"},
        {0, 0, 2, 2, H("a bc"), "from the titles: from the text's start"},
    };
    for (const auto& c : cases) {
        // At gives earlier-read codes higher offsets, so the two ends may arrive in either storage
        // order; the checks only require the reported start not to pass the end.
        SelectWords(v->view, At(c.n1, c.k1), At(c.n2, c.k2), false);
        const ReadingTextRec r = Read();
        ASSERT_LE(r.SelectionStart, r.SelectionEnd) << c.what;
        // The reported offsets index the same reading text that Read().Text returns.
        EXPECT_EQ(text.substr(size_t(r.SelectionStart), size_t(r.SelectionEnd - r.SelectionStart)), c.want) << c.what;
    }
    ClearSelection(v->view);
    const ReadingTextRec none = Read();
    // An empty selection is reported as equal start and end; where it sits is not checked.
    EXPECT_EQ(none.SelectionStart, none.SelectionEnd);
}

// ---- The platform's interfaces ---------------------------------------------------------------------------

QAccessibleInterface* Of(HWND w) { return QAccessible::queryAccessibleInterface(PlatformWindow(w)->widget); }

// These are shared by every Accessible test and cleared in SetUp. g_points holds the notification
// code for WM_COMMAND and the packed point for a click.
std::vector<UINT> g_messages;
std::vector<LPARAM> g_points;

// A window that draws two buttons of its own inside a group, and records what reaches it.
LRESULT PartsProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_GETOBJECT) {
        // For WM_GETOBJECT, lp carries the ACCINFO the window fills. The group is pushed first, so
        // it is part 0, and each key's parent of 0 names it.
        auto* info = reinterpret_cast<ACCINFO*>(lp);
        ACCELEMENT group;
        group.role = ROLE_SYSTEM_GROUPING;
        group.name = u"Keys";
        group.rect = RECT{0, 0, 100, 20};
        info->parts.push_back(group);
        for (int i = 0; i < 2; ++i) {
            ACCELEMENT key;
            key.role = ROLE_SYSTEM_PUSHBUTTON;
            key.parent = 0;
            key.name = i ? u"\u05D1" : u"\u05D0";
            // The keys are 40 wide at x 0 and x 50, so the second key's centre is (50+20, 10) =
            // (70, 10), the point the tap test expects.
            key.rect = RECT{i * 50, 0, i * 50 + 40, 20};
            info->parts.push_back(key);
        }
        return TRUE;
    }
    if (msg == WM_COMMAND || msg == WM_LBUTTONDOWN) {
        g_messages.push_back(msg);
        // Only commands and clicks are recorded, so the counts tested below ignore any other
        // traffic.
        g_points.push_back(msg == WM_COMMAND ? LPARAM(HIWORD(wp)) : lp);
    }
    return DefWindowProcW(w, msg, wp, lp);
}

class Accessible : public testing::Test {
protected:
    void SetUp() override {
        // The standard classes must be registered before Child creates EDIT, LISTBOX, BUTTON,
        // STATIC or BIDIEDIT windows.
        RegisterStandardControls();
        WNDCLASSW wc{};
        wc.lpfnWndProc = PartsProc;
        wc.lpszClassName = u"AccessibleTestWindow";
        RegisterClassW(&wc);
        // A popup with no owner, whose caption "Test" is later read back as its accessible name.
        window = CreateWindowExW(0, u"AccessibleTestWindow", u"Test", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        // The globals are cleared after the window exists, so only messages a test provokes are
        // counted.
        g_messages.clear();
        g_points.clear();
    }
    void TearDown() override { DestroyWindow(window); }
    HWND Child(LPCWSTR cls, LPCWSTR text, DWORD style, int id) {
        // Each id gets its own row, y = 10 + 20 × id, and the id is also the control id: id 1 sits
        // at y 30 and id 4 at y 90.
        return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10 + 20 * id, 100, 18, window,
                               reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
    }
    HWND window = nullptr;
};

TEST_F(Accessible, EditBoxesGiveTheirTextInReadingOrderNamedByTheirLabel) {
    Child(u"STATIC", u"&Search", SS_LEFT, 1);
    HWND edit = Child(u"EDIT", u"", WS_BORDER, 2);
    Child(u"STATIC", u"Reference", SS_LEFT, 3);
    HWND bidi = Child(kBidiEditClass, u"", WS_BORDER, 4);
    SetWindowTextW(edit, u"\u05D2\u05D1\u05D0");   // stored leftmost first: read, it is alef bet gimel
    SendMessageW(edit, EM_SETSEL, 1, 2);           // the bet
    SetWindowTextW(bidi, u"\u05D0\u05D1 3");
    // An empty selection at 4 puts the caret at the end of the four-unit text.
    SendMessageW(bidi, EM_SETSEL, 4, 4);

    QAccessibleInterface* e = Of(edit);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->role(), QAccessible::EditableText);
    EXPECT_EQ(e->text(QAccessible::Name), QStringLiteral("Search")) << "the label before it, without its mnemonic";
    EXPECT_TRUE(e->state().editable);
    QAccessibleTextInterface* t = e->textInterface();
    ASSERT_NE(t, nullptr);
    // Read back in reading order, the stored gimel-bet-alef comes out as alef-bet-gimel; bet is in
    // the middle either way, so the selection 1..2 still covers it.
    EXPECT_EQ(t->text(0, t->characterCount()), QString::fromUtf16(u"\u05D0\u05D1\u05D2"));
    int start = -1, end = -1;
    ASSERT_EQ(t->selectionCount(), 1);
    t->selection(0, &start, &end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 2);
    EXPECT_EQ(t->cursorPosition(), 1) << "the caret at the stored end of the selection, in reading order";

    QAccessibleInterface* b = Of(bidi);
    ASSERT_NE(b, nullptr);
    // "Reference" (id 3, y 70) is the label just above the bidi box (y 90); "&Search" (id 1) is
    // only the first one made.
    EXPECT_EQ(b->text(QAccessible::Name), QStringLiteral("Reference")) << "the nearest label, not the first";
    // The whole text is asked for with an end of -1, as the expectation shows.
    EXPECT_EQ(b->textInterface()->text(0, -1), QString::fromUtf16(u"\u05D0\u05D1 3"));
    EXPECT_EQ(b->textInterface()->cursorPosition(), 4);
    EXPECT_EQ(b->textInterface()->selectionCount(), 0);
}

TEST_F(Accessible, ListsButtonsAndLabels) {
    HWND list = Child(u"LISTBOX", u"Size", WS_BORDER | LBS_NOTIFY, 1);
    for (LPCWSTR s : {u"10", u"12", u"14"}) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // Index 1 is "12", the one item whose selected state is expected true below.
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    HWND push = Child(u"BUTTON", u"Apply", BS_PUSHBUTTON, 2);
    HWND radio = Child(u"BUTTON", u"224", BS_AUTORADIOBUTTON, 3);
    SendMessageW(radio, BM_SETCHECK, BST_CHECKED, 0);
    HWND label = Child(u"STATIC", u"Plain words", SS_LEFT, 4);

    QAccessibleInterface* l = Of(list);
    EXPECT_EQ(l->role(), QAccessible::List);
    EXPECT_EQ(l->text(QAccessible::Name), QStringLiteral("Size")) << "its own text names it";
    ASSERT_EQ(l->childCount(), 3);
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* item = l->child(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->state().selected, i == 1) << i;
        EXPECT_EQ(item->parent(), l);
        EXPECT_EQ(l->indexOfChild(item), i);
    }
    EXPECT_EQ(l->child(2)->text(QAccessible::Name), QStringLiteral("14"));

    EXPECT_EQ(Of(push)->role(), QAccessible::Button);
    EXPECT_EQ(Of(push)->text(QAccessible::Name), QStringLiteral("Apply"));
    EXPECT_EQ(Of(radio)->role(), QAccessible::RadioButton);
    EXPECT_TRUE(Of(radio)->state().checked);
    EXPECT_FALSE(Of(push)->state().checked);
    EXPECT_EQ(Of(label)->role(), QAccessible::StaticText);
    EXPECT_EQ(Of(label)->text(QAccessible::Name), QStringLiteral("Plain words"));

    // Pressing the button is a click: its window hears BN_CLICKED.
    Of(push)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The click reaches the parent only once queued messages run; exactly one WM_COMMAND must
    // arrive.
    RunMessagesFor(window, 50);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], WM_COMMAND);
}

TEST_F(Accessible, PartsAWindowDrawsItselfSitInItsTreeAndTakeTaps) {
    QAccessibleInterface* w = Of(window);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->role(), QAccessible::Window) << "a top-level window without an owner";
    EXPECT_EQ(w->text(QAccessible::Name), QStringLiteral("Test")) << "named by its caption";
    // The keys are nested under the group, so the window itself shows a single child.
    ASSERT_EQ(w->childCount(), 1) << "the group; the keys sit inside it";
    QAccessibleInterface* group = w->child(0);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->parent(), w);
    ASSERT_EQ(group->childCount(), 2);
    QAccessibleInterface* bet = group->child(1);
    EXPECT_EQ(bet->text(QAccessible::Name), QString::fromUtf16(u"\u05D1"));
    EXPECT_EQ(bet->parent(), group);
    EXPECT_EQ(group->indexOfChild(bet), 1);
    // The same pointer is returned on each call, which is what lets the parent() and indexOfChild
    // comparisons above work.
    EXPECT_EQ(w->child(0), group) << "the same interface every time";
    EXPECT_EQ(bet->rect().size(), QSize(40, 20));
    ASSERT_NE(bet->actionInterface(), nullptr);
    bet->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    RunMessagesFor(window, 50);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], UINT(WM_LBUTTONDOWN));
    // The press arrives as a WM_LBUTTONDOWN whose point is the centre of the key's rect.
    EXPECT_EQ(g_points[0], MAKELPARAM(70, 10)) << "a tap at the key's centre";
}

TEST(AccessibleMenus, ItemsAreNamedWithoutTheirKeyWhichIsTheirBinding) {
    QMenu menu(QStringLiteral("&File"));
    QAction* about = menu.addAction(QStringLiteral("&About\tF1"));
    QAction* plain = menu.addAction(QStringLiteral("Re&verse"));
    // "&&" is a literal ampersand, so the name keeps one '&', while a single '&' marks a mnemonic
    // and is dropped.
    QAction* amp = menu.addAction(QStringLiteral("Salt && Pepper"));
    // Runs before any item interface is queried, and the test then expects the menu to hand out
    // exactly these per-action interfaces.
    PlatformDescribeMenuItems(&menu);
    struct Case {
        QAction* action;
        const char* name;
        const char* key;
    } cases[] = {
        {about, "About", "F1"},
        {plain, "Reverse", ""},
        {amp, "Salt & Pepper", ""},
    };
    QAccessibleInterface* m = QAccessible::queryAccessibleInterface(&menu);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->text(QAccessible::Name), QStringLiteral("File")) << "a popup is named by its title";
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* item = m->child(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item, QAccessible::queryAccessibleInterface(cases[i].action)) << "the menu hands out ours";
        EXPECT_EQ(item->role(), QAccessible::MenuItem);
        EXPECT_EQ(item->text(QAccessible::Name), QString::fromUtf8(cases[i].name));
        EXPECT_EQ(item->text(QAccessible::Accelerator), QString::fromUtf8(cases[i].key));
        const QStringList keys =
            item->actionInterface()->keyBindingsForAction(QAccessibleActionInterface::pressAction());
        // A menu item with no key has an empty binding list, which joins to "", matching the empty
        // key in its case.
        EXPECT_EQ(keys.join(u','), QString::fromUtf8(cases[i].key));
    }
    EXPECT_TRUE(about->shortcut().isEmpty()) << "no key is bound in the toolkit: it would act twice";
}

// The real main window in this process: its reading view is a document named by the chapter.
class MainDocument : public testing::Test {
protected:
    void SetUp() override {
        const std::string dir = MakeTempDir();
        // The registry path is set before StartInstance, so the window starts from the settings
        // written just below.
        setenv("VELLORA_REGISTRY", (dir + "/registry.reg").c_str(), 1);
        // The divisions hidden: the document is then exactly what Copy gives (with them shown it has the
        // headings' and aliyot's lines too, tested with the portions).
        WriteFile(dir + "/registry.reg",
                  RegistryWith("\"FontName\"=\"Vellora Fixed Test\"\n\"FontSize\"=dword:0000000a\n"
                               "\"ShowDivisions\"=dword:00000000\n"));
        // Every character measures 10, so the layout of the 300×400 window does not depend on
        // installed fonts.
        SetFixedTestFontMetrics(10, [](WCHAR) { return 10; });
        // RecordBox is installed in the second slot and every other slot is null; TearDown removes
        // the hooks again.
        static const DriverHooks hooks = {nullptr, RecordBox, nullptr, nullptr, nullptr, nullptr};
        SetDriverHooks(&hooks);
        HINSTANCE instance = AppState.Instance;
        // Earlier tests change the global state, so it is reset to defaults, keeping only the
        // instance handle that StartInstance uses.
        AppState = AppStateRec{};
        AppState.Instance = instance;
        window = StartInstance(SW_SHOW);
        ASSERT_NE(window, nullptr);
        MoveWindow(window, 0, 0, 300, 400, TRUE);
    }
    void TearDown() override {
        if (window && IsWindow(window)) DestroyWindow(window);
        MSG msg;
        // After the window is destroyed, messages are pumped until GetMessageW stops returning
        // positive, so nothing queued for it spills into the next test.
        if (window)
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
        SetDriverHooks(nullptr);
    }
    QAccessibleInterface* Document() {
        QAccessibleInterface* main = Of(window);
        // Returns the first child of the main window whose role is Document, or nullptr if there
        // is none or the window has no interface.
        for (int i = 0; main && i < main->childCount(); ++i)
            if (main->child(i) && main->child(i)->role() == QAccessible::Document) return main->child(i);
        return nullptr;
    }
    // The chapter's name as the window's title gives it ("<name> – Vellora").
    QString TitleName() {
        WCHAR title[128] = {};
        GetWindowTextW(window, title, 128);
        // Keeps the part before " – ", so "Name – App" gives "Name"; a title without the dash is
        // returned whole.
        return QString::fromUtf16(title).section(QString::fromUtf16(u" \u2013 "), 0, 0);
    }
    HWND window = nullptr;
};

TEST_F(MainDocument, TheChapterAsCopyGivesItNamedByTheTitleAndFollowingTheReader) {
    QAccessibleInterface* doc = Document();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->text(QAccessible::Name), TitleName());
    EXPECT_FALSE(TitleName().isEmpty());
    EXPECT_TRUE(doc->state().readOnly);
    QAccessibleTextInterface* t = doc->textInterface();
    ASSERT_NE(t, nullptr);
    const QString text = t->text(0, -1);
    EXPECT_EQ(t->cursorPosition(), 0);
    EXPECT_EQ(t->selectionCount(), 0);

    // Select All and Copy: the verses, then the reference; the selection is the whole text.
    SendMessageW(window, WM_COMMAND, CmdSelectAll, 0);
    WCHAR* copied = SelectionText(AppState.View);
    ASSERT_NE(copied, nullptr);
    // Copy adds the reference after a newline, so the document's text must be a prefix of the
    // copy.
    EXPECT_TRUE(QString::fromUtf16(copied).startsWith(text + u'\n'));
    free(copied);
    int start = -1, end = -1;
    ASSERT_EQ(t->selectionCount(), 1);
    t->selection(0, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, text.size());
    // Escape clears the selection, which the document must reflect at once.
    SendMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(t->selectionCount(), 0);

    // A page down: the caret goes where the new top line starts, the start of a word.
    SendMessageW(window, WM_KEYDOWN, VK_NEXT, 0);
    const int caret = t->cursorPosition();
    EXPECT_GT(caret, 0);
    ASSERT_LT(caret, text.size());
    // The new top line starts after a space or a newline, so the caret sits at the start of a
    // word.
    EXPECT_TRUE(caret == 0 || text[caret - 1] == u' ' || text[caret - 1] == u'\n') << caret;

    // The next chapter: another name and text, the caret at its top.
    SendMessageW(window, WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(doc->text(QAccessible::Name), TitleName());
    EXPECT_NE(t->text(0, -1), text);
    EXPECT_EQ(t->cursorPosition(), 0);
}

}   // namespace
