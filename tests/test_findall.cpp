// Find All on the compiled-in book: its verses are the verses of find-next's hits, for a table of
// patterns; the groups' counts; the command line's --find; the list following the typing (driver).
#include <gtest/gtest.h>
#include <QAccessible>
#include <QWidget>
#include <memory>
#include <sys/stat.h>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <sys/wait.h>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "support.h"
#include "tests/dialog_steps.h"
#include "book/letter_pairs.h"
#include "book/portions.h"
#include "book/records.h"
#include "book/reference.h"
#include "book/store.h"
#include "platform/bridge.h"
#include "core/state.h"
#include "platform/utf8.h"
#include "resources/tables.h"
#include "search/findall.h"
#include "search/dialog.h"
#include "search/findnext.h"
#include "search/hitlist.h"
#include "search/matcher.h"
#include "search/wording.h"
#include "text/bookcode.h"
#include "view/view.h"

namespace {

using VerseKey = std::pair<uint16_t, uint16_t>;   // chapter, verse

// A pattern typed in reading order, as the Search box stores it.
std::vector<uint8_t> PatternOf(const std::u16string& reading) {
    const std::u16string stored(reading.rbegin(), reading.rend());
    std::vector<uint8_t> pattern(kPatternBytes, 0);
    MakePattern(stored.c_str(), kBaseUnicode, pattern.data());
    return pattern;
}

std::vector<VerseKey> VersesOf(const FindAllResult& found) {
    std::vector<VerseKey> out;
    for (const FoundVerse& v : found.Verses) out.push_back({v.Chapter, v.Verse});
    return out;
}

int Advance(WCHAR unit) { return unit >= 0x0591 && unit <= 0x05C7 ? 0 : 7; }

// The reader's view on a window of its own, chapter 1 at its top, as find-next needs it.
class FindAllTest : public testing::Test {
protected:
    void SetUp() override {
        host_ = std::make_unique<ViewHost>(480, 700, RECT{0, 0, 460, 680}, 14, Advance);
        hooks_.onMessageBox = [](HWND, LPCWSTR, LPCWSTR, UINT) { return IDOK; };
        SetDriverHooks(&hooks_);
    }
    void TearDown() override {
        SetDriverHooks(nullptr);
        host_.reset();
        memset(AppState.SearchPattern, 0, kPatternBytes);
    }

    // Find-next from the top of chapter 1 until its first hit comes round again: the verses whose words
    // its hits lie in (a hit in the titles or only in a verse number belongs to none), and their number.
    std::vector<VerseKey> TourVerses(const std::vector<uint8_t>& pattern, size_t* matches) {
        memcpy(AppState.SearchPattern, pattern.data(), kPatternBytes);
        AppState.CurrentChapter = 1;
        EXPECT_EQ(LayoutChapter(AppState.View, LoadChapter(1, nullptr), 1), ViewOk);
        AppState.View->FirstLine = 0;
        std::vector<VerseKey> verses;
        std::set<std::pair<uint16_t, uint16_t>> seen;   // chapter, match start
        *matches = 0;
        for (int i = 0; i < 50000 && FindNext(nullptr) == 1; ++i) {
            const ReadingView* view = AppState.View;
            if (!seen.insert({AppState.CurrentChapter, view->MatchStart}).second) break;   // round again
            for (const uint8_t* r = view->Text; !IsStreamEnd(r); r = NextRecord(r)) {
                const uint16_t first = RecordOffset(view->Text, RecordText(r));
                if (view->MatchStart < first || view->MatchStart > first + RecordTextLength(r)) continue;
                uint32_t length = 0;
                const uint8_t* number = HangingWordOf(r, &length);
                const uint16_t verse = VerseOfRecord(r);
                if (verse && number && view->MatchStart < RecordOffset(view->Text, number)) {
                    ++*matches;
                    const VerseKey key{AppState.CurrentChapter, verse};
                    if (verses.empty() || verses.back() != key) verses.push_back(key);
                }
                break;
            }
        }
        return verses;
    }

