// The scroll's letters: what the page shows while the points are hidden. A Torah scroll writes letters
// alone, in the written form (ketiv) where it differs from what is read, words apart by a space where the
// pointed text joins them with a maqaf, and no sof pasuq or paseq. The chapter records keep the read form;
// the book compiler writes what cannot be derived from them beside the chapters (RCDATA 32764): the
// written forms and the letters written large.
//
// Side table, once expanded:
//   0 format (1)   then entries, each starting with its chapter (1..187) and verse byte, then a kind:
//     'K' word readWords length letters...   the written form: `length` letter codes (reading order) in
//                                            place of `readWords` read words from word `word` (from 1)
//     'L' high low                           letter high·256 + low (from 1) of the verse is written large
//   then a 0 byte (a chapter of 0 ends the table).
//
// Words are counted as the compiler counts them: the verse's words after its number, split at spaces and
// maqaf; a paseq or nun hafukha standing alone is no word.
//
// What is shown and what is stored: a shown verse is made from the stored one code by code, and each shown
// code remembers the stored code it stands for (its reading offset in the stored record). Places, the
// match and the selection move between the two forms through that map alone, so whatever else later
// replaces what is shown (another form of a word) adds its replacement here and keeps the map.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

constexpr int32_t ScrollChapterNumber = 31764;   // asked of the chapter store: resource 32764
constexpr uint8_t kScrollFormat = 1;
constexpr uint8_t kScrollKetiv = 'K';
constexpr uint8_t kScrollLarge = 'L';
constexpr int kMaxKetivLetters = 16;

struct ScrollKetiv {
    uint8_t Chapter, Verse, Word, ReadWords, Length;
    uint8_t Letters[kMaxKetivLetters];   // letter codes, reading order
};
struct ScrollLarge {
    uint8_t Chapter, Verse;
    uint16_t Letter;   // from 1, among the verse's shown letters
};
struct ScrollLayer {
    std::vector<ScrollKetiv> Ketiv;
    std::vector<ScrollLarge> Large;
};

// Parses an expanded side table; false when it is malformed.
bool ParseScrollLayer(const uint8_t* bytes, uint32_t size, ScrollLayer* out);
// The compiled-in layer, read once; empty when the program has none.
const ScrollLayer& BookScrollLayer();

// A verse record's text as the scroll writes it, in reading order (the hanging number first, as stored),
// and for each shown code the reading offset of the stored code it stands for.
struct ScrollText {
    std::vector<uint8_t> Codes;
    std::vector<uint16_t> From;
};
// storedText: a body record's text, display order, `length` codes.
void ScrollVerseText(const uint8_t* storedText, uint32_t length, int chapter, int verse, const ScrollLayer& layer,
                     ScrollText* out);

// A chapter's records as the scroll writes them, in the chapter store's form (a new buffer with two spare
// zero bytes; *size, when given, its whole size), or nullptr when memory runs out. Records other than
// verses are kept as they are.
uint8_t* ScrollChapter(const uint8_t* stored, int chapter, const ScrollLayer& layer, uint32_t* size);

// A place (record index << 16 | reading offset) in the stored chapter moved to the same code in the
// scroll's form of it, and back.
uint32_t ScrollPlaceOfStored(const uint8_t* stored, int chapter, uint32_t place);
uint32_t StoredPlaceOfScroll(const uint8_t* stored, int chapter, uint32_t place);

// Verse `verse`'s upper dots as a mark stream (text/marks.h) keyed to the letters the scroll shows, or
// nullptr when it has none. Made from the cantillation layer on the first call for a chapter and kept until
// another chapter's are asked for.
const uint8_t* ScrollVerseDots(int chapter, int verse);

// Where a stored verse record's read words stand: [first, second) of each in its text (display order),
// word n at n - 1, counted as the written forms count them.
std::vector<std::pair<uint16_t, uint16_t>> ReadWordRanges(const uint8_t* storedText, uint32_t length);
// The written form that replaces read word `word` of a verse (the first word it replaces, or the second of
// two), or nullptr.
const ScrollKetiv* KetivOfReadWord(const ScrollLayer& layer, int chapter, int verse, int word);

// Whether the chapter store hands out the scroll's form of the chapters: while the points are hidden.
bool ScrollShown();
