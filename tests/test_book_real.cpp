// The compiled-in book: the shape of every chapter and of the table of contents, and, when the build
// used the real text, every verse, title and contents entry decoded back and compared with the source.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "support.h"
#include "core/state.h"
#include "book/letter_pairs.h"
#include "platform/utf8.h"
#include "book/records.h"
#include "book/store.h"
#include "resources/tables.h"
#include "text/bookcode.h"
#include "text/logical.h"

namespace {

struct Loaded {
    uint8_t* text = nullptr;
    explicit Loaded(int32_t chapter) : text(LoadChapter(chapter, nullptr)) {}
    ~Loaded() { free(text); }
};

// Converts a display-order run back to logical Unicode with the reader's own tables (1488, reversed),
// then spells out the precomposed letters as letter, dot, dagesh.
std::u16string ToLogical(const uint8_t* codes) {
    FontSettings font = AppState.Font;
    uint32_t flags = AppState.Flags;
    AppState.Font.FontAsciiBase = 1488;
    AppState.Flags |= ReverseBit;
    WCHAR* units = ToUnicodeText(codes, nullptr, int32_t(strlen(reinterpret_cast<const char*>(codes))), nullptr);
    AppState.Font = font;
    AppState.Flags = flags;
    static const std::map<char16_t, std::u16string> kSpelled = {
        {0xFB2A, u"\u05E9\u05C1"},       {0xFB2B, u"\u05E9\u05C2"}, {0xFB2C, u"\u05E9\u05C1\u05BC"},
        {0xFB2D, u"\u05E9\u05C2\u05BC"}, {0xFB31, u"\u05D1\u05BC"}, {0xFB32, u"\u05D2\u05BC"},
        {0xFB33, u"\u05D3\u05BC"},       {0xFB34, u"\u05D4\u05BC"}, {0xFB35, u"\u05D5\u05BC"},
        {0xFB36, u"\u05D6\u05BC"},       {0xFB38, u"\u05D8\u05BC"}, {0xFB39, u"\u05D9\u05BC"},
        {0xFB3A, u"\u05DA\u05BC"},       {0xFB3B, u"\u05DB\u05BC"}, {0xFB3C, u"\u05DC\u05BC"},
        {0xFB3E, u"\u05DE\u05BC"},       {0xFB40, u"\u05E0\u05BC"}, {0xFB41, u"\u05E1\u05BC"},
        {0xFB44, u"\u05E4\u05BC"},       {0xFB46, u"\u05E6\u05BC"}, {0xFB47, u"\u05E7\u05BC"},
        {0xFB48, u"\u05E8\u05BC"},       {0xFB49, u"\u05E9\u05BC"}, {0xFB4A, u"\u05EA\u05BC"},
        {0xFB4B, u"\u05D5\u05B9"},
    };
    std::u16string out;
    for (const WCHAR* u = units; *u; ++u) {
        auto it = kSpelled.find(*u);
        if (it != kSpelled.end()) out += it->second;
        else out += *u;
    }
    free(units);
    return out;
}

// The documented mappings of the compiler, applied to the source text.
std::u16string AsStored(const std::u16string& source) {
    static const std::u16string kNoDagesh = u"\u05D0\u05D7\u05E2\u05DD\u05DF\u05E3\u05E5";   // no dagesh form
    std::u16string out;
    for (size_t i = 0; i < source.size(); ++i) {
        char16_t c = source[i];
        if (c == 0x05BC && i > 0 && kNoDagesh.find(source[i - 1]) != std::u16string::npos) continue;
        switch (c) {
        case 0x05BE: out += u'-'; break;
        case 0x05C3: out += u':'; break;
        case 0x05C0: out += u'|'; break;
        case 0x05BA: out += u'\u05B9'; break;
        case 0x05C7: out += u'\u05B8'; break;
        case 0x05C6: out += u"[\u05E0]"; break;
        default: out += c;
        }
    }
    return out;
}

// What copying gives back of the source: everything but the marks the book's code has no place for.
std::u16string AsCopied(const std::u16string& source) {
    static const std::u16string kNoDagesh = u"\u05D0\u05D7\u05E2\u05DD\u05DF\u05E3\u05E5";
    std::u16string out;
    for (size_t i = 0; i < source.size(); ++i) {
        char16_t c = source[i];
        if (c == 0x05BC && i > 0 && kNoDagesh.find(source[i - 1]) != std::u16string::npos) continue;
        if (c == 0x05BA) c = 0x05B9;   // holam haser for vav is stored as holam
        if (c == 0x05C7) c = 0x05B8;   // qamats qatan as qamats
        out += c;
    }
    return out;
}

std::u16string Copied(const uint8_t* codes) {
    const int count = int(strlen(reinterpret_cast<const char*>(codes)));
    std::vector<WCHAR> out(size_t(count) * kLogicalUnitsPerCode + 1);
    return std::u16string(out.data(), size_t(ToLogicalUnicode(codes, count, true, out.data())));
}

std::u16string HebrewNumber(int n) {
    static const char16_t tens[] = u"\0\u05D9\u05DB\u05DC\u05DE\u05E0\u05E1\u05E2\u05E4\u05E6";
    static const char16_t ones[] = u"\0\u05D0\u05D1\u05D2\u05D3\u05D4\u05D5\u05D6\u05D7\u05D8";
    if (n == 15) return u"\u05D8\u05D5";
    if (n == 16) return u"\u05D8\u05D6";
    std::u16string s;
    if (n / 10) s += tens[n / 10];
    if (n % 10) s += ones[n % 10];
    return s;
}

const std::u16string kChapterWord = u"\u05E4\u05E8\u05E7";

}   // namespace

