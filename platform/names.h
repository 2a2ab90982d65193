// Names of window classes and registry keys compare without regard to (ASCII) case.
#pragma once
#include <string>

bool SameNameIgnoringCase(const std::u16string& a, const std::u16string& b);
