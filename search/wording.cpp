// English texts of Find All.
#include "search/wording.h"

namespace {

std::u16string Number(uint32_t n) {
    std::u16string digits;
    do {
        digits.insert(digits.begin(), char16_t(u'0' + n % 10));
        n /= 10;
    } while (n);
    return digits;
}

std::u16string Counted(uint32_t n, const char16_t* one, const char16_t* many) {
    return Number(n) + u' ' + (n == 1 ? one : many);
}

}  // namespace

std::u16string CountsText(uint32_t verses, uint32_t matches) {
    return Counted(verses, u"verse", u"verses") + u", " + Counted(matches, u"match", u"matches");
}

std::u16string VerseCountText(uint32_t verses) { return Counted(verses, u"verse", u"verses"); }

std::u16string UnfinishedPatternText() { return u"Type a word to list its verses"; }

std::u16string NothingFoundText() { return u"No verse matches"; }
