// The settings file's text as a document and back, as functions on strings: the parser is tested and
// fuzzed without touching disk. Each item keeps its exact text, so lines this program does not know are
// written back as they were.
#include "platform/settingstext.h"

#include <cstdio>
#include <string>
#include <vector>

#include "platform/names.h"
#include "platform/utf8.h"

namespace {

constexpr const char* kHeader = "Windows Registry Editor Version 5.00";
constexpr const char16_t* kUserRoot = u"HKEY_CURRENT_USER";

// True when `prefix` is `path` itself or one of its ancestors.
bool IsPathPrefix(const std::vector<std::u16string>& prefix, const std::vector<std::u16string>& path) {
    if (prefix.size() > path.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (!SameName(prefix[i], path[i])) return false;
    return true;
}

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
            return FromUtf8Strict(raw, out);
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
    if (!FromUtf8Strict(inner, &path)) return false;
    size_t cut = path.find(u'\\');
    std::u16string root = path.substr(0, cut);
    if (root.empty()) return false;
    if (!SameName(root, kUserRoot)) return true;   // another root: kept as text, never matched
    item->userKey = true;
    return cut == std::u16string::npos || SplitKeyPath(path.substr(cut + 1), &item->path);
}

std::string QuoteText(const std::u16string& s) {
    std::string utf8;
    ToUtf8Strict(s.data(), s.size(), &utf8);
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
    return ToUtf8Strict(text->data(), text->size(), &ignored);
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

}   // namespace

// Key and value names compare without regard to (ASCII) case.
bool SameName(const std::u16string& a, const std::u16string& b) { return SameNameIgnoringCase(a, b); }

bool SamePath(const std::vector<std::u16string>& a, const std::vector<std::u16string>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameName(a[i], b[i])) return false;
    return true;
}

// A name must fit on one line of the file.
bool IsWritableName(const std::u16string& s) {
    for (char16_t c : s)
        if (c < 0x20) return false;
    std::string ignored;
    return ToUtf8Strict(s.data(), s.size(), &ignored);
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

// Parses the file's text into the document. A line that cannot be read (or a value whose lines cannot)
// is left out and counted, and everything else is kept: returns how many were left out.
int ParseSettingsText(const std::string& content, RegDoc* doc) {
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

std::string SettingsText(const RegDoc& doc) {
    std::string out = std::string(kHeader) + "\n";
    for (const RegItem& item : doc.items) out += item.text + "\n";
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
    ToUtf8Strict(full.data(), full.size(), &utf8);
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

std::string DumpSettings(const RegDoc& doc) {
    // The value in effect for each key and name: the last entry wins, as on import.
    struct Entry {
        std::vector<std::u16string> path;
        const RegItem* item;
    };
    std::vector<Entry> entries;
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
    std::string dump;
    for (const Entry& e : entries) {
        if (e.item->deleted) continue;
        std::u16string key;
        for (const auto& part : e.path) key += (key.empty() ? u"" : u"\\") + part;
        dump += folded(key) + " " + folded(e.item->name) + " " + std::to_string(e.item->type) + " ";
        char hex[4];
        for (BYTE b : e.item->data) {
            snprintf(hex, sizeof hex, "%02x", b);
            dump += hex;
        }
        dump += "\n";
    }
    return dump;
}
