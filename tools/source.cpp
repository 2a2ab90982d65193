// Reading the tab-separated source, and the generated sample book.
#include "tools/source.h"
#include <algorithm>
#include <fstream>
#include <sstream>
#include "platform/utf8.h"
#include "text/marks.h"
#include "tools/hebrew.h"

namespace {

// Splits at every tab with no trimming or quoting, so the count of fields is the count of tabs
// plus one: an empty line gives one empty field, and "a\tb\t" gives "a", "b" and an empty third
// field, which the field-count checks of the callers then see.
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

// Accepts only 1 to 6 ASCII digits, with no sign or spaces, so the largest value is 999999 and the
// int cannot overflow; "0" and leading zeros such as "007" pass. On failure *value is left as it
// was.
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

// Strips only U+0020 at both ends; tabs and other spaces stay. An empty or all-space string gives
// an empty result, which callers treat as a missing text.
std::u32string Trimmed(const std::u32string& s) {
    size_t a = s.find_first_not_of(U' ');
    if (a == std::u32string::npos) return {};
    return s.substr(a, s.find_last_not_of(U' ') - a + 1);
}

bool Fail(std::string* error, const std::string& file, int line, const std::string& what) {
    *error = file + ":" + std::to_string(line) + ": " + what;
    return false;
}

}   // namespace

// Reads books.tsv in full before text.tsv, because each verse's book and chapter are checked
// against the books already loaded. On the first bad line it stops with false and the error;
// verses and books read up to then stay in *source.
bool ReadBookSource(const std::string& dir, SourceText* source, std::string* error) {
    const std::string booksPath = dir + "/books.tsv", textPath = dir + "/text.tsv";
    std::ifstream books(booksPath), text(textPath);
    if (!books || !text) return Fail(error, !books ? booksPath : textPath, 0, "cannot be read");
    std::string line;
    int n = 0;
    while (std::getline(books, line)) {
        ++n;
        // Blank lines are skipped but still counted, so reported line numbers match the file as an
        // editor shows it.
        if (line.empty()) continue;
        auto f = SplitTabs(line);
        SourceBook b{};
        bool ok = false;
        if (f.size() == 3 && ParseNumber(f[0], &b.number) && ParseNumber(f[2], &b.chapters))
            ok = CodePointsFromUtf8Strict(f[1], &b.name);
        // Books must come as 1, 2, 3, ... in file order, since every later lookup turns a book
        // number into an index with number - 1.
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
            ok = CodePointsFromUtf8Strict(f[3], &v.text);
        // Trimmed before the empty check, so a text of only spaces is rejected like a missing one;
        // the trimmed form is also what the accent layer is later compared against.
        v.text = Trimmed(v.text);
        if (!ok || v.text.empty()) return Fail(error, textPath, n, "expected: book, chapter, verse, text, para");
        if (v.book < 1 || v.book > int(source->books.size()) || v.chapter < 1 ||
            v.chapter > source->books[size_t(v.book - 1)].chapters)
            return Fail(error, textPath, n, "book or chapter out of range");
        if (!source->verses.empty()) {
            const SourceVerse& p = source->verses.back();
            // Each verse must be the next verse, the first verse of the next chapter, or 1:1 of
            // the next book. After book 1, 3:24, only 1 3:25, 1 4:1 or 2 1:1 are accepted. This is
            // what lets VersePosition find a verse by adding to its chapter's first index.
            bool next = (v.book == p.book && v.chapter == p.chapter && v.verse == p.verse + 1) ||
                        (v.book == p.book && v.chapter == p.chapter + 1 && v.verse == 1) ||
                        (v.book == p.book + 1 && v.chapter == 1 && v.verse == 1);
            if (!next) return Fail(error, textPath, n, "verses out of order");
        } else if (v.book != 1 || v.chapter != 1 || v.verse != 1) {
            return Fail(error, textPath, n, "the text must start at book 1, chapter 1, verse 1");
        }
        // Only the first byte of "P" or "S" is kept; an empty field leaves the paragraph mark at
        // the zero it got from SourceVerse{}.
        if (f[4] == "P" || f[4] == "S") v.paragraph = f[4][0];
        else if (!f[4].empty()) return Fail(error, textPath, n, "para must be P, S or empty");
        source->verses.push_back(v);
    }
    return true;
}

