/*
 * Converts text between UTF-8 and UTF-16 or code points, with a replacing and a strict policy.
 * DecodeUtf8At and CodePointAt each read one well-formed character or report 0, and AppendUtf8 and
 * AppendUtf16 write one; each public function is a loop over one reader and one writer. The
 * replacing loops put U+FFFD for each bad byte or lone surrogate and step one unit on. The strict
 * loops clear the output first, then stop with false at the first bad input and leave the part
 * converted so far in *out.
 */
#include "platform/utf8.h"

#include <cstdint>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// Code points from U+10000 up become a surrogate pair: for U+1F600, 0x1F600 - 0x10000 = 0xF600
// gives 0xD83D, then 0xDE00.
void AppendUtf16(char32_t c, std::u16string* out) {
    if (c >= 0x10000) {
        c -= 0x10000;
        *out += char16_t(0xD800 + (c >> 10));
        *out += char16_t(0xDC00 + (c & 0x3FF));
    } else {
        *out += char16_t(c);
    }
}

// The code point of the UTF-16 text at s[i] and the units it takes (2 for a pair); 0 for a lone half of
// a pair, which is no character.
size_t CodePointAt(const char16_t* s, size_t n, size_t i, char32_t* c) {
    *c = s[i];
    // A high half followed by a low half combines: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
    // = U+1F600.
    if (*c >= 0xD800 && *c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
        *c = 0x10000 + ((*c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
        return 2;
    }
    // Any other unit in the surrogate range is unpaired and counts as 0 units; callers step past
    // it themselves.
    return *c >= 0xD800 && *c <= 0xDFFF ? 0 : 1;
}

// Control characters would break a message's line or drive the terminal.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The length is found by scanning to the first zero unit; a null pointer gives an empty string.
std::string Encode(const char16_t* s, bool printable) {
    std::string out;
    size_t n = 0;
    while (s && s[n]) ++n;
    for (size_t i = 0; i < n;) {
        char32_t c;
        const size_t units = CodePointAt(s, n, i, &c);
        if (units == 0) c = kReplacement;
        if (printable && IsControl(c)) c = kReplacement;
        AppendUtf8(c, &out);
        // A lone surrogate reports 0 units, so the step falls back to 1 to keep the loop moving.
        i += units ? units : 1;
    }
    return out;
}

}   // namespace

size_t DecodeUtf8At(const std::string& s, size_t i, char32_t* c) {
    const auto b = uint8_t(s[i]);
    if (b < 0x80) {
        *c = b;
        return 1;
    }
    size_t extra;
    char32_t least;
    // Lead bytes C0 and C1 could only start overlong two-byte forms, and F5 and up only values
    // past U+10FFFF, so they fall to the else and give 0, as does a continuation byte in lead
    // position.
    if (b >= 0xC2 && b <= 0xDF) {
        extra = 1, least = 0x80, *c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        extra = 2, least = 0x800, *c = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        extra = 3, least = 0x10000, *c = b & 0x07;
    } else {
        return 0;
    }
    // The whole sequence must fit: a three-byte form at i = 5 needs a string of at least 8 bytes.
    if (i + extra >= s.size()) return 0;
    for (size_t k = 1; k <= extra; ++k) {
        const auto next = uint8_t(s[i + k]);
        if (!IsContinuation(next)) return 0;
        *c = *c << 6 | (next & 0x3F);
    }
    // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), values past U+10FFFF from an F4
    // lead, and encoded surrogates such as ED A0 80, which gives 0xD800.
    if (*c < least || *c > 0x10FFFF || (*c >= 0xD800 && *c <= 0xDFFF)) return 0;
    return extra + 1;
}

// The branch picks 1 to 4 bytes by range: U+00E9 becomes C3 A9.
void AppendUtf8(char32_t c, std::string* out) {
    if (c < 0x80) {
        *out += char(c);
    } else if (c < 0x800) {
        *out += char(0xC0 | (c >> 6));
        *out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out += char(0xE0 | (c >> 12));
        *out += char(0x80 | ((c >> 6) & 0x3F));
        *out += char(0x80 | (c & 0x3F));
    } else {
        *out += char(0xF0 | (c >> 18));
        *out += char(0x80 | ((c >> 12) & 0x3F));
        *out += char(0x80 | ((c >> 6) & 0x3F));
        *out += char(0x80 | (c & 0x3F));
    }
}

std::u16string FromUtf8(const std::string& s) {
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        char32_t c = 0;
        const size_t n = DecodeUtf8At(s, i, &c);
        // A bad byte yields one U+FFFD and decoding resumes at the next byte, so C3 41 gives
        // U+FFFD and then 'A'.
        AppendUtf16(n ? c : kReplacement, &out);
        i += n ? n : 1;
    }
    return out;
}

std::string ToUtf8(const char16_t* s) { return Encode(s, false); }

std::string PrintableUtf8(const char16_t* s) { return Encode(s, true); }

bool FromUtf8Strict(const std::string& s, std::u16string* out) {
    out->clear();
    for (size_t i = 0; i < s.size();) {
        char32_t c = 0;
        const size_t n = DecodeUtf8At(s, i, &c);
        if (n == 0) return false;
        AppendUtf16(c, out);
        i += n;
    }
    return true;
}

// Takes an explicit length, so zero units inside the text are encoded rather than ending it.
bool ToUtf8Strict(const char16_t* s, size_t n, std::string* out) {
    out->clear();
    for (size_t i = 0; i < n;) {
        char32_t c;
        const size_t units = CodePointAt(s, n, i, &c);
        if (units == 0) return false;
        AppendUtf8(c, out);
        i += units;
    }
    return true;
}

bool CodePointsFromUtf8Strict(const std::string& s, std::u32string* out) {
    out->clear();
    for (size_t i = 0; i < s.size();) {
        char32_t c = 0;
        const size_t n = DecodeUtf8At(s, i, &c);
        if (n == 0) return false;
        *out += c;
        i += n;
    }
    return true;
}