    std::unique_ptr<ViewHost> host_;
    DriverHooks hooks_{};
};

// A word of the book that only one verse holds: the longest words of a chapter tried first.
std::vector<uint8_t> PatternFoundOnce() {
    uint8_t* text = LoadChapter(30, nullptr);
    std::vector<std::vector<uint8_t>> words;
    for (const uint8_t* r = text; text && !IsStreamEnd(r); r = NextRecord(r)) {
        if (!VerseOfRecord(r)) continue;
        std::vector<uint8_t> word;
        for (const uint8_t* c = RecordText(r);; ++c) {
            if (*c == ' ' || *c == '-' || *c == 0) {
                if (word.size() >= 4 && word.size() < size_t(kPatternBytes)) words.push_back(word);
                word.clear();
                if (*c == 0) break;
            } else if (FoldCode(*c) != 0 && *c != ':') {
                word.push_back(*c);
            }
        }
    }
    free(text);
    std::stable_sort(words.begin(), words.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    for (std::vector<uint8_t> word : words) {
        word.resize(kPatternBytes, 0);
        FindAllResult found;
        FindAll(word.data(), &found);
        if (found.Verses.size() == 1 && found.Matches.size() == 1) return word;
    }
    return {};
}

enum Expect { Once, Some, Hundreds, Nowhere };

TEST_F(FindAllTest, VersesAreThoseOfFindNextsHits) {
    struct Case {
        const char* what;
        std::u16string pattern;
        Expect expect;
    };
    std::vector<Case> cases;
    if (kBookIsReal) {
        cases = {
            {"a name, hundreds of times", u"משה", Hundreds},
            {"a star between letters", u"אל*ים", Hundreds},
            {"a question mark for one letter", u"אבר?ם", Hundreds},
            {"a space also finds a maqaf", u"לך לך", Some},
            {"a space between two words", u"את הארץ", Some},
            {"a pointed pattern", u"מֹשֶׁה", Hundreds},
            {"nowhere", u"קקקק", Nowhere},
        };
    }
    const std::vector<uint8_t> once = PatternFoundOnce();
    ASSERT_FALSE(once.empty()) << "no word of chapter 30 is found in one verse only";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> pattern = PatternOf(c.pattern);
        size_t tourMatches = 0;
        const std::vector<VerseKey> tour = TourVerses(pattern, &tourMatches);
        FindAllResult found;
        EXPECT_TRUE(FindAll(pattern.data(), &found));
        EXPECT_EQ(VersesOf(found), tour);
        EXPECT_EQ(found.Matches.size(), tourMatches);
        switch (c.expect) {
        case Once: EXPECT_EQ(found.Verses.size(), 1u); break;
        case Some: EXPECT_GE(found.Verses.size(), 1u); break;
        case Hundreds: EXPECT_GE(found.Verses.size(), 100u); break;
        case Nowhere: EXPECT_TRUE(found.Verses.empty()); break;
        }
    }
    {
        SCOPED_TRACE("a word found once");
        size_t tourMatches = 0;
        const std::vector<VerseKey> tour = TourVerses(once, &tourMatches);
        FindAllResult found;
        FindAll(once.data(), &found);
        EXPECT_EQ(VersesOf(found), tour);
        EXPECT_EQ(tourMatches, 1u);
    }
}

// What a row shows of its verse: the words without the verse number, and a reference naming the verse.
TEST_F(FindAllTest, RowsHoldTheVersesWordsAndReference) {
    const std::vector<uint8_t> once = PatternFoundOnce();
    ASSERT_FALSE(once.empty());
    FindAllResult found;
    FindAll(once.data(), &found);
    ASSERT_EQ(found.Verses.size(), 1u);
    const FoundVerse& verse = found.Verses[0];
    uint8_t* text = LoadChapter(verse.Chapter, nullptr);
    ASSERT_NE(text, nullptr);
    const uint8_t* record = FindVerseRecord(text, verse.Verse, nullptr);
    ASSERT_NE(record, nullptr);
    uint32_t numberLength = 0;
    const uint8_t* number = HangingWordOf(record, &numberLength);
    // The words are the record's text up to the spaces before the number.
    const std::string words(reinterpret_cast<const char*>(VerseWords(found, verse)), verse.WordCount);
    std::string expected(reinterpret_cast<const char*>(RecordText(record)), size_t(number - RecordText(record)));
    while (!expected.empty() && expected.back() == ' ') expected.pop_back();
    EXPECT_EQ(words, expected);
    EXPECT_EQ(verse.WordsOffset, RecordOffset(text, RecordText(record)));
    // The match lies in the words, and the text there is the pattern's letters.
    const FoundMatch& m = found.Matches[verse.FirstMatch];
    EXPECT_GE(m.Start, verse.WordsOffset);
    EXPECT_LE(m.End, verse.WordsOffset + verse.WordCount);
    free(text);

    BookIndex books;
    ASSERT_TRUE(LoadBookIndex(&books));
    WCHAR chapterName[64];
    DescribeChapter(&books, verse.Chapter, chapterName, 64);
    WCHAR verseNumber[8];
    FormatHebrewNumber(verse.Verse, verseNumber, 8);
    EXPECT_EQ(VerseReference(&books, verse.Chapter, verse.Verse), std::u16string(chapterName) + u":" + verseNumber);
}

TEST_F(FindAllTest, UnfinishedPatternsSearchNothing) {
    for (const char16_t* typed : {u"", u"*", u"?", u"**?"}) {
        SCOPED_TRACE(ToUtf8(typed));
        FindAllResult found;
        EXPECT_TRUE(FindAll(PatternOf(typed).data(), &found));
        EXPECT_TRUE(found.Unfinished);
        EXPECT_TRUE(found.Verses.empty());
        // Find-next is silent about them too: no "Not Found!".
        memcpy(AppState.SearchPattern, PatternOf(typed).data(), kPatternBytes);
        int boxes = 0;
        static int* counter;
        counter = &boxes;
        DriverHooks hooks{};
        hooks.onMessageBox = [](HWND, LPCWSTR, LPCWSTR, UINT) {
            ++*counter;
            return IDOK;
        };
        SetDriverHooks(&hooks);
        AppState.CurrentChapter = 1;
        LayoutChapter(AppState.View, LoadChapter(1, nullptr), 1);
        EXPECT_EQ(FindNext(nullptr), 0);
        EXPECT_EQ(boxes, 0);
        SetDriverHooks(&hooks_);
    }
}

// Each book's verses under one header and each portion's under one of its own inside the book, in the
// book's order, each with its own counts.
TEST_F(FindAllTest, GroupsCountEachBooksAndPortionsVersesAndMatches) {
    BookIndex books;
    ASSERT_TRUE(LoadBookIndex(&books));
    const std::vector<uint8_t> pattern = kBookIsReal ? PatternOf(u"משה") : PatternFoundOnce();
    FindAllResult found;
    FindAll(pattern.data(), &found);
    ASSERT_FALSE(found.Verses.empty());
    using Counts = std::map<std::pair<int, int>, std::pair<uint32_t, uint32_t>>;   // (level, id): verses, matches
    Counts expected;
    for (const FoundVerse& v : found.Verses) {
        for (const std::pair<int, int>& key : {std::pair<int, int>{GroupBook, BookOfChapter(&books, v.Chapter)},
                                               std::pair<int, int>{GroupPortion, PortionOfVerse(v.Chapter, v.Verse)}}) {
            if (key.first == GroupPortion && key.second == 0) continue;
            expected[key].first++;
            expected[key].second += v.MatchCount;
        }
    }
    const std::vector<FoundGroup> groups = GroupVerses(found, &books);
    Counts grouped;
    uint32_t nextBook = 0;
    for (size_t k = 0; k < groups.size(); ++k) {
        const FoundGroup& g = groups[k];
        for (uint32_t i = g.FirstVerse; i < g.FirstVerse + g.VerseCount; ++i) {
            const FoundVerse& v = found.Verses[i];
            EXPECT_EQ(g.Level == GroupBook ? BookOfChapter(&books, v.Chapter) : PortionOfVerse(v.Chapter, v.Verse),
                      g.Id);
        }
        if (g.Level == GroupBook) {
            EXPECT_EQ(g.FirstVerse, nextBook) << "a book does not start where the one before ended";
            nextBook = g.FirstVerse + g.VerseCount;
        } else {
            ASSERT_GT(k, 0u);
            EXPECT_TRUE(groups[k - 1].Level == GroupBook ||
                        groups[k - 1].FirstVerse + groups[k - 1].VerseCount == g.FirstVerse)
                << "portions out of order";
        }
        EXPECT_TRUE(
            grouped
                .emplace(std::pair<int, int>{g.Level, g.Id}, std::pair<uint32_t, uint32_t>{g.VerseCount, g.MatchCount})
                .second)
            << "a group split in two";
    }
    EXPECT_EQ(nextBook, found.Verses.size());
    EXPECT_EQ(grouped, expected);
    if (kBookIsReal) {
        EXPECT_GE(std::count_if(groups.begin(), groups.end(), [](const FoundGroup& g) { return g.Level == GroupBook; }),
                  4);
        EXPECT_GE(
            std::count_if(groups.begin(), groups.end(), [](const FoundGroup& g) { return g.Level == GroupPortion; }),
            30);
    }
}

// The list goes beside the text in a wide window and below it in a narrow one; the text keeps the rest,
// and neither covers the other.
// The book's resources without its letter pairs: every chapter is expanded and searched.
std::vector<ResourceEntry> BookWithoutLetterPairs() {
    std::vector<ResourceEntry> entries;
    for (size_t k = 0; k < kBookResourceCount; ++k)
        if (kBookResources[k].id != LetterPairsChapterNumber + kChapterResourceBase)
            entries.push_back(kBookResources[k]);
    return entries;
}

// A pattern given as the book's codes in stored order.
std::vector<uint8_t> StoredCodes(std::initializer_list<uint8_t> codes) {
    std::vector<uint8_t> pattern(codes);
    pattern.resize(kPatternBytes, 0);
    return pattern;
}

struct NextHit {
    uint16_t chapter, start, end;   // 0, 0, 0: not found
    bool operator==(const NextHit&) const = default;
};
void PrintTo(const NextHit& h, std::ostream* os) { *os << h.chapter << ":" << h.start << "-" << h.end; }

// Find-next's first hits from the top of a chapter, one after another.
std::vector<NextHit> FindNextHits(const std::vector<uint8_t>& pattern, uint16_t from, int count) {
    memcpy(AppState.SearchPattern, pattern.data(), kPatternBytes);
    AppState.CurrentChapter = from;
    EXPECT_EQ(LayoutChapter(AppState.View, LoadChapter(from, nullptr), 1), ViewOk);
    AppState.View->FirstLine = 0;
    std::vector<NextHit> hits;
    for (int i = 0; i < count; ++i) {
        if (FindNext(nullptr) != 1) {
            hits.push_back({0, 0, 0});
            break;
        }
        hits.push_back({AppState.CurrentChapter, AppState.View->MatchStart, AppState.View->MatchEnd});
    }
    return hits;
}

// Find All and find-next pass over the chapters the letter pairs rule out without expanding them. A
// chapter passed over holds no match at all (titles and verse numbers included, which find-next
// searches), and both find what they find without the pairs, for patterns found once, hundreds of times
// and nowhere, with wildcards, a space for a maqaf, final letters, points and codes that match nothing.
TEST_F(FindAllTest, LetterPairsPassOverOnlyChaptersWithoutAMatch) {
    const LetterPairs* bookPairs = BookLetterPairs();
    ASSERT_NE(bookPairs, nullptr) << "the build wrote no letter pairs";
    std::vector<uint8_t*> texts(kChapterCount + 1, nullptr);
    std::vector<uint32_t> sizes(kChapterCount + 1, 0);
    for (uint16_t n = 1; n <= kChapterCount; ++n) ASSERT_NE(texts[n] = LoadChapter(n, nullptr, &sizes[n]), nullptr);

    struct Case {
        const char* what;
        std::vector<uint8_t> pattern;
        bool passesOver;   // in the real book, some chapters are passed over
    };
    const std::vector<Case> cases = {
        {"a name, hundreds of times", PatternOf(u"משה"), false},
        {"a word found once", PatternFoundOnce(), true},
        {"nowhere, a rare pair", PatternOf(u"ץץץ"), true},
        {"nowhere, common letters", PatternOf(u"אובה"), true},
        {"a star between letters", PatternOf(u"אל*ים"), false},
        {"a question mark for one letter", PatternOf(u"אבר?ם"), false},
        {"a space also finds a maqaf", PatternOf(u"לך לך"), true},
        {"a maqaf in the pattern", PatternOf(u"על־פני"), true},
        {"a final letter", PatternOf(u"ארץ"), false},
        {"a final letter before a letter, nowhere", PatternOf(u"ךמ"), true},
        {"a pointed pattern", PatternOf(u"מֹשֶׁה"), false},
        {"the end of a verse", PatternOf(u"הארץ׃"), false},
        {"a title's words", PatternOf(u"פרק יב"), false},
        {"a star that stands for itself", PatternOf(u"*ם"), false},
        {"a point inside the pattern", StoredCodes({0x6E, kQamats, 0x65}), false},
        {"a code that matches nothing", StoredCodes({0x65, kMatchesNothing, 0x6E}), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.pattern.empty());
        const LetterPairs needed = PairsNeeded(c.pattern.data());
        int passedOver = 0;
        for (uint16_t n = 1; n <= kChapterCount; ++n) {
            if (HoldsPairs(bookPairs[n], needed)) continue;
            ++passedOver;
            int matches = 0;
            FindEveryMatch(
                c.pattern.data(), texts[n], sizes[n],
                [](void* count, uint16_t, int32_t) {
                    ++*static_cast<int*>(count);
                    return true;
                },
                &matches);
            EXPECT_EQ(matches, 0) << "chapter " << n << " was passed over";
        }
        if (kBookIsReal && c.passesOver) {
            EXPECT_GT(passedOver, 0);
        }

        FindAllResult withPairs, withoutPairs;
        EXPECT_TRUE(FindAll(c.pattern.data(), &withPairs));
        const std::vector<NextHit> nextWithPairs = FindNextHits(c.pattern, 1, 3);
        const std::vector<NextHit> fromLaterWithPairs = FindNextHits(c.pattern, 150, 2);
        const std::vector<ResourceEntry> without = BookWithoutLetterPairs();
        OverrideResourceTables(without.data(), without.size());
        EXPECT_EQ(BookLetterPairs(), nullptr);
        EXPECT_TRUE(FindAll(c.pattern.data(), &withoutPairs));
        EXPECT_EQ(FindNextHits(c.pattern, 1, 3), nextWithPairs);
        EXPECT_EQ(FindNextHits(c.pattern, 150, 2), fromLaterWithPairs);
        OverrideResourceTables(nullptr, 0);
        EXPECT_EQ(VersesOf(withPairs), VersesOf(withoutPairs));
        ASSERT_EQ(withPairs.Matches.size(), withoutPairs.Matches.size());
        for (size_t i = 0; i < withPairs.Matches.size(); ++i) {
            EXPECT_EQ(withPairs.Matches[i].Start, withoutPairs.Matches[i].Start);
            EXPECT_EQ(withPairs.Matches[i].End, withoutPairs.Matches[i].End);
        }
    }
    EXPECT_EQ(BookLetterPairs(), bookPairs) << "the book's own pairs again";
    for (uint8_t* text : texts) free(text);
}

TEST(FindAllPane, BesideInWideWindowsBelowInNarrowOnes) {
    struct Case {
        int width, height;
        bool beside;
    };
    for (const Case& c : {Case{480, 720, false}, Case{1200, 800, true}, Case{800, 800, true}, Case{600, 400, false},
                          Case{1920, 1080, true}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        RECT list{}, text{};
        PlaceHitList(c.width, c.height, 30, &list, &text);
        if (c.beside) {
            EXPECT_EQ(list.left, 0);
            EXPECT_EQ(list.right, text.left);
            EXPECT_EQ(list.top, 30) << "below the command bar";
            EXPECT_EQ(list.bottom, c.height);
            EXPECT_EQ(text.right, c.width);
            EXPECT_GE(text.right - text.left, 360) << "the text keeps room to read";
        } else {
            EXPECT_EQ(list.top, text.bottom);
            EXPECT_EQ(list.bottom, c.height);
            EXPECT_EQ(list.right, c.width);
            EXPECT_EQ(text.right, c.width);
            EXPECT_GE(list.bottom - list.top, std::min(160, (c.height - 30) / 2));
            EXPECT_GT(text.bottom - text.top, list.bottom - list.top) << "the text keeps the larger part";
        }
    }
}

TEST(FindAllWording, CountsSayOneAndMany) {
    EXPECT_EQ(CountsText(1, 1), u"1 verse, 1 match");
    EXPECT_EQ(CountsText(12, 15), u"12 verses, 15 matches");
    EXPECT_EQ(CountsText(0, 0), u"0 verses, 0 matches");
}

// --find: one line per verse (reference, a tab, the verse), then the counts; exit 0, 1 or 2. Nothing of
// the reader's settings or running copy is touched, and the stored font's encoding does not matter.
TEST(FindAllCommandLine, PrintsTheVersesAndTheCounts) {
    const std::string dir = MakeTempDir();
    const std::string registry = dir + "/registry.reg";
    const std::vector<uint8_t> once = PatternFoundOnce();
    ASSERT_FALSE(once.empty());
    // The word in reading order as Unicode: its codes, stored leftmost first, reversed.
    std::u16string word;
    for (uint8_t c : once)
        if (c) word.insert(word.begin(), char16_t(u'\u05D0' + (FoldCode(c) - 0xE0)));
    const std::string typed = ToUtf8(word.c_str());

    const DriveResult found = RunReader("--find '" + typed + "'", registry, dir);
    EXPECT_EQ(found.exitCode, 0) << found.out;
    FindAllResult expected;
    FindAll(PatternOf(word).data(), &expected);
    ASSERT_EQ(expected.Verses.size(), 1u);
    BookIndex books;
    ASSERT_TRUE(LoadBookIndex(&books));
    const FoundVerse& verse = expected.Verses[0];
    EXPECT_EQ(found.out, ToUtf8(VerseReference(&books, verse.Chapter, verse.Verse).c_str()) + "\t" +
                             ToUtf8(VerseText(expected, verse).c_str()) + "\n1 verse, 1 match\n");
    struct stat st;
    EXPECT_NE(stat(registry.c_str(), &st), 0) << "--find wrote the settings";

    if (kBookIsReal) {
        const DriveResult many = RunReader("--find 'משה'", registry, dir);
        EXPECT_EQ(many.exitCode, 0);
        std::vector<std::string> lines;
        for (size_t at = 0, nl; (nl = many.out.find('\n', at)) != std::string::npos; at = nl + 1)
            lines.push_back(many.out.substr(at, nl - at));
        ASSERT_GE(lines.size(), 101u);
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), '\t'), 1) << lines[i];
        EXPECT_EQ(lines.back().find('\t'), std::string::npos);
        FindAllResult all;
        FindAll(PatternOf(u"משה").data(), &all);
        EXPECT_EQ(lines.size() - 1, all.Verses.size());
        EXPECT_EQ(lines.back(), ToUtf8(CountsText(uint32_t(all.Verses.size()), uint32_t(all.Matches.size())).c_str()));
        // Points typed with the letters change nothing; neither does a stored font with letters from 224.
        WriteFile(registry, RegistryWith("\"FontAsciiBase\"=dword:000000e0\n\"FontName\"=\"Vellora Old\"\n"));
        const DriveResult pointed = RunReader("--find 'מֹשֶׁה'", registry, dir);
        EXPECT_EQ(pointed.exitCode, 0);
        EXPECT_EQ(pointed.out, many.out);
    }

    if (kBookIsReal) {
        // A space finds the maqaf of the verse where the words stand joined by one.
        const DriveResult joined = RunReader("--find 'לך לך'", registry, dir);
        EXPECT_EQ(joined.exitCode, 0);
        EXPECT_NE(("\n" + joined.out).find("\n" + ToUtf8(VerseReference(&books, 12, 1).c_str()) + "\t"),
                  std::string::npos)
            << joined.out;
    }
    const DriveResult nowhere = RunReader("--find 'קקקקק'", registry, dir);
    EXPECT_EQ(nowhere.exitCode, 1);
    EXPECT_EQ(nowhere.out, "0 verses, 0 matches\n");
    // Latin letters stand for the Hebrew letters on their keys; "q" and "w" bear none.
    std::string keys;
    for (char16_t u : word)
        for (char c = 'a'; c <= 'z'; ++c)
            if (HebrewOnLatinKey(WCHAR(c)) == u) keys += c;
    ASSERT_EQ(keys.size(), word.size());
    const DriveResult latin = RunReader("--find '" + keys + "'", registry, dir);
    EXPECT_EQ(latin.exitCode, 0);
    EXPECT_EQ(latin.out, found.out);
    const DriveResult noLetter = RunReader("--find 'qw'", registry, dir);
    EXPECT_EQ(noLetter.exitCode, 2);
    EXPECT_NE(noLetter.out.find("qw"), std::string::npos) << noLetter.out;
    const DriveResult missing = RunReader("--find", registry, dir);
    EXPECT_EQ(missing.exitCode, 2);
    const DriveResult help = RunReader("--help", registry, dir);
    EXPECT_NE(help.out.find("--find PATTERN"), std::string::npos);
}

