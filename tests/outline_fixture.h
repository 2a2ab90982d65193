// Hand-made table-of-contents streams and a drawing surface for the outline and bookmark tests.
#pragma once
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "core/state.h"
#include "book/outline.h"
#include "support.h"

namespace outline_test {

constexpr int kAdvance = 6;   // every glyph of the test face
constexpr int kCellHeight = 10;

struct TocBuilder {
    std::string bytes;   // a string, not a vector: GCC 12 at -O3 warns falsely on a growing byte vector
    TocBuilder& Add(uint16_t word, uint8_t style, uint8_t level, const std::string& text) {
        const char head[4] = {char(word & 0xFF), char(word >> 8), char(style), char(level)};
        bytes.append(head, sizeof head).append(text).push_back('\0');
        return *this;
    }
    // A malloc'd copy ended by five zero bytes, as the store hands it out.
    uint8_t* Take() const {
        auto* out = static_cast<uint8_t*>(malloc(bytes.size() + 5));
        memcpy(out, bytes.data(), bytes.size());
        memset(out + bytes.size(), 0, 5);
        return out;
    }
};

// The shape of the stored table: five books (level 1, style 0x8C) with their chapters grouped by tens
// (level 2, style 0x01) and one entry per chapter (level 3, style 0x01). Texts are four letters.
constexpr int kBookChapters[5] = {50, 40, 27, 36, 34};
constexpr uint16_t kFirstHeaderId = 0x3F2F;

inline uint16_t BookHeaderWord(int book) {   // book 0..4
    uint16_t id = kFirstHeaderId;
    for (int b = 0; b < book; ++b) id = uint16_t(id + 1 + (kBookChapters[b] + 9) / 10);
    return uint16_t(TocSection | id);
}
inline uint16_t GroupHeaderWord(int book, int group) { return uint16_t(BookHeaderWord(book) + 1 + group); }
inline uint16_t ChapterWord(int chapter) { return uint16_t(TocChapter | chapter); }

// Book (0..4) and group (0..) of a chapter 1..187.
inline void LocateChapter(int chapter, int& book, int& group) {
    book = 0;
    while (chapter > kBookChapters[book]) chapter -= kBookChapters[book++];
    group = (chapter - 1) / 10;
}

inline std::string BookName(int book) { return {char('a' + book), 'b', 'c', 'd'}; }

inline std::string ChapterText(int chapter) {
    return {char('a' + chapter % 20), char('b' + chapter / 20 % 20), 'k', 'l'};
}

inline TocBuilder StoredShapeToc() {
    TocBuilder toc;
    int chapter = 1;
    for (int book = 0; book < 5; ++book) {
        toc.Add(BookHeaderWord(book), 0x8C, 1, BookName(book));
        for (int group = 0; group * 10 < kBookChapters[book]; ++group) {
            toc.Add(GroupHeaderWord(book, group), 0x01, 2, "efgh");
            for (int i = group * 10; i < kBookChapters[book] && i < group * 10 + 10; ++i, ++chapter)
                toc.Add(ChapterWord(chapter), 0x01, 3, ChapterText(chapter));
        }
    }
    return toc;
}

inline int FixedAdvance(WCHAR) { return kAdvance; }

inline FontSettings TestFont() {
    FontSettings font{};
    for (int i = 0; kFixedTestFace[i]; ++i) font.FaceName[i] = kFixedTestFace[i];
    font.FontAsciiBase = 1488;
    return font;
}

// A white memory surface with the test face's metrics in force.
// A canvas with the test face in use.
struct FaceCanvas : Canvas {
    FaceCanvas(int width, int height) : Canvas(width, height) {
        SetFixedTestFontMetrics(kCellHeight, FixedAdvance);
        AppState.Font = TestFont();
    }
};

// Entry words of the shown lines, one per record (consecutive lines of one record counted once).
inline std::vector<uint16_t> ShownWords(const OutlineView* view) {
    std::vector<uint16_t> words;
    for (const OutlineLine* line = view->Lines; line->Style; ++line)
        if ((line->Style & TocShown) && (words.empty() || words.back() != line->EntryWord))
            words.push_back(line->EntryWord);
    return words;
}

// Index of the first line with this entry word, or -1.
inline int LineOf(const OutlineView* view, uint16_t word) {
    for (int i = 0; view->Lines[i].Style; ++i)
        if (view->Lines[i].EntryWord == word) return i;
    return -1;
}

}   // namespace outline_test
