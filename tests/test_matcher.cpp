#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "core/state.h"
#include "search/matcher.h"

namespace {

// Symbols for the cases, in stored order (lowest position first): W X Y Z are four plain letters
// (bet, gimel, dalet, he), D is bet with dagesh, V a vowel sign (qamats), K final kaf, k kaf, C qamats
// with final kaf, S shin with shin dot, s shin, L holam with lamed, l lamed, | the vertical bar,
// ~ a code of 128 and above; anything else stands for itself.
uint8_t Code(char c) {
    switch (c) {
    case 'W': return 0x62;
    case 'X': return 0x63;
    case 'Y': return 0x64;
    case 'Z': return 0x65;
    case 'D': return 0x45;
    case 'V': return 0x16;
    case 'K': return 0x6B;
    case 'k': return 0x6C;
    case 'C': return 0x10;
    case 'S': return 0x41;
    case 's': return 0x7A;
    case 'L': return 0x59;
    case 'l': return 0x6D;
    case '~': return 0x80;
    default: return uint8_t(c);
    }
}

// A chapter of body records separated by "/", ended as the store ends it; "!" is a stream with no record.
// A record that begins with "^" has a second byte of 0, as titles have.
struct Chapter {
    std::vector<uint8_t> bytes;
    std::vector<int> recordStart;
};

Chapter MakeChapter(const std::string& records) {
    Chapter ch;
    if (records != "!") {
        size_t from = 0;
        for (;;) {
            size_t to = records.find('/', from);
            std::string r = records.substr(from, to == std::string::npos ? std::string::npos : to - from);
            ch.recordStart.push_back(int(ch.bytes.size()));
            const bool zeroSecond = !r.empty() && r[0] == '^';
            ch.bytes.push_back(0x31);
            ch.bytes.push_back(zeroSecond ? 0 : 64);
            for (char c : r.substr(zeroSecond ? 1 : 0)) ch.bytes.push_back(Code(c));
            ch.bytes.push_back(0);
            if (to == std::string::npos) break;
            from = to + 1;
        }
    }
    ch.bytes.insert(ch.bytes.end(), 4, 0);
    return ch;
}

void SetPattern(const std::string& p) {
    memset(AppState.SearchPattern, 0, sizeof AppState.SearchPattern);
    for (size_t i = 0; i < p.size(); ++i) AppState.SearchPattern[i] = Code(p[i]);
}

constexpr int kWhole = -1;   // start offset 0
constexpr int kStyle = -2;   // start on the record's style byte
constexpr int kNone = -1;    // no match expected

struct Case {
    const char* what;
    const char* chapter;
    const char* pattern;
    int startRecord, startPos;   // position within the record's text (kStyle: its style byte)
    int hitRecord, hitPos, length;
};

const Case kCases[] = {
    {"inside a record", "WXYZ", "XY", kWhole, 0, 0, 2, 2},
    {"vowel between matched letters counts", "XVY", "XY", kWhole, 0, 0, 2, 3},
    {"vowel below the lowest letter counts", "VXY", "XY", kWhole, 0, 0, 2, 3},
    {"vowel above the highest letter does not", "XYV", "XY", kWhole, 0, 0, 1, 2},
    {"vowels on both sides", "VVXVVYVV", "XY", kWhole, 0, 0, 5, 6},
    {"dagesh letter matches the plain one", "DY", "WY", kWhole, 0, 0, 1, 2},
    {"plain letter in text matches dagesh in pattern", "WY", "DY", kWhole, 0, 0, 1, 2},
    {"shin dot, holam lamed, kaf with vowel fold", "SLC", "slK", kWhole, 0, 0, 2, 3},
    {"final form is not the ordinary form", "KY", "kY", kWhole, 0, kNone, 0, 0},
    {"ordinary form is not the final form", "kY", "KY", kWhole, 0, kNone, 0, 0},
    {"? takes one letter", "XYZ", "X?Z", kWhole, 0, 0, 2, 3},
    {"? takes a space", "X Z", "X?Z", kWhole, 0, 0, 2, 3},
    {"? never takes a vowel alone", "XVZ", "X?Z", kWhole, 0, kNone, 0, 0},
    {"* takes a run", "XWWZ", "X*Z", kWhole, 0, 0, 3, 4},
    {"* takes an empty run", "XZ", "X*Z", kWhole, 0, 0, 1, 2},
    {"* takes the shortest run", "XWXWZ", "X*Z", kWhole, 0, 0, 4, 3},
    {"* stays within the record", "X/Z", "X*Z", kWhole, 0, kNone, 0, 0},
    {"* part found nearest, a dagesh form", "WDZ", "W*Z", kWhole, 0, 0, 2, 2},
    // A wildcard at either end of the pattern keeps to the word (a space, maqaf or other non-letter, or
    // the record's edge, ends it): the pattern then matches whole words. Stored first is read last.
    {"a star read last takes the rest of the word", "XYZ", "*Z", kWhole, 0, 0, 2, 3},
    {"a star read first takes the word's start", "XYZ", "X*", kWhole, 0, 0, 2, 3},
    {"a star read first: the word ends with the letters", "XYZ", "Y*", kWhole, 0, kNone, 0, 0},
    {"a star read last: the word begins with the letters", "XYZ", "*Y", kWhole, 0, kNone, 0, 0},
    {"an edge star stops at a space", "W XY Z", "*XY", kWhole, 0, 0, 3, 2},
    {"stars at both ends take the word up to a maqaf", "W-XVY", "*Y*", kWhole, 0, 0, 4, 3},
    {"an edge star is never a literal star", "Y*", "Y*", kWhole, 0, 0, 0, 1},
    {"an edge ? takes one letter", "XYZ", "XY?", kWhole, 0, 0, 2, 3},
    {"an edge ? needs a letter there", "XY Z", "XY?", kWhole, 0, kNone, 0, 0},
    {"an edge ? in a longer word", "WXYZ", "XY?", kWhole, 0, kNone, 0, 0},
    {"the whole word found below a part word", "XYZ WXY", "XY*", kWhole, 0, 0, 2, 3},
    {"? and * at one end: at least one letter", "X Y", "X*?", kWhole, 0, kNone, 0, 0},
    {"two stars: the lower is literal", "X*WZ", "X**Z", kWhole, 0, 0, 3, 4},
    {"two stars need a literal star", "XWZ", "X**Z", kWhole, 0, kNone, 0, 0},
    {"vowel in the pattern is never matched", "XVY", "XVY", kWhole, 0, kNone, 0, 0},
    {"pattern ending in a stepped-over code", "X|", "X|", kWhole, 0, kNone, 0, 0},
    {"bar between letters is stepped over", "X|Y", "XY", kWhole, 0, 0, 2, 3},
    {"code above 127 is stepped over", "X~Y", "XY", kWhole, 0, 0, 2, 3},
    {"higher of two in a record first", "XYWXY", "XY", kWhole, 0, 0, 4, 2},
    {"earlier record first", "WWXY/XY", "XY", kWhole, 0, 0, 3, 2},
    {"text runs out below the pattern", "Y", "XY", kWhole, 0, kNone, 0, 0},
    {"never spans two records", "WX/YZ", "XY", kWhole, 0, kNone, 0, 0},
    {"empty record is passed over", "/XY", "XY", kWhole, 0, 1, 1, 2},
    {"second byte of 0 is not a terminator", "^XY", "XY", kWhole, 0, 0, 1, 2},
    {"empty record with a second byte of 0", "^/^XY", "XY", kWhole, 0, 1, 1, 2},
    {"empty pattern", "XY", "", kWhole, 0, kNone, 0, 0},
    {"no records at all", "!", "XY", kWhole, 0, kNone, 0, 0},
    {"start inside: only at or below it", "XYWXY/XY", "XY", 0, 3, 0, 1, 2},
    {"start on the highest byte of a match", "XYWXY/XY", "XY", 0, 4, 0, 4, 2},
    {"start below every match: next record", "XYWXY/XY", "XY", 0, 0, 1, 1, 2},
    {"start on the terminator searches the record", "XY/XY", "XY", 0, 2, 0, 1, 2},
    {"start on a style byte searches that record whole", "XY/WXY", "XY", 1, kStyle, 1, 2, 2},
    {"records before the start are skipped", "XY/W/Z", "XY", 1, kStyle, kNone, 0, 0},
    // A space in the pattern also finds a maqaf, wherever it stands; a maqaf finds only a maqaf.
    {"a space finds a maqaf", "WX-YZ", "X Y", kWhole, 0, 0, 3, 3},
    {"a space still finds a space", "WX YZ", "X Y", kWhole, 0, 0, 3, 3},
    {"a maqaf does not find a space", "X Y", "X-Y", kWhole, 0, kNone, 0, 0},
    {"a space as the anchor finds a maqaf", "X-Y", "X ", kWhole, 0, 0, 1, 2},
    {"a space below a star finds a maqaf", "X-WWZ", "X *Z", kWhole, 0, 0, 4, 5},
    {"a space with vowels around the maqaf", "XV-VY", "X Y", kWhole, 0, 0, 4, 5},
    // Wildcards alone are a pattern still being typed: nothing, not the literal characters.
    {"a lone star is unfinished", "X*Y", "*", kWhole, 0, kNone, 0, 0},
    {"a lone ? is unfinished", "X?Y", "?", kWhole, 0, kNone, 0, 0},
    {"wildcards only are unfinished", "X?*Y", "?*", kWhole, 0, kNone, 0, 0},
    {"a letter makes wildcards a pattern", "XYZ", "X?*", kWhole, 0, 0, 2, 3},
    // The text sets a paseq between two spaces: a run of spaces with only stepped-over codes between
    // counts as one, as a pattern keeps one space of a run.
    {"a space finds space, paseq, space", "WX | YZ", "X Y", kWhole, 0, 0, 5, 5},
    {"two spaces never meet in the text", "X | Y", "X  Y", kWhole, 0, kNone, 0, 0},
    {"a space as the anchor above a paseq", "X | Y", " Y", kWhole, 0, 0, 4, 4},
    {"the lowest space of a run is the one compared", "X | | Y", "X ", kWhole, 0, 0, 1, 2},
};

TEST(Matcher, Cases) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        Chapter ch = MakeChapter(c.chapter);
        SetPattern(c.pattern);
        uint16_t start = 0;
        if (c.startRecord != kWhole)
            start = uint16_t(ch.recordStart[c.startRecord] + (c.startPos == kStyle ? 0 : 2 + c.startPos));
        int32_t length = -7;
        const uint16_t end = FindInChapter(ch.bytes.data(), start, &length);
        if (c.hitRecord == kNone) {
            EXPECT_EQ(end, 0);
            EXPECT_EQ(length, -7) << "length written without a match";
        } else {
            EXPECT_EQ(end, ch.recordStart[c.hitRecord] + 2 + c.hitPos);
            EXPECT_EQ(length, c.length);
        }
    }
}

