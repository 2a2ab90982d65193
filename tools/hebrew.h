// Pointed Hebrew in logical Unicode order -> BookCode in display order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Called for every mark or character that has no code and was dropped or replaced.
using ReportProblem = void (*)(void* context, const std::string& what);

// Encodes a logical-order text (UTF-32) into logical-order BookCode: each letter's code followed by its
// point codes. Unrepresentable marks are dropped and reported; see hebrew.cpp for every mapping.
std::vector<uint8_t> EncodeLogical(const std::u32string& text, ReportProblem report, void* context);

// Logical-order codes -> display order: reversed, with ( ) [ ] swapped so brackets face their contents.
// (Braces have no code: 0x7B is tav.)
std::vector<uint8_t> ToDisplayOrder(const std::vector<uint8_t>& logical);

// 1..499 in Hebrew letters, unpointed (15 and 16 as tet-vav and tet-zayin), logical order.
std::u32string HebrewNumber(int n);