TEST(Book, EveryChapterIsTitlesThenVerses) {
    for (int chapter = 1; chapter <= 187; ++chapter) {
        SCOPED_TRACE(chapter);
        Loaded c(chapter);
        ASSERT_NE(c.text, nullptr);
        ASSERT_TRUE(IsWellFormedChapter(c.text));
        const uint8_t* r = c.text;
        EXPECT_EQ(RecordStyle(r), FirstTitleStyle);
        EXPECT_EQ(RecordSecondByte(r), 0);
        r = NextRecord(r);
        EXPECT_EQ(RecordStyle(r), SecondTitleStyle);
        EXPECT_EQ(RecordSecondByte(r), 0);
        int verses = 0;
        for (r = NextRecord(r); !IsStreamEnd(r); r = NextRecord(r), ++verses) {
            EXPECT_TRUE(RecordStyle(r) == BodyStyle || RecordStyle(r) == BodyStyleParagraphEnd);
            EXPECT_EQ(RecordSecondByte(r), BodySecondByte);
            EXPECT_NE(RecordText(r)[0], ' ') << "a leading space would continue the previous paragraph";
            EXPECT_GT(RecordTextLength(r), 0u);
        }
        EXPECT_GT(verses, 0);
        // The end of the stream and two spare zero bytes close the expanded text.
        EXPECT_EQ(r[1], 0);
        EXPECT_EQ(r[2], 0);
        EXPECT_EQ(r[3], 0) << "LoadChapter's own zero after the expanded size";
    }
}

// The letter pairs the build wrote beside the chapters are those of each chapter as the reader expands
// it, with the points and as the scroll writes it, chapter by chapter, and they tell the chapters apart.
TEST(Book, LetterPairsAreThoseOfEachChapter) {
    const LetterPairs* book = BookLetterPairs();
    ASSERT_NE(book, nullptr);
    int differentFromTheFirst = 0;
    const bool hidden = AppState.HidePoints;
    for (int chapter = 1; chapter <= 187; ++chapter) {
        SCOPED_TRACE(chapter);
        LetterPairs expected{};
        for (const bool scroll : {false, true}) {
            AppState.HidePoints = scroll;
            uint32_t size = 0;
            uint8_t* text = LoadChapter(chapter, nullptr, &size);
            AppState.HidePoints = hidden;
            ASSERT_NE(text, nullptr);
            AddChapterPairs(text, size, &expected);
            free(text);
        }
        EXPECT_EQ(memcmp(book[chapter].Follows, expected.Follows, sizeof expected.Follows), 0);
        differentFromTheFirst += memcmp(book[chapter].Follows, book[1].Follows, sizeof expected.Follows) != 0;
    }
    EXPECT_GT(differentFromTheFirst, 150);
}

TEST(Book, TableOfContentsHasEveryChapterOnceInOrder) {
    Loaded toc(TocChapterNumber);
    ASSERT_NE(toc.text, nullptr);
    std::set<uint16_t> words;
    int books = 0, groups = 0, lastChapter = 0;
    const uint8_t* r = toc.text;
    for (; !IsTocEnd(r); r = NextTocRecord(r)) {
        uint16_t word = TocEntryWord(r);
        EXPECT_TRUE(words.insert(word).second) << "entry words are distinct";
        EXPECT_NE(word & TocIdMask, BookmarksSectionId);
        EXPECT_NE((word & TocSection) != 0, (word & TocChapter) != 0) << "a header or an entry, never both";
        EXPECT_GT(strlen(reinterpret_cast<const char*>(TocText(r))), 0u);
        if (word & TocChapter) {
            EXPECT_EQ(word & TocIdMask, lastChapter + 1);
            lastChapter = word & TocIdMask;
            EXPECT_EQ(TocStyle(r), 0x01);
            EXPECT_EQ(TocIndentLevel(r), 3);
        } else if (TocIndentLevel(r) == 1) {
            ++books;
            EXPECT_EQ(TocStyle(r), 0x8C);
        } else {
            ++groups;
            EXPECT_EQ(TocIndentLevel(r), 2);
            EXPECT_EQ(TocStyle(r), 0x01);
        }
    }
    EXPECT_EQ(lastChapter, 187);
    EXPECT_EQ(books, 5);
    EXPECT_EQ(groups, 20);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(r[k], 0) << "five zero bytes end the table";
}