namespace {

// A small deterministic generator, so every build of the sample book is the same.
struct Random {
    uint32_t state;
    // A linear congruential step modulo 2^32. The low 8 bits, which cycle with short periods in
    // such a generator, are shifted out before the modulo. bound must be nonzero. Every call moves
    // the shared state, so adding or reordering a call changes all the text generated after it.
    uint32_t Next(uint32_t bound) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % bound;
    }
};

// The 22 base letters without final forms; SampleWord adds final forms only at a word's end
// through FinalForm or the endings.
const char32_t kLetters[] = {0x05D0, 0x05D1, 0x05D2, 0x05D3, 0x05D4, 0x05D5, 0x05D6, 0x05D7, 0x05D8, 0x05D9, 0x05DB,
                             0x05DC, 0x05DE, 0x05E0, 0x05E1, 0x05E2, 0x05E4, 0x05E6, 0x05E7, 0x05E8, 0x05E9, 0x05EA};
// Vowel points U+05B0 to U+05B9 and U+05BB, each of which VowelCode in the encoder maps to a code;
// holam haser and qamats qatan are left out.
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

// Builds 1 to 3 syllables, each a letter, for shin a shin dot (2 in 3) or sin dot (1 in 3), a
// dagesh in 1 of 4 cases where the letter takes one, and one vowel. A vav with holam follows in 1
// of 5 syllables. The points come after their letter, as EncodeLogical needs to gather them into
// one cluster.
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
    // Half the words end in one of these nine, which include final kaf with qamats or sheva, lamed
    // with holam and vav with dagesh, so the sample reaches the combined codes EncodeCluster has
    // for them; the other half end in a random letter's final form.
    static const std::u32string endings[] = {U"\u05DA\u05B8", U"\u05DA\u05B0", U"\u05DD",       U"\u05DF", U"\u05D4",
                                             U"\u05D5\u05BC", U"\u05DC\u05B9", U"\u05D9\u05DD", U"\u05EA"};
    if (r.Next(2)) w += endings[r.Next(sizeof endings / sizeof endings[0])];
    else w += FinalForm(kLetters[r.Next(sizeof kLetters / sizeof kLetters[0])]);
    return w;
}

}   // namespace

// Five books of 50, 40, 27, 36 and 34 chapters. The fixed seed and the fixed order of Next calls
// make each build produce the same text, which the verse-order rules of ReadBookSource also
// accept.
SourceText MakeSampleBook() {
    static const int kChapters[] = {50, 40, 27, 36, 34};
    static const char32_t kBookLetters[] = {0x05D0, 0x05D1, 0x05D2, 0x05D3, 0x05D4};
    SourceText source;
    Random r{20240601u};
    for (int b = 1; b <= 5; ++b) {
        // "Sample A" .. "Sample E"
        source.books.push_back(
            {b, std::u32string(U"\u05D3\u05D5\u05D2\u05DE\u05D4 ") + kBookLetters[b - 1], kChapters[b - 1]});
        for (int c = 1; c <= kChapters[b - 1]; ++c) {
            // 8 to 47 verses per chapter and 4 to 17 words per verse; words are joined by a maqaf
            // in 1 of 6 cases, otherwise by a space, and each verse ends in sof pasuq.
            int verses = 8 + int(r.Next(40));
            for (int v = 1; v <= verses; ++v) {
                std::u32string text;
                int words = 4 + int(r.Next(14));
                for (int k = 0; k < words; ++k) {
                    if (k) text += r.Next(6) == 0 ? U'\u05BE' : U' ';
                    text += SampleWord(r);
                }
                text += U'\u05C3';
                // Closed breaks from the verse's place, so the generator's sequence stays as it was.
                const bool open = r.Next(8) == 0, closed = (b * 131 + c * 17 + v * 7) % 11 == 0;
                // An open break wins over a closed one. The closed formula gives, for book 1,
                // chapter 1, verse 4, 131 + 17 + 28 = 176 = 16 × 11, so that verse is 'S' unless
                // the open roll hit.
                source.verses.push_back({b, c, v, text, open ? 'P' : closed ? 'S' : char(0), {}, {}, {}});
            }
        }
    }
    // Needs every verse in place first, because the portions are cut from verse positions.
    AddSamplePortions(&source);
    return source;
}

