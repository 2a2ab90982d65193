// The user's registry as one text file in .reg export syntax (UTF-8).
//
// The file is read once into a document kept in memory, and the Reg* calls work on that document. A
// change is saved at once, or, inside a batch, with the batch's other changes when it ends; either way a
// save writes the whole document in one atomic replace of the file (temporary file in the file's own
// folder, fsync, rename, fsync of the folder) under an advisory lock, with mode 0600. A writer killed at
// any moment leaves the old file or the new one, never a save half applied. Lines this program does not
// know keep their exact text. When another program replaced the file since it was read, the save reads
// that version and makes this run's changes on it, so neither loses the other's values.
//
// A settings file that is a link is followed to its target, which is locked and replaced in its own
// folder (and created when the link dangles). The file is opened without blocking: one that is not a
// regular file or is over 1 MiB is refused unread, the document starts empty and that file is never
// written over. A line that cannot be parsed is left out and everything else is kept; a copy of the file
// as it was is kept beside it first. What the user must hear about (a refused or damaged file, a save
// that failed) is kept as a notice for the program to show.
#include "platform/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/atomicfile.h"
#include "platform/settingstext.h"
#include "platform/utf8.h"

struct RegKeyRec {
    std::vector<std::u16string> path;   // components below HKEY_CURRENT_USER
    REGSAM access;
};

static RegKeyRec g_currentUser{{}, KEY_ALL_ACCESS};
const HKEY HKEY_CURRENT_USER = &g_currentUser;