// The list in the running reader follows every letter typed into its box, opens the chosen verse as
// find-next shows it, and F3 goes on from there.
TEST(FindAllDrive, ListFollowsTheTypingAndOpensVerses) {
    const std::string dir = MakeTempDir();
    const std::u16string word = kBookIsReal ? u"אברהם" : u"";
    if (!kBookIsReal) GTEST_SKIP() << "the build compiled the synthetic sample book";
    WriteFile(dir + "/registry.reg", RegistryWith("\"FontName\"=\"DejaVu Sans\"\n\"FontSize\"=dword:00000014\n"));
    const DriveResult run = RunDrive(
        "key Ctrl+Shift+F\nstate\ntype א\nstate\ntype ברהם\nstate\nkey Down\nkey Return\nstate\nkey F3\nstate\n"
        "key Ctrl+C\nclipboard\nkey Escape\nstate\nkey Escape\nstate\n",
        dir + "/registry.reg", dir);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    EXPECT_EQ(run.out.find("dialog:"), std::string::npos) << "Ctrl+Shift+F opened the Search dialog";
    auto list = [&](int which) { return StateFieldOf(StateLine(run.out, which), "list"); };
    FindAllResult alef, abraham;
    FindAll(PatternOf(u"א").data(), &alef);
    FindAll(PatternOf(word).data(), &abraham);
    EXPECT_EQ(list(0).substr(0, 4), "0,0,") << "an empty pattern lists nothing";
    EXPECT_EQ(list(1).substr(0, list(1).find(',')), std::to_string(alef.Verses.size()));
    EXPECT_EQ(list(2).substr(0, list(2).find(',')), std::to_string(abraham.Verses.size()));
    ASSERT_GE(abraham.Verses.size(), 2u);
    // The Latin keys that bear its letters list the same verses.
    const DriveResult latin = RunDrive("key Ctrl+Shift+F\ntype tcrvo\nstate\n", dir + "/registry.reg", dir);
    const std::string typed = StateFieldOf(StateLine(latin.out), "list");
    EXPECT_EQ(typed.substr(0, typed.find(',')), std::to_string(abraham.Verses.size())) << latin.out;
    // Down chose the second verse; Enter opened it with its first match highlighted.
    const FoundVerse& second = abraham.Verses[1];
    EXPECT_EQ(list(3).substr(list(3).rfind(',') + 1),
              std::to_string(second.Chapter) + ":" + std::to_string(second.Verse));
    EXPECT_EQ(StateFieldOf(StateLine(run.out, 3), "chapter"), std::to_string(second.Chapter));
    const FoundMatch& m = abraham.Matches[second.FirstMatch];
    EXPECT_EQ(StateFieldOf(StateLine(run.out, 3), "match"), std::to_string(m.Start) + "-" + std::to_string(m.End));
    std::string hex;
    for (uint8_t b : PatternOf(word))
        if (b) hex += "0123456789abcdef"[b >> 4], hex += "0123456789abcdef"[b & 15];
    EXPECT_EQ(StateFieldOf(StateLine(run.out, 3), "pattern"), hex) << "opening a row makes its pattern F3's";
    // F3 goes on to the next match of the book after it.
    const FoundVerse& nextVerse = second.MatchCount > 1 ? second : abraham.Verses[2];
    const FoundMatch& next = abraham.Matches[second.MatchCount > 1 ? second.FirstMatch + 1 : nextVerse.FirstMatch];
    EXPECT_EQ(StateFieldOf(StateLine(run.out, 4), "chapter"), std::to_string(nextVerse.Chapter));
    EXPECT_EQ(StateFieldOf(StateLine(run.out, 4), "match"),
              std::to_string(next.Start) + "-" + std::to_string(next.End));
    // Ctrl+C in the list copied the chosen row: its reference and its verse.
    BookIndex books;
    ASSERT_TRUE(LoadBookIndex(&books));
    EXPECT_NE(run.out.find("clipboard: " + ToUtf8(VerseReference(&books, second.Chapter, second.Verse).c_str()) + " " +
                           ToUtf8(VerseText(abraham, second).c_str())),
              std::string::npos)
        << run.out;
    // Escape went back to the text, a second one closed the list.
    EXPECT_NE(list(5), "closed");
    EXPECT_EQ(list(6), "closed");
}