namespace {

// "12:3" -> chapter 12, verse 3.
bool ParsePlace(const std::string& s, int* chapter, int* verse) {
    // Splits at the first colon, so "12:3:4" fails because "3:4" is not a number.
    const size_t colon = s.find(':');
    return colon != std::string::npos && ParseNumber(s.substr(0, colon), chapter) &&
           ParseNumber(s.substr(colon + 1), verse);
}

// "12:1-13:5" -> a range; an empty field is no range.
bool ParseRange(const std::string& s, SourceRange* range) {
    *range = SourceRange{};
    // An empty field yields the zeroed range and still succeeds; a field without a dash, or with a
    // bad place on either side, fails.
    if (s.empty()) return true;
    const size_t dash = s.find('-');
    return dash != std::string::npos && ParsePlace(s.substr(0, dash), &range->firstChapter, &range->firstVerse) &&
           ParsePlace(s.substr(dash + 1), &range->lastChapter, &range->lastVerse);
}

// ParseRange zeroes a range for an empty field, and a chapter of 0 is how an absent aliyah or
// maftir is recognised.
bool IsEmptyRange(const SourceRange& r) { return r.firstChapter == 0; }

// Verse positions in the whole book, to compare and to step.
struct VerseIndex {
    std::vector<int> firstOfChapter;   // per (book, chapter): index of its first verse in source.verses
    // Verse count per slot. With books of 50 and 40 chapters, chapterBase is {0, 50}, and book 2,
    // chapter 3 lives in slot 52.
    std::vector<int> versesIn;
    std::vector<int> chapterBase;   // per book: its first slot in the two above
};

// A chapter that no verse reaches keeps firstOfChapter -1 and versesIn 0. Each verse's book is
// used as an index, so the books must have been checked as read.
VerseIndex IndexVerses(const SourceText& source) {
    VerseIndex x;
    int slots = 0;
    for (const SourceBook& b : source.books) {
        x.chapterBase.push_back(slots);
        slots += b.chapters;
    }
    x.firstOfChapter.assign(size_t(slots), -1);
    x.versesIn.assign(size_t(slots), 0);
    for (size_t i = 0; i < source.verses.size(); ++i) {
        const SourceVerse& v = source.verses[i];
        const size_t slot = size_t(x.chapterBase[size_t(v.book - 1)] + v.chapter - 1);
        // Verses arrive in order, so the first one seen for a slot is its chapter's first verse.
        if (x.firstOfChapter[slot] < 0) x.firstOfChapter[slot] = int(i);
        x.versesIn[slot]++;
    }
    return x;
}

// The index of a verse in source.verses, or -1 when the book has no such verse.
int VersePosition(const SourceText& source, const VerseIndex& x, int book, int chapter, int verse) {
    if (book < 1 || book > int(source.books.size())) return -1;
    if (chapter < 1 || chapter > source.books[size_t(book - 1)].chapters) return -1;
    const size_t slot = size_t(x.chapterBase[size_t(book - 1)] + chapter - 1);
    if (verse < 1 || verse > x.versesIn[slot]) return -1;
    // Verses of a chapter sit next to each other, numbered from 1, so the index is found by
    // adding. If chapter 4's first verse is at index 120, verse 5 is at 124.
    return x.firstOfChapter[slot] + verse - 1;
}

std::string PlaceText(int chapter, int verse) { return std::to_string(chapter) + ":" + std::to_string(verse); }

bool IsHebrewName(const std::u32string& name) {
    // Accepts single Hebrew letters, final forms included, and inner spaces; points, accents and
    // outer spaces fail.
    if (name.empty() || name.front() == U' ' || name.back() == U' ') return false;
    for (char32_t c : name)
        if (c != U' ' && (c < 0x05D0 || c > 0x05EA)) return false;
    return true;
}

}   // namespace

