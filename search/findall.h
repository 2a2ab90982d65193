// Find All: every verse of the book whose words hold a match of a pattern, in the book's order, with
// its matches; the one search behind the hit list and the command line's --find.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "core/state.h"
#include "platform/types.h"

struct BookIndex;

// One match as find-next shows it: offsets [Start, End) in the expanded chapter. It may reach past the
// verse's words into the verse number after them.
struct FoundMatch {
    uint16_t Start;
    uint16_t End;
};

// A verse with at least one match in its words (the verse number and the titles are left out).
struct FoundVerse {
    uint16_t Chapter;   // the reader's chapter, 1..187
    uint16_t Verse;
    uint16_t WordsOffset;   // where the verse's words begin in the expanded chapter
    uint32_t Words;         // index of the words in FindAllResult.Pool (BookCode, stored order)
    uint16_t WordCount;     // codes of the words, the spaces before the verse number left out
    uint32_t FirstMatch;    // index into FindAllResult.Matches
    uint16_t MatchCount;    // matches in this verse, the first in reading order first
};

struct FindAllResult {
    std::vector<FoundVerse> Verses;
    std::vector<FoundMatch> Matches;
    std::vector<uint8_t> Pool;
    bool Unfinished = false;   // empty, or wildcards only: nothing was searched
};

// The book's chapters as expanded for one search, kept for the searches that follow it: the list
// searches again at every letter typed, and expanding the book is most of a search's work.
struct ExpandedBook {
    uint8_t* Texts[kChapterCount + 1];   // by chapter number; null until a search expands it
    uint32_t Sizes[kChapterCount + 1];
};
void FreeExpandedBook(ExpandedBook* book);

// Searches every chapter for the pattern (BookCode, zero-terminated, as SearchPattern) with the matcher
// find-next uses, so the verses are those of find-next's hits in the text. With a book, its chapters
// are searched and the missing ones expanded into it; without, each is expanded and released. Chapters
// the letter pairs rule out are neither. False when a chapter could not be read (the verses of the
// others are there).
bool FindAll(const uint8_t* pattern, FindAllResult* result, ExpandedBook* book = nullptr);

// A header over the verses of one book, or of one portion within it: the verses from FirstVerse on,
// VerseCount of them.
enum GroupLevel : uint8_t { GroupBook = 1, GroupPortion = 2 };
struct FoundGroup {
    GroupLevel Level;
    int Id;                // a book: its index in the BookIndex (-1: a chapter in no book); a portion: its number
    uint32_t FirstVerse;   // index into FindAllResult.Verses
    uint32_t VerseCount;
    uint32_t MatchCount;
};
// The groups in the book's order; each book's header comes before the headers of its portions (verses
// in no portion have none).
std::vector<FoundGroup> GroupVerses(const FindAllResult& result, const BookIndex* books);

// The verse's words in stored order.
inline const uint8_t* VerseWords(const FindAllResult& result, const FoundVerse& verse) {
    return result.Pool.data() + verse.Words;
}

// "בראשית יב:א": the book, the chapter and the verse in Hebrew letters, in reading order.
std::u16string VerseReference(const BookIndex* index, uint16_t chapter, uint16_t verse);
// A verse's words as Unicode in reading order, points in the source's order (as Copy gives them: the
// letters alone while the points are hidden).
std::u16string VerseText(const FindAllResult& result, const FoundVerse& verse);
// Hebrew text in reading order as BookCode in display order (leftmost first), for drawing in the
// reading font; characters the book has no code for are left out.
std::vector<uint8_t> DisplayCodes(const std::u16string& text);
