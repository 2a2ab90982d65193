// The scroll's letters while the points are hidden: the compiler's check of scroll.tsv and ketiv.tsv, a
// verse made from its stored form and the written forms, and the real book against scroll.tsv.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "book/records.h"
#include "book/scroll.h"
#include "book/store.h"
#include "platform/utf8.h"
#include "resources/tables.h"
#include "search/findall.h"
#include "search/findnext.h"
#include "tests/support.h"
#include "tests/view_fixture.h"
#include "text/bookcode.h"
#include "text/logical.h"
#include "text/marks.h"
#include "view/reading_text.h"

namespace {

// ---- The book compiler's checks -------------------------------------------------------------------------

// One book of one chapter of two verses: "אָב־בָּא ׀ גַּד׃" and "דָּג הוּא׃", the second's הוּא written היא.
struct SmallBook {
    std::string scroll =
        "1\t1\t1\t\u05D0\u05D1 \u05D1\u05D0 \u05D2\u05D3\t\n1\t1\t2\t\u05D3\u05D2 \u05D4\u05D9\u05D0\t\n";
    std::string ketiv = "1\t1\t2\t2\t\u05D4\u05D5\u05BC\u05D0\t\u05D4\u05D9\u05D0\n";
    std::string accents;   // empty: the verses of text.tsv without marks
    bool withScroll = true;
};

// The small book with one file replaced ("" keeps it).
SmallBook Missing() {
    SmallBook b;
    b.withScroll = false;
    return b;
}

SmallBook With(const std::string& scroll, const std::string& ketiv = "", const std::string& accents = "") {
    SmallBook b;
    if (!scroll.empty()) b.scroll = scroll;
    if (!ketiv.empty()) b.ketiv = ketiv;
    b.accents = accents;
    return b;
}

DriveResult Compile(const SmallBook& b) {
    const std::string dir = MakeTempDir();
    const std::string verse1 = "\u05D0\u05B8\u05D1\u05BE\u05D1\u05BC\u05B8\u05D0 \u05C0 \u05D2\u05BC\u05B7\u05D3\u05C3";
    const std::string verse2 = "\u05D3\u05BC\u05B8\u05D2 \u05D4\u05D5\u05BC\u05D0\u05C3";
    WriteFile(dir + "/books.tsv", "1\t\u05D0\u05D1\t1\n");
    WriteFile(dir + "/text.tsv", "1\t1\t1\t" + verse1 + "\t\n1\t1\t2\t" + verse2 + "\t\n");
    WriteFile(dir + "/accents.tsv",
              b.accents.empty() ? "1\t1\t1\t" + verse1 + "\n1\t1\t2\t" + verse2 + "\n" : b.accents);
    if (b.withScroll) WriteFile(dir + "/scroll.tsv", b.scroll);
    WriteFile(dir + "/ketiv.tsv", b.ketiv);
    return RunBookCompiler(dir);
}

}   // namespace

