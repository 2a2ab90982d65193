// Our PalmDoc compressor: an optimal parse over the scheme's tokens (single literals, literal runs,
// space + letter pairs, and back-references of 3..10 bytes up to 2047 bytes back, overlapping ones too).
#pragma once
#include <cstdint>
#include <vector>

std::vector<uint8_t> CompressPalmDoc(const std::vector<uint8_t>& text);
