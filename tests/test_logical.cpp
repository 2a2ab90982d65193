// BookCode in display order back to Unicode in reading order, as the clipboard gets it.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "text/logical.h"

namespace {

// Converts stored codes with ToLogicalUnicode and returns the result as a string, reading right to
// left unless told otherwise.
std::u16string Logical(const std::vector<uint8_t>& codes, bool rightToLeft = true) {
    // Leaves kLogicalUnitsPerCode units per code plus one for the closing zero, so three codes get
    // three times that plus one; the '#' fill makes a missing terminator fail the check below
    // instead of passing by chance.
    std::vector<WCHAR> out(codes.size() * kLogicalUnitsPerCode + 1, u'#');
    // The returned count is the number of units written, not counting the closing zero.
    int n = ToLogicalUnicode(codes.data(), int(codes.size()), rightToLeft, out.data());
    EXPECT_EQ(out[size_t(n)], 0) << "the result ends with a zero unit";
    // Copies exactly n units, so the zero is left out and an empty input gives an empty string.
    return std::u16string(out.data(), size_t(n));
}

}   // namespace

// Each case pairs codes as stored on screen with the Unicode the clipboard should receive,
// covering letters, points, dagesh forms, punctuation, brackets and codes that map to nothing.
TEST(Logical, EveryKindOfCodeComesBackInTheSourcesOrder) {
    // Codes as stored (display order: a point just left of its letter); the text in reading order.
    struct Case {
        std::vector<uint8_t> codes;
        std::u16string want;
        const char* what;
    } cases[] = {
        {{0x61, 0x62}, u"\u05D1\u05D0", "letters read right to left"},
        {{0x16, 0x61}, u"\u05D0\u05B8", "a point follows its letter"},
        {{0x17, 0x15, 0x62}, u"\u05D1\u05B4\u05B7", "several points keep the order they were stored in, reversed"},
        {{0x43}, u"\u05E9\u05C1\u05BC", "shin: dot, then dagesh"},
        {{0x42}, u"\u05E9\u05C2", "sin dot"},
        {{0x44}, u"\u05E9\u05C2\u05BC", "sin dot and dagesh"},
        {{0x56}, u"\u05E9\u05BC", "shin with dagesh alone"},
        {{0x45}, u"\u05D1\u05BC", "bet with dagesh"},
        {{0x57}, u"\u05EA\u05BC", "tav with dagesh, the last of the dagesh letters"},
        {{0x48}, u"\u05D4\u05BC", "he with mapiq"},
        {{0x14}, u"\u05E8\u05BC", "resh with dagesh"},
        {{0x58}, u"\u05D5\u05B9", "vav with holam"},
        {{0x5A}, u"\u05DC\u05B9", "lamed with holam"},
        {{0x59}, u"\u05DC\u05BC\u05B9", "lamed with dagesh, then holam"},
        {{0x10}, u"\u05DA\u05B8", "final kaf with qamats"},
        {{0x11}, u"\u05DA\u05BC\u05B8", "final kaf with dagesh and qamats"},
        {{0x12}, u"\u05DA\u05B0", "final kaf with sheva"},
        {{0x13}, u"\u05DA\u05BC\u05B0", "final kaf with dagesh and sheva"},
        {{0x1F, 0x6C}, u"\u05DB\u05B9", "holam"},
        {{0x1E, 0x1D, 0x1C, 0x1B, 0x1A, 0x19, 0x18, 0x16, 0x61},
         u"\u05D0\u05B8\u05B5\u05B6\u05BB\u05B0\u05B3\u05B2\u05B1",
         "every other point"},
        {{':', 0x62, '-', 0x61}, u"\u05D0\u05BE\u05D1\u05C3", "maqaf and sof pasuq"},
        {{0x61, ' ', '|', ' ', 0x62}, u"\u05D1 \u05C0 \u05D0", "paseq between spaces"},
        {{'[', 0x71, ']'}, u"\u05C6", "the bracketed nun is the nun hafukha again"},
        {{'[', 0x72, ']'}, u"[\u05E1]", "any other bracketed letter stays bracketed"},
        {{'[', 0x71}, u"\u05E0]", "a bracket without its pair stays, facing the same way on screen"},
        {{0x61, 0x05, 0x90, 0x62}, u"\u05D1\u05D0", "codes with no character are left out"},
        {{}, u"", "nothing"},
    };
    // Every case runs right to left; the what text names the case that fails.
    for (const auto& c : cases) EXPECT_EQ(Logical(c.codes), c.want) << c.what;
}

TEST(Logical, LeftToRightTextKeepsItsOrderAndItsPunctuation) {
    // Left to right, the codes keep their order, and '-', ':' and '|' stay ASCII instead of
    // becoming maqaf, sof pasuq and paseq as they do right to left.
    EXPECT_EQ(Logical({'a', '-', 0x62, ':', '|'}, false), u"\u05D0-\u05D1:|");
    // The parentheses come back as stored, in the same places.
    EXPECT_EQ(Logical({'(', 0x61, ')'}, false), u"(\u05D0)");
}
