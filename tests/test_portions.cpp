// The weekly portions, aliyot and paragraph breaks: the compiled side table against the source files,
// the book compiler's checks of portions.tsv, reading portion names in Go To, and the page's heading
// rows, aliyah names and paragraph marks in the layout.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "support.h"
#include "view_fixture.h"
#include "book/portions.h"
#include "book/reference.h"
#include "book/store.h"
#include "core/palette.h"
#include "platform/utf8.h"
#include "resources/tables.h"
#include "search/findnext.h"
#include "view/reading_text.h"

namespace {

const std::string kSource = VELLORA_BOOK_SOURCE_DIR;

// The reader's number of each book's first chapter, from books.tsv.
std::vector<int> FirstChapters() {
    std::vector<int> first;
    int chapters = 0;
    for (const auto& b : ReadTsv(kSource + "/books.tsv")) {
        first.push_back(chapters + 1);
        chapters += std::stoi(b[2]);
    }
    return first;
}

std::string Utf8(const WCHAR* s) { return ToUtf8(s); }

// "12:3" of a book -> the reader's chapter and the verse.
VersePlace PlaceIn(const std::vector<int>& first, int book, const std::string& text) {
    const size_t colon = text.find(':');
    return {uint16_t(first[size_t(book - 1)] + std::stoi(text.substr(0, colon)) - 1),
            uint16_t(std::stoi(text.substr(colon + 1)))};
}

// The number of the portion whose English name (as portions.tsv gives it) is this.
int PortionNamed(const char* english) {
    const DivisionTable* t = Divisions();
    for (int k = 0; k < t->PortionCount; ++k)
        if (Utf8(t->Portions[k].EnglishName) == english) return t->Portions[k].Number;
    ADD_FAILURE() << "no portion " << english;
    return -1;
}

}   // namespace

// Every portion, its names and the first and last verse of each aliyah and the maftir, as portions.tsv
// has them; every verse's paragraph break as text.tsv's para column has it.
TEST(Portions, SideTableMatchesTheSourceFiles) {
    if (!kBookIsReal) GTEST_SKIP() << "the sample book has generated portions";
    const auto portions = ReadTsv(kSource + "/portions.tsv");
    const std::vector<int> first = FirstChapters();
    const DivisionTable* t = Divisions();
    ASSERT_EQ(t->PortionCount, int(portions.size()));
    ASSERT_EQ(t->PortionCount, 54);
    for (const auto& row : portions) {
        const PortionRec* p = PortionByNumber(std::stoi(row[0]));
        ASSERT_NE(p, nullptr) << row[0];
        EXPECT_EQ(Utf8(p->HebrewName), row[1]);
        EXPECT_EQ(Utf8(p->EnglishName), row[2]);
        EXPECT_EQ(p->Book, std::stoi(row[3]));
        for (int a = 0; a < 8; ++a) {
            const std::string& range = row[size_t(4 + a)];
            const VerseRange& r = p->Aliyot[a];
            if (range.empty()) {
                EXPECT_EQ(r.First.Chapter, 0) << row[2] << " has no maftir";
                continue;
            }
            const size_t dash = range.find('-');
            const VersePlace f = PlaceIn(first, p->Book, range.substr(0, dash)),
                             l = PlaceIn(first, p->Book, range.substr(dash + 1));
            EXPECT_TRUE(r.First.Chapter == f.Chapter && r.First.Verse == f.Verse && r.Last.Chapter == l.Chapter &&
                        r.Last.Verse == l.Verse)
                << row[2] << " aliyah " << a + 1 << " " << range;
        }
    }
    int open = 0, closed = 0;
    for (const auto& v : ReadTsv(kSource + "/text.tsv")) {
        const uint16_t chapter = uint16_t(first[size_t(std::stoi(v[0]) - 1)] + std::stoi(v[1]) - 1);
        const std::string para = v.size() > 4 ? v[4] : "";
        const uint8_t kind = ParagraphAfter(chapter, uint16_t(std::stoi(v[2])));
        EXPECT_EQ(kind, para.empty() ? 0 : uint8_t(para[0])) << v[0] << " " << v[1] << ":" << v[2];
        open += kind == ParagraphOpen;
        closed += kind == ParagraphClosed;
    }
    EXPECT_EQ(open, 292);
    EXPECT_EQ(closed, 391);
}