// A scroll.tsv or ketiv.tsv that disagrees with text.tsv stops the compiler with the file's line; a sound
// pair passes (the small book then fails only for its chapter count).
TEST(Scroll, CompilerNamesTheBadLine) {
    const SmallBook sound;
    const std::string verse2 = "1\t1\t2\t\u05D3\u05D2 \u05D4\u05D9\u05D0\t\n";
    struct Case {
        const char* what;
        SmallBook book;
        const char* expected;   // nullptr: the scroll layer passes
    } cases[] = {
        {"sound", sound, nullptr},
        {"missing", Missing(), "scroll.tsv:0: cannot be read"},
        {"the read form kept",
         With("1\t1\t1\t\u05D0\u05D1 \u05D1\u05D0 \u05D2\u05D3\t\n1\t1\t2\t\u05D3\u05D2 \u05D4\u05D5\u05D0\t\n"),
         "scroll.tsv:2: Gen 1:2: not the verse of text.tsv with its written forms (they part at character 5)"},
        {"the maqaf kept", With("1\t1\t1\t\u05D0\u05D1\u05BE\u05D1\u05D0 \u05D2\u05D3\t\n" + verse2),
         "scroll.tsv:1: Gen 1:1: not the verse of text.tsv with its written forms (they part at character 3)"},
        {"the paseq kept", With("1\t1\t1\t\u05D0\u05D1 \u05D1\u05D0 \u05C0 \u05D2\u05D3\t\n" + verse2),
         "scroll.tsv:1: Gen 1:1: not the verse"},
        {"an upper dot lost",
         With("", "",
              "1\t1\t1\t\u05D0\u05B8\u05D1\u05C4\u05BE\u05D1\u05BC\u05B8\u05D0 \u05C0 \u05D2\u05BC\u05B7\u05D3\u05C3\n"
              "1\t1\t2\t\u05D3\u05BC\u05B8\u05D2 \u05D4\u05D5\u05BC\u05D0\u05C3\n"),
         "scroll.tsv:1: Gen 1:1: not the verse of text.tsv with its written forms (they part at character 3)"},
        {"a large letter beyond the verse", With("1\t1\t1\t\u05D0\u05D1 \u05D1\u05D0 \u05D2\u05D3\t7\n" + verse2),
         "scroll.tsv:1: Gen 1:1: large letters are numbers among the verse's letters"},
        {"verse order", With(verse2 + "1\t1\t1\t\u05D0\u05D1 \u05D1\u05D0 \u05D2\u05D3\t\n"),
         "scroll.tsv:1: expected Gen 1:1 here, as in text.tsv"},
        {"a written form at the wrong word", With("", "1\t1\t2\t1\t\u05D4\u05D5\u05BC\u05D0\t\u05D4\u05D9\u05D0\n"),
         "ketiv.tsv:1: Gen 1:2: word 1 of text.tsv is not the read form"},
        {"a written form of no verse", With("", "1\t1\t9\t1\t\u05D4\u05D5\u05BC\u05D0\t\u05D4\u05D9\u05D0\n"),
         "ketiv.tsv:1: a verse text.tsv does not have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DriveResult r = Compile(c.book);
        EXPECT_EQ(r.exitCode, 1) << r.out;
        if (c.expected) {
            EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out;
        } else {
            EXPECT_EQ(r.out.find(".tsv:"), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("the books have 1 chapters, the reader shows 187"), std::string::npos) << r.out;
        }
    }
}

// ---- A verse as the scroll writes it ---------------------------------------------------------------------

namespace {

constexpr uint8_t L(char16_t letter) { return LetterCode(letter); }

// A verse record's stored text (display order) from its codes in reading order.
std::vector<uint8_t> Stored(std::vector<uint8_t> reading) {
    std::vector<uint8_t> out(reading.rbegin(), reading.rend());
    for (uint8_t& c : out)
        if (c == '[' || c == ']') c = c == '[' ? ']' : '[';
    out.push_back(0);
    return out;
}

}   // namespace

TEST(Scroll, VerseAsTheScrollWritesIt) {
    const uint8_t alef = L(u'\u05D0'), bet = L(u'\u05D1'), gimel = L(u'\u05D2'), dalet = L(u'\u05D3'),
                  he = L(u'\u05D4'), yod = L(u'\u05D9'), nun = L(u'\u05E0');
    ScrollLayer layer;
    layer.Ketiv.push_back({1, 2, 2, 1, 3, {he, yod, alef}});           // 1:2 word 2: one for one
    layer.Ketiv.push_back({1, 3, 1, 2, 4, {bet, gimel, dalet, he}});   // 1:3 words 1-2 written as one
    layer.Ketiv.push_back({1, 4, 2, 1, 1, {dalet}});                   // 1:4 word 2, after a nun hafukha
    struct Case {
        const char* what;
        int verse;
        std::vector<uint8_t> reading;   // stored, reading order, the number "א" first
        std::vector<uint8_t> shown;     // reading order
        std::vector<uint16_t> from;     // the stored reading offset of each shown code
    } cases[] = {
        {"points, maqaf, paseq and sof pasuq",
         1,
         {alef, ' ', alef, kQamats, bet, '-', kBetDagesh, kQamats, alef, ' ', '|', ' ', kGimelDagesh, kPatah, dalet,
          ':'},
         {alef, ' ', alef, bet, ' ', bet, alef, ' ', gimel, dalet},
         {0, 1, 2, 4, 5, 6, 8, 11, 12, 14}},
        {"a written form",
         2,
         {alef, ' ', dalet, ' ', he, kVavDagesh, alef, ':'},
         {alef, ' ', dalet, ' ', he, yod, alef},
         {0, 1, 2, 3, 4, 4, 4}},
        {"one written word read as two",
         3,
         {alef, ' ', bet, kQamats, alef, ' ', gimel, kQamats, dalet, ' ', he, ':'},
         {alef, ' ', bet, gimel, dalet, he, ' ', he},
         {0, 1, 2, 2, 2, 2, 9, 10}},
        {"a nun hafukha is no word",
         4,
         {alef, ' ', '[', nun, ']', ' ', alef, ' ', bet, ':'},
         {alef, ' ', '[', nun, ']', ' ', alef, ' ', dalet},
         {0, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> stored = Stored(c.reading);
        ScrollText shown;
        ScrollVerseText(stored.data(), uint32_t(c.reading.size()), 1, c.verse, layer, &shown);
        EXPECT_EQ(shown.Codes, c.shown);
        EXPECT_EQ(shown.From, c.from);
    }
}

// ---- The real book ---------------------------------------------------------------------------------------

namespace {

std::u16string Copied(const uint8_t* codes) {
    const int count = int(strlen(reinterpret_cast<const char*>(codes)));
    std::vector<WCHAR> out(size_t(count) * kLogicalUnitsPerCode + 1);
    return std::u16string(out.data(), size_t(ToLogicalUnicode(codes, count, true, out.data())));
}

struct HiddenPoints {
    bool was = AppState.HidePoints;
    HiddenPoints() { AppState.HidePoints = true; }
    ~HiddenPoints() { AppState.HidePoints = was; }
};

// Each verse's words as the page shows them with the points hidden, by chapter and verse.
std::vector<std::vector<std::u16string>> ShownVerses() {
    HiddenPoints hidden;
    std::vector<std::vector<std::u16string>> chapters(kChapterCount + 1);
    for (int chapter = 1; chapter <= kChapterCount; ++chapter) {
        uint8_t* text = LoadChapter(chapter, nullptr);
        if (!text) continue;
        auto& verses = chapters[size_t(chapter)];
        verses.push_back(u"");   // verse 0
        for (const uint8_t* r = text; !IsStreamEnd(r); r = NextRecord(r)) {
            if (RecordSecondByte(r) != BodySecondByte) continue;
            const std::u16string plain = Copied(RecordText(r));
            // The upper dots, as copy and the page put them on the shown letters.
            std::u16string verse = plain;
            if (const uint8_t* dots = ScrollVerseDots(chapter, int(verses.size()))) {
                verse.assign(plain.size() + size_t(CountMarks(dots)) + 1, u'\0');
                verse.resize(size_t(InsertMarks(plain.data(), int(plain.size()), dots,
                                                -NumberLetters(plain.data(), int(plain.size())), verse.data())));
            }
            verses.push_back(verse.substr(verse.find(u' ') + 1));
        }
        free(text);
    }
    return chapters;
}

int ReaderChapter(int book, int chapterInBook) {
    static const int kFirst[] = {0, 1, 51, 91, 118, 154};
    return kFirst[book] + chapterInBook - 1;
}

}   // namespace

// With the points hidden every verse of the page (and of its copy) is scroll.tsv's, letter for letter and
// space for space, the upper dots on their letters.
TEST(Scroll, RealBookShowsTheScrollsLetters) {
    if (!kBookIsReal) GTEST_SKIP() << "built with the sample book";
    const auto rows = ReadTsv(std::string(VELLORA_BOOK_SOURCE_DIR) + "/scroll.tsv");
    ASSERT_EQ(rows.size(), 5853u);
    const auto shown = ShownVerses();
    int differing = 0;
    for (const auto& row : rows) {
        const std::u16string want = FromUtf8(row[3]);
        const auto& verses = shown[size_t(ReaderChapter(std::stoi(row[0]), std::stoi(row[1])))];
        const size_t verse = size_t(std::stoi(row[2]));
        ASSERT_LT(verse, verses.size());
        if (verses[verse] != want && ++differing <= 5) ADD_FAILURE() << row[0] << " " << row[1] << ":" << row[2];
    }
    EXPECT_EQ(differing, 0);
}

// Each of the 67 written forms stands in its verse as a word of its own, and a written word read as two
// (Gen 30:11, Exod 4:2, Deut 33:2) takes their place as one; search with the points hidden finds it.
TEST(Scroll, RealBookWritesTheKetiv) {
    if (!kBookIsReal) GTEST_SKIP() << "built with the sample book";
    const auto rows = ReadTsv(std::string(VELLORA_BOOK_SOURCE_DIR) + "/ketiv.tsv");
    ASSERT_EQ(rows.size(), 67u);
    const auto shown = ShownVerses();
    int joined = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row[0] + " " + row[1] + ":" + row[2]);
        const int chapter = ReaderChapter(std::stoi(row[0]), std::stoi(row[1]));
        const std::u16string& verse = shown[size_t(chapter)][size_t(std::stoi(row[2]))];
        const std::u16string written = FromUtf8(row[5]);
        const std::u16string spaced = u" " + verse + u" ";
        EXPECT_NE(spaced.find(u" " + written + u" "), std::u16string::npos) << "a word of the verse";
        const std::u16string qere = FromUtf8(row[4]);
        if (qere.find_first_of(u" \u05BE") != std::u16string::npos) ++joined;

        HiddenPoints hidden;
        const std::u16string typed(written.rbegin(), written.rend());
        std::vector<uint8_t> pattern(kPatternBytes, 0);
        MakePattern(typed.c_str(), kBaseUnicode, pattern.data());
        FindAllResult found;
        EXPECT_TRUE(FindAll(pattern.data(), &found));
        bool here = false;
        for (const FoundVerse& v : found.Verses) here |= v.Chapter == chapter && v.Verse == std::stoi(row[2]);
        EXPECT_TRUE(here) << "search finds the written word";
    }
    EXPECT_EQ(joined, 3);
}

// Switching the points keeps the place on top: every word's start in the stored text moves to a code of
// the scroll's form and back to itself (the second word of one written word read as two goes to the word
// after the written one), over the whole book.
TEST(Scroll, PlacesMoveBetweenTheForms) {
    int words = 0, secondOfTwo = 0;
    for (int chapter = 1; chapter <= kChapterCount; ++chapter) {
        uint8_t* stored = LoadStoredChapter(chapter, nullptr);
        ASSERT_NE(stored, nullptr);
        uint32_t index = 0;
        int verse = 0;
        for (const uint8_t* r = stored; !IsStreamEnd(r); r = NextRecord(r), ++index) {
            if (RecordSecondByte(r) != BodySecondByte) continue;
            ++verse;
            const uint32_t length = RecordTextLength(r);
            const auto ranges = ReadWordRanges(RecordText(r), length);
            for (size_t n = 0; n < ranges.size(); ++n) {
                const uint32_t start = length - ranges[n].second;   // the word's first code in reading order
                const uint32_t place = index << 16 | start;
                const uint32_t back = StoredPlaceOfScroll(stored, chapter, ScrollPlaceOfStored(stored, chapter, place));
                const ScrollKetiv* k = KetivOfReadWord(BookScrollLayer(), chapter, verse, int(n) + 1);
                ++words;
                if (k && k->ReadWords == 2 && k->Word == int(n)) {
                    ++secondOfTwo;
                    EXPECT_GT(back, place) << chapter << ":" << verse;
                } else if (back != place) {
                    ADD_FAILURE() << "chapter " << chapter << " verse " << verse << " word " << n + 1;
                }
            }
        }
        free(stored);
    }
    EXPECT_GT(words, 0);
    EXPECT_GT(secondOfTwo, 0) << "no written word read as two";
}

// A screen reader hears the pointed text whatever the page shows (speech engines need the points), and
// after a verse the letters the scroll writes for a word read otherwise.
TEST(Scroll, ScreenReaderHearsTheWrittenForm) {
    if (!kBookIsReal) GTEST_SKIP() << "built with the sample book";
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "points hidden" : "points shown");
        AppStateScope scope;
        AppState.Font = FontSettings{};
        AppState.Font.FontAsciiBase = kBaseUnicode;
        AppState.HidePoints = hidden;
        fixture::ViewOnCanvas page(10, 10, 600, 4000, 400);
        page.view->Chapter = 8;
        ASSERT_EQ(LayoutChapter(page.view, LoadChapter(8, nullptr), 1), ViewOk);
        ReadingTextRec read;
        ASSERT_TRUE(ChapterReadingText(page.view, &read));
        const size_t verse = read.Text.find(u"\nיז ");
        ASSERT_NE(verse, std::u16string::npos);
        const std::u16string line = read.Text.substr(verse + 1, read.Text.find(u'\n', verse + 1) - verse - 1);
        EXPECT_NE(line.find(u"הַיְצֵא"), std::u16string::npos) << "the read form, pointed";
        EXPECT_NE(line.find(u"(written הוצא)"), std::u16string::npos) << "the written form after the verse";
    }
}
