// Text between the platform's UTF-16 and UTF-8, for the command line, the driver and messages on
// standard error.
#pragma once
#include <string>

// Strict: every byte that does not start a well-formed sequence (overlong forms, encoded surrogates and
// code points past U+10FFFF included) becomes U+FFFD, and decoding goes on at the next byte.
std::u16string FromUtf8(const std::string& s);
// Up to the first zero; a lone surrogate becomes U+FFFD.
std::string ToUtf8(const char16_t* s);
// The same for a message on a terminal: control characters (line breaks, escapes) become U+FFFD too.
std::string PrintableUtf8(const char16_t* s);