bool CheckPortions(const SourceText& source, std::string* error, const std::string& file) {
    if (source.portions.empty()) return true;
    const VerseIndex x = IndexVerses(source);
    int expected = 0;   // the position the next aliyah must start at
    for (size_t k = 0; k < source.portions.size(); ++k) {
        const SourcePortion& p = source.portions[k];
        // Portions must be numbered 1, 2, 3, ... in file order.
        if (p.number != int(k) + 1) return Fail(error, file, p.line, "portions must be numbered 1, 2, ... in order");
        std::u32string hebrew;
        const bool ok = CodePointsFromUtf8Strict(p.hebrewName, &hebrew);
        // The limit of 31 counts code points after decoding, while the English limit below counts
        // the bytes of its UTF-8 string.
        if (!ok || !IsHebrewName(hebrew) || hebrew.size() >= 31)
            return Fail(error, file, p.line, "the Hebrew name must be unpointed Hebrew letters and spaces");
        if (p.englishName.empty() || p.englishName.size() >= 31)
            return Fail(error, file, p.line, "the English name must have 1 to 30 characters");
        for (int a = 0; a < 8; ++a) {
            const SourceRange& r = p.ranges[a];
            // Aliyot 1 to 7 are required; an empty eighth range just means the portion has no
            // maftir.
            if (IsEmptyRange(r)) {
                if (a < 7) return Fail(error, file, p.line, "aliyah " + std::to_string(a + 1) + " is missing");
                continue;
            }
            const int first = VersePosition(source, x, p.book, r.firstChapter, r.firstVerse);
            const int last = VersePosition(source, x, p.book, r.lastChapter, r.lastVerse);
            const std::string what = a < 7 ? "aliyah " + std::to_string(a + 1) : std::string("the maftir");
            if (first < 0 || last < 0)
                return Fail(
                    error, file, p.line,
                    what + ": book " + std::to_string(p.book) + " has no verse " +
                        (first < 0 ? PlaceText(r.firstChapter, r.firstVerse) : PlaceText(r.lastChapter, r.lastVerse)));
            if (last < first) return Fail(error, file, p.line, what + " ends before it begins");
            // Aliyot are chained across every portion and book: expected starts at the first verse
            // of the whole text, and each aliyah must begin exactly there, so together the aliyot
            // cover the text once, in order, with no gap or overlap.
            if (a < 7) {
                if (first != expected) {
                    const std::string where =
                        expected < int(source.verses.size())
                            ? PlaceText(source.verses[size_t(expected)].chapter, source.verses[size_t(expected)].verse)
                            : "the end";
                    return Fail(error, file, p.line,
                                what + " starts at " + PlaceText(r.firstChapter, r.firstVerse) +
                                    ", not where the one before ends (" +
                                    (first > expected ? "a gap from " : "an overlap; expected ") + where + ")");
                }
                expected = last + 1;
            } else {
                const SourceRange& seventh = p.ranges[6];
                const int seventhFirst = VersePosition(source, x, p.book, seventh.firstChapter, seventh.firstVerse);
                // Checked while expected is still one past the seventh aliyah. With a seventh of
                // 5:10-5:20, a maftir of 5:18-5:20 passes, but 5:5-5:20 starts too early and
                // 5:18-5:19 ends too early.
                if (first < seventhFirst || last != expected - 1)
                    return Fail(error, file, p.line, "the maftir must repeat the last verses of the seventh aliyah");
            }
        }
    }
    // After the last portion, expected must be the count of all verses; otherwise it names the
    // first verse no aliyah covers.
    if (expected != int(source.verses.size()))
        return Fail(error, file, source.portions.back().line,
                    "the aliyot end before the last verse of the text (" +
                        PlaceText(source.verses[size_t(expected)].chapter, source.verses[size_t(expected)].verse) +
                        " is in none)");
    return true;
}

bool ReadPortions(const std::string& dir, SourceText* source, bool* found, std::string* error) {
    const std::string path = dir + "/portions.tsv";
    std::ifstream in(path);
    *found = bool(in);
    // A missing portions.tsv is not an error: *found tells the caller, and no portions are added.
    if (!in) return true;
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (line.empty()) continue;
        const auto f = SplitTabs(line);
        SourcePortion p{};
        p.line = n;
        // Twelve fields: number, Hebrew name, English name, book, then eight ranges, the eighth
        // being the maftir.
        bool ok = f.size() == 12 && ParseNumber(f[0], &p.number) && ParseNumber(f[3], &p.book);
        if (ok) {
            p.hebrewName = f[1];
            p.englishName = f[2];
            for (int a = 0; a < 8 && ok; ++a) ok = ParseRange(f[size_t(4 + a)], &p.ranges[a]);
        }
        if (!ok)
            return Fail(
                error, path, n,
                "expected: number, Hebrew name, English name, book, then eight ranges chapter:verse-chapter:verse");
        // The book is checked at once so that CheckPortions can index by it; numbering, names and
        // ranges are checked only after the whole file has been read.
        if (p.book < 1 || p.book > int(source->books.size())) return Fail(error, path, n, "no such book");
        source->portions.push_back(p);
    }
    return CheckPortions(*source, error, path);
}

