// The cantillation layer: its mark streams, the compiler's checks of accents.tsv, and every verse of the
// compiled-in book with its marks put back.
#include <gtest/gtest.h>
#include <QString>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include "book/accents.h"
#include "book/records.h"
#include "book/store.h"
#include "platform/utf8.h"
#include "resources/tables.h"
#include "tests/support.h"
#include "text/logical.h"
#include "text/marks.h"

namespace {

std::u16string WithMarks(const std::u16string& logical, const std::vector<uint8_t>& marks, int firstLetter) {
    std::vector<WCHAR> out(logical.size() + size_t(CountMarks(marks.data())) + 1);
    const int n = InsertMarks(reinterpret_cast<const WCHAR*>(logical.data()), int(logical.size()), marks.data(),
                              firstLetter, out.data());
    return std::u16string(reinterpret_cast<const char16_t*>(out.data()), size_t(n));
}

// The verse record's logical text with its marks, as the reader puts them back.
std::u16string VerseWithMarks(const uint8_t* codes, const uint8_t* marks) {
    const int count = int(strlen(reinterpret_cast<const char*>(codes)));
    std::vector<WCHAR> logical(size_t(count) * kLogicalUnitsPerCode + 1);
    const int n = ToLogicalUnicode(codes, count, true, logical.data());
    std::vector<WCHAR> out(size_t(n + CountMarks(marks)) + 1);
    const int m = InsertMarks(logical.data(), n, marks, -NumberLetters(logical.data(), n), out.data());
    return std::u16string(reinterpret_cast<const char16_t*>(out.data()), size_t(m));
}

std::u16string Nfc(const std::u16string& s) {
    const QString q = QString::fromUtf16(s.data(), qsizetype(s.size())).normalized(QString::NormalizationForm_C);
    return std::u16string(reinterpret_cast<const char16_t*>(q.utf16()), size_t(q.size()));
}

}   // namespace

// A stream names its marks' letters by gaps: 0 stacks a mark on the letter before, a skip byte goes
// seven letters on, and a text that starts with the number's letters or inside the verse is counted from
// the letter it starts with.
TEST(Accents, MarksGoAfterTheirLettersOwnPoints) {
    const std::u16string verse =
        u"\u05D1\u05BC\u05B0\u05E8\u05B5\u05D0\u05E9\u05C1\u05B4\u05D9\u05EA \u05D1\u05B8\u05BC";
    const int tipeha = 0x0596 - 0x0590, meteg = 32, munah = 0x05A3 - 0x0590, upperDot = 34;
    struct Case {
        std::u16string text;
        std::vector<uint8_t> marks;
        int firstLetter;
        std::u16string expected;
    } cases[] = {
        // letter 0 tipeha, then two marks on letter 2
        {verse,
         {uint8_t(tipeha), uint8_t(2 * kMarkCodes + meteg), uint8_t(munah), 0},
         0,
         u"\u05D1\u05BC\u05B0\u0596\u05E8\u05B5\u05D0\u05BD\u05A3\u05E9\u05C1\u05B4\u05D9\u05EA \u05D1\u05B8\u05BC"},
        // seven letters on (the eighth), then nothing else
        {verse + u" \u05D0\u05D1",
         {kMarkSkip, uint8_t(upperDot), 0},
         0,
         u"\u05D1\u05BC\u05B0\u05E8\u05B5\u05D0\u05E9\u05C1\u05B4\u05D9\u05EA \u05D1\u05B8\u05BC \u05D0\u05C4\u05D1"},
        // the hanging number's two letters come first and take no mark
        {u"\u05D9\u05D0 \u05D0\u05B8\u05D1",
         {uint8_t(kMarkCodes + munah), 0},
         -2,
         u"\u05D9\u05D0 \u05D0\u05B8\u05D1\u05A3"},
        // a text from the verse's fourth letter on: marks of the letters before it are passed by
        {u"\u05D0\u05E9\u05C1", {uint8_t(tipeha), uint8_t(3 * kMarkCodes + meteg), 0}, 3, u"\u05D0\u05BD\u05E9\u05C1"},
        // no marks, and a stream that stops at a byte no mark has
        {verse, {0}, 0, verse},
        {verse,
         {uint8_t(tipeha), 253, uint8_t(munah), 0},
         0,
         u"\u05D1\u05BC\u05B0\u0596\u05E8\u05B5\u05D0\u05E9\u05C1\u05B4\u05D9\u05EA \u05D1\u05B8\u05BC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first letter " << c.firstLetter << ", " << c.marks.size() << " bytes");
        EXPECT_EQ(WithMarks(c.text, c.marks, c.firstLetter), c.expected);
    }
    EXPECT_EQ(NumberLetters(reinterpret_cast<const WCHAR*>(u"\u05D9\u05D0 \u05D0"), 4), 2);
}

