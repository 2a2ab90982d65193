// The one UTF-8 codec: text between the platform's UTF-16 (or code points) and UTF-8, for the settings
// file, the command line, the driver, messages on standard error, the book compiler and the tests.
// Qt-free, so the book compiler links it too.
#pragma once
#include <cstddef>
#include <string>

// The length of the well-formed sequence at s[i] and its code point in *c; 0 when none starts there.
// Overlong forms, encoded surrogates and code points past U+10FFFF are not UTF-8.
size_t DecodeUtf8At(const std::string& s, size_t i, char32_t* c);
// Appends the code point's UTF-8 bytes.
void AppendUtf8(char32_t c, std::string* out);

// Replacing: every byte that does not start a well-formed sequence becomes U+FFFD, and decoding goes on
// at the next byte.
std::u16string FromUtf8(const std::string& s);
// Up to the first zero; a lone surrogate becomes U+FFFD.
std::string ToUtf8(const char16_t* s);
// The same for a message on a terminal: control characters (line breaks, escapes) become U+FFFD too.
std::string PrintableUtf8(const char16_t* s);

// Strict, where a damaged text must be refused rather than mended (a line of the settings file): false at
// the first byte that does not start a well-formed sequence, or the first lone surrogate.
bool FromUtf8Strict(const std::string& s, std::u16string* out);
bool ToUtf8Strict(const char16_t* s, size_t n, std::string* out);
// Code points, for the book compiler.
bool CodePointsFromUtf8Strict(const std::string& s, std::u32string* out);