// Records longer than the search's 64-byte steps, and a text whose readable size ends inside a record:
// the positions past it count as zero bytes, so that record ends there and the stream with it.
TEST(Matcher, LongRecordsAndReadableSize) {
    const Chapter ch = MakeChapter(std::string(100, 'W') + "/^" + std::string(70, 'Z') + "XY/XY");
    SetPattern("XY");
    const int y = ch.recordStart[1] + 2 + 71;
    int32_t length = -7;
    EXPECT_EQ(FindInChapter(ch.bytes.data(), 0, &length), y);
    EXPECT_EQ(length, 2);
    length = -7;
    EXPECT_EQ(FindInChapterText(ch.bytes.data(), uint32_t(ch.bytes.size()), 0, &length), y);
    EXPECT_EQ(length, 2);

    const auto cut = std::make_unique<uint8_t[]>(size_t(y));   // exactly sized, so a read past it shows
    memcpy(cut.get(), ch.bytes.data(), size_t(y));
    length = -7;
    EXPECT_EQ(FindInChapterText(cut.get(), uint32_t(y), 0, &length), 0);
    EXPECT_EQ(length, -7);
}

// Every match of a chapter in the order find-next meets them: records in stream order, each from its
// highest byte down, the search going on just below each match (so overlapping ones are not counted).
TEST(Matcher, EveryMatchInFindNextOrder) {
    struct EveryCase {
        const char* what;
        std::string chapter;
        const char* pattern;
        std::vector<std::pair<int, int>> hits;   // (record, position of the highest byte) in order
    };
    const EveryCase cases[] = {
        {"two records, two in the first", "XYWXY/WXY/^XY", "XY", {{0, 4}, {0, 1}, {1, 2}, {2, 1}}},
        {"overlapping occurrences", "XXXX", "XX", {{0, 3}, {0, 1}}},
        {"a space and a maqaf", "X Y-X/X-Y", "X Y", {{0, 2}, {1, 2}}},
        {"a star's nearest part", "XWZXZ", "X*Z", {{0, 4}, {0, 2}}},
        {"none", "WWW/ZZ", "XY", {}},
        {"unfinished", "X*Y", "*", {}},
        {"longer than one step", std::string(70, 'W') + "XY" + std::string(70, 'W') + "XY", "XY", {{0, 143}, {0, 71}}},
    };
    for (const EveryCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Chapter ch = MakeChapter(c.chapter);
        std::vector<uint8_t> pattern(kPatternBytes, 0);
        for (size_t i = 0; c.pattern[i]; ++i) pattern[i] = Code(c.pattern[i]);
        std::vector<std::pair<int, int>> got;
        struct Seen {
            const Chapter* ch;
            std::vector<std::pair<int, int>>* got;
        } seen{&ch, &got};
        FindEveryMatch(
            pattern.data(), ch.bytes.data(), uint32_t(ch.bytes.size()),
            [](void* context, uint16_t end, int32_t length) {
                auto* s = static_cast<Seen*>(context);
                int record = 0;
                while (record + 1 < int(s->ch->recordStart.size()) && s->ch->recordStart[size_t(record) + 1] < end)
                    ++record;
                s->got->push_back({record, end - s->ch->recordStart[size_t(record)] - 2});
                EXPECT_GT(length, 0);
                return true;
            },
            &seen);
        EXPECT_EQ(got, c.hits);
    }
}

