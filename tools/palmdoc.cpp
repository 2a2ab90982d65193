// The cheapest token sequence for a text: every token's size is fixed, so a shortest path over positions
// (from the end backwards) gives the smallest output the scheme allows for the matches found. The match
// finder searches the whole window, so the parse is never larger than a greedy longest-match one.
#include "tools/palmdoc.h"
#include <algorithm>

namespace {

constexpr uint32_t kWindow = 2047;
constexpr uint32_t kMinMatch = 3;
constexpr uint32_t kMaxMatch = 10;
constexpr uint32_t kMaxRun = 8;
constexpr uint32_t kNone = 0xFFFFFFFF;

bool IsPlainLiteral(uint8_t b) { return b == 0 || (b >= 0x09 && b < 0x80); }
bool PairsWithSpace(uint8_t b) { return b >= 0x40 && b < 0x80; }

struct Match {
    uint8_t length;   // 0 when no match of at least kMinMatch
    uint16_t distance;
};

// Longest match at every position, looking back through hash chains of 3-byte prefixes.
std::vector<Match> FindMatches(const std::vector<uint8_t>& text) {
    const uint32_t n = uint32_t(text.size());
    std::vector<Match> matches(n, Match{0, 0});
    std::vector<uint32_t> head(1 << 16, kNone);
    std::vector<uint32_t> previous(n, kNone);
    auto key = [&](uint32_t i) {
        return (uint32_t(text[i]) * 2654435761u ^ uint32_t(text[i + 1]) << 8 ^ text[i + 2]) & 0xFFFF;
    };
    for (uint32_t i = 0; i + kMinMatch <= n; ++i) {
        uint32_t k = key(i);
        uint32_t limit = std::min(kMaxMatch, n - i);
        for (uint32_t j = head[k]; j != kNone && i - j <= kWindow; j = previous[j]) {
            uint32_t len = 0;
            while (len < limit && text[j + len] == text[i + len]) ++len;   // may run into i: overlapping copy
            if (len >= kMinMatch && len > matches[i].length) {
                matches[i] = Match{uint8_t(len), uint16_t(i - j)};
                if (len == limit) break;
            }
        }
        previous[i] = head[k];
        head[k] = i;
    }
    return matches;
}

enum TokenKind : uint8_t { Literal, SpacePair, Reference, Run };
struct Step {
    TokenKind kind;
    uint8_t length;   // bytes of text covered
};

}   // namespace

std::vector<uint8_t> CompressPalmDoc(const std::vector<uint8_t>& text) {
    const uint32_t n = uint32_t(text.size());
    std::vector<Match> matches = FindMatches(text);
    std::vector<uint32_t> cost(n + 1, 0);
    std::vector<Step> best(n);
    for (uint32_t i = n; i-- > 0;) {
        uint32_t c = kNone;
        Step s{};
        auto consider = [&](uint32_t candidate, TokenKind kind, uint32_t length) {
            if (candidate < c) c = candidate, s = Step{kind, uint8_t(length)};
        };
        // Back-references first: on equal size fewer, longer tokens expand faster.
        for (uint32_t len = matches[i].length; len >= kMinMatch; --len) consider(2 + cost[i + len], Reference, len);
        if (text[i] == ' ' && i + 1 < n && PairsWithSpace(text[i + 1])) consider(1 + cost[i + 2], SpacePair, 2);
        if (IsPlainLiteral(text[i])) consider(1 + cost[i + 1], Literal, 1);
        for (uint32_t k = 1; k <= kMaxRun && i + k <= n; ++k) consider(1 + k + cost[i + k], Run, k);
        cost[i] = c;
        best[i] = s;
    }
    std::vector<uint8_t> out;
    out.reserve(cost[0]);
    for (uint32_t i = 0; i < n;) {
        Step s = best[i];
        switch (s.kind) {
        case Literal: out.push_back(text[i]); break;
        case SpacePair: out.push_back(uint8_t(text[i + 1] ^ 0x80)); break;
        case Reference: {
            uint32_t word = 0x8000 | uint32_t(matches[i].distance) << 3 | (s.length - kMinMatch);
            out.push_back(uint8_t(word >> 8));
            out.push_back(uint8_t(word));
            break;
        }
        case Run:
            out.push_back(s.length);
            out.insert(out.end(), text.begin() + i, text.begin() + i + s.length);
            break;
        }
        i += s.length;
    }
    return out;
}
