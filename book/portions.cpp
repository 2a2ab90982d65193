// The portions, aliyot and paragraph breaks of the side table: read once from the compiled-in resource.
#include "book/portions.h"
#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>
#include "book/reference.h"
#include "book/store.h"
#include "platform/utf8.h"
#include "text/bookcode.h"

namespace {

// Filled lazily by Divisions; g_loaded is set even when parsing fails, so an empty table is not
// read again until ReloadDivisions.
DivisionTable g_divisions;
bool g_loaded = false;

const WCHAR* const kAliyahNames[] = {
    u"\u05E8\u05D0\u05E9\u05D5\u05DF",   // ראשון
    u"\u05E9\u05E0\u05D9",               // שני
    u"\u05E9\u05DC\u05D9\u05E9\u05D9",   // שלישי
    u"\u05E8\u05D1\u05D9\u05E2\u05D9",   // רביעי
    u"\u05D7\u05DE\u05D9\u05E9\u05D9",   // חמישי
    u"\u05E9\u05E9\u05D9",               // שישי
    u"\u05E9\u05D1\u05D9\u05E2\u05D9",   // שביעי
    u"\u05DE\u05E4\u05D8\u05D9\u05E8",   // מפטיר
};
const WCHAR* const kPortionWord = u"\u05E4\u05E8\u05E9\u05EA";   // פרשת
constexpr WCHAR kEnDash = 0x2013;

// Copies at most units - 1 code units and terminates the output; a null buffer or a non-positive
// size writes nothing.
void CopyUnits(const std::u16string& s, WCHAR* out, int units) {
    if (!out || units <= 0) return;
    const size_t n = std::min(s.size(), size_t(units - 1));
    std::copy_n(s.data(), n, out);
    out[n] = 0;
}

// Reads a zero-terminated UTF-8 name at *at into out; false when it runs past the end or does not fit.
bool TakeName(const uint8_t* bytes, uint32_t size, uint32_t* at, WCHAR* out) {
    const uint8_t* start = bytes + *at;
    // The search for the terminator is bounded by the bytes left, so a name with no 0 before the
    // end fails, as does an empty name.
    const uint8_t* end = static_cast<const uint8_t*>(memchr(start, 0, size - *at));
    if (!end || end == start) return false;
    const std::u16string name = FromUtf8(std::string(reinterpret_cast<const char*>(start), size_t(end - start)));
    // The name must fit in kPortionNameUnits - 1 units; on success *at moves past its 0 byte.
    if (name.empty() || name.size() >= size_t(kPortionNameUnits)) return false;
    CopyUnits(name, out, kPortionNameUnits);
    *at = uint32_t(end - bytes) + 1;
    return true;
}

bool Before(VersePlace a, VersePlace b) {
    return a.Chapter < b.Chapter || (a.Chapter == b.Chapter && a.Verse < b.Verse);
}
bool Same(VersePlace a, VersePlace b) { return a.Chapter == b.Chapter && a.Verse == b.Verse; }

}   // namespace

bool ParseDivisionTable(const uint8_t* bytes, uint32_t size, DivisionTable* out) {
    out->PortionCount = out->BreakCount = 0;
    // The header is the format byte, the portion count and the little-endian break count; each
    // count is bounded by the fixed array it fills.
    if (!bytes || size < 4 || bytes[0] != kDivisionsFormat) return false;
    const int portions = bytes[1], breaks = bytes[2] | bytes[3] << 8;
    if (portions > kMaxPortions || breaks > kMaxParagraphBreaks) return false;
    uint32_t at = 4;
    for (int k = 0; k < portions; ++k) {
        PortionRec& p = out->Portions[k];
        // Each portion needs 2 bytes of number and book plus 8 ranges of 4 bytes, 34 in all,
        // before its names.
        if (size - at < 2 + 8 * 4) return false;
        p.Number = bytes[at];
        p.Book = bytes[at + 1];
        at += 2;
        for (VerseRange& r : p.Aliyot) {
            r = {{bytes[at], bytes[at + 1]}, {bytes[at + 2], bytes[at + 3]}};
            at += 4;
        }
        // Portions must be numbered 1, 2, 3 in order, which lets PortionByNumber index by number -
        // 1.
        if (p.Number != k + 1 || !TakeName(bytes, size, &at, p.HebrewName) ||
            !TakeName(bytes, size, &at, p.EnglishName)) {
            out->PortionCount = 0;
            return false;
        }
    }
    // The breaks, then the closing 0.
    if (size - at < uint32_t(3 * breaks) + 1 || bytes[at + 3 * uint32_t(breaks)] != 0) return false;
    for (int k = 0; k < breaks; ++k, at += 3) out->Breaks[k] = {bytes[at], bytes[at + 1], bytes[at + 2]};
    // Counts are set only after everything is read, so a failure anywhere leaves the table empty.
    out->PortionCount = portions;
    out->BreakCount = breaks;
    return true;
}

