// The chapter as a screen reader reads it (selection.cpp).
#pragma once
#include <string>
#include "view/view.h"

// One verse a line in reading order, each after its number, points and all (as Copy gives verses); the
// caret at a highlighted match, else where the top line starts; the selection. Offsets are UTF-16 units.
struct ReadingTextRec {
    std::u16string Text;
    int Caret;
    int SelectionStart;
    int SelectionEnd;
};
// False when the view holds no text.
bool ChapterReadingText(const ReadingView* view, ReadingTextRec* out);