// Whatever the book: every verse of every chapter lies in exactly one aliyah, in reading order, and the
// divisions start where the table says. The sample book's portions say they are samples.
TEST(Portions, AliyotCoverEveryVerseOnceInOrder) {
    const DivisionTable* t = Divisions();
    ASSERT_GT(t->PortionCount, 0);
    if (!kBookIsReal) {
        EXPECT_EQ(Utf8(t->Portions[0].EnglishName), "Sample Portion A");
    }
    int lastPortion = 1, lastAliyah = 1, starts = 0;
    for (uint16_t chapter = 1; chapter <= kChapterCount; ++chapter) {
        uint8_t* text = LoadChapter(chapter, nullptr);
        ASSERT_NE(text, nullptr);
        uint16_t verses = 0;
        FindVerseRecord(text, 1, &verses);
        free(text);
        for (uint16_t verse = 1; verse <= verses; ++verse) {
            int aliyah = 0;
            const int portion = PortionOfVerse(chapter, verse, &aliyah);
            ASSERT_NE(portion, 0) << chapter << ":" << verse;
            const bool next = portion == lastPortion + 1 && aliyah == 1;
            const bool same = portion == lastPortion && (aliyah == lastAliyah || aliyah == lastAliyah + 1);
            ASSERT_TRUE(next || same || (chapter == 1 && verse == 1)) << chapter << ":" << verse;
            const DivisionStart d = DivisionAt(chapter, verse);
            if (d.Portion) {
                EXPECT_EQ(d.Portion, portion);
                ++starts;
            }
            if (aliyah != lastAliyah && !d.Portion) {
                EXPECT_EQ(d.Aliyah, aliyah) << chapter << ":" << verse;
            }
            lastPortion = portion;
            lastAliyah = aliyah;
        }
    }
    EXPECT_EQ(lastPortion, t->PortionCount);
    EXPECT_EQ(starts, t->PortionCount);
}

// Hebrew names with or without "פרשת", English names as commonly spelt, an aliyah after them; what
// names no portion is refused.
TEST(Portions, NamesInBothLanguagesWithAnAliyah) {
    if (!kBookIsReal) {
        int aliyah = -1;
        EXPECT_EQ(ParsePortion(u"Sample Portion C 2", &aliyah), 3);
        EXPECT_EQ(aliyah, 2);
        EXPECT_EQ(ParsePortion(u"\u05D3\u05D5\u05D2\u05DE\u05D4 \u05D9\u05D1", &aliyah), 3);   // דוגמה יב
        EXPECT_EQ(aliyah, 0);
        GTEST_SKIP() << "the rest are the real book's names";
    }
    struct Case {
        const char* text;
        const char* portion;   // its English name in portions.tsv; nullptr: none
        int aliyah;
    } cases[] = {
        {"וירא", "Vayera", 0},
        {"פרשת וירא", "Vayera", 0},
        {"פרשת כי תשא", "Ki Tisa", 0},
        {"לך לך", "Lech-Lecha", 0},
        {"לך-לך שני", "Lech-Lecha", 2},
        {"וַיֵּרָא", "Vayera", 0},   // pointed
        {"Vayera", "Vayera", 0},
        {"Vayeira", "Vayera", 0},
        {"VAYERA 3", "Vayera", 3},
        {"Noach", "Noach", 0},
        {"Noah", "Noach", 0},
        {"Lech Lecha", "Lech-Lecha", 0},
        {"Lekh Lekha", "Lech-Lecha", 0},
        {"Ki Tisa", "Ki Tisa", 0},
        {"Ki Tissa", "Ki Tisa", 0},
        {"Parashat Noach", "Noach", 0},
        {"Acharei Mot", "Achrei Mot", 0},
        {"Chaye Sarah", "Chayei Sara", 0},
        {"Behaalotecha", "Beha'alotcha", 0},
        {"Shelach", "Sh'lach", 0},
        {"Reeh", "Re'eh", 0},
        {"Bereishit", "Bereshit", 0},
        {"Vezot Haberachah", "Vezot Haberakhah", 0},
        {"וירא שלישי", "Vayera", 3},
        {"וירא ג", "Vayera", 3},
        {"נח 7", "Noach", 7},
        {"נח מפטיר", "Noach", kMaftir},
        {"Noach maftir", "Noach", kMaftir},
        {"תזריע ששי", "Tazria", 6},
        {"בא", "Bo", 0},
        {"וירא 8", nullptr, 0},
        {"וירא שמיני", nullptr, 0},
        {"Vayxyz", nullptr, 0},
        {"נח נח", nullptr, 0},
        {"פרשת", nullptr, 0},
        {"", nullptr, 0},
    };
    for (const Case& c : cases) {
        int aliyah = -1;
        const int portion = ParsePortion(FromUtf8(c.text).c_str(), &aliyah);
        if (!c.portion) {
            EXPECT_EQ(portion, 0) << c.text;
            continue;
        }
        EXPECT_EQ(portion, PortionNamed(c.portion)) << c.text;
        EXPECT_EQ(aliyah, c.aliyah) << c.text;
    }
}

