// The book's source: books with their names and chapter counts, and every verse in logical order.
#pragma once
#include <string>
#include <vector>

struct SourceBook {
    int number;
    std::u32string name;   // unpointed
    int chapters;
};

// A place where the scroll writes other letters than are read (ketiv.tsv).
struct SourceKetiv {
    int word;                 // the first read word it replaces, from 1
    int readWords;            // how many read words it replaces (2: one written word read as two)
    std::u32string written;   // letters
};

struct SourceVerse {
    int book, chapter, verse;
    std::u32string text;       // pointed, logical order
    char paragraph;            // the break that follows the verse: 'P' open, 'S' closed, 0 none
    std::u32string accented;   // text with its cantillation marks (accents.tsv), logical order
    std::vector<SourceKetiv> ketiv;
    std::vector<int> large;   // letters written large, from 1 among the scroll's letters
};

// A weekly portion: its seven aliyot and the maftir as ranges within its book.
struct SourceRange {
    int firstChapter, firstVerse, lastChapter, lastVerse;   // chapters within the book; all 0: none
};
struct SourcePortion {
    int number;
    std::string hebrewName, englishName;   // UTF-8
    int book;
    SourceRange ranges[8];   // the seven aliyot, then the maftir
    int line;                // in portions.tsv, for messages
};

struct SourceText {
    std::vector<SourceBook> books;
    std::vector<SourceVerse> verses;   // in book, chapter, verse order
    std::vector<SourcePortion> portions;
};

// Reads books.tsv and text.tsv from dir; false with a message when they are missing or malformed.
bool ReadBookSource(const std::string& dir, SourceText* source, std::string* error);

// Reads portions.tsv from dir into source->portions and checks it against the text: every verse it names
// exists, the aliyot run without gap or overlap from the first verse to the last, each maftir repeats the
// end of its seventh aliyah. False with a message naming the line otherwise. A missing file is no error
// (*found false).
bool ReadPortions(const std::string& dir, SourceText* source, bool* found, std::string* error);
bool CheckPortions(const SourceText& source, std::string* error, const std::string& file = "portions.tsv");

// Reads accents.tsv from dir into each verse's `accented` and checks it verse by verse: the same verses in
// the same order, each the verse of text.tsv once the layer's marks (text/marks.h) are taken out, every
// mark after a letter. False with a message naming the line and the verse otherwise, or when the file is
// missing: the real text is built with its marks.
bool ReadAccents(const std::string& dir, SourceText* source, std::string* error);
// The verse's marks as the layer stores them (text/marks.h), the closing 0 included.
std::vector<uint8_t> EncodeVerseMarks(const std::u32string& accented);
// The sample book's marks: accents, metegs and a few stacked marks put on the generated verses.
void AddSampleMarks(SourceText* source);

// Reads ketiv.tsv and scroll.tsv from dir into each verse's `ketiv` and `large`, and checks scroll.tsv
// verse by verse against what text.tsv, the written forms and the upper dots make (ScrollLetters), and
// each written form's read words against text.tsv. False with a message naming the file's line otherwise,
// or when a file is missing: the real text is built with its scroll layer.
bool ReadScroll(const std::string& dir, SourceText* source, std::string* error);
// The verse as the scroll writes it: letters (the upper dots kept after theirs), the written forms in
// place of the read words, words apart by one space, a nun hafukha as U+05C6.
std::u32string ScrollLetters(const SourceVerse& v);
// The sample book's scroll layer: written forms (one of them one written word read as two) and large
// letters put on the generated verses.
void AddSampleScroll(SourceText* source);

// The sample book's portions: two a book, "Sample Portion A" on, each of seven aliyot and a maftir.
void AddSamplePortions(SourceText* source);

// The synthetic sample book: the real book's shape (five books, 187 chapters) filled with generated
// pointed pseudo-words, under titles that say it is a sample.
// Its portions are generated too (AddSamplePortions).
SourceText MakeSampleBook();
