// The texts of Find All, from the string tables in the interface's language.
#include "search/wording.h"
#include "core/strings.h"

namespace {

// Builds the digits by putting the lowest one in front on each turn, so 205 becomes "5", then
// "05", then "205"; the do-while makes 0 give "0" rather than an empty string.
std::u16string Number(uint32_t n) {
    std::u16string digits;
    do {
        digits.insert(digits.begin(), char16_t(u'0' + n % 10));
        n /= 10;
    } while (n);
    return digits;
}

// Only a count of exactly 1 takes the singular text as it stands; every other count, 0 included,
// fills the plural format with its digits.
std::u16string Counted(uint32_t n, UINT one, UINT many) { return n == 1 ? UiText(one) : UiFormat(many, {Number(n)}); }

}   // namespace

std::u16string CountsText(uint32_t verses, uint32_t matches) {
    return UiFormat(IdsCountsJoined,
                    {Counted(verses, IdsOneVerse, IdsVerses), Counted(matches, IdsOneMatch, IdsMatches)});
}

std::u16string VerseCountText(uint32_t verses) { return Counted(verses, IdsOneVerse, IdsVerses); }

std::u16string UnfinishedPatternText() { return UiText(IdsTypeAWord); }

std::u16string NothingFoundText() { return UiText(IdsNoVerseMatches); }

std::u16string FindAllBoxName() { return UiText(IdsNameFindAllBox); }

std::u16string GroupCountsText(const std::u16string& name, uint32_t verses, uint32_t matches) {
    return UiFormat(IdsGroupCounts, {name, CountsText(verses, matches)});
}