void AddSamplePortions(SourceText* source) {
    const VerseIndex x = IndexVerses(*source);
    static const char* const kHebrewNumbers[] = {"י", "יא", "יב", "יג", "יד", "טו", "טז", "יז", "יח", "יט"};
    int number = 0;
    for (const SourceBook& b : source->books) {
        const int first = VersePosition(*source, x, b.number, 1, 1);
        // The last verse of the book is the first verse of its last chapter plus that chapter's
        // count minus one.
        const int last = VersePosition(*source, x, b.number, b.chapters, 1) +
                         x.versesIn[size_t(x.chapterBase[size_t(b.number - 1)] + b.chapters - 1)] - 1;
        // For a book whose verses are at 0 to 999, half is 500, so part one takes 0 to 499 and
        // part two 500 to 999.
        const int half = first + (last - first + 1) / 2;
        for (int part = 0; part < 2; ++part) {
            const int from = part == 0 ? first : half, to = part == 0 ? half - 1 : last;
            SourcePortion p{};
            p.number = ++number;
            // "Sample" and a number from 10 on, apart from the sample books' names; the English names end in a
            // letter, so Go To tells them apart from an aliyah's number.
            p.hebrewName = std::string("דוגמה ") + kHebrewNumbers[(number - 1) % 10];
            p.englishName = std::string("Sample Portion ") + char('A' + (number - 1) % 26);
            p.book = b.number;
            const int length = to - from + 1;
            for (int a = 0; a < 7; ++a) {
                // Aliyah a spans from + length·a/7 to from + length·(a+1)/7 - 1, which makes the
                // seven contiguous and ends the seventh on to. For length 500 the first is 0 to 70
                // and the second 71 to 141. Each aliyah has at least one verse only when the half
                // has at least seven verses.
                const SourceVerse& s = source->verses[size_t(from + length * a / 7)];
                const SourceVerse& e = source->verses[size_t(from + length * (a + 1) / 7 - 1)];
                p.ranges[a] = {s.chapter, s.verse, e.chapter, e.verse};
            }
            // The maftir repeats the last three verses of the half, which lie inside the seventh
            // aliyah, as CheckPortions requires.
            const SourceVerse& m = source->verses[size_t(to - 2)];
            p.ranges[7] = {m.chapter, m.verse, p.ranges[6].lastChapter, p.ranges[6].lastVerse};
            source->portions.push_back(p);
        }
    }
}

namespace {

// A letter's own marks in text.tsv: the vowel points, dagesh and the shin and sin dots.
bool IsPoint(char32_t c) { return (c >= 0x05B0 && c <= 0x05BC) || c == 0x05C1 || c == 0x05C2 || c == 0x05C7; }

// Books 1 to 5 get short names, others "book N", so a message reads like "Gen 1:4".
std::string VerseLabel(const SourceVerse& v) {
    static const char* const kNames[] = {"Gen", "Exod", "Lev", "Num", "Deut"};
    const std::string book = v.book >= 1 && v.book <= 5 ? kNames[v.book - 1] : "book " + std::to_string(v.book);
    return book + " " + std::to_string(v.chapter) + ":" + std::to_string(v.verse);
}

// The verse without the layer's marks, or a message about the first mark that follows no letter.
bool WithoutMarks(const std::u32string& accented, std::u32string* plain, std::string* problem) {
    // afterLetter stays true across a letter's points and its other marks, since marks do not
    // reset it, so several marks may follow one letter; any other character, such as a space or
    // maqaf, resets it. The position given is 1-based in the text without marks.
    plain->clear();
    bool afterLetter = false;
    for (char32_t c : accented) {
        if (MarkCode(c)) {
            if (!afterLetter) {
                *problem = "a mark after no letter (at character " + std::to_string(plain->size() + 1) + ")";
                return false;
            }
            continue;
        }
        if (IsHebrewLetter(c)) afterLetter = true;
        else if (!IsPoint(c)) afterLetter = false;
        *plain += c;
    }
    return true;
}

}   // namespace