// A click, a double-click and Enter on a row each open its verse as F3 shows that match (the same top
// line, highlight and title box as F3 arriving there from the match before), and F3 goes on from it.
TEST(FindAllDrive, ClickDoubleClickAndEnterOpenTheRowAsF3ShowsIt) {
    if (!kBookIsReal) GTEST_SKIP() << "the build compiled the synthetic sample book";
    const std::string dir = MakeTempDir();
    WriteFile(dir + "/registry.reg", RegistryWith("\"FontName\"=\"DejaVu Sans\"\n\"FontSize\"=dword:00000014\n"));
    // In the 480x720 window the list lies below the text; its first two verse rows are centred on these
    // lines (the rows under the book's and the portion's headers).
    const DriveResult run = RunDrive(
        "key Ctrl+Shift+F\ntype אברהם\n"
        "tap 100 556\nstate\nkey F3\nstate\n"             // a click on the first verse's row, then F3
        "doubleclick 100 581\nstate\nkey F3\nstate\n"     // a double-click on the second one, then F3
        "key Down\nkey Return\nstate\nkey F3\nstate\n",   // Enter on the third one, then F3
        dir + "/registry.reg", dir);
    ASSERT_EQ(run.exitCode, 0) << run.out;
    FindAllResult abraham;
    FindAll(PatternOf(u"אברהם").data(), &abraham);
    ASSERT_GE(abraham.Verses.size(), 4u);
    // F3's order: each verse's matches, verse after verse.
    auto shown = [&](const FoundVerse& verse, uint32_t match) {
        const FoundMatch& m = abraham.Matches[verse.FirstMatch + match];
        return std::to_string(verse.Chapter) + " " + std::to_string(m.Start) + "-" + std::to_string(m.End);
    };
    auto stateShows = [&](int which) {
        const std::string line = StateLine(run.out, which);
        return StateFieldOf(line, "chapter") + " " + StateFieldOf(line, "match");
    };
    // What of the view F3 sets when it shows a match: all of it must be alike however the match came.
    auto view = [&](int which) {
        const std::string line = StateLine(run.out, which);
        std::string fields;
        for (const char* name : {"chapter", "first", "match", "place", "verse", "titlebox", "pattern"})
            fields += std::string(name) + "=" + StateFieldOf(line, name) + " ";
        return fields;
    };
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way == 0 ? "click" : way == 1 ? "double-click" : "Enter");
        const FoundVerse& verse = abraham.Verses[size_t(way)];
        const std::string opened = StateLine(run.out, 2 * way), after = StateLine(run.out, 2 * way + 1);
        const std::string list = StateFieldOf(opened, "list");
        ASSERT_EQ(list.substr(list.rfind(',') + 1), std::to_string(verse.Chapter) + ":" + std::to_string(verse.Verse))
            << "the row of the verse was not the one chosen: " << opened;
        EXPECT_EQ(stateShows(2 * way), shown(verse, 0));
        EXPECT_EQ(StateFieldOf(opened, "titlebox"), "1") << opened;
        // F3 goes on to the match after the opened one.
        const bool more = verse.MatchCount > 1;
        EXPECT_EQ(stateShows(2 * way + 1), more ? shown(verse, 1) : shown(abraham.Verses[size_t(way) + 1], 0)) << after;
        // Where F3 arrived at the verse opened next, the row shows it just as F3 did.
        if (way > 0 && abraham.Verses[size_t(way) - 1].MatchCount == 1) {
            EXPECT_EQ(view(2 * way), view(2 * way - 1));
        }
    }
}

