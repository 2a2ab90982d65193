// The command line: plain C++ on argv, before any window or display exists, so --help works anywhere
// and a mistyped reference ends with a message instead of a window.
#include "app/commandline.h"
#include <cstdio>
#include "book/reference.h"
#include "core/utf8.h"

namespace {

const char* const kUsage =
    "Usage: vellora [REFERENCE]\n"
    "       vellora --help | --version\n"
    "\n"
    "Opens the reader at REFERENCE: a book, a chapter and an optional verse, such as\n"
    "\"Genesis 3:5\", \"Gen 3 5\", \"Exod 20\" or \"\xD7\x91\xD7\xA8\xD7\x90\xD7\xA9\xD7\x99\xD7\xAA \xD7\x92 \xD7\x94\". "
    "Books go by their Hebrew\n"
    "names or by English names and their abbreviations; numbers are digits or Hebrew\n"
    "numerals. When the reader is running already, it goes there and no second copy\n"
    "starts.\n"
    "\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n"
    "\n"
    "Exit status: 0, or 2 for an unknown option or a reference the book does not have.\n";

// Bytes from the command line as a message can show them.
std::string Printable(const std::string& bytes) { return PrintableUtf8(FromUtf8(bytes).c_str()); }

int TooLong() {
    fprintf(stderr, "vellora: that is too long for a reference (at most %d characters)\n", kLongestReference);
    return 2;
}

}  // namespace

int ParseCommandLine(int argc, char** argv, std::u16string* reference) {
    reference->clear();
    bool options = true;
    std::string words;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && arg == "--help") {
            fputs(kUsage, stdout);
            return 0;
        } else if (options && arg == "--version") {
            puts("Vellora 1.83f");
            return 0;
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
