// References: reading "Gen 3:5" and "בראשית ג ה" against a table of contents, the verse numbers the
// chapters hang, Hebrew numerals, and the compiled-in book's own names, chapters and verses.
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <vector>
#include "book/reference.h"
#include "book/records.h"
#include "book/store.h"
#include "resources/tables.h"

namespace {

// A table of contents in the book compiler's form: each book a level-1 header with its name in display
// order, a level-2 header for its first ten chapters, and one entry per chapter.
std::vector<uint8_t> TocOf(const std::vector<std::pair<std::u16string, int>>& books) {
    std::vector<uint8_t> toc;
    // Each record is the 16-bit entry number low byte first, a style byte, a level byte, the text,
    // and a zero byte that ends it; the lambda appends one such record to toc.
    auto record = [&](uint16_t entry, uint8_t style, uint8_t level, std::vector<uint8_t> text) {
        toc.insert(toc.end(), {uint8_t(entry & 0xFF), uint8_t(entry >> 8), style, level});
        toc.insert(toc.end(), text.begin(), text.end());
        toc.push_back(0);
    };
    // chapter keeps counting across books instead of restarting, so the second book's chapter
    // entries start at 51 after the first book's 50; book counts from 1.
    int chapter = 0, book = 0;
    for (const auto& [name, chapters] : books) {
        std::vector<uint8_t> codes;
        // Builds the name text from the last character to the first. Each Hebrew letter maps to
        // 0x61 plus its distance from alef, U+05D0, and spaces stay 0x20, so alef becomes 0x61 and
        // bet 0x62.
        for (auto u = name.rbegin(); u != name.rend(); ++u)
            codes.push_back(*u == u' ' ? 0x20 : uint8_t(0x61 + (*u - 0x05D0)));
        // book is raised before it is used, so the first book's level-1 entry is 0x3F10 and its
        // level-2 entry 0x3F11, the second book's 0x3F20 and 0x3F21, each ORed with TocSection.
        record(uint16_t(TocSection | (0x3F00 + 16 * ++book)), 0x8C, 1, codes);
        record(uint16_t(TocSection | (0x3F01 + 16 * book)), 0x01, 2, {0x61});
        for (int c = 1; c <= chapters; ++c) record(uint16_t(TocChapter | ++chapter), 0x01, 3, {0x62});
    }
    // Five zero bytes follow the last record; on their own, as the last check of the first test
    // shows, they are not enough for BuildBookIndex to succeed.
    toc.insert(toc.end(), 5, 0);
    return toc;
}

const std::u16string kGenesis = u"\u05D1\u05E8\u05D0\u05E9\u05D9\u05EA";   // בראשית
const std::u16string kExodus = u"\u05E9\u05DE\u05D5\u05EA";                // שמות
const std::u16string kNumbers = u"\u05D1\u05DE\u05D3\u05D1\u05E8";         // במדבר

BookIndex TorahIndex() {
    // Five books of 50, 40, 27, 36 and 34 chapters, 187 in all; an EXPECT_TRUE inside a helper
    // still marks the calling test as failed.
    const std::vector<uint8_t> toc = TocOf({{kGenesis, 50},
                                            {kExodus, 40},
                                            {u"\u05D5\u05D9\u05E7\u05E8\u05D0", 27},
                                            {kNumbers, 36},
                                            {u"\u05D3\u05D1\u05E8\u05D9\u05DD", 34}});
    BookIndex index;
    EXPECT_TRUE(BuildBookIndex(toc.data(), &index));
    return index;
}

// Keeps ASCII characters and turns every other one into '?', so Hebrew input shows as question
// marks in failure output and English messages compare as plain strings.
std::string Narrow(const WCHAR* s) {
    std::string out;
    for (; *s; ++s) out += *s < 128 ? char(*s) : '?';
    return out;
}

}   // namespace