bool ReadAccents(const std::string& dir, SourceText* source, std::string* error) {
    const std::string path = dir + "/accents.tsv";
    std::ifstream in(path);
    if (!in)
        return Fail(error, path, 0,
                    "cannot be read: the real text is built with its cantillation layer (accents.tsv beside text.tsv)");
    std::string line;
    int n = 0;
    size_t next = 0;
    while (std::getline(in, line)) {
        ++n;
        if (line.empty()) continue;
        const auto f = SplitTabs(line);
        int book = 0, chapter = 0, verse = 0;
        std::u32string accented;
        if (f.size() != 4 || !ParseNumber(f[0], &book) || !ParseNumber(f[1], &chapter) || !ParseNumber(f[2], &verse) ||
            !CodePointsFromUtf8Strict(f[3], &accented))
            return Fail(error, path, n, "expected: book, chapter, verse, text");
        // Accent lines must match text.tsv one for one and in the same order; next is the verse
        // each line is paired with.
        if (next >= source->verses.size()) return Fail(error, path, n, "a verse text.tsv does not have");
        SourceVerse& v = source->verses[next++];
        if (v.book != book || v.chapter != chapter || v.verse != verse)
            return Fail(error, path, n, "expected " + VerseLabel(v) + " here, as in text.tsv");
        // Trimmed like text.tsv's field, so outer spaces do not spoil the comparison below.
        accented = Trimmed(accented);
        std::u32string plain;
        std::string problem;
        if (!WithoutMarks(accented, &plain, &problem)) return Fail(error, path, n, VerseLabel(v) + ": " + problem);
        // Compares the common prefix. For "abc" against "abd" it reports character 3; when one is
        // a prefix of the other, the shorter length plus one.
        if (plain != v.text) {
            size_t at = 0;
            while (at < plain.size() && at < v.text.size() && plain[at] == v.text[at]) ++at;
            return Fail(error, path, n,
                        VerseLabel(v) + ": without its marks the verse is not text.tsv's (they part at character " +
                            std::to_string(at + 1) + ")");
        }
        v.accented = accented;
    }
    if (next != source->verses.size())
        return Fail(error, path, n, "ends before " + VerseLabel(source->verses[next]) + " of text.tsv");
    return true;
}

std::vector<uint8_t> EncodeVerseMarks(const std::u32string& accented) {
    std::vector<uint8_t> out;
    // letter is 0 at the first letter, and last starts at 0, so a first mark on the verse's first
    // letter has gap 0 and is written as its bare code.
    int letter = -1, last = 0;   // the letter passed last, and the letter of the mark before
    for (char32_t c : accented) {
        if (IsHebrewLetter(c)) ++letter;
        const int code = MarkCode(c);
        if (!code || letter < 0) continue;
        int gap = letter - last;
        // Each skip byte stands for kMarkSkipLetters letters, so a long gap becomes skip bytes and
        // a remainder of at most kMarkMaxGap. Marks before any letter are not written.
        for (; gap > kMarkMaxGap; gap -= kMarkSkipLetters) out.push_back(kMarkSkip);
        out.push_back(uint8_t(gap * kMarkCodes + code));
        last = letter;
    }
    // The 0 ends the verse's list; with a nonzero MarkCode, a mark with gap 0 never produces it.
    out.push_back(0);
    return out;
}

void AddSampleMarks(SourceText* source) {
    Random r{20261214u};
    for (SourceVerse& v : source->verses) {
        std::u32string out;
        const size_t end = v.text.size();
        for (size_t i = 0; i < end; ++i) {
            out += v.text[i];
            // True at the last character of a letter's cluster, the letter itself or its last
            // point, so added marks go after the points.
            const bool endsLetter =
                (IsHebrewLetter(v.text[i]) || IsPoint(v.text[i])) && (i + 1 == end || !IsPoint(v.text[i + 1]));
            if (!endsLetter) continue;
            // Each cluster gets a random accent in 1 of 12 cases, a meteg in 1 of 12, U+05A5 with
            // meteg in 1 of 12, and an upper dot in 1 of 96; the extra Next(8) is drawn only when
            // roll is 3.
            const uint32_t roll = r.Next(12);
            if (roll == 0) out += char32_t(0x0591 + r.Next(0x05AF - 0x0591 + 1));   // an accent, used or not
            else if (roll == 1) out += U"\u05BD";                                   // meteg
            else if (roll == 2) out += U"\u05A5\u05BD";                             // two marks below
            else if (roll == 3 && r.Next(8) == 0) out += U"\u05C4";                 // the upper dot
        }
        v.accented = out;
    }
}

