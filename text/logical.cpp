// BookCode to Unicode in reading order: the book compiler's mapping run backwards.
#include "text/logical.h"
#include "text/bookcode.h"

namespace {

constexpr WCHAR kDagesh = 0x05BC, kShinDot = 0x05C1, kSinDot = 0x05C2, kHolamMark = 0x05B9, kQamatsMark = 0x05B8,
                kShevaMark = 0x05B0;
constexpr WCHAR kShin = 0x05E9, kVav = 0x05D5, kLamed = 0x05DC, kFinalKaf = 0x05DA, kNun = 0x05E0;

WCHAR Letter(uint8_t code) { return WCHAR(0x05D0 + (code - kFirstLetterCode)); }

// The mark of a vowel-point code 0x15..0x1F.
WCHAR PointMark(uint8_t code) {
    static const WCHAR kMarks[] = {0x05B4, 0x05B8, 0x05B7, 0x05B5, 0x05B6, 0x05BB,
                                   0x05B0, 0x05B3, 0x05B2, 0x05B1, 0x05B9};
    return kMarks[code - kFirstPointCode];
}

// The letter under a dagesh or mapiq code 0x45..0x57 (shin's four are apart).
WCHAR DageshLetter(uint8_t code) {
    static const WCHAR kLetters[] = {0x05D1, 0x05D2, 0x05D3, 0x05D4, 0x05D5, 0x05D6, 0x05D8, 0x05D9, 0x05DA, 0x05DB,
                                     0x05DC, 0x05DE, 0x05E0, 0x05E1, 0x05E4, 0x05E6, 0x05E7, 0x05E9, 0x05EA};
    return kLetters[code - kBetDagesh];
}

// Writes one code's units; returns how many.
int Units(uint8_t code, bool rightToLeft, WCHAR* out) {
    int n = 0;
    auto put = [&](WCHAR u) { out[n++] = u; };
    if (code >= kFirstLetterCode && code <= kLastTableCode) {
        put(Letter(code));
    } else if (code >= kFirstPointCode && code <= kLastPointCode) {
        put(PointMark(code));
    } else if (code >= kShinShinDot && code <= kShinDageshSinDot) {
        put(kShin);
        put(code == kShinShinDot || code == kShinDageshShinDot ? kShinDot : kSinDot);
        if (code == kShinDageshShinDot || code == kShinDageshSinDot) put(kDagesh);
    } else if (code >= kBetDagesh && code <= kTavDagesh) {
        put(DageshLetter(code));
        put(kDagesh);
    } else if (code == kVavHolam) {
        put(kVav);
        put(kHolamMark);
    } else if (code == kHolamLamedDagesh || code == kHolamLamed) {
        put(kLamed);
        if (code == kHolamLamedDagesh) put(kDagesh);
        put(kHolamMark);
    } else if (code >= kQamatsFinalKaf && code <= kShevaFinalKafDagesh) {
        put(kFinalKaf);
        if (code == kQamatsFinalKafDagesh || code == kShevaFinalKafDagesh) put(kDagesh);
        put(code <= kQamatsFinalKafDagesh ? kQamatsMark : kShevaMark);
    } else if (code == kReshDagesh) {
        put(0x05E8);
        put(kDagesh);
    } else if (rightToLeft && code == '-') {
        put(0x05BE);
    } else if (rightToLeft && code == ':') {
        put(0x05C3);
    } else if (rightToLeft && code == '|') {
        put(0x05C0);
    } else if (code >= 0x20 && code <= 0x7E) {
        put(code);
    }
    return n;
}

}   // namespace

uint8_t MirroredCode(uint8_t code) {
    switch (code) {
    case '(': return ')';
    case ')': return '(';
    case '[': return ']';
    case ']': return '[';
    default: return code;
    }
}

int ToLogicalUnicode(const uint8_t* codes, int count, bool rightToLeft, WCHAR* out) {
    // The i-th code in reading order: right-to-left runs are read from their end, brackets turned round.
    auto at = [&](int i) { return rightToLeft ? MirroredCode(codes[count - 1 - i]) : codes[i]; };
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t code = at(i);
        if (rightToLeft && code == '[' && i + 2 < count && at(i + 1) == LetterCode(kNun) && at(i + 2) == ']') {
            out[n++] = 0x05C6;   // the nun hafukha the compiler wrote as a bracketed nun
            i += 2;
            continue;
        }
        n += Units(code, rightToLeft, out + n);
    }
    out[n] = 0;
    return n;
}
