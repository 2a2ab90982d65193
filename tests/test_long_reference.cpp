// References longer than any place in the book needs: the command line refuses them before reading
// them, and the parser still answers rightly, in proportion to the text, when it is given one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commandline.h"
#include "book/reference.h"
#include "resources/tables.h"
#include "support.h"

namespace {

int Parse(std::vector<std::string> args, std::u16string* reference) {
    std::vector<char*> argv{const_cast<char*>("vellora")};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return ParseCommandLine(int(argv.size() - 1), argv.data(), reference);
}

}   // namespace

TEST(LongReference, TheCommandLineRefusesWhatNoReferenceCanBe) {
    std::u16string reference;
    // Eight arguments of 130 KB, as in the report: refused at once with 2.
    EXPECT_EQ(Parse(std::vector<std::string>(8, std::string(130 * 1024, 'a')), &reference), 2);
    EXPECT_EQ(Parse({std::string(130 * 1024, ' ')}, &reference), 2);
    // 32,000 words.
    std::vector<std::string> words(32000, "Gen");
    EXPECT_EQ(Parse(words, &reference), 2);
    EXPECT_TRUE(reference.empty());

    // The limit itself: kLongestReference units pass on to the lookup, one more is refused for its length.
    const std::string dir = MakeTempDir(), reg = dir + "/registry.reg";
    const std::string atLimit = "Genesis" + std::string(kLongestReference - 10, ' ') + "3:5";
    DriveResult tooLong = RunReader("'" + atLimit + " '", reg, dir);
    EXPECT_EQ(tooLong.exitCode, 2);
    EXPECT_NE(tooLong.out.find("vellora: that is too long for a reference (at most 80 characters)"), std::string::npos)
        << tooLong.out;
    if (kBookIsReal) {
        EXPECT_EQ(Parse({atLimit}, &reference), kContinueStart);
        EXPECT_EQ(reference.size(), size_t(kLongestReference));
    }
}

TEST(LongReference, LongTextsStillGetTheRightAnswer) {
    BookIndex index;
    ASSERT_TRUE(LoadBookIndex(&index));
    ReferenceRec out;
    std::u16string unknown;
    for (int i = 0; i < 32000; ++i) unknown += u"Nowhere ";
    EXPECT_EQ(ParseReference(unknown.c_str(), &index, 0, &out), ReferenceNoBook);
    EXPECT_EQ(std::u16string(out.Message).rfind(u"No book named \"Nowhere Nowhere", 0), 0u);
    std::u16string numbers = u"Genesis";
    for (int i = 0; i < 32000; ++i) numbers += u" 1";
    if (kBookIsReal) {
        EXPECT_EQ(ParseReference(numbers.c_str(), &index, 0, &out), ReferenceTooManyNumbers);
    }
}
