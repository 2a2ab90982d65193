// The one UTF-8 codec: from the command line and into messages (what is not UTF-8 replaced, nothing raw on
// a terminal), and its strict mode, which refuses a damaged text whole (the settings file, the book compiler).
#include <gtest/gtest.h>

#include <string>

#include "platform/utf8.h"
#include "support.h"

TEST(Utf8, DecodesStrictlyAndReplacesWhatIsNotUtf8) {
    struct Case {
        const char* bytes;
        std::u16string want;
    } cases[] = {
        {"Gen 3:5", u"Gen 3:5"},
        {"\xD7\x91\xD7\xA8", u"\u05D1\u05E8"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xEF\xBF\xBF", u"\uFFFF"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        // Overlong forms: a slash, a NUL that would cut the text short, and the longer ones.
        {"\xC0\xAF", u"\uFFFD\uFFFD"},
        {"Gen\xC0\x80 3", u"Gen\uFFFD\uFFFD 3"},
        {"\xC1\xBF", u"\uFFFD\uFFFD"},
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        {"\xF0\x80\x80\xAF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        // Surrogates encoded on their own, and code points past U+10FFFF.
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"\xED\xBF\xBF", u"\uFFFD\uFFFD\uFFFD"},
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xF5\x80", u"\uFFFD\uFFFD"},
        // Cut short, and stray continuation bytes; the next good character is kept.
        {"\xD7", u"\uFFFD"},
        {"\xE2\x82 x", u"\uFFFD\uFFFD x"},
        {"\x80"
         "a",
         u"\uFFFDa"},
    };
    for (const Case& c : cases) EXPECT_EQ(FromUtf8(c.bytes), c.want) << c.bytes;
}

TEST(Utf8, StrictModeRefusesWhatTheReplacingModeMends) {
    struct Case {
        const char* bytes;
        bool wellFormed;
    } cases[] = {
        {"", true},
        {"Gen 3:5", true},
        {"\xD7\x91\xD7\xA8", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xF4\x8F\xBF\xBF", true},
        {"\xC0\xAF", false},           // overlong
        {"\xE0\x80\xAF", false},       // overlong
        {"\xED\xA0\x80", false},       // an encoded surrogate
        {"\xF4\x90\x80\x80", false},   // past U+10FFFF
        {"\xD7", false},               // cut short
        {"a\x80", false},              // a stray continuation byte
        {"\xFF", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::u16string units = u"left over";
        EXPECT_EQ(FromUtf8Strict(c.bytes, &units), c.wellFormed);
        std::u32string points = U"left over";
        EXPECT_EQ(CodePointsFromUtf8Strict(c.bytes, &points), c.wellFormed);
        if (!c.wellFormed) continue;
        // Well-formed text reads the same in both modes and goes back to the same bytes.
        EXPECT_EQ(units, FromUtf8(c.bytes));
        std::string fromPoints;
        for (char32_t point : points) AppendUtf8(point, &fromPoints);
        EXPECT_EQ(fromPoints, c.bytes);
        std::string back;
        EXPECT_TRUE(ToUtf8Strict(units.data(), units.size(), &back));
        EXPECT_EQ(back, c.bytes);
        EXPECT_EQ(ToUtf8(units.c_str()), c.bytes);
    }
    // Code points, not units: a pair is one.
    std::u32string points;
    ASSERT_TRUE(CodePointsFromUtf8Strict("\xD7\x90\xF0\x9F\x98\x80", &points));
    EXPECT_EQ(points, U"\u05D0\U0001F600");

    // UTF-16 with a lone half of a pair has no UTF-8 form; a zero inside the text is kept.
    const char16_t lone[] = {u'a', 0xD800, u'b'};
    std::string out;
    EXPECT_FALSE(ToUtf8Strict(lone, 3, &out));
    const char16_t late[] = {u'a', 0xDC00};
    EXPECT_FALSE(ToUtf8Strict(late, 2, &out));
    const char16_t cut[] = {u'a', 0xD83D};
    EXPECT_FALSE(ToUtf8Strict(cut, 2, &out));
    const char16_t zero[] = {u'a', 0, u'b'};
    ASSERT_TRUE(ToUtf8Strict(zero, 3, &out));
    EXPECT_EQ(out, std::string("a\0b", 3));
}

TEST(Utf8, MessagesShowNoControlsAndNoLoneSurrogates) {
    const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00, 0};
    EXPECT_EQ(ToUtf8(lone),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    EXPECT_EQ(PrintableUtf8(lone),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
    EXPECT_EQ(ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");   // a real pair stays
    EXPECT_EQ(PrintableUtf8(u"one\ntwo\x1B[2J\u0085\u05D0"), "one\xEF\xBF\xBDtwo\xEF\xBF\xBD[2J\xEF\xBF\xBD\xD7\x90");
    EXPECT_EQ(ToUtf8(u"line\nbreak"), "line\nbreak");   // kept where it is meant, for settings notices
}

// What the reader prints about an argument it refuses shows the argument on one line, with what cannot
// be shown replaced.
TEST(Utf8, RefusedArgumentsAreEchoedOnOneLine) {
    const std::string dir = MakeTempDir();
    const std::string reg = dir + "/registry.reg";
    struct Case {
        const char* arguments;   // as /bin/sh reads them
        const char* says;
    } cases[] = {
        {"'--x\nEvil'",
         "vellora: unknown option --x\xEF\xBF\xBD"
         "Evil (see vellora --help)\n"},
        {"\"$(printf '\\055\\055x\\355\\240\\200y')\"",
         "vellora: unknown option --x\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDy (see vellora --help)\n"},
        {"\"$(printf '\\055\\055x\\033[31m')\"", "vellora: unknown option --x\xEF\xBF\xBD[31m (see vellora --help)\n"},
        {"'Nowhere\nLand 1'", "vellora: No book named \"Nowhere\xEF\xBF\xBDLand\".\n"},
    };
    for (const Case& c : cases) {
        DriveResult r = RunReader(c.arguments, reg, dir);
        EXPECT_EQ(r.exitCode, 2) << c.arguments;
        EXPECT_EQ(r.out, c.says) << c.arguments;
    }
}