// A book's name followed by a number stays a chapter; "פרשת" and names that are no book go to the
// portion's verse; what is neither keeps the message it had.
TEST(Portions, GoToReferencesBetweenBooksAndPortions) {
    if (!kBookIsReal) GTEST_SKIP() << "the names are the real book's";
    struct Case {
        const char* text;
        ReferenceStatus status;
        uint16_t chapter, verse;
        int portion, aliyah;
    } cases[] = {
        {"בראשית 3", ReferenceOk, 3, 0, 0, 0},
        {"בראשית", ReferenceOk, 1, 0, 0, 0},
        {"פרשת בראשית", ReferenceOk, 1, 1, 1, 0},
        {"בראשית שני", ReferenceOk, 2, 4, 1, 2},
        {"Genesis 18", ReferenceOk, 18, 0, 0, 0},
        {"וירא", ReferenceOk, 18, 1, 4, 0},
        {"Vayera 2", ReferenceOk, 18, 15, 4, 2},
        {"במדבר 7", ReferenceOk, 124, 0, 0, 0},
        {"Nasso 5", ReferenceOk, 124, 1, 35, 5},
        {"וזאת הברכה מפטיר", ReferenceNoVerse, 0, 0, 0, 0},
        {"Foo", ReferenceNoBook, 0, 0, 0, 0},
        // Two portions read together, joined as the title writes them or otherwise: the first one's start.
        {"Tazria-Metzora", ReferenceOk, 102, 1, 27, 0},
        {"Vayakhel-Pekudei", ReferenceOk, 85, 1, 22, 0},
        {"תזריע-מצרע", ReferenceOk, 102, 1, 27, 0},
        {"תזריע–מצרע", ReferenceOk, 102, 1, 27, 0},
        {"תזריע־מצרע", ReferenceOk, 102, 1, 27, 0},
        {"Tazria Metzora", ReferenceOk, 102, 1, 27, 0},
        {"מטות-מסעי", ReferenceOk, 147, 2, 42, 0},
        {"Acharei Mot-Kedoshim", ReferenceOk, 106, 1, 29, 0},
        {"נצבים וילך", ReferenceOk, 182, 9, 51, 0},
        {"Tazria-Metzora 3", ReferenceNoAliyah, 0, 0, 0, 0},
        // Full and defective spellings, and the Ashkenazi s for t.
        {"חוקת", ReferenceOk, 136, 1, 39, 0},
        {"בהעלותך", ReferenceOk, 125, 1, 36, 0},
        {"פנחס", ReferenceOk, 142, 10, 41, 0},
        {"בחקותי", ReferenceOk, 116, 3, 33, 0},
        {"Ki Sisa", ReferenceOk, 80, 11, 21, 0},
        {"Toldos 2", ReferenceOk, 26, 6, 6, 2},
        // Letters that are also numbers ("כי" 30, "תבא" 403) name a portion before a chapter.
        {"כי תבא", ReferenceOk, 179, 1, 50, 0},
        // A transliterated book name with a number is a chapter, as the Hebrew name is.
        {"Bereshit 3", ReferenceOk, 3, 0, 0, 0},
        {"Shemos 20", ReferenceOk, 70, 0, 0, 0},
        {"Devarim 5:3", ReferenceOk, 158, 3, 0, 0},
        {"Parashat Bereshit 3", ReferenceOk, 2, 20, 1, 3},
        // A portion followed by what is no aliyah.
        {"Vayera 8", ReferenceNoAliyah, 0, 0, 0, 0},
        {"וירא ח", ReferenceNoAliyah, 0, 0, 0, 0},
        {"Vayera 3:5", ReferenceNoAliyah, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        ReferenceRec r{};
        EXPECT_EQ(LookUpReference(FromUtf8(c.text).c_str(), 1, &r), c.status) << c.text;
        if (c.status != ReferenceOk) continue;
        EXPECT_EQ(r.Chapter, c.chapter) << c.text;
        EXPECT_EQ(r.Verse, c.verse) << c.text;
        EXPECT_EQ(r.Portion, c.portion) << c.text;
        EXPECT_EQ(r.Aliyah, c.aliyah) << c.text;
        if (c.verse) {
            EXPECT_NE(r.Offset, 0) << c.text;
        }
    }
    ReferenceRec r{};
    LookUpReference(u"Foo", 1, &r);
    EXPECT_EQ(std::u16string(r.Message), u"No book named \"Foo\".");
    LookUpReference(u"\u05D5\u05D9\u05E8\u05D0 \u05D7", 1, &r);   // וירא ח
    EXPECT_EQ(std::u16string(r.Message),
              u"Vayera is a weekly portion: it has seven aliyot and a maftir, 1 to 7 or \"maftir\" after its name.");
}

TEST(Portions, NamesAndHeadings) {
    WCHAR out[80];
    EXPECT_EQ(std::u16string(AliyahName(1)), u"\u05E8\u05D0\u05E9\u05D5\u05DF");
    EXPECT_EQ(std::u16string(AliyahName(kMaftir)), u"\u05DE\u05E4\u05D8\u05D9\u05E8");
    EXPECT_EQ(AliyahName(0), nullptr);
    EXPECT_EQ(AliyahName(9), nullptr);
    const PortionRec* p = PortionByNumber(1);
    const PortionRec* q = PortionByNumber(2);
    ASSERT_TRUE(p && q);
    PortionName(1, true, out, 80);
    EXPECT_EQ(std::u16string(out), std::u16string(p->HebrewName) + u"\u2013" + q->HebrewName);
    PortionHeading(1, false, out, 80);
    EXPECT_EQ(std::u16string(out), u"\u05E4\u05E8\u05E9\u05EA " + std::u16string(p->HebrewName));
    // The last portion has none after it to join.
    const int last = Divisions()->PortionCount;
    PortionName(last, true, out, 80);
    EXPECT_EQ(std::u16string(out), std::u16string(PortionByNumber(last)->HebrewName));
    PortionName(last + 1, false, out, 80);
    EXPECT_EQ(out[0], 0);
}

// A side table cut short or with portions out of order is refused whole.
TEST(Portions, DamagedSideTableIsRefused) {
    uint32_t size = 0;
    uint8_t* bytes = LoadChapter(DivisionsChapterNumber, nullptr, &size);
    ASSERT_NE(bytes, nullptr);
    static DivisionTable table;
    EXPECT_TRUE(ParseDivisionTable(bytes, size, &table));
    EXPECT_EQ(table.PortionCount, Divisions()->PortionCount);
    // (The store's buffer ends with two zero bytes after the table's own closing 0.)
    for (uint32_t cut : {0u, 3u, 40u, size / 2, size - 3}) {
        EXPECT_FALSE(ParseDivisionTable(bytes, cut, &table)) << cut;
        EXPECT_EQ(table.PortionCount, 0) << cut;
    }
    bytes[4] = 7;   // the first portion's number
    EXPECT_FALSE(ParseDivisionTable(bytes, size, &table));
    bytes[4] = 1;
    bytes[0] = 99;   // another format
    EXPECT_FALSE(ParseDivisionTable(bytes, size, &table));
    free(bytes);
}

// ---- The book compiler's checks ---------------------------------------------------------------------

namespace {

// A small book of the compiler's own shape: one book of two chapters, four verses each.
void WriteSmallBook(const std::string& dir) {
    WriteFile(dir + "/books.tsv", "1\t\u05D0\u05D1\t2\n");
    std::string text, accents, scroll;
    for (int c = 1; c <= 2; ++c)
        for (int v = 1; v <= 4; ++v) {
            const std::string place = "1\t" + std::to_string(c) + "\t" + std::to_string(v);
            text.append(place).append("\t\u05D0\u05B8\u05D1\u05B8\u05D0\u05C3\t\n");
            accents.append(place).append("\t\u05D0\u05B8\u05D1\u05B8\u0596\u05D0\u05C3\n");
            scroll.append(place).append("\t\u05D0\u05D1\u05D0\t\n");
        }
    WriteFile(dir + "/text.tsv", text);
    WriteFile(dir + "/accents.tsv", accents);
    WriteFile(dir + "/scroll.tsv", scroll);
    WriteFile(dir + "/ketiv.tsv", "");
}

}   // namespace

// Each fault of portions.tsv stops the compiler with the file, the line and what is wrong; a sound
// table passes its checks (the small book then fails only for having too few chapters).
TEST(Portions, CompilerNamesTheBadLine) {
    const std::string good1 =
        "1\t\u05D0\t\u0041 One\t1\t1:1-1:1\t1:2-1:2\t1:3-1:3\t1:4-1:4\t2:1-2:1\t2:2-2:2\t2:3-2:3\t2:3-2:3\n";
    const std::string good2 = "2\t\u05D1\tTwo\t1\t2:4-2:4\t2:4-2:4\t2:4-2:4\t2:4-2:4\t2:4-2:4\t2:4-2:4\t2:4-2:4\t\n";
    struct Case {
        std::string portions;
        const char* expected;   // in the compiler's message; nullptr: the portions pass
    } cases[] = {
        {good1 + "2\t\u05D1\tTwo\t1\t2:4-2:4\t\t\t\t\t\t\t\n", "portions.tsv:2: aliyah 2 is missing"},
        {"1\t\u05D0\tOne\t1\t1:1-1:1\t1:3-1:3\t1:4-1:4\t2:1-2:1\t2:2-2:2\t2:3-2:3\t2:4-2:4\t\n",
         "portions.tsv:1: aliyah 2 starts at 1:3, not where the one before ends (a gap from 1:2)"},
        {"1\t\u05D0\tOne\t1\t1:1-1:2\t1:2-1:3\t1:4-1:4\t2:1-2:1\t2:2-2:2\t2:3-2:3\t2:4-2:4\t\n",
         "portions.tsv:1: aliyah 2 starts at 1:2, not where the one before ends (an overlap; expected 1:3)"},
        {good1 + "2\t\u05D1\tTwo\t1\t2:4-2:5\t\t\t\t\t\t\t\n", "portions.tsv:2: aliyah 1: book 1 has no verse 2:5"},
        {good1, "portions.tsv:1: the aliyot end before the last verse of the text (2:4 is in none)"},
        {"1\t\u05D0\tOne\t1\t1:1-1:1\t1:2-1:2\t1:3-1:3\t1:4-1:4\t2:1-2:1\t2:2-2:2\t2:3-2:4\t2:2-2:4\n",
         "portions.tsv:1: the maftir must repeat the last verses of the seventh aliyah"},
        {std::string("3").append(good1, 1), "portions.tsv:1: portions must be numbered 1, 2, ... in order"},
        {good1 + "2\tTwo\tTwo\t1\t2:4-2:4\t2:4-2:4\t2:4-2:4\t2:4-2:4\t2:4-2:4\t2:4-2:4\t2:4-2:4\t\n",
         "portions.tsv:2: the Hebrew name must be unpointed Hebrew letters and spaces"},
        {good1 + "2\t\u05D1\tTwo\t9\t2:4-2:4\n", "portions.tsv:2: expected: number, Hebrew name"},
        {"1\t\u05D0\tOne\t1\t1:1-2:4\t2:4-2:4\t2:4-2:4\t2:4-2:4\t2:4-2:4\t2:4-2:4\t2:4-2:4\t\n",
         "portions.tsv:1: aliyah 2 starts at 2:4, not where the one before ends (an overlap; expected the end)"},
        {"1\t\u05D0\tOne\t1\t1:1-1:1\t1:2-1:2\t1:3-1:3\t1:4-1:4\t2:1-2:1\t2:2-2:2\t2:3-2:4\t2:4-2:4\n", nullptr},
    };
    for (const Case& c : cases) {
        const std::string dir = MakeTempDir();
        WriteSmallBook(dir);
        WriteFile(dir + "/portions.tsv", c.portions);
        const DriveResult r = RunBookCompiler(dir);
        EXPECT_EQ(r.exitCode, 1) << r.out;
        if (c.expected) {
            EXPECT_NE(r.out.find(dir + "/" + c.expected), std::string::npos) << "expected: " << c.expected << "\n"
                                                                             << r.out;
        } else {
            EXPECT_EQ(r.out.find("portions.tsv"), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("the books have 2 chapters, the reader shows 187"), std::string::npos) << r.out;
        }
    }
    // The paragraph column takes P, S or nothing.
    const std::string dir = MakeTempDir();
    WriteSmallBook(dir);
    WriteFile(dir + "/text.tsv", ReadFile(dir + "/text.tsv") + "1\t2\t5\t\u05D0\u05B8\u05D1\u05C3\tX\n");
    const DriveResult r = RunBookCompiler(dir);
    EXPECT_NE(r.out.find("text.tsv:9: para must be P, S or empty"), std::string::npos) << r.out;
}

// ---- The page ---------------------------------------------------------------------------------------

namespace {

using namespace fixture;

// The compiled chapter where portion 2 begins, laid out with the fixed face in a view of that width.
struct PortionPage {
    AppStateScope scope;
    uint16_t chapter = 0;
    uint16_t startVerse = 0;
    bool face = (UseFixedFace(16), true);   // before the view copies the font
    ViewOnCanvas page;
    PortionPage(int width, bool show) : page(10, 10, width, 600) {
        AppState.ShowDivisions = show;
        const VersePlace start = AliyahStart(PortionByNumber(2), 0);
        chapter = start.Chapter;
        startVerse = start.Verse;
        page.view->Chapter = chapter;
        EXPECT_EQ(LayoutChapter(page.view, LoadChapter(chapter, nullptr), 1), ViewOk);
    }
    const uint8_t* RecordOf(const LineEntry& row) const {
        const uint8_t* r = page.view->Text;
        while (!IsStreamEnd(r) && row.Offset > RecordText(r) - page.view->Text + RecordTextLength(r)) r = NextRecord(r);
        return r;
    }
    int Rows() const { return page.view->LineCount; }
    const LineEntry& Row(int i) const { return page.view->Lines[i]; }
};

}   // namespace

// A heading before the portion's first verse and an aliyah's name before each verse an aliyah begins
// with, each on a row of its own that belongs to that verse; the paragraph mark on each verse's last row
// with room for it on the line; none of it when the divisions are hidden.
TEST(PortionsPage, HeadingsLabelsAndMarksWhereTheTableSays) {
    for (int width : {180, 420}) {
        PortionPage shown(width, true);
        PortionPage hidden(width, false);
        ASSERT_NE(shown.chapter, 0);
        int headings = 0, labels = 0, marks = 0, expectedMarks = 0, expectedLabels = 0;
        uint16_t last = 0;
        FindVerseRecord(shown.page.view->Text, 1, &last);
        for (uint16_t v = 1; v <= last; ++v) {
            expectedMarks += ParagraphAfter(shown.chapter, v) != 0;
            expectedLabels += DivisionAt(shown.chapter, v).Aliyah != 0;
        }
        const TextAreaRec& a = shown.page.view->TextArea;
        for (int i = 0; i < shown.Rows(); ++i) {
            const LineEntry& row = shown.Row(i);
            const uint8_t* record = shown.RecordOf(row);
            const uint16_t verse = VerseOfRecord(record);
            if (row.Division != DivisionNone) {
                SCOPED_TRACE(verse);
                EXPECT_EQ(row.Count, 0);
                EXPECT_GE(row.X, a.Left);
                EXPECT_LE(row.X + row.Width, a.Left + a.Width);
                // The verse's own first row follows (after the heading, its aliyah's name may come).
                int next = i + 1;
                while (shown.Row(next).Division != DivisionNone) ++next;
                EXPECT_EQ(shown.RecordOf(shown.Row(next)), record);
                EXPECT_NE(shown.Row(next).Hang, 0) << "the verse's first row, with its number";
                const DivisionStart d = DivisionAt(shown.chapter, verse);
                if (row.Division == DivisionHeading) {
                    ++headings;
                    EXPECT_EQ(d.Portion, 2);
                    EXPECT_EQ(verse, shown.startVerse);
                    EXPECT_EQ(row.Style, HeadingStyle);
                } else {
                    ++labels;
                    EXPECT_NE(d.Aliyah, 0);
                    EXPECT_EQ(row.Style, LabelStyle);
                    // Right-aligned over the verse numbers, clear of them: a row of its own.
                    EXPECT_EQ(row.X + row.Width, a.Left + a.Width);
                }
                uint8_t codes[kDivisionCodes];
                EXPECT_GT(DivisionCodes(shown.page.view, row, codes, kDivisionCodes), 0);
                continue;
            }
            const bool lastRowOfVerse = i + 1 == shown.Rows() || shown.RecordOf(shown.Row(i + 1)) != record ||
                                        shown.Row(i + 1).Division != DivisionNone;
            const uint8_t kind = verse ? ParagraphAfter(shown.chapter, verse) : 0;
            EXPECT_EQ(row.Mark, lastRowOfVerse ? kind : 0) << "row " << i << " verse " << verse;
            if (row.Mark) {
                ++marks;
                // A space and the mark (10 + 4 pixels in the fixed face) fit left of the line.
                EXPECT_GE(row.X - 14, a.Left) << "verse " << verse;
            }
        }
        EXPECT_EQ(headings, 1);
        EXPECT_EQ(labels, expectedLabels);
        EXPECT_EQ(marks, expectedMarks);
        EXPECT_GT(marks, 0) << "a chapter with paragraph breaks";
        for (int i = 0; i < hidden.Rows(); ++i) {
            EXPECT_EQ(hidden.Row(i).Division, DivisionNone);
            EXPECT_EQ(hidden.Row(i).Mark, 0);
        }
        EXPECT_GE(shown.page.view->DisplayLines, hidden.page.view->DisplayLines + headings + labels);
    }
}

// A screen reader hears the divisions the page shows: the portion's heading and each aliyah's name on a
// line of their own just before their verse's line; hidden, the verses alone.
TEST(PortionsPage, TheReadingTextHasTheHeadingAndAliyahNamesOnLinesOfTheirOwn) {
    PortionPage shown(300, true);
    PortionPage hidden(300, false);
    ReadingTextRec with{}, without{};
    ASSERT_TRUE(ChapterReadingText(shown.page.view, &with));
    ASSERT_TRUE(ChapterReadingText(hidden.page.view, &without));
    auto split = [](const std::u16string& text) {
        std::vector<std::u16string> lines(1);
        for (char16_t u : text) {
            if (u == u'\n') lines.emplace_back();
            else lines.back().push_back(u);
        }
        return lines;
    };
    const std::vector<std::u16string> verses = split(without.Text);
    std::vector<std::u16string> expected;
    int divisions = 0;
    for (size_t i = 0; i < verses.size(); ++i) {
        const DivisionStart d = DivisionAt(shown.chapter, uint16_t(i + 1));
        if (d.Portion) {
            WCHAR heading[2 * kPortionNameUnits + 8] = {};
            PortionHeading(d.Portion, false, heading, int(std::size(heading)));
            expected.push_back(heading);
        }
        if (d.Aliyah) expected.push_back(AliyahName(d.Aliyah));
        divisions += (d.Portion != 0) + (d.Aliyah != 0);
        expected.push_back(verses[i]);
    }
    EXPECT_GE(divisions, 1) << "the chapter where a portion begins has its heading";
    EXPECT_EQ(split(with.Text), expected);
}

// Whichever way a chapter reaches the view, it shows that chapter's divisions: a verse opened from Find
// All's list while another portion's chapter is shown gets the rows a chapter opened directly gets.
TEST(PortionsPage, AVerseOpenedFromTheListShowsItsOwnChaptersDivisions) {
    PortionPage direct(300, true);
    PortionPage jumped(300, true);
    const uint16_t other = AliyahStart(PortionByNumber(3), 0).Chapter;
    ASSERT_NE(other, 0);
    ASSERT_NE(other, direct.chapter);
    ReadingView* view = jumped.page.view;
    ASSERT_EQ(LayoutBookChapter(view, other, LoadChapter(other, nullptr)), ViewOk);
    AppState.View = view;
    AppState.CurrentChapter = other;
    // A match on the first code of the portion's first verse.
    const uint8_t* first = FindVerseRecord(direct.page.view->Text, direct.startVerse, nullptr);
    ASSERT_NE(first, nullptr);
    const uint16_t at = uint16_t(RecordText(first) - direct.page.view->Text);
    ASSERT_EQ(ShowFoundMatch(direct.chapter, at, 1), 1);
    EXPECT_EQ(view->Chapter, direct.chapter);
    auto rows = [](const ReadingView* v) {
        std::vector<std::string> out;
        for (int i = 0; i < v->LineCount; ++i) {
            const LineEntry& row = v->Lines[i];
            if (row.Division || row.Mark)
                out.push_back(std::to_string(row.Offset) + ":" + std::to_string(row.Division) + "/" +
                              std::to_string(row.Mark));
        }
        return out;
    };
    EXPECT_EQ(rows(view), rows(direct.page.view));
    EXPECT_FALSE(rows(view).empty());
}

// The heading stands for the verse it comes before: the reading place of its line is the verse's, the
// verse's place brings the heading back on top, and hiding or showing the divisions keeps the place.
TEST(PortionsPage, HeadingsAreNoPartOfTheReadingPlace) {
    PortionPage p(300, true);
    ReadingView* view = p.page.view;
    int line = 0, heading = -1;
    for (int i = 0; i < p.Rows(); ++i) {
        if (p.Row(i).Division == DivisionHeading) heading = line;
        line += (p.Row(i).Style & StyleExtraLine) ? 2 : 1;
    }
    ASSERT_GE(heading, 0);
    // The verse's record index: titles first, then one record a verse.
    uint32_t index = 0;
    for (const uint8_t* r = view->Text; VerseOfRecord(r) != p.startVerse; r = NextRecord(r)) ++index;
    // Tall enough that the heading can come to the top.
    view->TextArea.Height = 40;
    ComputeMaxFirstLine(view);
    ASSERT_LE(heading, view->MaxFirstLine);
    view->FirstLine = uint16_t(heading);
    view->HoldsPlace = false;
    EXPECT_EQ(TopPlace(view), index << 16);
    EXPECT_EQ(VerseAtTop(view), p.startVerse);
    view->FirstLine = 0;
    ASSERT_TRUE(ShowPlace(view, index << 16));
    EXPECT_EQ(view->FirstLine, heading);
    AppState.ShowDivisions = false;
    RelayoutKeepingPlace(view);
    view->HoldsPlace = false;
    EXPECT_EQ(TopPlace(view), index << 16);
    AppState.ShowDivisions = true;
    RelayoutKeepingPlace(view);
    EXPECT_EQ(view->FirstLine, heading);
    // Search's scrolling never lands on a heading row.
    EXPECT_EQ(LineOfOffset(view, uint16_t(p.Row(0).Offset)), 0);
}

// Selecting the whole chapter copies the same text with the divisions shown as without them: no
// heading, no aliyah's name, no paragraph mark.
TEST(PortionsPage, CopyIsTheTextAlone) {
    std::u16string copied[2];
    for (bool show : {false, true}) {
        PortionPage p(300, show);
        ASSERT_TRUE(SelectChapter(p.page.view));
        WCHAR* text = SelectionText(p.page.view);
        ASSERT_NE(text, nullptr);
        copied[show] = text;
        free(text);
    }
    EXPECT_EQ(copied[0], copied[1]);
    EXPECT_EQ(copied[1].find(u"\u05E4\u05E8\u05E9\u05EA"), std::u16string::npos);
}

// The strongest ink's red value in a rectangle of the canvas: the darkest on a light page, the
// brightest on a dark one (the page's own value where nothing is drawn).
int Strongest(const Canvas& canvas, int left, int top, int right, int bottom, const PaletteRec& colours) {
    const bool dark = GetRValue(colours.Page) < 128;
    int strongest = GetRValue(colours.Page);
    for (int y = top; y < bottom; y++)
        for (int x = left; x < right; x++) {
            const int red = int(GetPixel(canvas.dc, x, y) & 0xFF);
            strongest = dark ? std::max(strongest, red) : std::min(strongest, red);
        }
    return strongest;
}

// Painted in light and in night colours: the heading in the heading's colour, the aliyot's names and the
// marks drawn but no stronger than their quieter colours, each where its row is.
TEST(PortionsPage, PaintsHeadingsLabelsAndMarks) {
    for (const PaletteRec* colours : {&LightPalette, &DarkPalette}) {
        SCOPED_TRACE(colours == &DarkPalette ? "dark" : "light");
        AppState.Colours = colours;
        const int page = GetRValue(colours->Page);
        // "No stronger than" a colour: no further from the page's value than it.
        auto atMost = [page](int ink, COLORREF limit) {
            return std::abs(ink - page) <= std::abs(int(GetRValue(limit)) - page);
        };
        PortionPage p(420, true);
        ReadingView* view = p.page.view;
        p.page.canvas.Clear(470, 650);
        ASSERT_EQ(PaintView(view, 1), ViewOk);
        int headings = 0, marks = 0;
        int y = view->TextArea.Top;
        for (int i = 0; i < p.Rows() && y + p.Row(i).Height <= view->TextArea.Top + view->TextArea.Height; ++i) {
            const LineEntry& row = p.Row(i);
            const Canvas& c = p.page.canvas;
            if (row.Division == DivisionHeading) {
                ++headings;
                EXPECT_EQ(Strongest(c, row.X, y, row.X + row.Width, y + row.Height, *colours),
                          GetRValue(colours->Heading));
            }
            if (row.Division == DivisionLabel) {
                const int ink = Strongest(c, row.X, y, row.X + row.Width, y + row.Height, *colours);
                EXPECT_NE(ink, page) << "drawn";
                EXPECT_TRUE(atMost(ink, colours->AliyahLabel)) << ink;
            }
            if (row.Mark) {
                ++marks;
                const int ink = Strongest(c, row.X - 14, y, row.X, y + row.Height, *colours);
                EXPECT_NE(ink, page) << "drawn";
                EXPECT_TRUE(atMost(ink, colours->ParagraphMark)) << ink;
                EXPECT_EQ(Strongest(c, row.X, y, row.X + row.Width, y + row.Height, *colours), GetRValue(colours->Text))
                    << "the verse in the text's colour";
            }
            y += row.Height * ((row.Style & StyleExtraLine) ? 2 : 1);
        }
        EXPECT_EQ(headings + marks > 0, true) << "the first screen shows the heading or a mark";
    }
    AppState.Colours = nullptr;
}

// A heading wider than the text area wraps between its words onto rows of its own, reading from its
// start, each within the area; a wide area keeps it on one row.
TEST(PortionsPage, AHeadingWiderThanTheAreaWrapsBetweenItsWords) {
    if (!kBookIsReal) GTEST_SKIP() << "the rows are those of the real book's one-word name";
    const PortionRec* p = PortionByNumber(2);
    ASSERT_NE(p, nullptr);
    const std::u16string word = u"\u05E4\u05E8\u05E9\u05EA";   // פרשת
    struct Case {
        int width;
        std::vector<std::u16string> rows;
    } cases[] = {
        {420, {word + u" " + p->HebrewName}}, {50, {word, p->HebrewName}},   // the letters are 10 pixels wide
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        PortionPage page(c.width, true);
        const TextAreaRec& a = page.page.view->TextArea;
        std::vector<std::u16string> rows;
        for (int i = 0; i < page.Rows(); ++i) {
            const LineEntry& row = page.Row(i);
            if (row.Division != DivisionHeading) continue;
            EXPECT_GE(row.X, a.Left);
            EXPECT_LE(row.X + row.Width, a.Left + a.Width);
            uint8_t codes[kDivisionCodes];
            const int n = DivisionCodes(page.page.view, row, codes, kDivisionCodes);
            std::u16string text;
            for (int k = n - 1; k >= 0; --k) text += codes[k] == 0x20 ? u' ' : char16_t(0x05D0 + codes[k] - 0x61);
            rows.push_back(text);
        }
        EXPECT_EQ(rows, c.rows);
    }
}
