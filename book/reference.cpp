// Typed references: the books come from the compiled table of contents (names and chapter counts), the
// verses from the chapters themselves, whose body records hang the verse number in Hebrew letters.
#include "book/reference.h"
#include "core/strings.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "book/portions.h"
#include "book/records.h"
#include "book/schedule.h"
#include "book/store.h"

namespace {

constexpr uint8_t kFirstLetter = 0x61;   // BookCode alef; the 27 letters follow in Unicode order
constexpr uint8_t kLastLetter = 0x7B;
constexpr char16_t kAlef = 0x05D0;
constexpr char16_t kTav = 0x05EA;
constexpr uint32_t kLargestNumber = 9999;   // bigger numbers are read as this, which no book reaches

// The books in the order the book compiler numbers them, with the short forms readers write that are
// not prefixes of the name.
struct EnglishBook {
    const char16_t* name;
    const char16_t* abbreviations[3];
};
const EnglishBook kEnglishBooks[] = {
    {u"Genesis", {u"gn"}},        {u"Exodus", {}},           {u"Leviticus", {u"lv"}},
    {u"Numbers", {u"nm", u"nb"}}, {u"Deuteronomy", {u"dt"}},
};
constexpr int kEnglishBookCount = int(sizeof kEnglishBooks / sizeof kEnglishBooks[0]);

// Letter values, alef to tav; final forms count as their letters.
const uint16_t kLetterValue[27] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,  20,  20,  30, 40,
                                   40, 50, 50, 60, 70, 80, 80, 90, 90, 100, 200, 300, 400};