// While the list is open, what is typed in the Search dialog's box shows in it at once; Find All closes
// the dialog and leaves the list with the box's pattern, F3's pattern untouched.
TEST(FindAllSearchDialog, TypingShowsInAnOpenListAndFindAllOpensIt) {
    if (!kBookIsReal) GTEST_SKIP() << "the build compiled the synthetic sample book";
    HWND main = MakeTestMainWindow(480, 720);
    AppState.MainWindow = main;
    AppState.Font = FontSettings{};
    AppState.Font.FontAsciiBase = kBaseUnicode;
    memset(AppState.SearchPattern, 0, kPatternBytes);
    const uint8_t none[kPatternBytes] = {};
    OpenHitList(main, none);
    ASSERT_TRUE(HitListIsOpen());
    EXPECT_EQ(DescribeHitList().Verses, 0u);
    FindAllResult moses;
    FindAll(PatternOf(u"משה").data(), &moses);
    const INT_PTR result =
        RunWithSteps({
                         // The box holds what is typed in stored order: the reading order's last letter first.
                         [](HWND d) { SendDlgItemMessageW(d, kSearchBoxId, EM_REPLACESEL, TRUE, LPARAM(u"השמ")); },
                         [&](HWND) { EXPECT_EQ(DescribeHitList().Verses, moses.Verses.size()); },
                         [](HWND d) { SendDlgItemMessageW(d, kSearchBoxId, EM_REPLACESEL, TRUE, LPARAM(u"ה")); },
                         [&](HWND) { EXPECT_LT(DescribeHitList().Verses, moses.Verses.size()); },
                         [](HWND d) { SendMessageW(d, WM_COMMAND, kFindAllButtonId, 0); },
                     },
                     [main] { return ShowSearchDialog(main); });
    EXPECT_EQ(result, kSearchFindAll);
    EXPECT_TRUE(HitListIsOpen());
    // The caret stood right of the three letters, so the box holds these units now.
    uint8_t typed[kPatternBytes] = {};
    MakePattern(u"השמה", kBaseUnicode, typed);
    FindAllResult longer;
    FindAll(typed, &longer);
    EXPECT_EQ(DescribeHitList().Verses, longer.Verses.size());
    EXPECT_EQ(AppState.SearchPattern[0], 0) << "Find All changed F3's pattern";
    CloseHitList();
    EXPECT_FALSE(HitListIsOpen());
    AppState.MainWindow = nullptr;
    DestroyWindow(main);
}