// Every chapter, sample or real, has a well-formed layer with a stream for each of its verses, and each
// mark stands on one of its verse's letters.
TEST(Accents, EveryChapterHasAStreamForEachVerse) {
    int marks = 0;
    for (int chapter = 1; chapter <= 187; ++chapter) {
        SCOPED_TRACE(chapter);
        uint32_t size = 0;
        uint8_t* layer = LoadChapterMarks(chapter, &size);
        uint8_t* text = LoadChapter(chapter, nullptr);
        ASSERT_NE(layer, nullptr);
        ASSERT_NE(text, nullptr);
        int verse = 0;
        for (const uint8_t* r = NextRecord(NextRecord(text)); !IsStreamEnd(r); r = NextRecord(r)) {
            const uint8_t* stream = VerseMarks(layer, size, ++verse);
            ASSERT_NE(stream, nullptr) << "verse " << verse;
            const std::u16string shown = VerseWithMarks(RecordText(r), stream);
            const int count = CountMarks(stream);
            marks += count;
            size_t added = 0;
            for (char16_t u : shown) added += MarkCode(u) ? 1 : 0;
            EXPECT_EQ(added, size_t(count)) << "verse " << verse << ": a mark past the verse's last letter";
        }
        EXPECT_EQ(verse, layer[1]);
        EXPECT_EQ(VerseMarks(layer, size, verse + 1), nullptr);
        free(layer);
        free(text);
    }
    EXPECT_GT(marks, 5000);
    EXPECT_EQ(LoadChapterMarks(0, nullptr), nullptr);
    EXPECT_EQ(LoadChapterMarks(188, nullptr), nullptr);
}

// A damaged layer is refused, not read past its end.
TEST(Accents, MalformedLayersAreRefused) {
    const std::vector<uint8_t> good = {kChapterMarksFormat, 2, 5, 0, 0};
    EXPECT_TRUE(IsWellFormedChapterMarks(good.data(), uint32_t(good.size())));
    const std::vector<std::vector<uint8_t>> bad = {
        {2, 2, 5, 0, 0},                     // another format
        {kChapterMarksFormat, 3, 5, 0, 0},   // a verse more than the streams
        {kChapterMarksFormat, 1, 253, 0},    // a byte that is no mark
        {kChapterMarksFormat, 1, 5},         // no end
        {kChapterMarksFormat},
    };
    for (const auto& b : bad) EXPECT_FALSE(IsWellFormedChapterMarks(b.data(), uint32_t(b.size()))) << b.size();
}

// The real book: every verse with its marks put back is accents.tsv's verse, canonically equivalent, after
// the book's documented mappings (holam haser as holam, qamats qatan as qamats, no dagesh in the letters
// without a dagesh form).
TEST(Accents, RealLayerIsTheSource) {
    if (!kBookIsReal) GTEST_SKIP() << "the build compiled the synthetic sample book";
    std::ifstream in(std::string(VELLORA_BOOK_SOURCE_DIR) + "/accents.tsv");
    std::string line;
    std::vector<std::vector<std::string>> rows;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        for (size_t start = 0;;) {
            const size_t tab = line.find('\t', start);
            f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        rows.push_back(f);
    }
    ASSERT_EQ(rows.size(), 5853u);
    static const std::u16string kNoDagesh = u"\u05D0\u05D7\u05E2\u05DD\u05DF\u05E3\u05E5";
    auto asShown = [](const std::u16string& source) {
        std::u16string out;
        char16_t base = 0;
        for (char16_t c : source) {
            if (IsHebrewLetter(c)) base = c;
            else if (c < 0x0591 || c > 0x05C7) base = 0;
            if (c == 0x05BC && kNoDagesh.find(base) != std::u16string::npos) continue;
            out += c == 0x05BA ? u'\u05B9' : c == 0x05C7 ? u'\u05B8' : c;
        }
        return out;
    };
    size_t next = 0;
    int differing = 0, marks = 0;
    for (int chapter = 1; chapter <= 187; ++chapter) {
        uint32_t size = 0;
        uint8_t* layer = LoadChapterMarks(chapter, &size);
        uint8_t* text = LoadChapter(chapter, nullptr);
        ASSERT_NE(layer, nullptr);
        ASSERT_NE(text, nullptr);
        int verse = 0;
        for (const uint8_t* r = NextRecord(NextRecord(text)); !IsStreamEnd(r); r = NextRecord(r), ++next) {
            ASSERT_LT(next, rows.size());
            const uint8_t* stream = VerseMarks(layer, size, ++verse);
            marks += CountMarks(stream);
            const std::u16string shown = VerseWithMarks(RecordText(r), stream);
            const std::u16string want = asShown(FromUtf8(rows[next][3]));
            const std::u16string text16 = shown.substr(shown.find(u' ') + 1);
            if (Nfc(text16) != Nfc(want) && ++differing <= 5)
                ADD_FAILURE() << "chapter " << chapter << " verse " << rows[next][2];
        }
        free(layer);
        free(text);
    }
    EXPECT_EQ(next, rows.size());
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(marks, 64116 + 10195 + 32);
}