bool IsHebrewLetter(char16_t u) { return u >= kAlef && u <= kTav; }
bool IsDigit(char16_t u) { return u >= u'0' && u <= u'9'; }
bool IsLatinLetter(char16_t u) { return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'); }
char16_t Lower(char16_t u) { return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u; }

// Points, accents and direction marks carry nothing a reference needs.
bool IsIgnored(char16_t u) {
    if (u >= 0x0591 && u <= 0x05C7) return u != 0x05BE && u != 0x05C0 && u != 0x05C3 && u != 0x05C6;
    return u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

// Geresh and gershayim, and the quote marks people type for them.
bool IsNumeralMark(char16_t u) {
    return u == 0x05F3 || u == 0x05F4 || u == u'\'' || u == u'"' || u == 0x2018 || u == 0x2019 || u == 0x201C ||
           u == 0x201D;
}

bool IsSeparator(char16_t u) { return u == u' ' || u == u'\t' || u == 0x00A0 || u == u':'; }

// Words and numbers: split at separators, and where digits meet letters ("Gen3").
std::vector<std::u16string> Tokens(const WCHAR* text) {
    std::vector<std::u16string> tokens;
    std::u16string current;
    auto flush = [&] {
        if (!current.empty()) tokens.push_back(current);
        current.clear();
    };
    for (const WCHAR* p = text; p && *p; ++p) {
        const char16_t u = *p;
        if (IsIgnored(u)) continue;
        if (IsSeparator(u)) {
            flush();
            continue;
        }
        if (!current.empty() && IsDigit(u) != IsDigit(current.back())) flush();
        current += u;
    }
    flush();
    return tokens;
}

// A number in digits or Hebrew letters (non-increasing values, geresh and quotes allowed), or -1.
int32_t NumberOf(const std::u16string& token) {
    if (token.empty()) return -1;
    if (IsDigit(token[0])) {
        uint32_t n = 0;
        for (char16_t u : token) {
            if (!IsDigit(u)) return -1;
            n = n * 10 + uint32_t(u - u'0');
            if (n > kLargestNumber) n = kLargestNumber;
        }
        return int32_t(n);
    }
    uint32_t sum = 0, last = 1000;
    bool letters = false;
    for (char16_t u : token) {
        if (IsNumeralMark(u)) continue;
        if (!IsHebrewLetter(u)) return -1;
        const uint32_t value = kLetterValue[u - kAlef];
        if (value > last) return -1;
        last = value;
        sum += value;
        letters = true;
    }
    return letters ? int32_t(sum) : -1;
}

// A Hebrew name without quote marks, as the table of contents spells it.
std::u16string WithoutMarks(const std::u16string& s) {
    std::u16string out;
    for (char16_t u : s)
        if (!IsNumeralMark(u)) out += u;
    return out;
}

bool StartsWithIgnoringCase(const char16_t* name, const std::u16string& prefix) {
    size_t i = 0;
    for (; i < prefix.size(); ++i)
        if (!name[i] || Lower(name[i]) != Lower(prefix[i])) return false;
    return i > 0;
}

int BookTransliterated(const BookIndex* index, const std::u16string& name);

// The book a name stands for, or -1.
int BookNamed(const BookIndex* index, std::u16string name) {
    const std::u16string hebrew = WithoutMarks(name);
    for (int b = 0; b < index->Count; ++b)
        if (hebrew == index->Books[b].Name) return b;
    if (!name.empty() && name.back() == u'.') name.pop_back();   // "Gen."
    for (char16_t u : name)
        if (!IsLatinLetter(u)) return -1;
    for (int b = 0; b < kEnglishBookCount && b < index->Count; ++b) {
        if (StartsWithIgnoringCase(kEnglishBooks[b].name, name)) return b;
        for (const char16_t* a : kEnglishBooks[b].abbreviations)
            if (a && name.size() == std::char_traits<char16_t>::length(a) && StartsWithIgnoringCase(a, name)) return b;
    }
    return BookTransliterated(index, name);
}

// The most words any book's name has: Hebrew names as the contents spell them, English ones are one word.
size_t MostNameWords(const BookIndex* index) {
    size_t most = 1;
    for (int b = 0; b < index->Count; ++b) {
        size_t words = 1;
        for (const WCHAR* u = index->Books[b].Name; *u; ++u)
            if (IsSeparator(*u)) ++words;
        most = std::max(most, words);
    }
    return most;
}

std::u16string Joined(const std::vector<std::u16string>& tokens, size_t count) {
    std::u16string s;
    for (size_t i = 0; i < count; ++i) s += (i ? u" " : u"") + tokens[i];
    return s;
}

std::u16string Decimal(uint32_t n) {
    std::u16string s;
    do {
        s.insert(s.begin(), char16_t(u'0' + n % 10));
        n /= 10;
    } while (n);
    return s;
}

void SetMessage(ReferenceRec* out, const std::u16string& message) {
    const size_t n = std::min(message.size(), size_t(kReferenceMessageUnits - 1));
    std::copy_n(message.data(), n, out->Message);
    out->Message[n] = 0;
}

// The book's name in the interface language.
std::u16string BookName(int book) {
    const std::u16string name = book >= 0 && book < 5 ? UiText(IdsBookName1 + UINT(book)) : u"";
    return name.empty() ? UiFormat(IdsBookFallback, {Decimal(uint32_t(book + 1))}) : name;
}

ReferenceStatus Fail(ReferenceRec* out, ReferenceStatus status, const std::u16string& message) {
    out->Status = status;
    SetMessage(out, message);
    return status;
}

// Display-order BookCode letters back to logical Hebrew (titles and numbers carry no points).
std::u16string LogicalLetters(const uint8_t* codes, size_t n) {
    std::u16string s;
    for (size_t i = n; i-- > 0;) {
        const uint8_t c = codes[i];
        if (c >= kFirstLetter && c <= kLastLetter) s += char16_t(kAlef + (c - kFirstLetter));
        else if (c >= 0x20 && c <= 0x40) s += char16_t(c);
    }
    return s;
}

void CopyUnits(const std::u16string& s, WCHAR* out, int units) {
    if (!out || units <= 0) return;
    const size_t n = std::min(s.size(), size_t(units - 1));
    std::copy_n(s.data(), n, out);
    out[n] = 0;
}

// Words of a portion's name: split at separators, hyphens and maqaf, where digits meet letters; quote
// marks and apostrophes inside a word are dropped ("Re'eh", "ג'"), English letters lower-cased.
std::vector<std::u16string> NameWords(const WCHAR* text) {
    std::vector<std::u16string> words;
    std::u16string current;
    auto flush = [&] {
        if (!current.empty()) words.push_back(current);
        current.clear();
    };
    for (const WCHAR* p = text; p && *p; ++p) {
        const char16_t u = *p;
        if (IsIgnored(u) || IsNumeralMark(u)) continue;
        if (IsSeparator(u) || u == u'-' || u == 0x05BE || u == u',' || u == u'.' || u == 0x2013) {
            flush();
            continue;
        }
        if (!current.empty() && IsDigit(u) != IsDigit(current.back())) flush();
        current += Lower(u);
    }
    flush();
    return words;
}

// An English name reduced so that common transliterations meet: letters only, ch/kh as h, tz/ts as z,
// q as k, ei/ey as e, no doubled letters, no final h ("Noach", "Noah" -> "noa").
std::string FoldEnglish(const std::u16string& name) {
    std::string s;
    for (char16_t u : name)
        if (IsLatinLetter(u)) s += char(Lower(u));
    auto replace = [&](const char* from, const char* to) {
        for (size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, strlen(from), to);
    };
    replace("ch", "h");
    replace("kh", "h");
    replace("tz", "z");
    replace("ts", "z");
    replace("q", "k");
    replace("ei", "e");
    replace("ey", "e");
    std::string once;
    for (char c : s)
        if (once.empty() || once.back() != c) once += c;
    if (once.size() > 2 && once.back() == 'h') once.pop_back();
    return once;
}

// The folded name without its vowels after the first letter: "Acharei Mot" and "Achrei Mot" meet.
std::string Skeleton(const std::string& folded) {
    std::string s;
    for (size_t i = 0; i < folded.size(); ++i)
        if (i == 0 || !strchr("aeiou", folded[i])) s += folded[i];
    return s;
}

std::u16string Concatenated(const std::vector<std::u16string>& words, size_t from, size_t count) {
    std::u16string s;
    for (size_t i = 0; i < count; ++i) s += words[from + i];
    return s;
}

bool IsPortionWord(const std::u16string& w) {
    static const char16_t* const kWords[] = {u"\u05E4\u05E8\u05E9\u05EA",
                                             u"parashat",
                                             u"parshat",
                                             u"parasha",
                                             u"parashah",
                                             u"parsha",
                                             u"parshas",
                                             u"portion"};
    for (const char16_t* k : kWords)
        if (w == k) return true;
    return false;
}

// 1..7 or kMaftir, or 0 for a word that names no aliyah.
int AliyahOfWord(const std::u16string& w) {
    static const char16_t* const kHebrew[] = {u"\u05E8\u05D0\u05E9\u05D5\u05DF", u"\u05E9\u05E0\u05D9",
                                              u"\u05E9\u05DC\u05D9\u05E9\u05D9", u"\u05E8\u05D1\u05D9\u05E2\u05D9",
                                              u"\u05D7\u05DE\u05D9\u05E9\u05D9", u"\u05E9\u05E9\u05D9",
                                              u"\u05E9\u05D1\u05D9\u05E2\u05D9"};
    static const char16_t* const kEnglish[] = {u"first", u"second", u"third",  u"fourth",
                                               u"fifth", u"sixth",  u"seventh"};
    for (int a = 0; a < kAliyahCount; ++a)
        if (w == kHebrew[a] || w == kEnglish[a]) return a + 1;
    if (w == u"\u05D7\u05DE\u05E9\u05D9") return 5;   // חמשי
    if (w == u"\u05E9\u05D9\u05E9\u05D9") return 6;   // שישי
    if (w == u"\u05DE\u05E4\u05D8\u05D9\u05E8" || w == u"maftir") return kMaftir;
    const int32_t n = NumberOf(w);
    return n >= 1 && n <= kAliyahCount ? int(n) : 0;
}

// A Hebrew word as written without its vowel letters: vav and yod inside it (not the first or last
// letter) dropped, so the full and the defective spellings meet ("חוקת" and "חקת", "פנחס" and "פינחס").
std::u16string Defective(const std::u16string& w) {
    std::u16string s;
    for (size_t i = 0; i < w.size(); ++i)
        if (i == 0 || i + 1 == w.size() || (w[i] != 0x05D5 && w[i] != 0x05D9)) s += w[i];
    return s;
}

// Ashkenazi readers write s for a tav without dagesh ("Ki Sisa", "Toldos"): typed s meets t.
bool SameWithSav(const std::string& typed, const std::string& name) {
    if (typed.size() != name.size()) return false;
    for (size_t i = 0; i < typed.size(); ++i)
        if (typed[i] != name[i] && !(typed[i] == 's' && name[i] == 't')) return false;
    return true;
}

// How many words from `from` on spell a portion's name, or 0. The loose pass allows the usual spelling
// differences: vowel letters in Hebrew, vowels and the Ashkenazi s for t in English.
size_t MatchesName(const PortionRec& p, const std::vector<std::u16string>& words, size_t from, bool loose) {
    const std::vector<std::u16string> hebrew = NameWords(p.HebrewName);
    if (words.size() - from >= hebrew.size() &&
        std::equal(hebrew.begin(), hebrew.end(), words.begin() + ptrdiff_t(from),
                   [loose](const std::u16string& name, const std::u16string& typed) {
                       return loose ? Defective(name) == Defective(typed) : name == typed;
                   }))
        return hebrew.size();
    const std::string english = FoldEnglish(p.EnglishName);
    // An English name is Latin words only: a number after it is an aliyah.
    size_t latin = 0;
    while (from + latin < words.size() && latin < 3 &&
           std::all_of(words[from + latin].begin(), words[from + latin].end(), IsLatinLetter))
        ++latin;
    for (size_t k = latin; k > 0; --k) {
        const std::string typed = FoldEnglish(Concatenated(words, from, k));
        if (typed.empty()) continue;
        if (!loose && typed == english) return k;
        if (loose && typed.size() >= 3 && (Skeleton(typed) == Skeleton(english) || SameWithSav(typed, english)))
            return k;
    }
    return 0;
}

// The portion whose name the words spell from `from` on, and how many words it takes; 0 when none does.
// The spelling as given first; the loose one only when it names one portion alone.
int PortionSpelledAt(const std::vector<std::u16string>& words, size_t from, size_t* length) {
    const DivisionTable* t = Divisions();
    for (int pass = 0; pass < 2 && from < words.size(); ++pass) {
        int found = 0, matches = 0;
        size_t longest = 0;
        for (int k = 0; k < t->PortionCount; ++k) {
            const size_t n = MatchesName(t->Portions[k], words, from, pass == 1);
            if (n > longest) {
                longest = n;
                found = t->Portions[k].Number;
                matches = 1;
            } else if (n != 0 && n == longest) {
                ++matches;
            }
        }
        if (found == 0 || matches > 1) continue;
        *length = longest;
        return found;
    }
    return 0;
}

// What a text says of the weekly portions.
struct PortionWords {
    int Portion;       // 0: the text names none
    int Aliyah;        // 1..7, kMaftir, or 0 for none
    bool Explicitly;   // it began with the word for portion
    bool Joined;       // the portion and the one after it, as read together in one week
    bool BadAliyah;    // the name is followed by what names no aliyah
};

PortionWords ReadPortionWords(const WCHAR* text) {
    PortionWords out{};
    const std::vector<std::u16string> words = NameWords(text);
    out.Explicitly = !words.empty() && IsPortionWord(words[0]);
    size_t at = out.Explicitly ? 1 : 0, length = 0;
    out.Portion = PortionSpelledAt(words, at, &length);
    if (out.Portion == 0) return out;
    at += length;
    // A joined pair as the title writes it, with a dash, maqaf or space between the two.
    if (at < words.size() && JoinsWithNext(out.Portion)) {
        const PortionRec* next = PortionByNumber(out.Portion + 1);
        size_t n = next ? MatchesName(*next, words, at, false) : 0;
        if (next && n == 0) n = MatchesName(*next, words, at, true);
        if (n != 0) {
            out.Joined = true;
            at += n;
        }
    }
    const size_t rest = words.size() - at;
    out.Aliyah = rest == 1 ? AliyahOfWord(words.back()) : 0;
    out.BadAliyah = rest > 1 || (rest == 1 && out.Aliyah == 0);
    return out;
}

// A transliterated Hebrew name of a book ("Bereshit", "Shemos"): the portion that shares the book's name
// spells it.
int BookTransliterated(const BookIndex* index, const std::u16string& name) {
    const std::vector<std::u16string> words = NameWords(name.c_str());
    for (const std::u16string& w : words)
        if (!std::all_of(w.begin(), w.end(), IsLatinLetter)) return -1;
    size_t length = 0;
    const PortionRec* p = PortionByNumber(PortionSpelledAt(words, 0, &length));
    if (!p || length != words.size()) return -1;
    for (int b = 0; b < index->Count; ++b)
        if (std::u16string(p->HebrewName) == index->Books[b].Name) return b;
    return -1;
}

}   // namespace

int ParsePortion(const WCHAR* text, int* aliyah, bool* explicitly) {
    const PortionWords p = ReadPortionWords(text);
    if (aliyah) *aliyah = p.BadAliyah ? 0 : p.Aliyah;
    if (explicitly) *explicitly = p.Explicitly;
    return p.BadAliyah ? 0 : p.Portion;
}

bool BuildBookIndex(const uint8_t* toc, BookIndex* index) {
    *index = BookIndex{};
    if (!toc) return false;
    BookEntry* book = nullptr;
    for (const uint8_t* r = toc; !IsTocEnd(r); r = NextTocRecord(r)) {
        const uint16_t entry = TocEntryWord(r);
        const uint8_t* text = TocText(r);
        if ((entry & TocSection) && TocIndentLevel(r) == 1) {
            if (index->Count == kMaxBooks) break;
            book = &index->Books[index->Count++];
            CopyUnits(LogicalLetters(text, strlen(reinterpret_cast<const char*>(text))), book->Name, kBookNameUnits);
        } else if ((entry & TocChapter) && book) {
            const uint16_t chapter = entry & TocIdMask;
            if (book->ChapterCount == 0) book->FirstChapter = chapter;
            if (chapter == book->FirstChapter + book->ChapterCount) book->ChapterCount++;
        }
    }
    while (index->Count > 0 && index->Books[index->Count - 1].ChapterCount == 0) index->Count--;
    return index->Count > 0;
}

bool LoadBookIndex(BookIndex* index) {
    uint8_t* toc = LoadChapter(TocChapterNumber, nullptr);
    const bool ok = BuildBookIndex(toc, index);
    free(toc);
    return ok;
}

const WCHAR* EnglishBookName(int book) {
    return book >= 0 && book < kEnglishBookCount ? kEnglishBooks[book].name : nullptr;
}

int BookOfChapter(const BookIndex* index, uint16_t chapter) {
    for (int b = 0; b < index->Count; ++b) {
        const BookEntry& e = index->Books[b];
        if (chapter >= e.FirstChapter && chapter < e.FirstChapter + e.ChapterCount) return b;
    }
    return -1;
}

ReferenceStatus ParseReference(const WCHAR* text, const BookIndex* index, uint16_t currentChapter, ReferenceRec* out) {
    *out = ReferenceRec{};
    const std::vector<std::u16string> tokens = Tokens(text);
    if (tokens.empty()) return Fail(out, ReferenceEmpty, UiText(IdsRefEmpty));

    // The longest run of leading words that names a book; a Hebrew numeral may be part of a name. No run
    // longer than the longest name can, so the work stays in proportion to the text.
    size_t named = 0;
    int book = -1;
    for (size_t k = std::min(tokens.size(), MostNameWords(index)); k > 0 && book < 0; --k) {
        book = BookNamed(index, Joined(tokens, k));
        if (book >= 0) named = k;
    }
    if (book < 0) {
        size_t trailing = 0;
        while (trailing < tokens.size() && trailing < 2 && NumberOf(tokens[tokens.size() - 1 - trailing]) >= 0)
            trailing++;
        if (trailing < tokens.size())
            return Fail(out, ReferenceNoBook, UiFormat(IdsRefNoBook, {Joined(tokens, tokens.size() - trailing)}));
        book = BookOfChapter(index, currentChapter);
        if (book < 0) return Fail(out, ReferenceNeedsBook, UiText(IdsRefNeedsBook));
    }
    const size_t numbers = tokens.size() - named;
    if (numbers > 2) {
        return Fail(out, ReferenceTooManyNumbers, UiFormat(IdsRefTooManyNumbers, {Joined(tokens, tokens.size())}));
    }
    int32_t values[2] = {1, 0};
    for (size_t i = 0; i < numbers; ++i) {
        values[i] = NumberOf(tokens[named + i]);
        if (values[i] < 0) return Fail(out, ReferenceBadNumber, UiFormat(IdsRefBadNumber, {tokens[named + i]}));
    }
    const BookEntry& entry = index->Books[book];
    out->Book = book;
    if (values[0] < 1 || values[0] > entry.ChapterCount)
        return Fail(out, ReferenceNoChapter, UiFormat(IdsRefNoChapter, {BookName(book), Decimal(entry.ChapterCount)}));
    if (numbers == 2 && values[1] < 1) return Fail(out, ReferenceNoVerse, UiText(IdsRefNoVerse));
    out->ChapterInBook = uint16_t(values[0]);
    out->Chapter = uint16_t(entry.FirstChapter + values[0] - 1);
    out->Verse = uint16_t(values[1]);
    out->Status = ReferenceOk;
    return ReferenceOk;
}

// Finds the verse in its chapter, unless the reference stopped at the chapter.
static ReferenceStatus FindVerse(ReferenceRec* out) {
    if (out->Verse == 0) return ReferenceOk;
    uint8_t* chapter = LoadChapter(out->Chapter, nullptr);
    if (!chapter) return Fail(out, ReferenceNoText, UiText(IdsRefChapterUnread));
    uint16_t last = 0;
    const uint8_t* record = FindVerseRecord(chapter, out->Verse, &last);
    if (record) out->Offset = RecordOffset(chapter, record);
    free(chapter);
    if (!record)
        return Fail(out, ReferenceNoVerse,
                    UiFormat(IdsRefVerseCount, {BookName(out->Book), Decimal(out->ChapterInBook), Decimal(last)}));
    return ReferenceOk;
}

// A portion's aliyah as a reference to its first verse.
static ReferenceStatus PortionReference(int portion, int aliyah, ReferenceRec* out) {
    const VersePlace start = AliyahStart(PortionByNumber(portion), aliyah);
    if (start.Chapter == 0) {
        *out = ReferenceRec{};
        return Fail(out, ReferenceNoVerse, UiText(IdsRefNoMaftir));
    }
    if (LookUpPlace(start.Chapter, start.Verse, out) != ReferenceOk) return out->Status;
    out->Portion = portion;
    out->Aliyah = aliyah;
    return ReferenceOk;
}

// What is wrong with a portion's name followed by more than an aliyah.
static ReferenceStatus FailAliyah(const PortionWords& words, ReferenceRec* out) {
    const PortionRec* p = PortionByNumber(words.Portion);
    const PortionRec* next = PortionByNumber(words.Portion + 1);
    if (words.Joined && next)
        return Fail(out, ReferenceNoAliyah,
                    UiFormat(IdsRefJoinedAliyah, {p->EnglishName, next->EnglishName, p->HebrewName, next->HebrewName}));
    return Fail(out, ReferenceNoAliyah, UiFormat(IdsRefNoAliyah, {p->EnglishName, p->HebrewName}));
}

ReferenceStatus LookUpReference(const WCHAR* text, uint16_t currentChapter, ReferenceRec* out) {
    BookIndex index;
    *out = ReferenceRec{};
    if (!LoadBookIndex(&index)) return Fail(out, ReferenceNoText, UiText(IdsRefIndexUnread));
    // A book's name wins ("בראשית 3", "Bereshit 3" are chapters); "פרשת" asks for the portion of that name.
    const PortionWords portion = ReadPortionWords(text);
    const std::vector<std::u16string> tokens = Tokens(text);
    const bool namesBook = !tokens.empty() && BookNamed(&index, tokens[0]) >= 0;
    if (portion.Portion != 0 && (portion.Explicitly || !namesBook)) {
        if (portion.BadAliyah || (portion.Joined && portion.Aliyah != 0)) return FailAliyah(portion, out);
        return PortionReference(portion.Portion, portion.Aliyah, out);
    }
    if (ParseReference(text, &index, currentChapter, out) != ReferenceOk) {
        // "בראשית שני": no chapter, but the portion's second aliyah.
        if (portion.Portion != 0 && !portion.BadAliyah && !portion.Joined)
            return PortionReference(portion.Portion, portion.Aliyah, out);
        return out->Status;
    }
    return FindVerse(out);
}

ReferenceStatus LookUpPlace(uint16_t chapter, uint16_t verse, ReferenceRec* out) {
    BookIndex index;
    *out = ReferenceRec{};
    if (!LoadBookIndex(&index)) return Fail(out, ReferenceNoText, UiText(IdsRefIndexUnread));
    const int book = BookOfChapter(&index, chapter);
    if (book < 0) return Fail(out, ReferenceNoChapter, UiFormat(IdsRefBookHasNoChapter, {Decimal(chapter)}));
    out->Book = book;
    out->Chapter = chapter;
    out->ChapterInBook = uint16_t(chapter - index.Books[book].FirstChapter + 1);
    out->Verse = verse;
    out->Status = ReferenceOk;
    return FindVerse(out);
}

const uint8_t* HangingWordOf(const uint8_t* record, uint32_t* length) {
    const uint8_t style = RecordStyle(record);
    if (IsRuleRecord(style) || RecordHangCount(RecordSecondByte(record)) == 0) return nullptr;
    const uint8_t* text = RecordText(record);
    uint32_t begin = 0, end = RecordTextLength(record);
    if (style & StyleRightToLeft) {
        while (end > 0 && text[end - 1] == ' ') end--;
        begin = end;
        while (begin > 0 && text[begin - 1] != ' ') begin--;
    } else {
        end = 0;
        while (text[end] != 0 && text[end] != ' ') end++;
    }
    *length = end - begin;
    return text + begin;
}

uint16_t VerseOfRecord(const uint8_t* record) {
    uint32_t length = 0;
    const uint8_t* word = HangingWordOf(record, &length);
    if (!word || length == 0) return 0;
    std::u16string letters;
    for (uint32_t i = 0; i < length; ++i) {
        if (word[i] < kFirstLetter || word[i] > kLastLetter) return 0;
        letters += char16_t(kAlef + (word[i] - kFirstLetter));
    }
    if (RecordStyle(record) & StyleRightToLeft) std::reverse(letters.begin(), letters.end());
    const int32_t n = NumberOf(letters);
    return n > 0 ? uint16_t(n) : 0;
}

const uint8_t* FindVerseRecord(const uint8_t* chapter, uint16_t verse, uint16_t* lastVerse) {
    const uint8_t* found = nullptr;
    uint16_t last = 0;
    for (const uint8_t* r = chapter; chapter && !IsStreamEnd(r); r = NextRecord(r)) {
        const uint16_t n = VerseOfRecord(r);
        if (n > last) last = n;
        if (n != 0 && n == verse && !found) found = r;
    }
    if (lastVerse) *lastVerse = last;
    return found;
}

void FormatHebrewNumber(int n, WCHAR* out, int units) {
    std::u16string s;
    if (n >= 1 && n <= 999) {
        static const char16_t hundreds[] = {0, 0x05E7, 0x05E8, 0x05E9, 0x05EA};
        static const char16_t tens[] = {0, 0x05D9, 0x05DB, 0x05DC, 0x05DE, 0x05E0, 0x05E1, 0x05E2, 0x05E4, 0x05E6};
        static const char16_t ones[] = {0, 0x05D0, 0x05D1, 0x05D2, 0x05D3, 0x05D4, 0x05D5, 0x05D6, 0x05D7, 0x05D8};
        int h = n / 100;
        for (; h >= 4; h -= 4) s += hundreds[4];
        if (h) s += hundreds[h];
        const int rest = n % 100;
        if (rest == 15 || rest == 16) {
            s += 0x05D8;   // tet-vav and tet-zayin, as the book writes them
            s += char16_t(0x05D5 + (rest - 15));
        } else {
            if (rest / 10) s += tens[rest / 10];
            if (rest % 10) s += ones[rest % 10];
        }
    }
    CopyUnits(s, out, units);
}

void DescribeChapter(const BookIndex* index, uint16_t chapter, WCHAR* out, int units) {
    const int book = BookOfChapter(index, chapter);
    if (book < 0) {
        CopyUnits(u"", out, units);
        return;
    }
    WCHAR number[8];
    FormatHebrewNumber(chapter - index->Books[book].FirstChapter + 1, number, 8);
    CopyUnits(std::u16string(index->Books[book].Name) + u" " + number, out, units);
}
