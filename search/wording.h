// The interface's words of Find All, from the string tables in the interface's language.
#pragma once
#include <cstdint>
#include <string>

// "12 verses, 15 matches"; "1 verse, 1 match".
std::u16string CountsText(uint32_t verses, uint32_t matches);
// A group's count beside its name: "12 verses".
std::u16string VerseCountText(uint32_t verses);
// Above the rows while the pattern is still being typed (empty, or wildcards only).
std::u16string UnfinishedPatternText();
// Above the rows when nothing matched.
std::u16string NothingFoundText();
// For a screen reader: the name of the pane's box, and a book's or portion's row with its counts.
std::u16string FindAllBoxName();
std::u16string GroupCountsText(const std::u16string& name, uint32_t verses, uint32_t matches);
// The Search dialog's button (a template's text, so a constant).
inline constexpr char16_t kFindAllButtonText[] = u"Find All";