void ReloadDivisions() {
    uint32_t size = 0;
    uint8_t* bytes = LoadChapter(DivisionsChapterNumber, nullptr, &size);
    if (!ParseDivisionTable(bytes, size, &g_divisions)) g_divisions.PortionCount = g_divisions.BreakCount = 0;
    free(bytes);
    g_loaded = true;
}

const DivisionTable* Divisions() {
    if (!g_loaded) ReloadDivisions();
    return &g_divisions;
}

const PortionRec* PortionByNumber(int number) {
    const DivisionTable* t = Divisions();
    return number >= 1 && number <= t->PortionCount ? &t->Portions[number - 1] : nullptr;
}

VersePlace AliyahStart(const PortionRec* portion, int aliyah) {
    if (!portion || aliyah < 0 || aliyah > kMaftir) return {};
    // Aliyah 0 and aliyah 1 both give the first aliyah's start; 2..7 and kMaftir index
    // Aliyot[aliyah - 1].
    return portion->Aliyot[aliyah == 0 ? 0 : aliyah - 1].First;
}

int PortionOfVerse(uint16_t chapter, uint16_t verse, int* aliyah) {
    const DivisionTable* t = Divisions();
    const VersePlace v{chapter, verse};
    for (int k = 0; k < t->PortionCount; ++k) {
        const PortionRec& p = t->Portions[k];
        // Only the seven aliyot are searched, never the maftir, so the aliyah returned is 1..7;
        // the first portion whose range holds the verse wins.
        for (int a = 0; a < kAliyahCount; ++a) {
            const VerseRange& r = p.Aliyot[a];
            if (!Before(v, r.First) && !Before(r.Last, v)) {
                if (aliyah) *aliyah = a + 1;
                return p.Number;
            }
        }
    }
    if (aliyah) *aliyah = 0;
    return 0;
}

DivisionStart DivisionAt(uint16_t chapter, uint16_t verse) {
    const DivisionTable* t = Divisions();
    const VersePlace v{chapter, verse};
    DivisionStart d{0, 0};
    for (int k = 0; k < t->PortionCount; ++k) {
        const PortionRec& p = t->Portions[k];
        // Portions are in reading order, so the scan ends at the first portion that starts after
        // the verse.
        if (Before(v, p.Aliyot[0].First)) break;
        // The first aliyah is the portion's start and is reported through Portion; indexes 1..7
        // give aliyot 2..8, and a maftir whose chapter is 0 never matches.
        if (Same(v, p.Aliyot[0].First)) d.Portion = p.Number;
        // A maftir that starts with the seventh aliyah is named as the seventh.
        for (int a = 1; a < kMaftir && d.Aliyah == 0; ++a)
            if (p.Aliyot[a].First.Chapter != 0 && Same(v, p.Aliyot[a].First)) d.Aliyah = a + 1;
    }
    return d;
}

uint8_t ParagraphAfter(uint16_t chapter, uint16_t verse) {
    const DivisionTable* t = Divisions();
    const ParagraphBreak* end = t->Breaks + t->BreakCount;
    // Breaks are in book order, so a binary search finds the first break not before the verse; it
    // counts only when it is at exactly that verse.
    const ParagraphBreak* b =
        std::lower_bound(t->Breaks, end, VersePlace{chapter, verse}, [](const ParagraphBreak& x, VersePlace v) {
            return Before(VersePlace{x.Chapter, x.Verse}, v);
        });
    return b != end && b->Chapter == chapter && b->Verse == verse ? b->Kind : 0;
}

const WCHAR* AliyahName(int aliyah) { return aliyah >= 1 && aliyah <= kMaftir ? kAliyahNames[aliyah - 1] : nullptr; }

void PortionName(int number, bool joinedWithNext, WCHAR* out, int units) {
    const PortionRec* p = PortionByNumber(number);
    // An unknown number gives an empty name; when joined, the next portion's name follows an en
    // dash.
    std::u16string name = p ? p->HebrewName : u"";
    const PortionRec* next = joinedWithNext && p ? PortionByNumber(number + 1) : nullptr;
    if (next) name += kEnDash + std::u16string(next->HebrewName);
    CopyUnits(name, out, units);
}

void PortionHeading(int number, bool joinedWithNext, WCHAR* out, int units) {
    // The buffer holds two names and the dash; an empty name gives an empty heading rather than
    // the bare word.
    WCHAR name[2 * kPortionNameUnits];
    PortionName(number, joinedWithNext, name, 2 * kPortionNameUnits);
    CopyUnits(name[0] ? std::u16string(kPortionWord) + u" " + name : u"", out, units);
}

