// The book's source: books with their names and chapter counts, and every verse in logical order.
#pragma once
#include <string>
#include <vector>

struct SourceBook {
    int number;
    std::u32string name;   // unpointed
    int chapters;
};

struct SourceVerse {
    int book, chapter, verse;
    std::u32string text;   // pointed, logical order
    bool openParagraph;    // an open paragraph break follows the verse
};

struct SourceText {
    std::vector<SourceBook> books;
    std::vector<SourceVerse> verses;   // in book, chapter, verse order
};

// Reads books.tsv and text.tsv from dir; false with a message when they are missing or malformed.
bool ReadBookSource(const std::string& dir, SourceText* source, std::string* error);

// The synthetic sample book: the real book's shape (five books, 187 chapters) filled with generated
// pointed pseudo-words, under titles that say it is a sample.
SourceText MakeSampleBook();
