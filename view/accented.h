// The cantillation marks on the page: which verse's marks a record shows, the room the marks need above
// and below a line, and a row's words with their marks for the shaped drawing.
#pragma once
#include <string>
#include <vector>
#include "view/view.h"

// The mark whose ink tells whether a font draws the marks (etnahta: every verse's main pause).
constexpr WCHAR kProbeMark = 0x0591;
// Whether the page draws the marks with the font selected into dc: they are shown, and the font has ink
// for them.
bool DrawsMarks(HDC dc);
// Whether a face draws the marks, by its glyphs' ink (some map them to blank glyphs); remembered per face.
bool FaceDrawsMarks(const WCHAR* face);
// The installed faces that draw the marks, comma-separated, for telling a reader which to choose.
std::u16string FacesThatDrawMarks();
// A verse record's marks while the page shows them, else nullptr (a record's verse is its place among the
// chapter's records with a hanging number).
const uint8_t* ShownVerseMarks(const ReadingView* view, const uint8_t* record);

// The room a line gains above and below its cell while the marks are shown with the font selected into dc:
// how far the marks reach beyond the cell on each side (none when the page draws no marks).
struct MarksReach {
    int Above, Below;
};
MarksReach MarksRoom(HDC dc);

// A word of a right-to-left run: its codes [From, To), and its reading text with its marks (empty when
// the word has none: it is drawn as the page draws it without them).
struct AccentedWord {
    int32_t From, To;
    std::u16string Text;
};

// The words of codes [0, count) of run, part of a verse record whose marks are given.
std::vector<AccentedWord> AccentedWords(const uint8_t* record, const uint8_t* marks, const uint8_t* run, int32_t count);