TEST(Reference, BookIndexTakesNamesAndChapterCountsFromTheContents) {
    BookIndex index = TorahIndex();
    ASSERT_EQ(index.Count, 5);
    EXPECT_EQ(std::u16string(index.Books[0].Name), kGenesis);
    EXPECT_EQ(std::u16string(index.Books[1].Name), kExodus);
    // Each first chapter is the one before plus that book's count: 1, 1+50=51, 51+40=91,
    // 91+27=118, 118+36=154; the last book ends at 154+34-1=187.
    const uint16_t first[] = {1, 51, 91, 118, 154}, counts[] = {50, 40, 27, 36, 34};
    for (int b = 0; b < 5; ++b) {
        EXPECT_EQ(index.Books[b].FirstChapter, first[b]) << b;
        EXPECT_EQ(index.Books[b].ChapterCount, counts[b]) << b;
    }
    EXPECT_EQ(BookOfChapter(&index, 50), 0);
    EXPECT_EQ(BookOfChapter(&index, 51), 1);
    EXPECT_EQ(BookOfChapter(&index, 187), 4);
    // Chapter 188 lies past the last book, so no book holds it.
    EXPECT_EQ(BookOfChapter(&index, 188), -1);
    const uint8_t empty[5] = {};
    // A table holding only the five closing zero bytes builds no index.
    EXPECT_FALSE(BuildBookIndex(empty, &index));
}

// Both languages, both kinds of numerals, the separators, and numbers alone in the current book.
TEST(Reference, ReadsBooksChaptersAndVersesInBothLanguages) {
    const BookIndex index = TorahIndex();
    // Numbers given without a book are read within the current chapter's book: 3:5 gives 51+2=53,
    // 12 gives 51+11=62, and the Hebrew 15 gives 65.
    const uint16_t inExodus = 60;   // Exodus 10
    struct Case {
        std::u16string text;
        uint16_t chapter, verse;
    } cases[] = {
        {kGenesis + u" \u05D2 \u05D4", 3, 5},   // בראשית ג ה
        {u"Gen 3:5", 3, 5},
        {u"gen3:5", 3, 5},
        {u"Genesis 3", 3, 0},
        {u"Genesis", 1, 0},   // a book alone: its first chapter
        {u"  Exod   20 : 3 ", 70, 3},
        {u"EX 20 3", 70, 3},
        {u"exodus 40", 90, 0},
        {u"Lev 27:34", 117, 34},
        {u"Lv 1", 91, 0},
        {u"Nm 7", 124, 0},
        {u"Num. 7:89", 124, 89},
        {kNumbers + u" \u05D6:\u05E4\u05D8", 124, 89},               // במדבר ז:פט
        {kNumbers + u" \u05D6 \u05E4\"\u05D8", 124, 89},             // quote for gershayim
        {kNumbers + u" \u05D6\u05F3 \u05E4\u05F4\u05D8", 124, 89},   // geresh and gershayim
        {u"Dt 34:12", 187, 12},
        {u"Deut 6 4", 159, 4},
        {u"\u05D1\u05BC\u05B0\u05E8\u05B5\u05D0\u05E9\u05C1\u05B4\u05D9\u05EA \u05D0:\u05D0", 1, 1},   // pointed
        {u"\u200F" + kExodus + u" \u05D8\u05D5 \u05D8\u05D6", 65, 16},   // ט"ו, ט"ז, a direction mark
        {u"\u05D9\u05D4", 65, 0},                                        // 15 written yod-he, Exodus
        {u"3:5", 53, 5},
        {u"\u05D2 \u05D4", 53, 5},
        {u"12", 62, 0},
    };
    // Chapters are counted across the whole book, not within each book: Exodus 20 is 51+19=70,
    // Numbers 7 is 118+6=124, Deuteronomy 34 is 154+33=187. A verse of 0 means no verse was given.
    for (const Case& c : cases) {
        ReferenceRec r;
        // On failure the parser's own message is printed beside the input.
        EXPECT_EQ(ParseReference(c.text.c_str(), &index, inExodus, &r), ReferenceOk)
            << Narrow(c.text.c_str()) << ": " << Narrow(r.Message);
        EXPECT_EQ(r.Chapter, c.chapter) << Narrow(c.text.c_str());
        EXPECT_EQ(r.Verse, c.verse) << Narrow(c.text.c_str());
    }
}

