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
#include "platform/names.h"
#include "platform/registry.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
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
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else return false;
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
    std::string text;                   // the item's lines as in the file, joined by '\n'
    bool userKey = false;               // Section: a key under HKEY_CURRENT_USER
    std::vector<std::u16string> path;   // Section: its components below the root
    std::u16string name;                // Value: empty for the default value (@)
    bool deleted = false;               // Value: "name"=-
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
        std::string token =
            TrimLeft(TrimRight(t.substr(start, end == std::string::npos ? std::string::npos : end - start)));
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

// A line that begins a new item, so it cannot be the continuation of a byte list.
bool StartsItem(const std::string& line) {
    std::string s = TrimLeft(line);
    return !s.empty() && (s[0] == '[' || s[0] == '"' || s[0] == '@');
}

// Parses the value line at lines[i] and its continuation lines; advances i past every line it took, also
// when the value turns out to be unreadable (its lines are then left out as one).
bool ParseValue(const std::vector<std::string>& lines, size_t& i, RegItem* item) {
    item->kind = ItemKind::Value;
    item->text = lines[i];
    std::string s = TrimRight(lines[i]);
    ++i;
    std::string rest;
    // A trailing backslash continues a byte list on the next line; a line that starts an item of its
    // own ends the list there, so a cut-off value does not swallow the value after it.
    bool cutOff = false;
    {
        std::string joined = s;
        while (!joined.empty() && joined.back() == '\\') {
            if (i >= lines.size() || StartsItem(lines[i])) {
                cutOff = true;
                break;
            }
            joined.pop_back();
            item->text += "\n" + lines[i];
            joined += TrimLeft(TrimRight(lines[i]));
            ++i;
        }
        s = joined;
    }
    if (cutOff) return false;
    size_t pos = 0;
    if (s[0] == '@') {
        pos = 1;
    } else if (!ParseQuoted(s, pos, &item->name)) {
        return false;
    }
    if (pos >= s.size() || s[pos] != '=') return false;
    rest = s.substr(pos + 1);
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

// Parses the file's text into the document. A line that cannot be read (or a value whose lines cannot)
// is left out and counted, and everything else is kept: returns how many were left out.
int ParseDocument(const std::string& content, RegDoc* doc) {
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
    if (i == lines.size()) return 0;   // an empty file is an empty registry
    int dropped = 0;
    if (TrimRight(lines[i]) == kHeader) ++i;
    else ++dropped;   // no header: what follows is still read
    bool inSection = false;
    while (i < lines.size()) {
        std::string s = TrimRight(lines[i]);
        RegItem item;
        if (s.empty() || TrimLeft(s)[0] == ';') {
            item.text = lines[i++];
        } else if (s[0] == '[') {
            item.text = lines[i++];
            // Values under a key that cannot be named have no key to go to: they are left out too.
            inSection = ParseSection(s, &item);
            if (!inSection) {
                ++dropped;
                continue;
            }
        } else if (s[0] == '"' || s[0] == '@') {
            if (!ParseValue(lines, i, &item) || !inSection) {
                ++dropped;
                continue;
            }
        } else {
            ++i;
            ++dropped;
            continue;
        }
        doc->items.push_back(std::move(item));
    }
    return dropped;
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
        uint32_t v =
            uint32_t(data[0]) | (uint32_t(data[1]) << 8) | (uint32_t(data[2]) << 16) | (uint32_t(data[3]) << 24);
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

// Sets the value; false when it already held exactly this (its text then stays as it is).
bool SetValue(RegDoc& doc, const std::vector<std::u16string>& path, const std::u16string& name, DWORD type,
              std::vector<BYTE> data) {
    int existing = FindValue(doc, path, name);
    if (existing >= 0) {
        const RegItem& old = doc.items[size_t(existing)];
        if (!old.deleted && old.type == type && old.data == data) return false;
    }
    RegItem item;
    item.kind = ItemKind::Value;
    item.name = existing >= 0 ? doc.items[size_t(existing)].name : name;   // the stored spelling stays
    item.type = type;
    item.text = FormatValue(item.name, type, data);
    item.data = std::move(data);
    if (existing >= 0) {
        doc.items[size_t(existing)] = std::move(item);
        return true;
    }
    // A new value goes after the last value of the key's section (before blank lines and comments).
    size_t section = EnsureSection(doc, path);
    size_t at = section + 1;
    for (size_t k = section + 1; k < doc.items.size() && doc.items[k].kind != ItemKind::Section; ++k)
        if (doc.items[k].kind == ItemKind::Value) at = k + 1;
    doc.items.insert(doc.items.begin() + long(at), std::move(item));
    return true;
}

// ---------------------------------------------------------------------------------------------------
// The file

constexpr off_t kMaxFileBytes = 1 << 20;   // larger is not a settings file of this program
constexpr int kLockWaitMs = 5000;          // a lock held longer than this is not a save in progress
constexpr int kReserveDescriptors = 3;     // lock, temporary file, folder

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

std::string Reason(int err) { return strerror(err); }

// Which file a path names: its link chain followed to the end, also when the end does not exist yet
// (a link that dangles names the file it will create). The folder is made canonical when it exists, so
// every link to one file locks and replaces it under the same names.
bool ResolveTarget(const std::string& configured, std::string* target, std::string* reason) {
    std::string p = configured;
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        if (hops == 40) {
            *reason = Reason(ELOOP);
            return false;
        }
        std::vector<char> buf(size_t(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
        ssize_t n = readlink(p.c_str(), buf.data(), buf.size());
        if (n <= 0 || size_t(n) >= buf.size()) {
            *reason = Reason(n < 0 ? errno : ENAMETOOLONG);
            return false;
        }
        std::string link(buf.data(), size_t(n));
        p = link[0] == '/' ? link : FolderOf(p) + "/" + link;
    }
    char* folder = realpath(FolderOf(p).c_str(), nullptr);
    if (folder) {
        std::string f = folder;
        free(folder);
        p = (f == "/" ? "" : f) + "/" + BaseName(p);
    }
    *target = p;
    return true;
}

// What identifies one version of the file: a replace makes a new inode, an edit in place a new size or time.
struct FileVersion {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
};

FileVersion VersionOf(const struct stat& st) { return FileVersion{true, st.st_dev, st.st_ino, st.st_size, st.st_mtim}; }

bool SameVersion(const FileVersion& a, const FileVersion& b) {
    if (a.exists != b.exists) return false;
    return !a.exists || (a.dev == b.dev && a.ino == b.ino && a.size == b.size && a.mtime.tv_sec == b.mtime.tv_sec &&
                         a.mtime.tv_nsec == b.mtime.tv_nsec);
}

FileVersion CurrentVersion(const std::string& target) {
    struct stat st {};
    if (lstat(target.c_str(), &st) != 0) return FileVersion{};
    FileVersion v = VersionOf(st);
    if (!S_ISREG(st.st_mode)) v.size = -1;   // never the version that was read
    return v;
}

enum class ReadResult { Missing, Read, Refused };

// Reads the file without ever blocking or following a link at its end: a FIFO, a device, a folder or a
// file over the limit is refused before a byte of it is read.
ReadResult ReadChecked(const std::string& target, std::string* out, FileVersion* version, std::string* reason) {
    out->clear();
    *version = FileVersion{};
    int fd = open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;   // no such file, nothing to keep
        *reason = Reason(errno);
        return ReadResult::Refused;
    }
    struct stat st {};
    ReadResult result = ReadResult::Read;
    if (fstat(fd, &st) != 0) {
        *reason = Reason(errno);
        result = ReadResult::Refused;
    } else if (!S_ISREG(st.st_mode)) {
        *reason = "it is not a regular file";
        result = ReadResult::Refused;
    } else if (st.st_size > kMaxFileBytes) {
        *reason = "it is larger than 1 MiB";
        result = ReadResult::Refused;
    }
    char buf[16384];
    while (result == ReadResult::Read) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *reason = Reason(errno);
            result = ReadResult::Refused;
        } else if (n == 0) {
            break;
        } else if (out->size() + size_t(n) > size_t(kMaxFileBytes)) {
            *reason = "it is larger than 1 MiB";   // it grew while it was read
            result = ReadResult::Refused;
        } else {
            out->append(buf, size_t(n));
        }
    }
    close(fd);
    if (result == ReadResult::Read) *version = VersionOf(st);
    else out->clear();
    return result;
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

std::string TempPrefix(const std::string& path) { return "." + BaseName(path) + ".tmp-"; }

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

bool ReplaceFile(const std::string& target, const std::string& text, FileVersion* written, std::string* reason) {
    std::string dir = FolderOf(target);
    std::string temp = dir + "/" + TempPrefix(target) + "XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        *reason = Reason(errno);
        return false;
    }
    struct stat st {};
    int err = 0;
    if (fchmod(fd, 0600) != 0 || !WriteAll(fd, text) || fsync(fd) != 0 || fstat(fd, &st) != 0) err = errno;
    if (close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && rename(temp.c_str(), target.c_str()) != 0) err = errno;
    if (err != 0) {
        unlink(temp.c_str());
        *reason = Reason(err);
        return false;
    }
    SyncFolder(dir);
    *written = VersionOf(st);
    return true;
}

