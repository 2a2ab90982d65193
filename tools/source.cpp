// Reading the tab-separated source, and the generated sample book.
#include "tools/source.h"
#include <fstream>
#include <sstream>
#include "tools/hebrew.h"

namespace {

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

bool ParseNumber(const std::string& s, int* value) {
    if (s.empty() || s.size() > 6) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

std::u32string Trimmed(const std::u32string& s) {
    size_t a = s.find_first_not_of(U' ');
    if (a == std::u32string::npos) return {};
    return s.substr(a, s.find_last_not_of(U' ') - a + 1);
}

bool Fail(std::string* error, const std::string& file, int line, const std::string& what) {
    *error = file + ":" + std::to_string(line) + ": " + what;
    return false;
}

}  // namespace

bool ReadBookSource(const std::string& dir, SourceText* source, std::string* error) {
    const std::string booksPath = dir + "/books.tsv", textPath = dir + "/text.tsv";
    std::ifstream books(booksPath), text(textPath);
    if (!books || !text) return Fail(error, !books ? booksPath : textPath, 0, "cannot be read");
    std::string line;
    int n = 0;
    while (std::getline(books, line)) {
        ++n;
        if (line.empty()) continue;
        auto f = SplitTabs(line);
        SourceBook b{};
        bool ok = false;
        if (f.size() == 3 && ParseNumber(f[0], &b.number) && ParseNumber(f[2], &b.chapters)) b.name = DecodeUtf8(f[1], &ok);
        if (!ok || b.number != int(source->books.size()) + 1 || b.chapters < 1)
            return Fail(error, booksPath, n, "expected: number, name, chapters (books numbered from 1)");
        source->books.push_back(b);
    }
    n = 0;
    while (std::getline(text, line)) {
        ++n;
        if (line.empty()) continue;
        auto f = SplitTabs(line);
        SourceVerse v{};
        bool ok = false;
        if (f.size() == 5 && ParseNumber(f[0], &v.book) && ParseNumber(f[1], &v.chapter) && ParseNumber(f[2], &v.verse))
            v.text = Trimmed(DecodeUtf8(f[3], &ok));
        if (!ok || v.text.empty()) return Fail(error, textPath, n, "expected: book, chapter, verse, text, para");
        if (v.book < 1 || v.book > int(source->books.size()) || v.chapter < 1 ||
            v.chapter > source->books[size_t(v.book - 1)].chapters)
            return Fail(error, textPath, n, "book or chapter out of range");
        if (!source->verses.empty()) {
            const SourceVerse& p = source->verses.back();
            bool next = (v.book == p.book && v.chapter == p.chapter && v.verse == p.verse + 1) ||
                        (v.book == p.book && v.chapter == p.chapter + 1 && v.verse == 1) ||
                        (v.book == p.book + 1 && v.chapter == 1 && v.verse == 1);
            if (!next) return Fail(error, textPath, n, "verses out of order");
        } else if (v.book != 1 || v.chapter != 1 || v.verse != 1) {
            return Fail(error, textPath, n, "the text must start at book 1, chapter 1, verse 1");
        }
        v.openParagraph = f[4] == "P";
        source->verses.push_back(v);
    }
    return true;
}

namespace {

// A small deterministic generator, so every build of the sample book is the same.
struct Random {
    uint32_t state;
    uint32_t Next(uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    }
};

const char32_t kLetters[] = {0x05D0, 0x05D1, 0x05D2, 0x05D3, 0x05D4, 0x05D5, 0x05D6, 0x05D7, 0x05D8, 0x05D9, 0x05DB,
                             0x05DC, 0x05DE, 0x05E0, 0x05E1, 0x05E2, 0x05E4, 0x05E6, 0x05E7, 0x05E8, 0x05E9, 0x05EA};
const char32_t kVowels[] = {0x05B0, 0x05B1, 0x05B2, 0x05B3, 0x05B4, 0x05B5, 0x05B6, 0x05B7, 0x05B8, 0x05B9, 0x05BB};
// Dagesh is only put where the code set has a form for it.
bool TakesDagesh(char32_t c) { return c != 0x05D0 && c != 0x05D7 && c != 0x05E2; }

std::u32string FinalForm(char32_t c) {
    switch (c) {
        case 0x05DB: return U"\u05DA";
        case 0x05DE: return U"\u05DD";
        case 0x05E0: return U"\u05DF";
        case 0x05E4: return U"\u05E3";
        case 0x05E6: return U"\u05E5";
        default: return std::u32string(1, c);
    }
}

std::u32string SampleWord(Random& r) {
    std::u32string w;
    int syllables = 1 + int(r.Next(3));
    for (int s = 0; s < syllables; ++s) {
        char32_t c = kLetters[r.Next(sizeof kLetters / sizeof kLetters[0])];
        w += c;
        if (c == 0x05E9) w += r.Next(3) ? char32_t(0x05C1) : char32_t(0x05C2);
        if (TakesDagesh(c) && r.Next(4) == 0) w += char32_t(0x05BC);
        w += kVowels[r.Next(sizeof kVowels / sizeof kVowels[0])];
        if (r.Next(5) == 0) w += U"\u05D5\u05B9";   // vav with holam
    }
    static const std::u32string endings[] = {U"\u05DA\u05B8", U"\u05DA\u05B0", U"\u05DD", U"\u05DF", U"\u05D4",
                                             U"\u05D5\u05BC", U"\u05DC\u05B9", U"\u05D9\u05DD", U"\u05EA"};
    if (r.Next(2)) w += endings[r.Next(sizeof endings / sizeof endings[0])];
    else w += FinalForm(kLetters[r.Next(sizeof kLetters / sizeof kLetters[0])]);
    return w;
}

}  // namespace

SourceText MakeSampleBook() {
    static const int kChapters[] = {50, 40, 27, 36, 34};
    static const char32_t kBookLetters[] = {0x05D0, 0x05D1, 0x05D2, 0x05D3, 0x05D4};
    SourceText source;
    Random r{20240601u};
    for (int b = 1; b <= 5; ++b) {
        // "Sample A" .. "Sample E"
        source.books.push_back({b, std::u32string(U"\u05D3\u05D5\u05D2\u05DE\u05D4 ") + kBookLetters[b - 1], kChapters[b - 1]});
        for (int c = 1; c <= kChapters[b - 1]; ++c) {
            int verses = 8 + int(r.Next(40));
            for (int v = 1; v <= verses; ++v) {
                std::u32string text;
                int words = 4 + int(r.Next(14));
                for (int k = 0; k < words; ++k) {
                    if (k) text += r.Next(6) == 0 ? U'\u05BE' : U' ';
                    text += SampleWord(r);
                }
                text += U'\u05C3';
                source.verses.push_back({b, c, v, text, r.Next(8) == 0});
            }
        }
    }
    return source;
}
