// The user's registry as one text file in .reg export syntax (UTF-8).
//
// Every read parses the file afresh. Every change takes an advisory lock, re-reads the file, edits the
// one key or value and replaces the file atomically (temporary file in the same folder, fsync, rename,
// fsync of the folder). Everything else in the file keeps its exact text, so keys and values that this
// program does not know survive, and a writer killed at any moment leaves either the old file or the new
// one. A file that cannot be parsed is renamed aside, never deleted, and reads see an empty registry.
#include "platform/names.h"
#include "platform/registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

struct RegKeyRec {
    std::vector<std::u16string> path;   // components below HKEY_CURRENT_USER
    REGSAM access;
};

static RegKeyRec g_currentUser{{}, KEY_ALL_ACCESS};
const HKEY HKEY_CURRENT_USER = &g_currentUser;

namespace {

constexpr REGSAM kSetValueRight = 0x0002;
constexpr const char* kHeader = "Windows Registry Editor Version 5.00";
constexpr const char16_t* kUserRoot = u"HKEY_CURRENT_USER";

// ---------------------------------------------------------------------------------------------------
// Text helpers

bool Utf8ToUtf16(const std::string& in, std::u16string* out) {
    out->clear();
    size_t i = 0;
    while (i < in.size()) {
        auto c = static_cast<unsigned char>(in[i]);
        char32_t cp;
        int extra;
        if (c < 0x80) { cp = c; extra = 0; }
        else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
        else return false;
        if (i + extra >= in.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            auto d = static_cast<unsigned char>(in[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out->push_back(char16_t(0xD800 + (cp >> 10)));
            out->push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out->push_back(char16_t(cp));
        }
        i += extra + 1;
    }
    return true;
}

bool Utf16ToUtf8(const char16_t* s, size_t n, std::string* out) {
    out->clear();
    for (size_t i = 0; i < n; ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 1 >= n || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
        }
        if (cp < 0x80) {
            out->push_back(char(cp));
        } else if (cp < 0x800) {
            out->push_back(char(0xC0 | (cp >> 6)));
            out->push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out->push_back(char(0xE0 | (cp >> 12)));
            out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out->push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out->push_back(char(0xF0 | (cp >> 18)));
            out->push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out->push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return true;
}

// Key and value names compare without regard to (ASCII) case.
bool SameName(const std::u16string& a, const std::u16string& b) { return SameNameIgnoringCase(a, b); }

bool SamePath(const std::vector<std::u16string>& a, const std::vector<std::u16string>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameName(a[i], b[i])) return false;
    return true;
}

// True when `prefix` is `path` itself or one of its ancestors.
bool IsPathPrefix(const std::vector<std::u16string>& prefix, const std::vector<std::u16string>& path) {
    if (prefix.size() > path.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (!SameName(prefix[i], path[i])) return false;
    return true;
}

// A name must fit on one line of the file.
bool IsWritableName(const std::u16string& s) {
    for (char16_t c : s)
        if (c < 0x20) return false;
    std::string ignored;
    return Utf16ToUtf8(s.data(), s.size(), &ignored);
}

bool SplitKeyPath(const std::u16string& text, std::vector<std::u16string>* out) {
    out->clear();
    if (text.empty()) return true;
    size_t start = 0;
    while (true) {
        size_t end = text.find(u'\\', start);
        std::u16string part = text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
        if (part.empty() || !IsWritableName(part)) return false;
        out->push_back(part);
        if (end == std::u16string::npos) return true;
        start = end + 1;
    }
}

std::u16string FromWide(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }

std::string TrimRight(const std::string& s) {
    size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t' || s[n - 1] == '\r')) --n;
    return s.substr(0, n);
}

std::string TrimLeft(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// ---------------------------------------------------------------------------------------------------
// The document: the file as a list of items, each keeping its exact text.

enum class ItemKind { Text, Section, Value };

struct RegItem {
    ItemKind kind = ItemKind::Text;
    std::string text;                     // the item's lines as in the file, joined by '\n'
    bool userKey = false;                 // Section: a key under HKEY_CURRENT_USER
    std::vector<std::u16string> path;     // Section: its components below the root
    std::u16string name;                  // Value: empty for the default value (@)
    bool deleted = false;                 // Value: "name"=-
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct RegDoc {
    std::vector<RegItem> items;
};

// A quoted string: `"` ... `"` with \\ and \" escaped. `pos` is at the opening quote; ends past the closing one.
bool ParseQuoted(const std::string& s, size_t& pos, std::u16string* out) {
    if (pos >= s.size() || s[pos] != '"') return false;
    std::string raw;
    for (size_t i = pos + 1; i < s.size(); ++i) {
        if (s[i] == '\\') {
            if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"')) return false;
            raw.push_back(s[++i]);
        } else if (s[i] == '"') {
            pos = i + 1;
            return Utf8ToUtf16(raw, out);
        } else {
            raw.push_back(s[i]);
        }
    }
    return false;
}

bool ParseHexBytes(const std::string& list, std::vector<BYTE>* out) {
    out->clear();
    std::string t = TrimLeft(TrimRight(list));
    if (t.empty()) return true;
    size_t start = 0;
    while (true) {
        size_t end = t.find(',', start);
        std::string token = TrimLeft(TrimRight(t.substr(start, end == std::string::npos ? std::string::npos : end - start)));
        if (token.size() != 2) return false;   // the export format always writes two digits
        int value = 0;
        for (char c : token) {
            int d = HexDigit(c);
            if (d < 0) return false;
            value = value * 16 + d;
        }
        out->push_back(BYTE(value));
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// Parses the value line at lines[i] (and its continuation lines); advances i past them.
bool ParseValue(const std::vector<std::string>& lines, size_t& i, RegItem* item) {
    item->kind = ItemKind::Value;
    item->text = lines[i];
    std::string s = TrimRight(lines[i]);
    size_t pos = 0;
    if (s[0] == '@') {
        pos = 1;
    } else if (!ParseQuoted(s, pos, &item->name)) {
        return false;
    }
    if (pos >= s.size() || s[pos] != '=') return false;
    std::string rest = s.substr(pos + 1);
    ++i;
    if (rest == "-") {
        item->deleted = true;
        return true;
    }
    if (!rest.empty() && rest[0] == '"') {
        size_t p = 0;
        std::u16string text;
        if (!ParseQuoted(rest, p, &text) || p != rest.size()) return false;
        item->type = REG_SZ;
        text.push_back(u'\0');
        item->data.resize(text.size() * 2);
        for (size_t k = 0; k < text.size(); ++k) {
            item->data[2 * k] = BYTE(text[k] & 0xFF);
            item->data[2 * k + 1] = BYTE(text[k] >> 8);
        }
        return true;
    }
    if (rest.rfind("dword:", 0) == 0) {
        std::string digits = rest.substr(6);
        if (digits.empty() || digits.size() > 8) return false;
        uint32_t v = 0;
        for (char c : digits) {
            int d = HexDigit(c);
            if (d < 0) return false;
            v = v * 16 + uint32_t(d);
        }
        item->type = REG_DWORD;
        item->data = {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
        return true;
    }
    std::string list;
    if (rest.rfind("hex:", 0) == 0) {
        item->type = REG_BINARY;
        list = rest.substr(4);
    } else if (rest.rfind("hex(", 0) == 0) {
        size_t close = rest.find("):", 4);
        if (close == std::string::npos || close == 4 || close > 12) return false;
        uint32_t type = 0;
        for (size_t k = 4; k < close; ++k) {
            int d = HexDigit(rest[k]);
            if (d < 0) return false;
            type = type * 16 + uint32_t(d);
        }
        item->type = type;
        list = rest.substr(close + 2);
    } else {
        return false;
    }
    // A trailing backslash continues the byte list on the next line.
    while (!list.empty() && list.back() == '\\') {
        list.pop_back();
        if (i >= lines.size()) return false;
        item->text += "\n" + lines[i];
        list += TrimLeft(TrimRight(lines[i]));
        ++i;
    }
    return ParseHexBytes(list, &item->data);
}

bool ParseSection(const std::string& s, RegItem* item) {
    item->kind = ItemKind::Section;
    if (s.size() < 3 || s.back() != ']') return false;
    std::string inner = s.substr(1, s.size() - 2);
    if (inner[0] == '-') return true;   // a deletion entry: kept as text, names no key
    std::u16string path;
    if (!Utf8ToUtf16(inner, &path)) return false;
    size_t cut = path.find(u'\\');
    std::u16string root = path.substr(0, cut);
    if (root.empty()) return false;
    if (!SameName(root, kUserRoot)) return true;   // another root: kept as text, never matched
    item->userKey = true;
    return cut == std::u16string::npos || SplitKeyPath(path.substr(cut + 1), &item->path);
}

bool ParseDocument(const std::string& content, RegDoc* doc) {
    doc->items.clear();
    std::string body = content;
    if (body.rfind("\xEF\xBB\xBF", 0) == 0) body.erase(0, 3);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < body.size()) {
        size_t end = body.find('\n', start);
        if (end == std::string::npos) end = body.size();
        lines.push_back(body.substr(start, end - start));
        start = end + 1;
    }
    size_t i = 0;
    while (i < lines.size() && TrimLeft(TrimRight(lines[i])).empty()) ++i;
    if (i == lines.size()) return true;   // an empty file is an empty registry
    if (TrimRight(lines[i]) != kHeader) return false;
    ++i;
    bool inSection = false;
    while (i < lines.size()) {
        std::string s = TrimRight(lines[i]);
        RegItem item;
        if (s.empty() || TrimLeft(s)[0] == ';') {
            item.text = lines[i++];
        } else if (s[0] == '[') {
            item.text = lines[i++];
            if (!ParseSection(s, &item)) return false;
            inSection = true;
        } else if (s[0] == '"' || s[0] == '@') {
            if (!inSection || !ParseValue(lines, i, &item)) return false;
        } else {
            return false;
        }
        doc->items.push_back(std::move(item));
    }
    return true;
}

std::string SerializeDocument(const RegDoc& doc) {
    std::string out = std::string(kHeader) + "\n";
    for (const RegItem& item : doc.items) out += item.text + "\n";
    return out;
}

std::string QuoteText(const std::u16string& s) {
    std::string utf8;
    Utf16ToUtf8(s.data(), s.size(), &utf8);
    std::string out = "\"";
    for (char c : utf8) {
        if (c == '\\' || c == '"') out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

// REG_SZ data that can be written as a quoted string and read back to the same bytes: whole UTF-16
// units, one terminating zero and none before it, no line breaks or other control characters.
bool AsPlainText(const std::vector<BYTE>& data, std::u16string* text) {
    if (data.size() < 2 || data.size() % 2 != 0) return false;
    text->clear();
    for (size_t k = 0; k + 2 < data.size(); k += 2) {
        char16_t u = char16_t(data[k] | (data[k + 1] << 8));
        if (u < 0x20) return false;
        text->push_back(u);
    }
    if (data[data.size() - 2] != 0 || data[data.size() - 1] != 0) return false;
    std::string ignored;
    return Utf16ToUtf8(text->data(), text->size(), &ignored);
}

std::string FormatValue(const std::u16string& name, DWORD type, const std::vector<BYTE>& data) {
    std::string out = name.empty() ? "@=" : QuoteText(name) + "=";
    std::u16string text;
    if (type == REG_SZ && AsPlainText(data, &text)) return out + QuoteText(text);
    char buf[32];
    if (type == REG_DWORD && data.size() == 4) {
        uint32_t v = uint32_t(data[0]) | (uint32_t(data[1]) << 8) | (uint32_t(data[2]) << 16) | (uint32_t(data[3]) << 24);
        snprintf(buf, sizeof buf, "dword:%08x", v);
        return out + buf;
    }
    if (type == REG_BINARY) {
        out += "hex:";
    } else {
        snprintf(buf, sizeof buf, "hex(%x):", type);
        out += buf;
    }
    // Long byte lists wrap like the export format's: a backslash, then two spaces on the next line.
    size_t lineStart = 0;
    for (size_t k = 0; k < data.size(); ++k) {
        snprintf(buf, sizeof buf, "%02x", data[k]);
        out += buf;
        if (k + 1 < data.size()) {
            out += ',';
            if (out.size() - lineStart > 76) {
                out += "\\\n  ";
                lineStart = out.size() - 2;
            }
        }
    }
    return out;
}

bool KeyExists(const RegDoc& doc, const std::vector<std::u16string>& path) {
    if (path.empty()) return true;
    for (const RegItem& item : doc.items)
        if (item.kind == ItemKind::Section && item.userKey && IsPathPrefix(path, item.path)) return true;
    return false;
}

// The last entry of the value in the key's sections (later entries win, as on import), or -1.
int FindValue(const RegDoc& doc, const std::vector<std::u16string>& path, const std::u16string& name) {
    int found = -1;
    bool inKey = false;
    for (size_t k = 0; k < doc.items.size(); ++k) {
        const RegItem& item = doc.items[k];
        if (item.kind == ItemKind::Section) inKey = item.userKey && SamePath(item.path, path);
        else if (item.kind == ItemKind::Value && inKey && SameName(item.name, name)) found = int(k);
    }
    return found;
}

// The index of the key's last section, appending one when the key has none.
size_t EnsureSection(RegDoc& doc, const std::vector<std::u16string>& path) {
    for (size_t k = doc.items.size(); k-- > 0;)
        if (doc.items[k].kind == ItemKind::Section && doc.items[k].userKey && SamePath(doc.items[k].path, path))
            return k;
    bool blankBefore = !doc.items.empty() && doc.items.back().kind == ItemKind::Text &&
                       TrimLeft(TrimRight(doc.items.back().text)).empty();
    if (!blankBefore) doc.items.push_back(RegItem{});
    RegItem section;
    section.kind = ItemKind::Section;
    section.userKey = true;
    section.path = path;
    std::u16string full = kUserRoot;
    for (const auto& part : path) full += u"\\" + part;
    std::string utf8;
    Utf16ToUtf8(full.data(), full.size(), &utf8);
    section.text = "[" + utf8 + "]";
    doc.items.push_back(std::move(section));
    return doc.items.size() - 1;
}

void SetValue(RegDoc& doc, const std::vector<std::u16string>& path, const std::u16string& name, DWORD type,
              std::vector<BYTE> data) {
    int existing = FindValue(doc, path, name);
    RegItem item;
    item.kind = ItemKind::Value;
    item.name = existing >= 0 ? doc.items[size_t(existing)].name : name;   // the stored spelling stays
    item.type = type;
    item.text = FormatValue(item.name, type, data);
    item.data = std::move(data);
    if (existing >= 0) {
        doc.items[size_t(existing)] = std::move(item);
        return;
    }
    // A new value goes after the last value of the key's section (before blank lines and comments).
    size_t section = EnsureSection(doc, path);
    size_t at = section + 1;
    for (size_t k = section + 1; k < doc.items.size() && doc.items[k].kind != ItemKind::Section; ++k)
        if (doc.items[k].kind == ItemKind::Value) at = k + 1;
    doc.items.insert(doc.items.begin() + long(at), std::move(item));
}

// ---------------------------------------------------------------------------------------------------
// The file

std::string g_path;

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Creates each missing folder of `dir` with mode 0700.
void MakeFolders(const std::string& dir) {
    for (size_t k = 1; k <= dir.size(); ++k) {
        if (k == dir.size() || dir[k] == '/') {
            std::string prefix = dir.substr(0, k);
            if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return;
        }
    }
}

void SyncFolder(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

enum class ReadResult { Missing, Read, Failed };

ReadResult ReadWholeFile(const std::string& path, std::string* out) {
    out->clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    char buf[8192];
    while (true) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            close(fd);
            return ReadResult::Failed;
        }
        if (n == 0) break;
        out->append(buf, size_t(n));
    }
    close(fd);
    return ReadResult::Read;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

std::string TempPrefix(const std::string& path) {
    return "." + BaseName(path) + ".tmp-";
}

// Writers hold the lock while their temporary file exists, so under the lock any such file is left
// over from a writer that died.
void RemoveStaleTemps(const std::string& path) {
    std::string dir = FolderOf(path), prefix = TempPrefix(path);
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        if (strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0) unlink((dir + "/" + e->d_name).c_str());
    }
    closedir(d);
}

bool ReplaceFile(const std::string& path, const std::string& text) {
    std::string dir = FolderOf(path);
    std::string temp = dir + "/" + TempPrefix(path) + "XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = fchmod(fd, 0600) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok) ok = rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    SyncFolder(dir);
    return true;
}

// Moves a damaged file aside as <name>.damaged-<time>, never over an earlier one. Called under the lock.
void MoveAside(const std::string& path) {
    char stamp[32];
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = path + ".damaged-" + stamp;
    for (int n = 1; n < 1000; ++n) {
        std::string target = n == 1 ? base : base + "-" + std::to_string(n);
        if (link(path.c_str(), target.c_str()) == 0) {
            unlink(path.c_str());
            break;
        }
        if (errno == EEXIST) continue;
        struct stat st;
        if (stat(target.c_str(), &st) == 0) continue;
        rename(path.c_str(), target.c_str());   // a file system without hard links
        break;
    }
    SyncFolder(FolderOf(path));
}

struct FileLock {
    int fd = -1;
};

bool Lock(const std::string& path, FileLock* lock) {
    lock->fd = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock->fd < 0) return false;
    while (flock(lock->fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            close(lock->fd);
            lock->fd = -1;
            return false;
        }
    }
    return true;
}

void Unlock(FileLock* lock) {
    if (lock->fd >= 0) close(lock->fd);   // closing releases the lock
    lock->fd = -1;
}

// Reads the file under the lock already held; a damaged file is moved aside and gives an empty document.
bool LoadLocked(const std::string& path, RegDoc* doc) {
    std::string content;
    ReadResult r = ReadWholeFile(path, &content);
    if (r == ReadResult::Failed) return false;
    if (r == ReadResult::Read && !ParseDocument(content, doc)) {
        MoveAside(path);
        doc->items.clear();
    }
    return true;
}

// Reads the file for a query. Without the lock: a writer replaces the file whole, so a reader sees
// either version. Only a damaged file needs the lock, to move it aside.
void Load(RegDoc* doc) {
    std::string path = RegistryFilePath();
    std::string content;
    if (ReadWholeFile(path, &content) != ReadResult::Read || ParseDocument(content, doc)) return;
    doc->items.clear();
    FileLock lock;
    if (!Lock(path, &lock)) return;
    if (!LoadLocked(path, doc)) doc->items.clear();
    Unlock(&lock);
}

// Re-reads the file under the lock, lets `edit` change the document and writes it back when it did.
template <typename Edit>
LSTATUS Modify(Edit edit) {
    std::string path = RegistryFilePath();
    MakeFolders(FolderOf(path));
    FileLock lock;
    if (!Lock(path, &lock)) return ERROR_ACCESS_DENIED;
    RemoveStaleTemps(path);
    RegDoc doc;
    LSTATUS rc = ERROR_ACCESS_DENIED;
    if (LoadLocked(path, &doc)) {
        bool changed = false;
        rc = edit(doc, changed);
        if (rc == ERROR_SUCCESS && changed && !ReplaceFile(path, SerializeDocument(doc))) rc = ERROR_WRITE_FAULT;
    }
    Unlock(&lock);
    return rc;
}

bool JoinPath(HKEY parent, LPCWSTR subKey, std::vector<std::u16string>* path) {
    std::vector<std::u16string> below;
    if (!SplitKeyPath(FromWide(subKey), &below)) return false;
    *path = parent->path;
    path->insert(path->end(), below.begin(), below.end());
    return true;
}

}  // namespace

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

LSTATUS RegOpenKeyExW(HKEY parent, LPCWSTR subKey, DWORD, REGSAM sam, HKEY* result) {
    if (!parent || !result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::vector<std::u16string> path;
    if (!JoinPath(parent, subKey, &path)) return ERROR_INVALID_PARAMETER;
    RegDoc doc;
    Load(&doc);
    if (!KeyExists(doc, path)) return ERROR_FILE_NOT_FOUND;
    *result = new RegKeyRec{std::move(path), sam};
    return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExW(HKEY parent, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM sam, void*, HKEY* result,
                        DWORD* disposition) {
    if (!parent || !result) return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::vector<std::u16string> path;
    if (!JoinPath(parent, subKey, &path)) return ERROR_INVALID_PARAMETER;
    bool created = false;
    LSTATUS rc = Modify([&](RegDoc& doc, bool& changed) {
        if (!KeyExists(doc, path)) {
            EnsureSection(doc, path);
            created = changed = true;
        }
        return ERROR_SUCCESS;
    });
    if (rc != ERROR_SUCCESS) return rc;
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = new RegKeyRec{std::move(path), sam};
    return ERROR_SUCCESS;
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
    if (!key || (data && !size)) return ERROR_INVALID_PARAMETER;
    RegDoc doc;
    Load(&doc);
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
    return Modify([&](RegDoc& doc, bool& changed) {
        SetValue(doc, key->path, valueName, type, std::move(bytes));
        changed = true;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegCloseKey(HKEY key) {
    if (!key) return ERROR_INVALID_PARAMETER;
    if (key != HKEY_CURRENT_USER) delete key;
    return ERROR_SUCCESS;
}
