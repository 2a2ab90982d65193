// UTF-8 from the command line and into messages: strict decoding, and nothing raw on a terminal.
#include <gtest/gtest.h>

#include <string>

#include "core/utf8.h"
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
