// Compiled-in resource tables, searched newest first: those of the interface language, then the neutral.
#include "platform/resources.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

// Tables in registration order; lookups walk from the back, so a table registered later wins over
// an earlier one of the same language.
static std::vector<ResourceTable> g_tables;
// The tables as they were before the first override, put back when the override ends.
static std::vector<ResourceTable> g_saved;
static bool g_overridden = false;
static LANGID g_threadLanguage = 0;   // 0: not chosen yet, the desktop's

void RegisterResourceTable(const ResourceEntry* entries, size_t count, LANGID language) {
    g_tables.push_back({entries, count, language});
}

void OverrideResourceTables(const ResourceEntry* entries, size_t count) {
    if (entries) {
        // Only the first override saves the tables, so a second override in a row still restores
        // the registered ones rather than the first override's table.
        if (!g_overridden) g_saved = g_tables;
        g_overridden = true;
        g_tables.assign(1, ResourceTable{entries, count, LANG_NEUTRAL});
    } else if (g_overridden) {
        g_tables = g_saved;
        g_overridden = false;
    }
}

// ---- Languages ------------------------------------------------------------------------------------

namespace {

// The language part of a locale name ("he_IL.UTF-8" -> "he"); empty for none ("C", "POSIX", "").
std::string_view LanguagePart(std::string_view locale) {
    // The name ends at the first of "_", ".", "@" or ":": "he_IL.UTF-8" gives "he"; a name with
    // none of them is kept whole.
    locale = locale.substr(0, locale.find_first_of("_.@:"));
    if (locale == "C" || locale == "POSIX") return {};
    return locale;
}

bool IsHebrew(std::string_view name) { return name == "he" || name == "iw"; }

LANGID LanguageNamed(std::string_view name) {
    // Every name other than Hebrew's gives English, so "fr" yields English.
    return IsHebrew(name) ? MAKELANGID(LANG_HEBREW, SUBLANG_DEFAULT) : MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT);
}

}   // namespace

LANGID GetUserDefaultUILanguage() {
    // LANGUAGE is a list in order of preference ("fr:he"): its first language the program speaks decides;
    // with none of them, the locale's variables do.
    if (const char* list = std::getenv("LANGUAGE")) {
        // "fr:he" skips "fr" and returns Hebrew; entries naming neither Hebrew nor English are
        // passed over, and an empty LANGUAGE leaves the loop at once.
        for (std::string_view rest = list; !rest.empty();) {
            const size_t colon = rest.find(':');
            const std::string_view name = LanguagePart(rest.substr(0, colon));
            if (IsHebrew(name) || name == "en") return LanguageNamed(name);
            rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        }
    }
    // Unlike LANGUAGE, the first variable naming any language decides, so LC_ALL=fr_FR gives
    // English even when LANG names Hebrew; unset, empty, "C" and "POSIX" values fall through to
    // the next variable.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value) continue;
        std::string_view name = LanguagePart(value);
        if (!name.empty()) return LanguageNamed(name);
    }
    return MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT);
}

LANGID SetThreadUILanguage(LANGID language) {
    g_threadLanguage = language;
    // Returning through GetThreadUILanguage means a call with 0 reports the desktop's language,
    // not 0.
    return GetThreadUILanguage();
}

LANGID GetThreadUILanguage() { return g_threadLanguage ? g_threadLanguage : GetUserDefaultUILanguage(); }

// ---- Lookup ---------------------------------------------------------------------------------------

HRSRC FindResourceExW(HINSTANCE, LPCWSTR type, LPCWSTR name, LANGID language) {
    if (!IS_INTRESOURCE(name) || !IS_INTRESOURCE(type)) return nullptr;   // only numeric ids exist here
    auto id = uint16_t(reinterpret_cast<uintptr_t>(name));
    auto kind = uint16_t(reinterpret_cast<uintptr_t>(type));
    // Only the primary language is compared, so a Hebrew request with any sublanguage matches a
    // Hebrew table.
    const WORD wanted = PRIMARYLANGID(language);
    // First the requested language's tables, newest first, then the neutral tables; a neutral
    // request makes the first pass the neutral one, and the break below skips repeating it.
    for (WORD pass : {wanted, WORD(LANG_NEUTRAL)}) {
        for (auto t = g_tables.rbegin(); t != g_tables.rend(); ++t) {
            if (PRIMARYLANGID(t->language) != pass) continue;
            for (size_t i = 0; i < t->count; ++i)
                if (t->entries[i].id == id && t->entries[i].type == kind) return &t->entries[i];
        }
        if (pass == LANG_NEUTRAL) break;
    }
    return nullptr;
}

HRSRC FindResourceW(HINSTANCE instance, LPCWSTR name, LPCWSTR type) {
    return FindResourceExW(instance, type, name, GetThreadUILanguage());
}

DWORD SizeofResource(HINSTANCE, HRSRC res) { return res ? res->size : 0; }
HGLOBAL LoadResource(HINSTANCE, HRSRC res) { return res ? res->data : nullptr; }
const void* LockResource(HGLOBAL data) { return data; }

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int max) {
    // A negative max returns 0 without writing to the buffer.
    if (!buffer || max < 0) return 0;
    HRSRC res = FindResourceW(instance, MAKEINTRESOURCEW(uintptr_t(id)), MAKEINTRESOURCEW(RT_STRING));
    if (!res || !res->data) {
        if (max > 0) buffer[0] = 0;
        return 0;
    }
    const auto* units = static_cast<const WCHAR*>(res->data);
    // The size is in bytes: 10 bytes are 5 units.
    const int length = int(res->size / sizeof(WCHAR));
    if (max == 0) {
        // The pointer itself is stored into the buffer's first bytes, so the caller passes the
        // address of a pointer.
        std::memcpy(buffer, &units, sizeof units);
        return length;
    }
    // With 5 units and max 3, two units are copied, the third slot gets the terminator, and 2 is
    // returned.
    const int n = std::min(length, max - 1);
    std::copy_n(units, n, buffer);
    buffer[n] = 0;
    return n;
}
