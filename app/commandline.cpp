// The command line: plain C++ on argv, before any window or display exists, so --help works anywhere
// and a mistyped reference ends with a message instead of a window.
#include "app/commandline.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include "book/reference.h"
#include "core/state.h"
#include "platform/utf8.h"
#include "search/findall.h"
#include "search/findnext.h"
#include "search/matcher.h"
#include "search/wording.h"

namespace {

const char* const kUsage =
    "Usage: vellora [REFERENCE]\n"
    "       vellora --find PATTERN\n"
    "       vellora --this-week\n"
    "       vellora --help | --version\n"
    "\n"
    "Opens the reader at REFERENCE: a book, a chapter and an optional verse, such as\n"
    "\"Genesis 3:5\", \"Gen 3 5\", \"Exod 20\" or \"\xD7\x91\xD7\xA8\xD7\x90\xD7\xA9\xD7\x99\xD7\xAA \xD7\x92 "
    "\xD7\x94\". "
    "Books go by their Hebrew\n"
    "names or by English names and their abbreviations; numbers are digits or Hebrew\n"
    "numerals. REFERENCE may also be a weekly portion by its Hebrew or English name,\n"
    "with an optional aliyah (1 to 7 or maftir): \"Vayera\", \"Noach 4\",\n"
    "\"Tazria-Metzora\", \"\xD7\x95\xD7\x99\xD7\xA8\xD7\x90 \xD7\xA9\xD7\x9C\xD7\x99\xD7\xA9\xD7\x99\". "
    "When the reader is running already,\n"
    "it goes there and no second copy starts.\n"
    "\n"
    "  --find PATTERN  print every verse that matches PATTERN, one a line: its\n"
    "                  reference, a tab and the verse; then the counts. The pattern\n"
    "                  is Hebrew letters and spaces, with \"*\" for any run of letters\n"
    "                  and \"?\" for one; points are ignored, a space also finds a maqaf.\n"
    "                  A \"*\" or \"?\" at either end keeps to the word: \"*X\" finds the\n"
    "                  words that end in X, \"X*\" those that begin with it. Latin\n"
    "                  letters stand for the Hebrew letters on their keys.\n"
    "                  Exit status 0 when a verse matched, 1 when none did.\n"
    "  --this-week     open the portion read on the coming Sabbath (on a Sabbath,\n"
    "                  that day's), in Israel or the diaspora as the Go menu's\n"
    "                  Calendar says\n"
    "  --help          show this text and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Exit status: 0, or 2 for an unknown option, options that cannot go together, a\n"
    "reference the book does not have, a pattern that cannot be searched, or output\n"
    "that could not be written.\n";

constexpr size_t kShownCharacters = 40;   // of an argument quoted in a message
// A pattern's bytes at most: 33 letters with every point and accent they may carry, several times over.
constexpr size_t kLongestPatternBytes = 1024;

// An argument as a message can show it: cut to kShownCharacters before anything else is read of it,
// then every control character (an escape sequence for the terminal, say) and invalid byte replaced.
std::string Printable(const std::string& bytes) {
    const std::string head = bytes.substr(0, 4 * kShownCharacters);
    std::u16string units = FromUtf8(head);
    const bool cut = head.size() < bytes.size() || units.size() > kShownCharacters;
    if (units.size() > kShownCharacters) units.resize(kShownCharacters);
    return PrintableUtf8(units.c_str()) + (cut ? "\xE2\x80\xA6" : "");
}

// What was printed reached its place, or the reader says why not and ends with 2, as the core utilities
// do (a full disk, a pipe closed early while SIGPIPE is ignored).
int Written(int code) {
    if (fflush(stdout) == 0 && !ferror(stdout)) return code;
    const int error = errno;
    fprintf(stderr, "vellora: the output could not be written: %s\n", strerror(error ? error : EIO));
    return 2;
}

// What a pattern given on the command line may hold: Hebrew letters, the marks a pattern leaves out,
// maqaf, sof pasuq, nun hafukha, the space, "-", ":", the wildcards, and the Latin keys that bear a
// Hebrew letter.
bool IsPatternCharacter(char16_t u) {
    return (u >= 0x05D0 && u <= 0x05EA) || IsLeftOutOfPattern(u) || u == 0x05BE || u == 0x05C3 || u == 0x05C6 ||
           u == u' ' || u == u'-' || u == u':' || u == u'*' || u == u'?' || HebrewOnLatinKey(u) != 0;
}

int BadPattern(const char* why) {
    fprintf(stderr, "vellora: %s (see vellora --help)\n", why);
    return 2;
}

// --find: the same search as the hit list, on standard output. Reads nothing but the compiled-in book.
int PrintFindAll(const std::string& argument) {
    if (argument.empty()) return BadPattern("--find needs a pattern");
    char tooLong[80];
    snprintf(tooLong, sizeof tooLong, "the pattern is longer than %d characters (points not counted)", kPatternUnits);
    if (argument.size() > kLongestPatternBytes) return BadPattern(tooLong);
    const std::u16string units = FromUtf8(argument);
    for (char16_t u : units) {
        if (!IsPatternCharacter(u)) {
            fprintf(stderr, "vellora: the pattern \"%s\" holds \"%s\": use Hebrew letters, spaces, \"*\" and \"?\"\n",
                    Printable(argument).c_str(), PrintableUtf8(std::u16string(1, u).c_str()).c_str());
            return 2;
        }
    }
    // Typed in reading order, searched in the book's stored order: the characters reversed, as the
    // Search box holds them. Points keep their place after their letter, where the pattern leaves them out.
    std::u16string stored(units.rbegin(), units.rend());
    if (PatternLength(stored.c_str(), kBaseUnicode) > kPatternUnits) return BadPattern(tooLong);
    uint8_t pattern[kPatternBytes] = {};
    MakePattern(stored.c_str(), kBaseUnicode, pattern);
    if (IsUnfinishedPattern(pattern)) return BadPattern("the pattern has no letter to search for");
    FindAllResult found;
    if (!FindAll(pattern, &found)) {
        fprintf(stderr, "vellora: the book could not be read\n");
        return 2;
    }
    BookIndex index;
    if (!LoadBookIndex(&index)) index.Count = 0;
    std::string out;
    for (const FoundVerse& verse : found.Verses)
        out += ToUtf8(VerseReference(&index, verse.Chapter, verse.Verse).c_str()) + '\t' +
               ToUtf8(VerseText(found, verse).c_str()) + '\n';
    out += ToUtf8(CountsText(uint32_t(found.Verses.size()), uint32_t(found.Matches.size())).c_str()) + '\n';
    fputs(out.c_str(), stdout);
    return Written(found.Verses.empty() ? 1 : 0);
}

int TooLong() {
    fprintf(stderr, "vellora: that is too long for a reference (at most %d characters)\n", kLongestReference);
    return 2;
}

}   // namespace

