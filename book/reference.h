// References to a place in the book ("Exodus 20:3", "שמות כ ג"): the books' names and chapter counts
// as the compiled table of contents gives them, reading a typed reference, finding a verse in a chapter,
// and naming a chapter in Hebrew for the window title.
#pragma once
#include <cstdint>
#include "platform/types.h"

constexpr int kMaxBooks = 8;
constexpr int kBookNameUnits = 32;
constexpr int kReferenceMessageUnits = 160;
// No reference to a place in the book needs more UTF-16 units than this, points and marks included.
constexpr int kLongestReference = 80;

struct BookEntry {
    WCHAR Name[kBookNameUnits];   // Hebrew, unpointed, logical order
    uint16_t FirstChapter;        // the book's first chapter in the reader's numbering (1..187)
    uint16_t ChapterCount;
};

struct BookIndex {
    int Count;
    BookEntry Books[kMaxBooks];
};

// The books of a table-of-contents stream: each level-1 section header is a book, the chapter entries
// after it are its chapters. False when the stream holds no book with chapters.
bool BuildBookIndex(const uint8_t* toc, BookIndex* index);
// The same from the compiled-in table of contents.
bool LoadBookIndex(BookIndex* index);

enum ReferenceStatus {
    ReferenceOk,
    ReferenceEmpty,            // nothing typed
    ReferenceNoBook,           // the words name no book
    ReferenceNeedsBook,        // numbers only, and no current book to read them in
    ReferenceBadNumber,        // a word where a chapter or verse number belongs
    ReferenceTooManyNumbers,   // more than a chapter and a verse
    ReferenceNoChapter,        // the book has no such chapter
    ReferenceNoVerse,          // the chapter has no such verse
    ReferenceNoText,           // the chapter could not be read
    ReferenceNoAliyah,         // a portion's name followed by what names none of its aliyot
};

struct ReferenceRec {
    ReferenceStatus Status;
    int Book;                                // index into the BookIndex
    uint16_t ChapterInBook;                  // 1..ChapterCount
    uint16_t Chapter;                        // the reader's chapter number (1..187)
    uint16_t Verse;                          // 0 when none was given
    uint16_t Offset;                         // the verse's record in the expanded chapter; 0 without a verse
    int Portion;                             // a portion named instead of a book (1..), else 0
    int Aliyah;                              // and the aliyah asked for: 1..7, kMaftir, or 0 for the portion's start
    WCHAR Message[kReferenceMessageUnits];   // what was wrong, for the person; empty when Ok
};

// Reads a typed reference: a book (its Hebrew name, pointed or not, or an English name, abbreviation or
// prefix, case ignored), then a chapter and an optional verse in digits or Hebrew numerals, separated by
// ":" or spaces. Numbers alone are read in the book of currentChapter (0: there is none). A book alone
// means its first chapter. Checks the chapter against the book; the verse is not checked here.
ReferenceStatus ParseReference(const WCHAR* text, const BookIndex* index, uint16_t currentChapter, ReferenceRec* out);
// ParseReference on the compiled-in book, then finds the verse in its chapter. A text that names no book
// but a weekly portion (see ParsePortion), or that starts with "פרשת", goes to the portion's first verse,
// or its aliyah's; two portions read together in one week ("Tazria-Metzora") go to the first one's start.
// A book's name transliterated from the Hebrew ("Bereshit") is the book, as the Hebrew name is.
ReferenceStatus LookUpReference(const WCHAR* text, uint16_t currentChapter, ReferenceRec* out);
// A weekly portion by its Hebrew name, with or without "פרשת" ("וירא", "פרשת כי תשא"), in full or
// defective spelling ("חוקת"), or its English name with small spelling differences ("Vayeira", "Noah",
// "Lech Lecha", "Ki Sisa"), then optionally an aliyah: 1-7
// in digits or Hebrew letters, a Hebrew ordinal ("שלישי"), "מפטיר" or "maftir". The number of the portion
// (0 when the text names none) and the aliyah (0 when none was given). *explicitly: it began with the
// word for portion.
int ParsePortion(const WCHAR* text, int* aliyah, bool* explicitly = nullptr);
// The same for a place given as numbers (a reader's chapter and a verse, 0 for none).
ReferenceStatus LookUpPlace(uint16_t chapter, uint16_t verse, ReferenceRec* out);

// The hanging word of a text record whose second byte asks for one (the last word of right-to-left text
// as stored, else the first), with its length; nullptr for records without one.
const uint8_t* HangingWordOf(const uint8_t* record, uint32_t* length);
// The verse number a body record carries as its hanging word, or 0 (titles, rules, anything else).
uint16_t VerseOfRecord(const uint8_t* record);
// The record of a verse in an expanded chapter, or nullptr; *lastVerse (when given) gets the highest
// verse number the chapter holds.
const uint8_t* FindVerseRecord(const uint8_t* chapter, uint16_t verse, uint16_t* lastVerse);

// A number in Hebrew letters (15 and 16 as tet-vav and tet-zayin), logical order; 1..999.
void FormatHebrewNumber(int n, WCHAR* out, int units);
// "בראשית ג": the book's name and the chapter's number in it, or an empty string.
void DescribeChapter(const BookIndex* index, uint16_t chapter, WCHAR* out, int units);
// The book a reader's chapter belongs to, or -1.
int BookOfChapter(const BookIndex* index, uint16_t chapter);
// The English name of the book at an index ("Genesis"), or nullptr.
const WCHAR* EnglishBookName(int book);