TEST(Reference, NamesWhatIsWrong) {
    // A current chapter of 0 leaves no book for bare numbers, which gives ReferenceNeedsBook; the
    // other cases read from Genesis 1. A chapter too large for any counter still reports the
    // book's chapter count.
    const BookIndex index = TorahIndex();
    struct Case {
        std::u16string text;
        uint16_t current;
        ReferenceStatus status;
        const char* message;
    } cases[] = {
        {u"", 1, ReferenceEmpty,
         "Type a book, a chapter and a verse, such as \"Genesis 3:5\", or a weekly portion, such as \"Vayera 2\"."},
        {u" : ", 1, ReferenceEmpty, nullptr},
        {u"Foo 3:5", 1, ReferenceNoBook, "No book named \"Foo\"."},
        {u"Exodux 3", 1, ReferenceNoBook, "No book named \"Exodux\"."},
        {u"Exodus 41", 1, ReferenceNoChapter, "Exodus has 40 chapters."},
        {u"Gen 0", 1, ReferenceNoChapter, "Genesis has 50 chapters."},
        {u"Dt 99999999999", 1, ReferenceNoChapter, "Deuteronomy has 34 chapters."},
        {u"Gen 3:0", 1, ReferenceNoVerse, "Verses are numbered from 1."},
        {u"Gen 3:5:7", 1, ReferenceTooManyNumbers, "\"Gen 3 5 7\" has more than a chapter and a verse."},
        {u"Gen three", 1, ReferenceBadNumber, "\"three\" is not a chapter or verse number."},
        {kGenesis + u" \u05D0\u05D1", 1, ReferenceBadNumber, nullptr},   // alef-bet is no numeral
        {u"3:5", 0, ReferenceNeedsBook, "Name the book as well, such as \"Genesis 3:5\"."},
        {u"1 2 3", 1, ReferenceNoBook, nullptr},
    };
    for (const Case& c : cases) {
        ReferenceRec r;
        // The returned status and the one stored in the record must agree.
        EXPECT_EQ(ParseReference(c.text.c_str(), &index, c.current, &r), c.status) << Narrow(c.text.c_str());
        EXPECT_EQ(r.Status, c.status);
        if (c.message) {
            EXPECT_EQ(Narrow(r.Message), c.message);
        }
        // Every failure carries some message, even where its text is not checked.
        EXPECT_NE(r.Message[0], 0) << Narrow(c.text.c_str());
    }
}

TEST(Reference, HebrewNumbersAreWrittenAsTheBookWritesThem) {
    struct Case {
        int n;
        std::u16string text;
    } cases[] = {
        {1, u"\u05D0"},        {10, u"\u05D9"},       {15, u"\u05D8\u05D5"},        {16, u"\u05D8\u05D6"},
        {17, u"\u05D9\u05D6"}, {89, u"\u05E4\u05D8"}, {115, u"\u05E7\u05D8\u05D5"}, {187, u"\u05E7\u05E4\u05D6"},
    };
    const BookIndex index = TorahIndex();
    for (const Case& c : cases) {
        WCHAR out[8];
        // Hundreds come first: 115 is qof, tet, vav and 187 is qof, pe, zayin; 15 and 16 are
        // tet-vav and tet-zayin. Eight WCHARs leave room for the terminating zero.
        FormatHebrewNumber(c.n, out, 8);
        EXPECT_EQ(std::u16string(out), c.text) << c.n;
    }
    WCHAR title[64];
    // The title is the book's name, a space and the chapter's number within its book in Hebrew:
    // chapter 65 is 65-50=15 of Exodus, written tet-vav.
    DescribeChapter(&index, 65, title, 64);   // Exodus 15
    EXPECT_EQ(std::u16string(title), kExodus + u" \u05D8\u05D5");
    // A chapter past 187 gives an empty title instead of failing.
    DescribeChapter(&index, 300, title, 64);
    EXPECT_EQ(std::u16string(title), u"");
}