// The pane's box and its rows agree whichever box the pattern came from: a pattern typed in the Search
// dialog's box shows in the pane's box as in its rows, and stays there after Cancel.
TEST(FindAllSearchDialog, ThePanesBoxShowsThePatternTheRowsFollow) {
    HWND main = MakeTestMainWindow(480, 720);
    AppState.MainWindow = main;
    AppState.Font = FontSettings{};
    AppState.Font.FontAsciiBase = kBaseUnicode;
    memset(AppState.SearchPattern, 0, kPatternBytes);
    OpenHitList(main, PatternOf(u"\u05DC\u05DA \u05DC\u05DA").data());
    ASSERT_TRUE(HitListIsOpen());
    auto boxPattern = [] {
        WCHAR typed[kPatternBytes] = {};
        GetWindowTextW(GetDlgItem(HitListWindow(), kHitListBoxId), typed, kPatternBytes);
        std::vector<uint8_t> pattern(kPatternBytes, 0);
        MakePattern(typed, kBaseUnicode, pattern.data());
        return pattern;
    };
    EXPECT_EQ(boxPattern(), PatternOf(u"\u05DC\u05DA \u05DC\u05DA"));
    FindAllResult moses;
    FindAll(PatternOf(u"\u05DE\u05E9\u05D4").data(), &moses);
    const INT_PTR result = RunWithSteps(
        {
            [](HWND d) { SendDlgItemMessageW(d, kSearchBoxId, EM_REPLACESEL, TRUE, LPARAM(u"\u05D4\u05E9\u05DE")); },
            [&](HWND) {
                EXPECT_EQ(DescribeHitList().Verses, moses.Verses.size());
                EXPECT_EQ(boxPattern(), PatternOf(u"\u05DE\u05E9\u05D4")) << "while the dialog is open";
            },
            [](HWND d) { SendMessageW(d, WM_COMMAND, IDCANCEL, 0); },
        },
        [main] { return ShowSearchDialog(main); });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(DescribeHitList().Verses, moses.Verses.size());
    EXPECT_EQ(boxPattern(), PatternOf(u"\u05DE\u05E9\u05D4")) << "after Cancel";
    CloseHitList();
    AppState.MainWindow = nullptr;
    DestroyWindow(main);
}

