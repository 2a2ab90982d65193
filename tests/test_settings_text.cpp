// The settings file's parser and writer on strings, without the disk: what a damaged or strange file reads
// as, and that what the writer makes reads back to the same values.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/settingstext.h"

namespace {

using Bytes = std::vector<BYTE>;

// The header line the parser expects first; a text without it counts one dropped line, as the last
// damaged case shows.
const std::string kHeader = "Windows Registry Editor Version 5.00\n";
const std::string kKeyLine = "[HKEY_CURRENT_USER\\Software\\Korrivel\\Vellora]\n";
const std::u16string kKey = u"Software\\Korrivel\\Vellora";

// One line of DumpSettings, as its header describes it.
std::string Line(const std::u16string& key, const std::u16string& name, DWORD type, const Bytes& data) {
    // Lower-cases only A to Z by adding 32 and writes each UTF-16 unit as four hex digits, so
    // u"Ab" becomes "00610062"; an empty name or key becomes "-", which keeps the four
    // space-separated fields of the line.
    auto folded = [](const std::u16string& s) {
        std::string out;
        char unit[8];
        for (char16_t u : s) {
            snprintf(unit, sizeof unit, "%04x", unsigned(u >= u'A' && u <= u'Z' ? u + 32 : u));
            out += unit;
        }
        return out.empty() ? std::string("-") : out;
    };
    // The type is written in decimal and the data as two hex digits a byte, so Lesson as dword 7
    // ends in "4 07000000".
    std::string out = folded(key) + " " + folded(name) + " " + std::to_string(type) + " ";
    char hex[4];
    for (BYTE b : data) {
        snprintf(hex, sizeof hex, "%02x", b);
        out += hex;
    }
    return out + "\n";
}

// UTF-16 little-endian with its terminating zero unit, as a REG_SZ holds it: u"a" gives 61 00 00
// 00.
Bytes Text(const std::u16string& s) {
    Bytes out;
    for (char16_t u : s) out.insert(out.end(), {BYTE(u & 0xFF), BYTE(u >> 8)});
    out.insert(out.end(), {0, 0});
    return out;
}

// The parser's return value is the number of lines it left out; the dump then lists the values it
// kept.
std::string Dump(const std::string& text, int* dropped) {
    RegDoc doc;
    *dropped = ParseSettingsText(text, &doc);
    return DumpSettings(doc);
}

}   // namespace

// Every case keeps the Lesson value before or after the damage, so the dump must always be that
// one line, whatever was dropped.
TEST(SettingsText, DamagedLinesAreLeftOutAndCountedTheRestIsKept) {
    const std::string good = kKeyLine + "\"Lesson\"=dword:00000007\n";
    struct Case {
        const char* what;
        std::string text;
        int dropped;
    } cases[] = {
        {"nothing wrong", kHeader + good, 0},
        {"a bad byte in a name", kHeader + good + "\"F\xFF\"=dword:00000001\n", 1},
        {"an overlong slash in a string", kHeader + good + "\"F\"=\"\xC0\xAF\"\n", 1},
        {"an encoded surrogate in a key, and its value",
         kHeader + good + "[HKEY_CURRENT_USER\\\xED\xA0\x80]\n\"F\"=dword:1\n", 2},
        {"a string cut off", kHeader + good + "\"FontName\"=\"Ezr\n", 1},
        {"a lone backslash in a string", kHeader + good + "\"F\"=\"a\\b\"\n", 1},
        {"a dword of nine digits", kHeader + good + "\"F\"=dword:000000001\n", 1},
        {"a dword that is not hex", kHeader + good + "\"F\"=dword:xyz\n", 1},
        {"a byte of three digits", kHeader + good + "\"F\"=hex:620,01\n", 1},
        {"a type too long to be one", kHeader + good + "\"F\"=hex(123456789):01\n", 1},
        {"a byte list cut off at the end", kHeader + good + "\"S\"=hex:62,\\\n", 1},
        {"a value before any key", kHeader + "\"F\"=dword:00000001\n" + good, 1},
        {"an empty key name", kHeader + "[]\n" + good, 1},
        {"a key with an empty part, and its value", kHeader + "[HKEY_CURRENT_USER\\A\\\\B]\n\"F\"=dword:1\n" + good, 2},
        {"a line of no form", kHeader + good + "garbage\n", 1},
        {"no header line", good, 1},
    };
    // A bad key drops its own line and also the value lines under it, which is why some cases
    // count 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int dropped = -1;
        const std::string dump = Dump(c.text, &dropped);
        EXPECT_EQ(dropped, c.dropped);
        // The expected dump is one line in the form Line builds, with the key and name
        // lower-cased.
        EXPECT_EQ(dump, Line(kKey, u"Lesson", REG_DWORD, {7, 0, 0, 0}));
        // What is written back reads cleanly, to the same values.
        RegDoc doc;
        // Parsed a second time so the document written back is built from the same parse as the
        // dump it is compared with.
        ParseSettingsText(c.text, &doc);
        int again = -1;
        // Writing back must leave out what was dropped: reparsing the written text drops nothing
        // and gives the same dump.
        EXPECT_EQ(Dump(SettingsText(doc), &again), dump);
        EXPECT_EQ(again, 0);
    }
}

