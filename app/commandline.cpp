// The command line: plain C++ on argv, before any window or display exists, so --help works anywhere
// and a mistyped reference ends with a message instead of a window.
#include "app/commandline.h"
#include <cstdio>
#include "book/reference.h"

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

// UTF-8 arguments to UTF-16; a byte that is not UTF-8 becomes U+FFFD.
std::u16string FromUtf8(const std::string& s) {
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        const auto b = uint8_t(s[i]);
        const int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        uint32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        bool ok = extra >= 0 && i + size_t(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto next = uint8_t(s[i + size_t(k)]);
            ok = (next & 0xC0) == 0x80;
            c = c << 6 | (next & 0x3F);
        }
        if (!ok || c > 0x10FFFF) {
            out += char16_t(0xFFFD);
            ++i;
            continue;
        }
        i += size_t(extra) + 1;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += char16_t(0xD800 + (c >> 10));
            out += char16_t(0xDC00 + (c & 0x3FF));
        } else {
            out += char16_t(c);
        }
    }
    return out;
}

std::string ToUtf8(const char16_t* s) {
    std::string out;
    for (; s && *s; ++s) {
        uint32_t c = *s;
        if (c >= 0xD800 && c <= 0xDBFF && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[1] - 0xDC00);
            ++s;
        }
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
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
            fprintf(stderr, "vellora: unknown option %s (see vellora --help)\n", arg.c_str());
            return 2;
        } else {
            // "vellora Gen 3:5" arrives as two arguments.
            words += (words.empty() ? "" : " ") + arg;
        }
    }
    if (words.empty()) return kContinueStart;
    *reference = FromUtf8(words);
    ReferenceRec found;
    if (LookUpReference(reference->c_str(), 0, &found) != ReferenceOk) {
        fprintf(stderr, "vellora: %s\n", ToUtf8(found.Message).c_str());
        return 2;
    }
    return kContinueStart;
}