// Keeps the text of a damaged file as <name>.damaged-<time>, never over an earlier copy. Empty when no
// copy could be made.
std::string KeepDamagedCopy(const std::string& target, const std::string& content) {
    char stamp[32];
    time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string base = target + ".damaged-" + stamp;
    for (int n = 1; n < 1000; ++n) {
        std::string copy = n == 1 ? base : base + "-" + std::to_string(n);
        int fd = open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return std::string();
        }
        bool ok = WriteAll(fd, content) && fsync(fd) == 0;
        ok = close(fd) == 0 && ok;
        if (!ok) {
            unlink(copy.c_str());
            return std::string();
        }
        SyncFolder(FolderOf(target));
        return copy;
    }
    return std::string();
}

// The advisory lock of one file, on <file>.lock beside it. Waits a bounded time: a program that holds
// the lock for longer must not freeze this one.
bool Lock(const std::string& target, int* fd, std::string* reason) {
    *fd = open((target + ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (*fd < 0) {
        *reason = Reason(errno);
        return false;
    }
    for (int waited = 0;; waited += 5) {
        if (flock(*fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) break;
        if (waited >= kLockWaitMs) {
            errno = 0;
            break;
        }
        usleep(5000);
    }
    *reason = errno ? Reason(errno) : "another program has held it locked for more than 5 seconds";
    close(*fd);
    *fd = -1;
    return false;
}

void Unlock(int fd) {
    if (fd >= 0) close(fd);   // closing releases the lock
}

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
    if (Utf8ToUtf16(utf8, &out)) return out;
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
    if (ParseDocument(content, doc) == 0) return true;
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
    if (!Lock(target, &lock, reason)) return false;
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
    if (ok) ok = ReplaceFile(target, SerializeDocument(merged ? fresh : g_store.doc), &written, reason);
    Unlock(lock);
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
    // The value in effect for each key and name: the last entry wins, as on import.
    struct Entry {
        std::vector<std::u16string> path;
        const RegItem* item;
    };
    std::vector<Entry> entries;
    const RegDoc& doc = Document();
    std::vector<std::u16string> path;
    bool inKey = false;
    for (const RegItem& item : doc.items) {
        if (item.kind == ItemKind::Section) {
            inKey = item.userKey;
            path = item.path;
            continue;
        }
        if (item.kind != ItemKind::Value || !inKey) continue;
        bool replaced = false;
        for (Entry& e : entries)
            if (SamePath(e.path, path) && SameName(e.item->name, item.name)) {
                e.item = &item;
                replaced = true;
            }
        if (!replaced) entries.push_back(Entry{path, &item});
    }
    // Names as hex UTF-16 units with ASCII letters folded, since they compare without regard to case.
    auto folded = [](const std::u16string& s) {
        std::string out;
        char unit[8];
        for (char16_t u : s) {
            snprintf(unit, sizeof unit, "%04x", unsigned(u >= u'A' && u <= u'Z' ? u + 32 : u));
            out += unit;
        }
        return out.empty() ? std::string("-") : out;
    };
    g_dump.clear();
    for (const Entry& e : entries) {
        if (e.item->deleted) continue;
        std::u16string key;
        for (const auto& part : e.path) key += (key.empty() ? u"" : u"\\") + part;
        g_dump += folded(key) + " " + folded(e.item->name) + " " + std::to_string(e.item->type) + " ";
        char hex[4];
        for (BYTE b : e.item->data) {
            snprintf(hex, sizeof hex, "%02x", b);
            g_dump += hex;
        }
        g_dump += "\n";
    }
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
