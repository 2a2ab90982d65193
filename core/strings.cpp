// The interface's texts from the string resources.
#include "core/strings.h"

const WCHAR* UiText(UINT id) {
    const WCHAR* text = nullptr;
    // Buffer size zero makes LoadStringW point text at the resource itself and return its length.
    const int n = LoadStringW(ProgramModule(), id, reinterpret_cast<LPWSTR>(&text), 0);
    return n > 0 && text ? text : u"";
}

std::u16string UiFormat(UINT id, std::initializer_list<std::u16string> arguments) {
    const WCHAR* text = nullptr;
    const int n = LoadStringW(ProgramModule(), id, reinterpret_cast<LPWSTR>(&text), 0);
    const std::u16string pattern = n > 0 && text ? std::u16string(text, size_t(n)) : std::u16string();
    std::u16string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        // "%2" gives k = 1, the second argument; a missing or out-of-range digit leaves k at or
        // past the count, so the percent stays as text.
        const size_t k = i + 1 < pattern.size() ? size_t(pattern[i + 1] - u'1') : arguments.size();
        if (pattern[i] == u'%' && k < arguments.size()) {
            out += arguments.begin()[k];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}
