// Any bytes as the settings file, then one value set and saved: reading keeps every line it can, the value
// reads back as set, nothing else changes, and what the save wrote reads back cleanly. The reader's own
// text settings are then read as it reads them at start, of whatever type and length they are stored.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/settings.h"
#include "core/settings.h"
#include "platform/registry.h"

namespace {

std::string g_dir, g_path;

void EmptyFolder() {
    if (DIR* d = opendir(g_dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.' || strncmp(e->d_name, ".registry", 9) == 0)
                unlink((g_dir + "/" + e->d_name).c_str());
        closedir(d);
    }
}

bool Prepare() {
    // In memory where there is such a folder: every save syncs to disk.
    struct stat st {};
    std::string base = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/vellora-fuzz-settings-XXXXXX";
    if (!mkdtemp(pattern.data())) abort();
    g_dir = pattern;
    g_path = g_dir + "/registry.reg";
    setenv("VELLORA_REGISTRY", g_path.c_str(), 1);
    atexit([] {
        EmptyFolder();
        rmdir(g_dir.c_str());
    });
    return true;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0, end;
    while ((end = text.find('\n', start)) != std::string::npos) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The dump's lines that are not the value with this key and name (its first two fields).
std::vector<std::string> Without(const std::vector<std::string>& lines, const std::string& keyAndName) {
    std::vector<std::string> rest;
    for (const std::string& line : lines)
        if (line.compare(0, keyAndName.size(), keyAndName) != 0) rest.push_back(line);
    return rest;
}

std::string Hex(const std::u16string& s) {
    std::string out;
    char unit[8];
    for (char16_t u : s) {
        snprintf(unit, sizeof unit, "%04x", unsigned(u >= u'A' && u <= u'Z' ? u + 32 : u));
        out += unit;
    }
    return out.empty() ? "-" : out;
}

const char16_t* const kKeys[] = {u"Software\\Korrivel\\Vellora", u"software\\KORRIVEL", u"Software\\Fuzz\\Deep"};
const char16_t* const kNames[] = {u"Flags",     u"flags",           u"FontName",    u"",
                                  u"Bookmarks", u"\u05D0\u05D1",    u"Quote\"d\\",  u"Language",
                                  u"language",  u"WindowPlacement", u"SearchString"};
constexpr int kNameCount = sizeof kNames / sizeof kNames[0];
const DWORD kTypes[] = {REG_SZ, REG_DWORD, REG_BINARY, 7, REG_SZ, REG_DWORD};

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = Prepare();
    (void)ready;
    if (size < 3) return 0;
    const char16_t* key = kKeys[data[0] % 3];
    const char16_t* name = kNames[data[1] % kNameCount];
    DWORD type = kTypes[data[2] % 6];
    size_t valueSize = std::min<size_t>(size - 3, data[2] / 6);
    std::vector<BYTE> value(data + 3, data + 3 + valueSize);
    std::string file(reinterpret_cast<const char*>(data) + 3 + valueSize, size - 3 - valueSize);

    EmptyFolder();
    FILE* f = fopen(g_path.c_str(), "wb");
    if (!f) abort();
    fwrite(file.data(), 1, file.size(), f);
    fclose(f);
    RegistryLoad();
    while (RegistryTakeNotice()) {}
    std::vector<std::string> before = Lines(RegistryDumpForTest());

    HKEY k = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) != ERROR_SUCCESS)
        abort();
    if (RegSetValueExW(k, name, 0, type, value.data(), DWORD(value.size())) != ERROR_SUCCESS) abort();
    RegCloseKey(k);

    RegistryLoad();
    if (RegistryTakeNotice()) abort();   // what a save writes must read back without a damaged line
    std::vector<std::string> after = Lines(RegistryDumpForTest());

    std::string keyAndName = Hex(key) + " " + Hex(name) + " ";
    std::string hex;
    char byte[4];
    for (BYTE b : value) {
        snprintf(byte, sizeof byte, "%02x", b);
        hex += byte;
    }
    std::string expected = keyAndName + std::to_string(type) + " " + hex;
    int found = 0;
    for (const std::string& line : after) {
        if (line.compare(0, keyAndName.size(), keyAndName) != 0) continue;
        if (line != expected) abort();   // the value does not read back as set
        ++found;
    }
    if (found != 1) abort();
    if (Without(before, keyAndName) != Without(after, keyAndName)) abort();   // something else changed

    // A text setting stored with an odd byte count, or as another type, is read within its bytes.
    LoadInterfaceSettings();
    if (WCHAR* placement = ReadTextSetting(u"WindowPlacement")) {
        WINDOWPLACEMENT parsed{};
        ParseWindowPlacement(placement, &parsed);
        free(placement);
    }
    return 0;
}