// A byte-order mark, CRLF endings, a comment, the default value "@", escapes, a hex list continued
// with a backslash, an empty hex list and lines that delete a value or a key.
TEST(SettingsText, StrangeButValidFormsReadAsTheirValues) {
    const std::string text = "\xEF\xBB\xBF" + kHeader + "\r\n; a comment\r\n" + kKeyLine +
                             "@=\"default\"\r\n"
                             "\"Quote\\\"d\\\\\"=\"a \\\"b\\\" \\\\c \xD7\x90\"\r\n"
                             "\"Multi\"=hex(7):61,00,\\\r\n  62,00,00,00\r\n"
                             "\"Empty\"=hex:\r\n"
                             "\"Gone\"=dword:00000001\r\n"
                             "\"gone\"=-\r\n"
                             "\"Upper\"=dword:ABCDEF01\r\n"
                             "\"upper\"=dword:00000002\r\n"
                             "[HKEY_LOCAL_MACHINE\\Software\\X]\r\n\"Other\"=dword:00000003\r\n"
                             "[-HKEY_CURRENT_USER\\Software\\Old]\r\n";
    // Names match without regard to case: "gone"=- removes "Gone", and the later "upper" replaces
    // "Upper" with 2. The key under HKEY_LOCAL_MACHINE and the deleted key add nothing to the
    // dump, yet none of these lines counts as dropped.
    int dropped = -1;
    EXPECT_EQ(Dump(text, &dropped), Line(kKey, u"", REG_SZ, Text(u"default")) +
                                        Line(kKey, u"Quote\"d\\", REG_SZ, Text(u"a \"b\" \\c \u05D0")) +
                                        Line(kKey, u"Multi", 7, {0x61, 0, 0x62, 0, 0, 0}) +
                                        Line(kKey, u"Empty", REG_BINARY, {}) +
                                        Line(kKey, u"Upper", REG_DWORD, {2, 0, 0, 0}));
    EXPECT_EQ(dropped, 0);
    // Unchanged, the document is the file's own text (the mark at its start aside).
    RegDoc doc;
    ParseSettingsText(text, &doc);
    // substr(3) takes off the three bytes of the mark, and the rest, comment and CRLF endings
    // included, must come back byte for byte.
    EXPECT_EQ(SettingsText(doc), text.substr(3));
}

// Each value is set in a fresh document through the writer, then its text is parsed again and
// compared with the bytes given.
TEST(SettingsText, EveryValueTheWriterMakesReadsBackAsSet) {
    const std::vector<BYTE> many(200, 0xAB);
    struct Case {
        const char* what;
        std::u16string name;
        DWORD type;
        Bytes data;
    } cases[] = {
        {"a plain string", u"FontName", REG_SZ, Text(u"Ezra SIL")},
        {"a Hebrew name and text", u"\u05D0\u05D1", REG_SZ, Text(u"\u05E9\u05DC\u05D5\u05DD \U0001F600")},
        {"quotes and backslashes", u"Quote\"d\\", REG_SZ, Text(u"\"\\\"")},
        {"a string with a line break", u"S", REG_SZ, Text(u"one\ntwo")},
        {"a string with a lone surrogate", u"S", REG_SZ, Text(std::u16string(1, char16_t(0xD800)))},
        {"a string without its zero", u"S", REG_SZ, {0x61, 0}},
        {"a string of an odd length", u"S", REG_SZ, {0x61, 0, 0}},
        {"a dword", u"Flags", REG_DWORD, {1, 2, 3, 4}},
        {"a dword of three bytes", u"Flags", REG_DWORD, {1, 2, 3}},
        {"no bytes", u"", REG_BINARY, {}},
        {"a long byte list", u"Bookmarks", REG_BINARY, many},
        {"a type of its own", u"T", 0x12345678, {0, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegDoc doc;
        // The seed document must parse with nothing dropped, so any drop later comes from the
        // value written.
        ASSERT_EQ(ParseSettingsText(kHeader + kKeyLine + "\"Keep\"=dword:00000001\n", &doc), 0);
        std::vector<std::u16string> path;
        ASSERT_TRUE(SplitKeyPath(kKey, &path));
        EXPECT_TRUE(SetValue(doc, path, c.name, c.type, c.data));
        // SetValue reports whether the document changed, so setting the same name, type and bytes
        // again returns false.
        EXPECT_FALSE(SetValue(doc, path, c.name, c.type, c.data)) << "the same value again changes nothing";
        int dropped = -1;
        // The value already there stays first and the new one follows it, in the order they were
        // set.
        EXPECT_EQ(Dump(SettingsText(doc), &dropped),
                  Line(kKey, u"Keep", REG_DWORD, {1, 0, 0, 0}) + Line(kKey, c.name, c.type, c.data));
        EXPECT_EQ(dropped, 0);
    }
}