int HebrewDisplayCodes(const WCHAR* logical, uint8_t* out, int size) {
    if (size <= 0) return 0;
    int n = 0;
    while (logical && logical[n]) n++;
    int written = 0;
    // Characters are read from the end backwards, turning logical order into display order; those
    // without a code are dropped, and since room for the 0 is kept, a full buffer loses the
    // logical start.
    for (int i = n - 1; i >= 0 && written + 1 < size; --i) {
        const WCHAR u = logical[i];
        const uint8_t code = u == u' ' ? 0x20 : (u == u'-' || u == kEnDash) ? 0x2D : CodeOfUnicode(u);
        if (code) out[written++] = code;
    }
    out[written] = 0;
    return written;
}

VersePlace PlaceOfPortionEntry(uint16_t id) {
    if (id < kPortionEntryBase) return {};
    // The portion is the id's sixteens and the aliyah the rest: portion 3, aliyah 2 is 0x2000 + 48
    // + 2 = 0x2032, which decodes back to 3 and 2. Aliyah 0 gives Chapter 0.
    const int portion = (id - kPortionEntryBase) / 16, aliyah = (id - kPortionEntryBase) % 16;
    return aliyah >= 1 ? AliyahStart(PortionByNumber(portion), aliyah) : VersePlace{};
}

namespace {

// Section ids of the portions tree, apart from the stored table's (0x3F10 on) and the bookmarks'.
constexpr uint16_t kPortionsTreeId = 0x3E00;
// Book sections are 0x3E00 plus the book, portion sections 0x3D00 plus the portion number.
uint16_t PortionsBookId(int book) { return uint16_t(kPortionsTreeId + book); }
uint16_t PortionSectionId(int portion) { return uint16_t(0x3D00 + portion); }

// A record is the entry word, low byte first, the style, the level, the display codes and a 0; a
// text with no codes adds no record.
void AppendTocRecord(std::vector<uint8_t>& out, uint16_t entry, uint8_t style, uint8_t level, const WCHAR* text) {
    uint8_t codes[2 * kPortionNameUnits];
    const int n = HebrewDisplayCodes(text, codes, int(sizeof codes));
    if (n == 0) return;
    out.push_back(uint8_t(entry & 0xFF));
    out.push_back(uint8_t(entry >> 8));
    out.push_back(style);
    out.push_back(level);
    out.insert(out.end(), codes, codes + n);
    out.push_back(0);
}

}   // namespace

uint8_t* AppendPortionsTree(uint8_t* toc) {
    const DivisionTable* t = Divisions();
    if (t->PortionCount == 0) return toc;
    std::vector<uint8_t> stream;
    if (toc) {
        // The stream is copied up to its end marker, which is left out so the new records follow
        // the last one.
        const uint8_t* r = toc;
        while (!IsTocEnd(r)) r = NextTocRecord(r);
        stream.assign(static_cast<const uint8_t*>(toc), r);
    }
    // The book names as the chapters tree shows them.
    BookIndex books;
    // The book index is read from toc before toc is freed below.
    BuildBookIndex(toc, &books);
    AppendTocRecord(stream, TocSection | kPortionsTreeId, TocShown | StyleLarge | StyleBold, 1,
                    u"\u05E4\u05E8\u05E9\u05D5\u05EA \u05D4\u05E9\u05D1\u05D5\u05E2");   // פרשות השבוע
    int book = 0;
    for (int k = 0; k < t->PortionCount; ++k) {
        const PortionRec& p = t->Portions[k];
        if (p.Book != book) {
            book = p.Book;
            const WCHAR* name = book >= 1 && book <= books.Count ? books.Books[book - 1].Name : u"?";
            AppendTocRecord(stream, TocSection | PortionsBookId(book), 0x01, 2, name);
        }
        AppendTocRecord(stream, TocSection | PortionSectionId(p.Number), 0x01, 3, p.HebrewName);
        // Only aliyot with a start become entries, so a portion with no maftir gets seven.
        for (int a = 1; a <= kMaftir; ++a)
            if (AliyahStart(&p, a).Chapter != 0)
                AppendTocRecord(stream, TocChapter | PortionEntryId(p.Number, a), 0x01, 4, AliyahName(a));
    }
    stream.insert(stream.end(), 5, 0);
    // Past the empty-table check toc is always freed; the result is a new malloc copy, null when
    // that allocation fails.
    free(toc);
    uint8_t* out = static_cast<uint8_t*>(malloc(stream.size()));
    if (out) memcpy(out, stream.data(), stream.size());
    return out;
}