namespace {

bool IsMaqafOrSpace(char32_t c) { return c == U' ' || c == 0x05BE; }

// The verse's words as the scroll has them (letters and upper dots), split at spaces and maqaf, with
// whether each is a counted word (a nun hafukha standing alone is none).
struct ScrollWord {
    std::u32string letters;
    bool counted;
};
std::vector<ScrollWord> ScrollWords(const std::u32string& text) {
    std::vector<ScrollWord> words;
    std::u32string word;
    auto close = [&] {
        // Empty words, such as those left by two spaces in a row or by a word of points alone, are
        // not added; a word that is only a nun hafukha is kept, but uncounted, so it does not
        // shift word numbers.
        if (!word.empty()) words.push_back({word, word != U"\u05C6"});
        word.clear();
    };
    for (char32_t c : text) {
        if (IsMaqafOrSpace(c)) close();
        else if (IsHebrewLetter(c) || c == 0x05C4 || c == 0x05C6) word += c;
    }
    close();
    return words;
}

std::u32string WithoutUpperDots(std::u32string s) {
    std::erase(s, char32_t(0x05C4));
    return s;
}

int LetterCount(const std::u32string& s) {
    int n = 0;
    // Counts letters and nun hafukha but not upper dots, the same count a large-letter number is
    // checked against.
    for (char32_t c : s) n += IsHebrewLetter(c) || c == 0x05C6 ? 1 : 0;
    return n;
}

}   // namespace

std::u32string ScrollLetters(const SourceVerse& v) {
    // Uses the accented text when the accent layer has been read, so upper dots kept there appear
    // in the result. Maqaf and space both become a single space between words.
    const std::vector<ScrollWord> words = ScrollWords(v.accented.empty() ? v.text : v.accented);
    std::u32string out;
    int number = 0;
    for (size_t k = 0; k < words.size(); ++k) {
        if (!out.empty()) out += U' ';
        if (words[k].counted) ++number;
        const SourceKetiv* ketiv = nullptr;
        for (const SourceKetiv& kt : v.ketiv)
            if (words[k].counted && kt.word == number) ketiv = &kt;
        if (!ketiv) {
            out += words[k].letters;
            continue;
        }
        out += ketiv->written;
        // A ketiv written over two read words replaces both. With words A B C and a ketiv on word
        // 1 reading two words, the result is "W C", and C still gets number 3. The skip never runs
        // past the last word. When several ketiv name one word, the last listed wins.
        const size_t skip = std::min(words.size() - 1 - k, size_t(ketiv->readWords - 1));
        number += int(skip);
        k += skip;
    }
    return out;
}