// The whole real text: every verse, title and contents text decodes back to the source.
TEST(Book, RealTextRoundTrips) {
    if (!kBookIsReal) GTEST_SKIP() << "the build compiled the synthetic sample book";
    const std::string dir = VELLORA_BOOK_SOURCE_DIR;
    auto books = ReadTsv(dir + "/books.tsv");
    auto verses = ReadTsv(dir + "/text.tsv");
    ASSERT_EQ(books.size(), 5u);
    ASSERT_EQ(verses.size(), 5853u);

    size_t next = 0;
    int chapter = 0, compared = 0;
    for (const auto& book : books) {
        const std::u16string name = FromUtf8(book[1]);
        for (int c = 1; c <= std::stoi(book[2]); ++c) {
            SCOPED_TRACE(testing::Message() << "book " << book[0] << " chapter " << c);
            Loaded text(++chapter);
            ASSERT_NE(text.text, nullptr);
            const uint8_t* r = text.text;
            EXPECT_EQ(ToLogical(RecordText(r)), name);
            r = NextRecord(r);
            EXPECT_EQ(ToLogical(RecordText(r)), kChapterWord + u" " + HebrewNumber(c));
            for (r = NextRecord(r); !IsStreamEnd(r); r = NextRecord(r), ++next) {
                ASSERT_LT(next, verses.size());
                const auto& v = verses[next];
                ASSERT_EQ(v[0], book[0]);
                ASSERT_EQ(std::stoi(v[1]), c);
                std::u16string expected = HebrewNumber(std::stoi(v[2])) + u" " + AsStored(FromUtf8(v[3]));
                EXPECT_EQ(ToLogical(RecordText(r)), expected) << "verse " << v[2];
                EXPECT_EQ(RecordStyle(r) == BodyStyleParagraphEnd, v.size() > 4 && v[4] == "P") << "verse " << v[2];
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, 5853);
    EXPECT_EQ(next, verses.size());

    // Contents: book names, ranges of ten chapters, and the chapter word with each chapter's number.
    Loaded toc(TocChapterNumber);
    ASSERT_NE(toc.text, nullptr);
    const uint8_t* r = toc.text;
    for (const auto& book : books) {
        EXPECT_EQ(ToLogical(TocText(r)), FromUtf8(book[1]));
        r = NextTocRecord(r);
        int count = std::stoi(book[2]);
        for (int first = 1; first <= count; first += 10) {
            int last = std::min(first + 9, count);
            EXPECT_EQ(ToLogical(TocText(r)), HebrewNumber(first) + u"-" + HebrewNumber(last));
            r = NextTocRecord(r);
            for (int c = first; c <= last; ++c, r = NextTocRecord(r))
                EXPECT_EQ(ToLogical(TocText(r)), kChapterWord + u" " + HebrewNumber(c));
        }
    }
    EXPECT_TRUE(IsTocEnd(r));
}

// Every verse copied from the reader comes back as the source has it, marks in its order, maqaf, sof
// pasuq, paseq and nun hafukha included.
TEST(Book, CopiedVersesAreTheSource) {
    if (!kBookIsReal) GTEST_SKIP() << "the build compiled the synthetic sample book";
    auto verses = ReadTsv(std::string(VELLORA_BOOK_SOURCE_DIR) + "/text.tsv");
    size_t next = 0;
    int differing = 0;
    for (int chapter = 1; chapter <= 187; ++chapter) {
        Loaded text(chapter);
        ASSERT_NE(text.text, nullptr);
        const uint8_t* r = NextRecord(NextRecord(text.text));
        for (; !IsStreamEnd(r); r = NextRecord(r), ++next) {
            ASSERT_LT(next, verses.size());
            const auto& v = verses[next];
            const std::u16string want = HebrewNumber(std::stoi(v[2])) + u" " + AsCopied(FromUtf8(v[3]));
            if (Copied(RecordText(r)) != want && ++differing <= 5)
                ADD_FAILURE() << "chapter " << chapter << " verse " << v[2];
        }
    }
    EXPECT_EQ(next, verses.size());
    EXPECT_EQ(differing, 0);
}