namespace {

constexpr REGSAM kSetValueRight = 0x0002;
constexpr int kReserveDescriptors = 3;   // lock, temporary file, folder

std::u16string FromWide(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }

// ---------------------------------------------------------------------------------------------------
// The document in memory

// A change made in this run, kept until a save has written it: when another program replaced the file
// meanwhile, the save reads its version and makes these changes again on it.
struct Change {
    bool keyOnly = false;   // RegCreateKeyExW of a key that was missing
    std::vector<std::u16string> path;
    std::u16string name;
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct Store {
    bool loaded = false;
    std::string path;   // the path it was read for (RegistryFilePath)
    RegDoc doc;
    FileVersion version;    // the file as last read or written
    bool keepOff = false;   // the file was refused, or damaged without a copy: never written over
    std::vector<Change> pending;
    int batchDepth = 0;
    bool failing = false;       // the last save failed and the user has been told
    std::vector<int> reserve;   // descriptors held back for the next save
};

Store g_store;
std::string g_path;
std::vector<std::u16string> g_notices;
std::u16string g_noticeTaken;
std::string g_dump;

std::u16string Wide(const std::string& utf8) {
    std::u16string out;
    if (FromUtf8Strict(utf8, &out)) return out;
    out.clear();
    for (unsigned char c : utf8) out.push_back(c < 0x80 ? char16_t(c) : u'\uFFFD');
    return out;
}

void Notify(const std::string& text) { g_notices.push_back(Wide(text)); }

// Other programs, or many connections, may use up the descriptors: a few are kept back so the settings
// can still be written, and are given up only for a save.
void HoldReserve() {
    while (int(g_store.reserve.size()) < kReserveDescriptors) {
        int fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        g_store.reserve.push_back(fd);
    }
}

void ReleaseReserve() {
    for (int fd : g_store.reserve) close(fd);
    g_store.reserve.clear();
}

// Reads the file into `doc`. A damaged file keeps every line that can be read, and a copy of it as it
// was is kept beside it before anything is written over it. False when the file must not be written
// over (it was refused, or its damaged text could not be copied); `reason` then says why.
bool ReadDocument(const std::string& shown, const std::string& target, RegDoc* doc, FileVersion* version,
                  std::string* reason) {
    std::string content;
    doc->items.clear();
    switch (ReadChecked(target, &content, version, reason)) {
    case ReadResult::Missing: return true;
    case ReadResult::Refused: return false;
    case ReadResult::Read: break;
    }
    if (ParseSettingsText(content, doc) == 0) return true;
    std::string copy = KeepDamagedCopy(target, content);
    if (copy.empty()) {
        *reason = "some of its lines cannot be read, and no copy of it could be kept beside it";
        return false;
    }
    Notify("Some lines of the settings file " + shown +
           " could not be read. Every setting that could be read "
           "was kept; the unreadable lines will be gone from the file when the settings are next saved. "
           "The file as it was is kept in " +
           copy + ".");
    return true;
}

void Load(const std::string& path) {
    ReleaseReserve();
    g_store = Store{};
    g_store.loaded = true;
    g_store.path = path;
    std::string target, reason;
    if (!ResolveTarget(path, &target, &reason) ||
        !ReadDocument(path, target, &g_store.doc, &g_store.version, &reason)) {
        g_store.keepOff = true;
        g_store.doc.items.clear();
        Notify("The settings file " + path + " was not read: " + reason +
               ". The reader starts with its "
               "default settings, leaves that file as it is, and keeps this run's settings only while it runs.");
    }
    HoldReserve();
}

RegDoc& Document() {
    std::string path = RegistryFilePath();
    if (!g_store.loaded || path != g_store.path) Load(path);
    return g_store.doc;
}

void Apply(RegDoc& doc, const Change& c) {
    if (c.keyOnly) {
        if (!KeyExists(doc, c.path)) EnsureSection(doc, c.path);
    } else {
        SetValue(doc, c.path, c.name, c.type, c.data);
    }
}

// Writes the document whole, under the lock, in one replace of the file the path leads to.
bool WriteDocument(std::string* reason) {
    std::string target;
    if (!ResolveTarget(g_store.path, &target, reason)) return false;
    MakeFolders(FolderOf(target));
    int lock = -1;
    if (!LockFile(target, &lock, reason)) return false;
    RemoveStaleTemps(target);
    bool ok = true;
    bool merged = !SameVersion(CurrentVersion(target), g_store.version);
    RegDoc fresh;
    if (merged) {
        // Another program wrote the file since it was read here: its values stay, this run's changes go on
        // top. The document in memory is only replaced once that version has been written.
        FileVersion ignored;
        ok = ReadDocument(g_store.path, target, &fresh, &ignored, reason);
        for (const Change& c : g_store.pending) Apply(fresh, c);
    }
    FileVersion written;
    if (ok) ok = ReplaceFile(target, SettingsText(merged ? fresh : g_store.doc), &written, reason);
    UnlockFile(lock);
    if (ok) {
        if (merged) g_store.doc = std::move(fresh);
        g_store.version = written;
    }
    return ok;
}

LSTATUS Save() {
    if (g_store.pending.empty()) return ERROR_SUCCESS;
    if (g_store.keepOff) return ERROR_ACCESS_DENIED;   // the user was told when the file was read
    ReleaseReserve();
    std::string reason;
    bool ok = WriteDocument(&reason);
    HoldReserve();
    if (ok) {
        g_store.pending.clear();
        g_store.failing = false;
        return ERROR_SUCCESS;
    }
    if (!g_store.failing) {
        Notify("The settings could not be saved in " + g_store.path + ": " + reason +
               ". The reader keeps them "
               "while it runs and tries again at the next save.");
    }
    g_store.failing = true;
    return ERROR_WRITE_FAULT;
}

// Records a change made to the document and, outside a batch, saves it.
LSTATUS Changed(Change change) {
    g_store.pending.push_back(std::move(change));
    return g_store.batchDepth > 0 ? ERROR_SUCCESS : Save();
}

bool JoinPath(HKEY parent, LPCWSTR subKey, std::vector<std::u16string>* path) {
    std::vector<std::u16string> below;
    if (!SplitKeyPath(FromWide(subKey), &below)) return false;
    *path = parent->path;
    path->insert(path->end(), below.begin(), below.end());
    return true;
}

}   // namespace

const char* RegistryFilePath() {
    const char* chosen = getenv("VELLORA_REGISTRY");
    if (chosen && *chosen) {
        g_path = chosen;
        return g_path.c_str();
    }
    const char* config = getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && config[0] == '/') {
        base = config;
    } else {
        const char* home = getenv("HOME");
        if (!home || !*home) {
            const passwd* pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : "/tmp";
        }
        base = std::string(home) + "/.config";
    }
    g_path = base + "/vellora/registry.reg";
    return g_path.c_str();
}