bool ReadScroll(const std::string& dir, SourceText* source, std::string* error) {
    const std::string ketivPath = dir + "/ketiv.tsv", scrollPath = dir + "/scroll.tsv";
    std::ifstream ketiv(ketivPath), scroll(scrollPath);
    if (!ketiv || !scroll)
        return Fail(error, !ketiv ? ketivPath : scrollPath, 0,
                    "cannot be read: the real text is built with its scroll layer (ketiv.tsv and scroll.tsv beside "
                    "text.tsv)");
    std::string line;
    int n = 0;
    while (std::getline(ketiv, line)) {
        ++n;
        if (line.empty()) continue;
        const auto f = SplitTabs(line);
        int book = 0, chapter = 0, verse = 0, word = 0;
        std::u32string qere, written;
        // Ketiv lines can come in any verse order, since each one searches all verses for its own;
        // they must all be read before scroll.tsv, whose check uses them.
        if (f.size() != 6 || !ParseNumber(f[0], &book) || !ParseNumber(f[1], &chapter) || !ParseNumber(f[2], &verse) ||
            !ParseNumber(f[3], &word) || word < 1 || !CodePointsFromUtf8Strict(f[4], &qere) ||
            !CodePointsFromUtf8Strict(f[5], &written))
            return Fail(error, ketivPath, n, "expected: book, chapter, verse, word, qere, ketiv");
        SourceVerse* v = nullptr;
        for (SourceVerse& s : source->verses)
            if (s.book == book && s.chapter == chapter && s.verse == verse) v = &s;
        if (!v) return Fail(error, ketivPath, n, "a verse text.tsv does not have");
        // The read form is split like a verse, so it may contain at most one space or maqaf; the
        // written form must be 1 to 16 letters, with no space.
        const std::vector<ScrollWord> read = ScrollWords(qere);
        if (read.empty() || read.size() > 2 || written.empty() || written.size() > 16 ||
            !std::all_of(written.begin(), written.end(), IsHebrewLetter))
            return Fail(error, ketivPath, n,
                        VerseLabel(*v) + ": the read form must be one or two words, the written one letters");
        // The read words must stand in the verse where the line says.
        const std::vector<ScrollWord> words = ScrollWords(v->text);
        // Only counted words are numbered, so the line's word number skips a lone nun hafukha.
        std::vector<const ScrollWord*> counted;
        for (const ScrollWord& w : words)
            if (w.counted) counted.push_back(&w);
        for (size_t k = 0; k < read.size(); ++k)
            if (size_t(word) + k > counted.size() || counted[size_t(word) + k - 1]->letters != read[k].letters)
                return Fail(
                    error, ketivPath, n,
                    VerseLabel(*v) + ": word " + std::to_string(word + int(k)) + " of text.tsv is not the read form");
        v->ketiv.push_back({word, int(read.size()), written});
    }
    n = 0;
    size_t next = 0;
    while (std::getline(scroll, line)) {
        ++n;
        if (line.empty()) continue;
        const auto f = SplitTabs(line);
        int book = 0, chapter = 0, verse = 0;
        std::u32string text;
        if (f.size() != 5 || !ParseNumber(f[0], &book) || !ParseNumber(f[1], &chapter) || !ParseNumber(f[2], &verse) ||
            !CodePointsFromUtf8Strict(f[3], &text))
            return Fail(error, scrollPath, n, "expected: book, chapter, verse, text, large");
        if (next >= source->verses.size()) return Fail(error, scrollPath, n, "a verse text.tsv does not have");
        SourceVerse& v = source->verses[next++];
        if (v.book != book || v.chapter != chapter || v.verse != verse)
            return Fail(error, scrollPath, n, "expected " + VerseLabel(v) + " here, as in text.tsv");
        // Scroll lines are matched one for one with text.tsv, in order, and must equal the verse's
        // scroll letters with ketiv applied.
        const std::u32string expected = ScrollLetters(v);
        if (text != expected) {
            size_t at = 0;
            while (at < text.size() && at < expected.size() && text[at] == expected[at]) ++at;
            return Fail(error, scrollPath, n,
                        VerseLabel(v) + ": not the verse of text.tsv with its written forms (they part at character " +
                            std::to_string(at + 1) + ")");
        }
        v.large.clear();
        // An empty field leaves no large letters, and a trailing comma is ignored, but an empty
        // item inside the list, as in ",3", fails ParseNumber. Repeated or unsorted numbers are
        // kept as given.
        for (size_t from = 0; from < f[4].size();) {
            size_t comma = f[4].find(',', from);
            if (comma == std::string::npos) comma = f[4].size();
            int letter = 0;
            if (!ParseNumber(f[4].substr(from, comma - from), &letter) || letter < 1 || letter > LetterCount(text))
                return Fail(error, scrollPath, n,
                            VerseLabel(v) + ": large letters are numbers among the verse's letters");
            v.large.push_back(letter);
            from = comma + 1;
        }
    }
    if (next != source->verses.size())
        return Fail(error, scrollPath, n, "ends before " + VerseLabel(source->verses[next]) + " of text.tsv");
    return true;
}

void AddSampleScroll(SourceText* source) {
    // A written form every 97th verse on its second word; one verse writes its first two words as one.
    for (size_t k = 0; k < source->verses.size(); k += 97) {
        SourceVerse& v = source->verses[k];
        const std::vector<ScrollWord> words = ScrollWords(v.text);
        if (words.size() < 3) continue;
        // In the first verse, words 1 and 2 become one written word made of both, so the two-word
        // skip of ScrollLetters is exercised.
        if (k == 0) {
            v.ketiv.push_back({1, 2, WithoutUpperDots(words[0].letters + words[1].letters)});
        } else {
            std::u32string written = WithoutUpperDots(words[1].letters);
            written.insert(written.begin() + 1, char32_t(0x05D5));   // a vav more
            // The second word with a vav after its first letter, kept only while it stays within
            // the 16 letters ReadScroll allows.
            if (written.size() <= 16) v.ketiv.push_back({2, 1, written});
        }
    }
    // Verses 5, 406, 807, ... get their first letter written large.
    for (size_t k = 5; k < source->verses.size(); k += 401) source->verses[k].large.push_back(1);
}
