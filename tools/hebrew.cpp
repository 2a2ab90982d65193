// Unicode -> BookCode.
//
// Mappings (everything else in the source has a code of its own):
//   maqaf U+05BE -> "-", sof pasuq U+05C3 -> ":", paseq U+05C0 -> "|";
//   holam haser for vav U+05BA -> holam (vav with it becomes the vav-with-holam code);
//   qamats qatan U+05C7 -> qamats;
//   nun hafukha U+05C6 -> "[נ]", a bracketed nun: the mark has no code and no glyph in the target fonts,
//     and the brackets keep it visible and plainly editorial (reported with its verse);
//   a dagesh on a letter without a dagesh form (alef, het, ayin, final mem/nun/pe/tsadi), a shin or sin
//   dot on another letter, a mark with no letter, and any other character are dropped and reported.
#include "tools/hebrew.h"
#include <cstdio>
#include "text/bookcode.h"

namespace {

constexpr char32_t kAlef = 0x05D0, kTav = 0x05EA;
constexpr char32_t kVav = 0x05D5, kLamed = 0x05DC, kFinalKaf = 0x05DA, kShin = 0x05E9, kNun = 0x05E0;
constexpr char32_t kDageshMark = 0x05BC, kShinDotMark = 0x05C1, kSinDotMark = 0x05C2;
constexpr char32_t kHolamMark = 0x05B9, kHolamHaserMark = 0x05BA, kQamatsMark = 0x05B8, kShevaMark = 0x05B0;
constexpr char32_t kQamatsQatanMark = 0x05C7;

bool IsLetter(char32_t c) { return c >= kAlef && c <= kTav; }
bool IsMark(char32_t c) {
    return (c >= 0x05B0 && c <= 0x05BC) || c == kShinDotMark || c == kSinDotMark || c == kQamatsQatanMark;
}

uint8_t VowelCode(char32_t mark) {
    switch (mark) {
    case 0x05B0: return kSheva;
    case 0x05B1: return kHatafSegol;
    case 0x05B2: return kHatafPatah;
    case 0x05B3: return kHatafQamats;
    case 0x05B4: return kHiriq;
    case 0x05B5: return kTsere;
    case 0x05B6: return kSegol;
    case 0x05B7: return kPatah;
    case 0x05B8:
    case kQamatsQatanMark: return kQamats;
    case 0x05B9:
    case kHolamHaserMark: return kHolam;
    case 0x05BB: return kQubuts;
    default: return 0;
    }
}

// The letter with dagesh (or mapiq), 0 when the code set has none.
uint8_t DageshCode(char32_t letter) {
    switch (letter) {
    case 0x05D1: return kBetDagesh;
    case 0x05D2: return kGimelDagesh;
    case 0x05D3: return kDaletDagesh;
    case 0x05D4: return kHeMapiq;
    case 0x05D5: return kVavDagesh;
    case 0x05D6: return kZayinDagesh;
    case 0x05D8: return kTetDagesh;
    case 0x05D9: return kYodDagesh;
    case 0x05DA: return kFinalKafDagesh;
    case 0x05DB: return kKafDagesh;
    case 0x05DC: return kLamedDagesh;
    case 0x05DE: return kMemDagesh;
    case 0x05E0: return kNunDagesh;
    case 0x05E1: return kSamekhDagesh;
    case 0x05E4: return kPeDagesh;
    case 0x05E6: return kTsadiDagesh;
    case 0x05E7: return kQofDagesh;
    case 0x05E8: return kReshDagesh;
    case 0x05E9: return kShinDagesh;
    case 0x05EA: return kTavDagesh;
    default: return 0;
    }
}

std::string Describe(char32_t c) {
    char buf[16];
    snprintf(buf, sizeof buf, "U+%04X", unsigned(c));
    return buf;
}

struct Cluster {
    char32_t letter;
    bool dagesh, shinDot, sinDot;
    std::vector<char32_t> vowels;   // in source order
};

void EncodeCluster(const Cluster& c, std::vector<uint8_t>& out, ReportProblem report, void* context) {
    std::vector<char32_t> vowels = c.vowels;
    bool dagesh = c.dagesh;
    auto takeVowel = [&](char32_t a, char32_t b) {
        for (size_t i = 0; i < vowels.size(); ++i)
            if (vowels[i] == a || vowels[i] == b) {
                vowels.erase(vowels.begin() + long(i));
                return true;
            }
        return false;
    };
    uint8_t code = 0;
    if (c.letter == kShin) {
        if (c.shinDot) code = dagesh ? kShinDageshShinDot : kShinShinDot;
        else if (c.sinDot) code = dagesh ? kShinDageshSinDot : kShinSinDot;
        else code = dagesh ? kShinDagesh : LetterCode(char16_t(kShin));
        dagesh = false;
    } else {
        if (c.shinDot || c.sinDot)
            report(context, std::string(c.shinDot ? "shin dot" : "sin dot") + " on " + Describe(c.letter) + " dropped");
        if (c.letter == kVav && !dagesh && takeVowel(kHolamMark, kHolamHaserMark)) code = kVavHolam;
        else if (c.letter == kLamed && takeVowel(kHolamMark, kHolamHaserMark))
            code = dagesh ? kHolamLamedDagesh : kHolamLamed;
        else if (c.letter == kFinalKaf && takeVowel(kQamatsMark, kQamatsQatanMark))
            code = dagesh ? kQamatsFinalKafDagesh : kQamatsFinalKaf;
        else if (c.letter == kFinalKaf && takeVowel(kShevaMark, kShevaMark))
            code = dagesh ? kShevaFinalKafDagesh : kShevaFinalKaf;
        else if (dagesh && DageshCode(c.letter)) code = DageshCode(c.letter);
        else {
            if (dagesh) report(context, "dagesh on " + Describe(c.letter) + " dropped");
            code = LetterCode(char16_t(c.letter));
        }
    }
    out.push_back(code);
    for (char32_t v : vowels) out.push_back(VowelCode(v));
}

}   // namespace