// ---- The book compiler's checks of accents.tsv ----------------------------------------------------------

namespace {

// One book of one chapter of two verses, with an accents.tsv the test gives.
DriveResult CompileWithAccents(const std::string* accents) {
    const std::string dir = MakeTempDir();
    WriteFile(dir + "/books.tsv", "1\t\u05D0\u05D1\t1\n");
    WriteFile(dir + "/text.tsv",
              "1\t1\t1\t\u05D0\u05B8\u05D1 \u05D1\u05B8\u05D0\u05C3\t\n1\t1\t2\t\u05D2\u05B8\u05D3\u05C3\t\n");
    if (accents) WriteFile(dir + "/accents.tsv", *accents);
    WriteFile(dir + "/scroll.tsv", "1\t1\t1\t\u05D0\u05D1 \u05D1\u05D0\t\n1\t1\t2\t\u05D2\u05D3\t\n");
    WriteFile(dir + "/ketiv.tsv", "");
    return RunBookCompiler(dir);
}

}   // namespace

// Each fault of accents.tsv stops the compiler with the file's line and the verse; a sound file passes
// (the small book then fails only for its chapter count).
TEST(Accents, CompilerNamesTheBadLine) {
    const std::string verse1 = "1\t1\t1\t\u05D0\u05B8\u0596\u05D1 \u05D1\u05B8\u05BD\u05D0\u05C3\n";
    const std::string verse2 = "1\t1\t2\t\u05D2\u05B8\u05D3\u0591\u05C3\n";
    struct Case {
        const char* what;
        bool present;
        std::string accents;
        const char* expected;   // nullptr: accents.tsv passes
    } cases[] = {
        {"sound", true, verse1 + verse2, nullptr},
        {"missing", false, "", "accents.tsv:0: cannot be read"},
        {"another letter", true, verse1 + "1\t1\t2\t\u05D2\u05B8\u05D4\u0591\u05C3\n",
         "accents.tsv:2: Gen 1:2: without its marks the verse is not text.tsv's (they part at character 3)"},
        {"a point lost", true, "1\t1\t1\t\u05D0\u0596\u05D1 \u05D1\u05B8\u05BD\u05D0\u05C3\n" + verse2,
         "accents.tsv:1: Gen 1:1: without its marks the verse is not text.tsv's (they part at character 2)"},
        {"mark on a space", true, verse1 + "1\t1\t2\t\u05D2\u05B8\u05D3\u05C3 \u0591\n",
         "accents.tsv:2: Gen 1:2: a mark after no letter"},
        {"verse order", true, verse2 + verse1, "accents.tsv:1: expected Gen 1:1 here, as in text.tsv"},
        {"a verse short", true, verse1, "accents.tsv:1: ends before Gen 1:2 of text.tsv"},
        {"a verse more", true, verse1 + verse2 + "1\t1\t3\t\u05D0\n", "accents.tsv:3: a verse text.tsv does not have"},
        {"three fields", true, verse1 + "1\t1\t2\n", "accents.tsv:2: expected: book, chapter, verse, text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DriveResult r = CompileWithAccents(c.present ? &c.accents : nullptr);
        EXPECT_EQ(r.exitCode, 1) << r.out;
        if (c.expected) {
            EXPECT_NE(r.out.find(c.expected), std::string::npos) << r.out;
        } else {
            EXPECT_EQ(r.out.find("accents.tsv"), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("the books have 1 chapters, the reader shows 187"), std::string::npos) << r.out;
        }
    }
}