// For a screen reader the pane is a list named by its counts; its rows are the book's and portion's rows
// with their counts and the verses named by reference and words; the chosen row is selected and, while
// the rows have the focus, focused, and it follows Down. The box is named.
TEST(FindAllScreenReader, TheListItsGroupsAndRowsAreNamedAndTheChosenRowFollowed) {
    if (!kBookIsReal) GTEST_SKIP() << "the build compiled the synthetic sample book";
    HWND main = MakeTestMainWindow(480, 720);
    AppState.MainWindow = main;
    AppState.Font = FontSettings{};
    AppState.Font.FontAsciiBase = kBaseUnicode;
    const std::vector<uint8_t> pattern = PatternOf(u"\u05DE\u05E9\u05D4");
    OpenHitList(main, pattern.data());
    ASSERT_TRUE(HitListIsOpen());
    FindAllResult found;
    FindAll(pattern.data(), &found);
    ASSERT_GE(found.Verses.size(), 2u);
    BookIndex books;
    ASSERT_TRUE(LoadBookIndex(&books));
    const std::vector<FoundGroup> groups = GroupVerses(found, &books);
    ASSERT_FALSE(groups.empty());
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(PlatformWindow(HitListWindow())->widget);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name).toStdU16String(),
              CountsText(uint32_t(found.Verses.size()), uint32_t(found.Matches.size())));
    // The rows after the pane's own child windows (the box, its label, the scroll bar).
    std::vector<QAccessibleInterface*> rows;
    QAccessibleInterface* box = nullptr;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* c = list->child(i);
        if (c->role() == QAccessible::ListItem) rows.push_back(c);
        if (c->role() == QAccessible::EditableText) box = c;
    }
    ASSERT_EQ(rows.size(), found.Verses.size() + groups.size());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(QAccessible::Name).toStdU16String(), FindAllBoxName());
    const FoundGroup& book = groups[0];
    EXPECT_EQ(rows[0]->text(QAccessible::Name).toStdU16String(),
              GroupCountsText(books.Books[book.Id].Name, book.VerseCount, book.MatchCount));
    EXPECT_FALSE(rows[0]->state().selectable);
    // The first verse row, chosen when the list was made; the second after Down at the rows.
    std::vector<size_t> verseRows;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->state().selectable) verseRows.push_back(i);
    ASSERT_EQ(verseRows.size(), found.Verses.size());
    for (size_t k = 0; k < 2; ++k)
        EXPECT_EQ(rows[verseRows[k]]->text(QAccessible::Name).toStdU16String(),
                  VerseReference(&books, found.Verses[k].Chapter, found.Verses[k].Verse) + u' ' +
                      VerseText(found, found.Verses[k]));
    EXPECT_TRUE(rows[verseRows[0]]->state().selected);
    SetFocus(HitListWindow());
    SendMessageW(HitListWindow(), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_FALSE(rows[verseRows[0]]->state().selected);
    EXPECT_TRUE(rows[verseRows[1]]->state().selected);
    EXPECT_TRUE(rows[verseRows[1]]->state().focused);
    EXPECT_EQ(list->focusChild(), rows[verseRows[1]]) << "the focus is on the chosen row, not the pane";
    CloseHitList();
    AppState.MainWindow = nullptr;
    DestroyWindow(main);
}

}   // namespace

// In either language the list and the text share a wide window without covering each other: the list on
// the side the interface starts from, left in English and right in the mirrored Hebrew window.
TEST(FindAllDrive, TheListAndTheTextShareTheWindowInBothLanguages) {
    for (const std::string language : {"en", "he"}) {
        SCOPED_TRACE(language);
        const std::string dir = MakeTempDir();
        WriteFile(dir + "/registry.reg", RegistryWith("\"FontName\"=\"DejaVu Sans\"\n\"FontSize\"=dword:00000014\n"
                                                      "\"Language\"=\"" +
                                                      language + "\"\n"));
        const DriveResult run = RunDrive("resize 1000 700\nkey Ctrl+Shift+F\nstate\n", dir + "/registry.reg", dir);
        ASSERT_EQ(run.exitCode, 0) << run.out;
        const std::string state = StateLine(run.out, 0);
        int listLeft = 0, listRight = 0, textLeft = 0, textRight = 0;
        ASSERT_EQ(sscanf(StateFieldOf(state, "listarea").c_str(), "%d-%d", &listLeft, &listRight), 2) << state;
        ASSERT_EQ(sscanf(StateFieldOf(state, "textarea").c_str(), "%d-%d", &textLeft, &textRight), 2) << state;
        if (language == "en") {
            EXPECT_EQ(listLeft, 0) << state;
            EXPECT_LE(listRight, textLeft) << state;
        } else {
            EXPECT_GT(listLeft, 0) << state;
            EXPECT_LE(textRight, listLeft) << "the text runs under the list: " << state;
        }
        EXPECT_GE(textRight - textLeft, 360) << state;
    }
}