// Every chapter of the compiled book hangs the verse numbers 1..n on its body records, in order, and
// finds each of them; its table of contents gives five books and 187 chapters.
TEST(Reference, CompiledBookVersesAndBooks) {
    BookIndex index;
    // Reads the index from the compiled book, not from a table built here.
    ASSERT_TRUE(LoadBookIndex(&index));
    ASSERT_EQ(index.Count, 5);
    int chapters = 0;
    for (int b = 0; b < index.Count; ++b) {
        // Books must follow one another without gaps: each starts right after the chapters counted
        // so far.
        EXPECT_EQ(index.Books[b].FirstChapter, chapters + 1);
        chapters += index.Books[b].ChapterCount;
    }
    EXPECT_EQ(chapters, 187);
    for (uint16_t c = 1; c <= 187; ++c) {
        // The chapter text is released with free, so the caller owns it.
        uint8_t* text = LoadChapter(c, nullptr);
        ASSERT_NE(text, nullptr);
        uint16_t expected = 0;
        // A record in neither of the two body styles must carry verse 0; body records, paragraph
        // ends included, number the verses 1, 2, 3 in order.
        for (const uint8_t* r = text; !IsStreamEnd(r); r = NextRecord(r)) {
            if (RecordStyle(r) != BodyStyle && RecordStyle(r) != BodyStyleParagraphEnd) {
                EXPECT_EQ(VerseOfRecord(r), 0) << "title of chapter " << c;
                continue;
            }
            EXPECT_EQ(VerseOfRecord(r), ++expected) << "chapter " << c;
        }
        uint16_t last = 0;
        // The highest verse is found and the out value comes back equal to it; one past it finds
        // nothing.
        EXPECT_EQ(FindVerseRecord(text, expected, &last) != nullptr, true) << c;
        EXPECT_EQ(last, expected);
        EXPECT_EQ(FindVerseRecord(text, uint16_t(expected + 1), nullptr), nullptr) << c;
        free(text);
    }
}

TEST(Reference, LooksUpVersesInTheRealBook) {
    // These names, counts and messages hold only for the real book, so the test is skipped when
    // the sample book is compiled in.
    if (!kBookIsReal) GTEST_SKIP() << "built with the sample book";
    BookIndex index;
    ASSERT_TRUE(LoadBookIndex(&index));
    EXPECT_EQ(std::u16string(index.Books[0].Name), kGenesis);
    EXPECT_EQ(std::u16string(index.Books[3].Name), kNumbers);
    ReferenceRec r;
    // The lookup also finds the verse in the chapter text and returns its byte offset there in
    // r.Offset.
    ASSERT_EQ(LookUpReference(u"Exodus 20:3", 0, &r), ReferenceOk);
    EXPECT_EQ(r.Chapter, 70);
    uint8_t* text = LoadChapter(70, nullptr);
    EXPECT_EQ(VerseOfRecord(text + r.Offset), 3);
    free(text);
    // A verse past the chapter's end fails, and the message gives the chapter's verse count.
    EXPECT_EQ(LookUpReference(u"Exodus 20:27", 0, &r), ReferenceNoVerse);
    EXPECT_EQ(Narrow(r.Message), "Exodus 20 has 26 verses.");
    EXPECT_EQ(LookUpReference((kNumbers + u" \u05D6:\u05E4\u05D8").c_str(), 0, &r), ReferenceOk);
    EXPECT_EQ(r.Verse, 89);
    EXPECT_EQ(LookUpReference((kNumbers + u" \u05D6:\u05E6").c_str(), 0, &r), ReferenceNoVerse);
    EXPECT_EQ(Narrow(r.Message), "Numbers 7 has 89 verses.");
    // LookUpPlace takes a chapter and verse without parsing; Genesis 3 has 24 verses, so 24
    // succeeds and 25 does not.
    EXPECT_EQ(LookUpPlace(3, 24, &r), ReferenceOk);
    EXPECT_EQ(LookUpPlace(3, 25, &r), ReferenceNoVerse);
    EXPECT_EQ(Narrow(r.Message), "Genesis 3 has 24 verses.");
}