void RegistryLoad() { Load(RegistryFilePath()); }

void RegistryBeginBatch() {
    Document();
    ++g_store.batchDepth;
}

LSTATUS RegistryEndBatch() {
    if (g_store.batchDepth > 0) --g_store.batchDepth;
    return g_store.batchDepth > 0 ? ERROR_SUCCESS : Save();
}

const WCHAR* RegistryTakeNotice() {
    if (g_notices.empty()) return nullptr;
    g_noticeTaken = g_notices.front();
    g_notices.erase(g_notices.begin());
    return g_noticeTaken.c_str();
}

const char* RegistryDumpForTest() {
    g_dump = DumpSettings(Document());
    return g_dump.c_str();
}

LSTATUS RegOpenKeyExW(HKEY parent, LPCWSTR subKey, DWORD, REGSAM sam, HKEY* result) {
    if (!parent || !result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::vector<std::u16string> path;
    if (!JoinPath(parent, subKey, &path)) return ERROR_INVALID_PARAMETER;
    if (!KeyExists(Document(), path)) return ERROR_FILE_NOT_FOUND;
    *result = new RegKeyRec{std::move(path), sam};
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExW(HKEY parent, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM sam, void*, HKEY* result,
                        DWORD* disposition) {
    if (!parent || !result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::vector<std::u16string> path;
    if (!JoinPath(parent, subKey, &path)) return ERROR_INVALID_PARAMETER;
    RegDoc& doc = Document();
    bool created = !KeyExists(doc, path);
    if (created) {
        EnsureSection(doc, path);
        // The key is there for this run whatever the save gives; a failed save is retried with the next
        // change and reported through the notices.
        Changed(Change{true, path, {}, REG_NONE, {}});
    }
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = new RegKeyRec{std::move(path), sam};
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
    if (!key || (data && !size)) return ERROR_INVALID_PARAMETER;
    const RegDoc& doc = Document();
    int found = FindValue(doc, key->path, FromWide(name));
    if (found < 0 || doc.items[size_t(found)].deleted) return ERROR_FILE_NOT_FOUND;
    const RegItem& item = doc.items[size_t(found)];
    auto length = DWORD(item.data.size());
    if (type) *type = item.type;
    if (data) {
        if (*size < length) {
            *size = length;
            return ERROR_MORE_DATA;
        }
        if (length) memcpy(data, item.data.data(), length);
    }
    if (size) *size = length;
    return ERROR_SUCCESS;
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
    if (!key || (!data && size)) return ERROR_INVALID_PARAMETER;
    if (!(key->access & kSetValueRight)) return ERROR_ACCESS_DENIED;
    std::u16string valueName = FromWide(name);
    if (!IsWritableName(valueName)) return ERROR_INVALID_PARAMETER;
    std::vector<BYTE> bytes(data, data + size);
    if (!SetValue(Document(), key->path, valueName, type, bytes)) {
        // Unchanged in memory; a change still waiting for a save is written as one would be.
        return g_store.pending.empty() || g_store.batchDepth > 0 ? ERROR_SUCCESS : Save();
    }
    return Changed(Change{false, key->path, valueName, type, std::move(bytes)});
}

LSTATUS RegCloseKey(HKEY key) {
    if (!key) return ERROR_INVALID_PARAMETER;
    if (key != HKEY_CURRENT_USER) delete key;
    return ERROR_SUCCESS;
}
