// The settings file's text (.reg export syntax, UTF-8) as a document and back, as functions on strings:
// nothing here touches disk.
#pragma once
#include <string>
#include <vector>

#include "platform/registry.h"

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

// The file as a list of items, each keeping its exact text.
struct RegDoc {
    std::vector<RegItem> items;
};

// Parses the file's text into the document. A line that cannot be read (or a value whose lines cannot)
// is left out and counted, and everything else is kept: returns how many were left out.
int ParseSettingsText(const std::string& content, RegDoc* doc);
// The document's text, as the file holds it.
std::string SettingsText(const RegDoc& doc);

// Key and value names compare without regard to (ASCII) case.
bool SameName(const std::u16string& a, const std::u16string& b);
bool SamePath(const std::vector<std::u16string>& a, const std::vector<std::u16string>& b);
// A name must fit on one line of the file.
bool IsWritableName(const std::u16string& s);
// A key path ("A\B") into its components; false when one is empty or cannot be written.
bool SplitKeyPath(const std::u16string& text, std::vector<std::u16string>* out);

bool KeyExists(const RegDoc& doc, const std::vector<std::u16string>& path);
// The last entry of the value in the key's sections (later entries win, as on import), or -1.
int FindValue(const RegDoc& doc, const std::vector<std::u16string>& path, const std::u16string& name);
// The index of the key's last section, appending one when the key has none.
size_t EnsureSection(RegDoc& doc, const std::vector<std::u16string>& path);
// Sets the value; false when it already held exactly this (its text then stays as it is).
bool SetValue(RegDoc& doc, const std::vector<std::u16string>& path, const std::u16string& name, DWORD type,
              std::vector<BYTE> data);

// The value in effect for each key and name, one line each in the order of the document: the key path and
// the name as hex UTF-16 units (ASCII letters folded to lower case), the type, the data in hex.
std::string DumpSettings(const RegDoc& doc);
