// Any bytes as the settings file's text, parsed without the disk: what the writer makes of the document
// reads back cleanly to the same values, also after one value is set in it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/settingstext.h"

namespace {

const char16_t* const kKeys[] = {u"Software\\Korrivel\\Vellora", u"software\\KORRIVEL", u"Software\\Fuzz\\Deep"};
const char16_t* const kNames[] = {u"Flags", u"flags", u"FontName", u"", u"Bookmarks", u"\u05D0\u05D1", u"Quote\"d\\"};
const DWORD kTypes[] = {REG_SZ, REG_DWORD, REG_BINARY, 7, REG_SZ, REG_DWORD};

// The text written for the document reads back without a damaged line, to the same values.
void ExpectRoundTrip(const RegDoc& doc) {
    RegDoc again;
    if (ParseSettingsText(SettingsText(doc), &again) != 0) abort();
    if (DumpSettings(again) != DumpSettings(doc)) abort();
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    size_t valueSize = std::min<size_t>(size - 3, data[2] / 6);
    std::vector<BYTE> value(data + 3, data + 3 + valueSize);
    std::string text(reinterpret_cast<const char*>(data) + 3 + valueSize, size - 3 - valueSize);

    RegDoc doc;
    ParseSettingsText(text, &doc);
    ExpectRoundTrip(doc);

    std::vector<std::u16string> path;
    if (!SplitKeyPath(kKeys[data[0] % 3], &path)) abort();
    const std::u16string name = kNames[data[1] % 7];
    const DWORD type = kTypes[data[2] % 6];
    SetValue(doc, path, name, type, value);
    const int found = FindValue(doc, path, name);
    if (found < 0 || doc.items[size_t(found)].type != type || doc.items[size_t(found)].data != value) abort();
    ExpectRoundTrip(doc);
    return 0;
}