// A chapter's letter pairs hold those every match of a pattern needs, so a chapter that lacks one of them
// holds no match; they rule a chapter out where the codes a pattern needs side by side are apart.
TEST(Matcher, LetterPairsRuleOutOnlyChaptersWithoutAMatch) {
    auto holds = [](const Chapter& ch) {
        LetterPairs held{};
        AddChapterPairs(ch.bytes.data(), uint32_t(ch.bytes.size()), &held);
        return HoldsPairs(held, PairsNeeded(AppState.SearchPattern));
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const Chapter ch = MakeChapter(c.chapter);
        SetPattern(c.pattern);
        if (FindInChapter(ch.bytes.data(), 0, nullptr) != 0) {
            EXPECT_TRUE(holds(ch));
        }
    }
    struct PairCase {
        const char* what;
        const char* chapter;
        const char* pattern;
        bool mayMatch;
    };
    const PairCase cases[] = {
        {"a letter between", "XWY/YX", "XY", false},
        {"in two records", "WX/YZ", "XY", false},
        {"a final form for the ordinary one", "KY", "kY", false},
        {"a maqaf for a space", "WX YZ", "X-Y", true},   // a space and a maqaf are one class
        {"a wildcard makes no pair", "XWY", "X?Y", true},
        {"a star makes no pair", "XWY", "X*Y", true},
        {"a point in the pattern makes no pair", "XY", "XVY", true},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.what);
        SetPattern(c.pattern);
        EXPECT_EQ(holds(MakeChapter(c.chapter)), c.mayMatch);
    }
}

TEST(Matcher, RecordSpansFollowTheStream) {
    Chapter ch = MakeChapter("XY//Z");
    RecordSpan* spans = BuildRecordSpans(ch.bytes.data());
    std::vector<std::pair<int, int>> got;
    for (RecordSpan* s = spans; s; s = s->Next) got.push_back({s->RecordStart, s->TextEnd});
    FreeRecordSpans(spans);
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{0, 4}, {5, 7}, {8, 11}}));
    EXPECT_EQ(BuildRecordSpans(MakeChapter("!").bytes.data()), nullptr);
}

}   // namespace
