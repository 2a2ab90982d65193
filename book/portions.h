// The Torah as its readers divide it: the weekly portions (each in seven aliyot and a maftir) and the
// kind of paragraph break after a verse. Both come from a side table the book compiler writes beside the
// chapters (RCDATA 32766), so the chapter records stay exactly as they are.
//
// Side table, once expanded (numbers little-endian):
//   0 format (1)   1 portion count P   2 u16 paragraph-break count M
//   P portions:  number (1..P), book (1..5), then 8 ranges (the seven aliyot, then the maftir) of
//                first chapter, first verse, last chapter, last verse, a byte each, chapters in the
//                reader's numbering 1..187 (a maftir of zeros: none), then the Hebrew name and the
//                English name, UTF-8, each ending in a 0 byte
//   M breaks:    chapter (1..187), verse, kind ('P' open, 'S' closed), a byte each, in book order
//   a final 0 byte
#pragma once
#include <cstdint>
#include "platform/types.h"
#include "book/records.h"

constexpr int32_t DivisionsChapterNumber = 31766;   // asked of the chapter store: resource 32766
constexpr uint8_t kDivisionsFormat = 1;
constexpr int kMaxPortions = 64;
constexpr int kAliyahCount = 7;
constexpr int kMaftir = 8;   // the aliyah number of the maftir
constexpr int kPortionNameUnits = 32;
constexpr uint8_t ParagraphOpen = 'P';     // petucha
constexpr uint8_t ParagraphClosed = 'S';   // setuma

struct VersePlace {
    uint16_t Chapter;   // the reader's chapter, 1..187; 0: none
    uint16_t Verse;
};

struct VerseRange {
    VersePlace First;
    VersePlace Last;
};

struct PortionRec {
    int Number;                             // 1.., in reading order
    int Book;                               // 1..5
    WCHAR HebrewName[kPortionNameUnits];    // unpointed, logical order ("וירא")
    WCHAR EnglishName[kPortionNameUnits];   // as commonly transliterated ("Vayera")
    VerseRange Aliyot[kMaftir];             // [0..6] the seven aliyot, [7] the maftir (Chapter 0: none)
};

constexpr int kMaxParagraphBreaks = 2048;
struct ParagraphBreak {
    uint8_t Chapter;
    uint8_t Verse;
    uint8_t Kind;   // ParagraphOpen or ParagraphClosed
};

struct DivisionTable {
    int PortionCount;
    PortionRec Portions[kMaxPortions];
    int BreakCount;
    ParagraphBreak Breaks[kMaxParagraphBreaks];
};

// The compiled-in table, read once; empty when the program has none.
const DivisionTable* Divisions();
// Reads the compiled-in side table again (tests that replace the resources).
void ReloadDivisions();
// Parses an expanded side table; false (and an empty table) when it is malformed.
bool ParseDivisionTable(const uint8_t* bytes, uint32_t size, DivisionTable* out);

// Portion `number` (1..PortionCount), or nullptr.
const PortionRec* PortionByNumber(int number);
// Where aliyah `aliyah` of a portion starts: 1..7 the aliyot, kMaftir the maftir, 0 the portion's start.
// Chapter 0 when there is no such aliyah.
VersePlace AliyahStart(const PortionRec* portion, int aliyah);
// The portion a verse is read in, and its aliyah (1..7; the maftir lies inside the seventh); 0 when none.
int PortionOfVerse(uint16_t chapter, uint16_t verse, int* aliyah = nullptr);

// What begins at a verse: the portion whose first verse it is (0: none), and the aliyah (2..7 or
// kMaftir) that begins there without being the portion's start (0: none; a maftir that begins with the
// seventh aliyah counts as the seventh).
struct DivisionStart {
    int Portion;
    int Aliyah;
};
DivisionStart DivisionAt(uint16_t chapter, uint16_t verse);

// The paragraph break after a verse: ParagraphOpen, ParagraphClosed, or 0.
uint8_t ParagraphAfter(uint16_t chapter, uint16_t verse);

// "ראשון" .. "שביעי", "מפטיר" for 1..7 and kMaftir; nullptr otherwise.
const WCHAR* AliyahName(int aliyah);
// A portion's Hebrew name, or with joinedWithNext the two read together in one week ("תזריע–מצרע").
void PortionName(int number, bool joinedWithNext, WCHAR* out, int units);
// Unpointed Hebrew in logical order (names, headings) as BookCode in display order, as titles are
// stored: letters, spaces, and "-" for a hyphen or dash. Returns the codes written before the 0.
int HebrewDisplayCodes(const WCHAR* logical, uint8_t* out, int size);

// The portions tree of Choose Article, after the table of contents: a header "פרשות השבוע", the five
// books under it, their portions, and each portion's aliyot as entries (TocChapter) whose ids are
// PortionEntryId: above every chapter number, so nothing takes them for chapters.
constexpr uint16_t kPortionEntryBase = 0x2000;
inline uint16_t PortionEntryId(int portion, int aliyah) { return uint16_t(kPortionEntryBase + portion * 16 + aliyah); }
// The verse an entry id opens (the first of its aliyah); Chapter 0 for an id that is no portion's.
VersePlace PlaceOfPortionEntry(uint16_t id);
// A new stream: toc (a table-of-contents stream, or null) with the portions tree after it; toc is
// freed. With no portions, toc itself.
uint8_t* AppendPortionsTree(uint8_t* toc);

// The heading the page shows before a portion: "פרשת וירא" (or "פרשת תזריע–מצרע" when joined).
void PortionHeading(int number, bool joinedWithNext, WCHAR* out, int units);
