// Text between the platform's UTF-16 and UTF-8, for the command line, the driver and messages on
// standard error.
#pragma once
#include <string>

// A byte that is not UTF-8 becomes U+FFFD.
std::u16string FromUtf8(const std::string& s);
// Up to the first zero; a lone surrogate is written as it stands.
std::string ToUtf8(const char16_t* s);