namespace {

bool IsTerminalSafe(const std::string& out) {
    std::u16string units;
    if (!FromUtf8Strict(out, &units)) return false;
    for (char16_t u : units)
        if ((u < 0x20 && u != u'\n' && u != u'\t') || (u >= 0x7F && u < 0xA0)) return false;
    return true;
}

}   // namespace

// What the command line prints of a pattern is filtered and cut before it reaches the terminal; the
// length counts what the pattern compares, never its points; an edge wildcard keeps to the word.
TEST(FindAllCommandLine, PatternsAsAReaderWritesThemAndNothingRawBack) {
    const std::string dir = MakeTempDir(), registry = dir + "/registry.reg";
    const std::string longLatin = std::string(100 * 1024, '\xD7') + "q";   // an argument holds at most 128 KB
    struct Case {
        const char* what;
        std::string argument;
        int exitCode;
        const char* says;   // in the message, or "" for none
    } cases[] = {
        {"escape sequences", "\x1B]2;PWNED\x07\x1B[2J", 2, "\"\xEF\xBF\xBD]2;PWNED\xEF\xBF\xBD\xEF\xBF\xBD[2J\""},
        {"invalid UTF-8", "\xFF\xFE\xD7", 2, "holds"},
        {"100 KB with a Latin letter", longLatin, 2, "longer than 33 characters"},
        {"34 letters", std::string(34, 'a'), 2, "longer than 33 characters"},
        {"empty", "", 2, "needs a pattern"},
        {"wildcards alone", "*?", 2, "no letter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DriveResult r = RunReader("--find '" + c.argument + "'", registry, dir);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
        EXPECT_TRUE(IsTerminalSafe(r.out)) << r.out;
        EXPECT_LT(r.out.size(), 400u);
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
    // Pointed words fit where the same words unpointed do: points take no room in the length.
    const std::string pointed = "וְהָאָרֶץ הָיְתָה תֹהוּ וָבֹהוּ וְחֹשֶׁךְ";
    const DriveResult withPoints = RunReader("--find '" + pointed + "'", registry, dir);
    const DriveResult withoutPoints = RunReader("--find 'והארץ היתה תהו ובהו וחשך'", registry, dir);
    EXPECT_NE(withPoints.exitCode, 2) << withPoints.out;
    EXPECT_EQ(withPoints.out, withoutPoints.out);
    if (!kBookIsReal) return;
    EXPECT_EQ(withPoints.exitCode, 0);
    // "*X" finds the words that end in X (every אברהם does), "X*" and "?ברהם" the word itself only.
    auto verses = [&](const std::string& pattern) {
        const DriveResult r = RunReader("--find '" + pattern + "'", registry, dir);
        EXPECT_EQ(r.exitCode, 0) << pattern << "\n" << r.out;
        return r.out;
    };
    const std::string plain = verses("אברהם"), ending = verses("*אברהם"), beginning = verses("אברהם*");
    EXPECT_EQ(ending, plain);
    EXPECT_NE(ending.find("לְאַבְרָהָם"), std::string::npos);
    EXPECT_LT(beginning.size(), plain.size());
    EXPECT_EQ(verses("?ברהם"), beginning);
    // A space finds the words on either side of a paseq (Gen 1:5).
    EXPECT_NE(verses("אלהים לאור").find("בראשית א:ה\t"), std::string::npos);
}

// Output that is lost is an error with a message, not a success: a full disk, and a pipe closed early
// while SIGPIPE is ignored.
TEST(FindAllCommandLine, OutputThatCannotBeWrittenIsAnError) {
    const std::string dir = MakeTempDir();
    for (const char* arguments : {"--find '\xD7\x90'", "--help", "--version"}) {
        SCOPED_TRACE(arguments);
        const std::string command = "VELLORA_REGISTRY='" + dir + "/registry.reg' XDG_RUNTIME_DIR='" + dir + "' '" +
                                    VELLORA_EXE + "' " + arguments + " > /dev/full 2> '" + dir + "/err'";
        const int status = system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
        EXPECT_NE(ReadFile(dir + "/err").find("could not be written"), std::string::npos) << ReadFile(dir + "/err");
    }
    const std::string piped = "trap '' PIPE; { '" + std::string(VELLORA_EXE) + "' --find '\xD7\x90' 2> '" + dir +
                              "/err'; echo $? > '" + dir + "/rc'; } | head -c 1 > /dev/null";
    ASSERT_EQ(system(piped.c_str()), 0);
    EXPECT_EQ(ReadFile(dir + "/rc"), "2\n");
    EXPECT_NE(ReadFile(dir + "/err").find("could not be written"), std::string::npos) << ReadFile(dir + "/err");
}

// Every argument is read before anything is done: requests that cannot go together are refused with
// a message naming them, never one of them done and the other dropped.
TEST(FindAllCommandLine, ArgumentsThatCannotGoTogetherAreRefused) {
    const std::string dir = MakeTempDir(), registry = dir + "/registry.reg";
    struct Case {
        const char* arguments;
        const char* says;
    } cases[] = {
        {"--find '\xD7\x90' --bogus", "unknown option --bogus"},
        {"'Gen 3' --find '\xD7\x90'", "--find takes no reference"},
        {"--this-week --find '\xD7\x90'", "--this-week and --find cannot be used together"},
        {"--find '\xD7\x90' --find '\xD7\x91'", "--find is given twice"},
        {"--help --version", "--help and --version cannot be used together"},
        {"--find '\xD7\x90' -- 'Gen 3'", "--find takes no reference"},
        {"--this-week Gen 3", "--this-week takes no reference"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const DriveResult r = RunReader(c.arguments, registry, dir);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("verses"), std::string::npos) << "the search ran: " << r.out;
        EXPECT_EQ(r.out.find("offscreen"), std::string::npos) << "the reader started: " << r.out;
    }
}