std::vector<uint8_t> EncodeLogical(const std::u32string& text, ReportProblem report, void* context) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < text.size();) {
        char32_t c = text[i++];
        if (IsLetter(c)) {
            Cluster cluster{c, false, false, false, {}};
            for (; i < text.size() && IsMark(text[i]); ++i) {
                char32_t m = text[i];
                if (m == kDageshMark) cluster.dagesh = true;
                else if (m == kShinDotMark) cluster.shinDot = true;
                else if (m == kSinDotMark) cluster.sinDot = true;
                else cluster.vowels.push_back(m);
            }
            EncodeCluster(cluster, out, report, context);
        } else if (c == 0x05BE) {
            out.push_back('-');
        } else if (c == 0x05C3) {
            out.push_back(':');
        } else if (c == 0x05C0) {
            out.push_back('|');
        } else if (c == 0x05C6) {
            report(context, "nun hafukha written as [\u05E0]");
            out.insert(out.end(), {'[', LetterCode(char16_t(kNun)), ']'});
        } else if ((c >= 0x20 && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7C && c <= 0x7E)) {
            out.push_back(uint8_t(c));   // space, digits and the punctuation that keeps its ASCII code
        } else {
            report(context, (IsMark(c) ? "mark " : "character ") + Describe(c) + " without a letter dropped");
        }
    }
    return out;
}

std::vector<uint8_t> ToDisplayOrder(const std::vector<uint8_t>& logical) {
    std::vector<uint8_t> out(logical.rbegin(), logical.rend());
    for (uint8_t& b : out) {
        switch (b) {
        case '(': b = ')'; break;
        case ')': b = '('; break;
        case '[': b = ']'; break;
        case ']': b = '['; break;
        default: break;
        }
    }
    return out;
}

std::u32string HebrewNumber(int n) {
    static const char32_t hundreds[] = {0, 0x05E7, 0x05E8, 0x05E9, 0x05EA};
    static const char32_t tens[] = {0, 0x05D9, 0x05DB, 0x05DC, 0x05DE, 0x05E0, 0x05E1, 0x05E2, 0x05E4, 0x05E6};
    static const char32_t ones[] = {0, 0x05D0, 0x05D1, 0x05D2, 0x05D3, 0x05D4, 0x05D5, 0x05D6, 0x05D7, 0x05D8};
    std::u32string s;
    if (n / 100) s += hundreds[n / 100];
    int rest = n % 100;
    if (rest == 15 || rest == 16) return s + char32_t(0x05D8) + char32_t(0x05D5 + (rest - 15));   // not the divine name
    if (rest / 10) s += tens[rest / 10];
    if (rest % 10) s += ones[rest % 10];
    return s;
}