int ParseCommandLine(int argc, char** argv, std::u16string* reference) {
    reference->clear();
    // Every argument is read before anything is done: one request (an option, or a reference) at most.
    bool options = true;
    std::string request, pattern, words;
    auto ask = [&](const std::string& what) {
        if (request.empty()) {
            request = what;
            return true;
        }
        if (request == what) fprintf(stderr, "vellora: %s is given twice (see vellora --help)\n", what.c_str());
        else
            fprintf(stderr, "vellora: %s and %s cannot be used together (see vellora --help)\n", request.c_str(),
                    what.c_str());
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && (arg == "--help" || arg == "--version" || arg == "--this-week")) {
            if (!ask(arg)) return 2;
        } else if (options && arg == "--find") {
            if (i + 1 >= argc) {
                fprintf(stderr, "vellora: --find needs a pattern (see vellora --help)\n");
                return 2;
            }
            if (!ask(arg)) return 2;
            pattern = argv[++i];
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            fprintf(stderr, "vellora: unknown option %s (see vellora --help)\n", Printable(arg).c_str());
            return 2;
        } else {
            // "vellora Gen 3:5" arrives as two arguments. No character takes more than four bytes, so
            // anything longer is refused before it is read any further.
            if (words.size() + 1 + arg.size() > 4 * size_t(kLongestReference)) return TooLong();
            words += (words.empty() ? "" : " ") + arg;
        }
    }
    if (!request.empty() && !words.empty()) {
        fprintf(stderr, "vellora: %s takes no reference (\"%s\"; see vellora --help)\n", request.c_str(),
                Printable(words).c_str());
        return 2;
    }
    if (request == "--help") {
        fputs(kUsage, stdout);
        return Written(0);
    }
    if (request == "--version") {
        puts("Vellora " VELLORA_VERSION);
        return Written(0);
    }
    if (request == "--find") return PrintFindAll(pattern);
    if (request == "--this-week") {
        *reference = kThisWeekArgument;
        return kContinueStart;
    }
    if (words.empty()) return kContinueStart;
    *reference = FromUtf8(words);
    if (reference->size() > size_t(kLongestReference)) return TooLong();
    ReferenceRec found;
    if (LookUpReference(reference->c_str(), 0, &found) != ReferenceOk) {
        fprintf(stderr, "vellora: %s\n", PrintableUtf8(found.Message).c_str());
        return 2;
    }
    return kContinueStart;
}
