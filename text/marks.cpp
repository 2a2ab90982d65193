// Reading the cantillation layer's mark streams and putting the marks back into the text.
#include "text/marks.h"
#include "core/state.h"

bool MarksShown() {
    return AppState.ShowCantillation && !AppState.HidePoints && AppState.Font.FontAsciiBase == kBaseUnicode;
}

bool MarkReader::Next(int* letter, WCHAR* mark) {
    for (;;) {
        const uint8_t b = *At;
        if (b == kMarkSkip) {
            Letter += kMarkSkipLetters;
            ++At;
            continue;
        }
        if (b == 0 || b > kMarkSkip || !MarkUnit(b % kMarkCodes)) return false;
        ++At;
        Letter += b / kMarkCodes;
        *letter = Letter;
        *mark = MarkUnit(b % kMarkCodes);
        return true;
    }
}

int CountMarks(const uint8_t* marks) {
    MarkReader r{marks};
    int letter = 0, n = 0;
    WCHAR mark = 0;
    while (r.Next(&letter, &mark)) ++n;
    return n;
}

namespace {

// A letter's own marks: the points, dagesh and dots that follow it in the logical text.
bool IsLetterMark(WCHAR u) {
    return u >= 0x0591 && u <= 0x05C7 && u != 0x05BE && u != 0x05C0 && u != 0x05C3 && u != 0x05C6;
}

}   // namespace

int NumberLetters(const WCHAR* logical, int count) {
    int letters = 0;
    for (int i = 0; i < count && logical[i] != ' '; ++i) letters += IsHebrewLetter(logical[i]) ? 1 : 0;
    return letters;
}

int InsertMarks(const WCHAR* logical, int count, const uint8_t* marks, int firstLetter, WCHAR* out) {
    MarkReader r{marks};
    int markLetter = 0;
    WCHAR mark = 0;
    bool pending = marks && r.Next(&markLetter, &mark);
    int n = 0, letter = firstLetter - 1;   // the number of the letter last passed, among the verse's
    for (int i = 0; i < count;) {
        out[n++] = logical[i];
        if (!IsHebrewLetter(logical[i++])) continue;
        ++letter;
        while (i < count && IsLetterMark(logical[i])) out[n++] = logical[i++];
        for (; pending && markLetter <= letter; pending = r.Next(&markLetter, &mark))
            if (markLetter == letter) out[n++] = mark;
    }
    out[n] = 0;
    return n;
}
