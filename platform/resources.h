// Compiled-in resources: tables of (type, id) -> bytes, looked up like module resources.
#pragma once
#include "platform/types.h"

struct ResourceEntry {
    uint16_t type;   // RT_RCDATA, RT_DIALOG (data is a DialogTemplate), RT_MENU (a MenuTemplate), ...
    uint16_t id;
    const void* data;
    uint32_t size;
};

struct ResourceTable {
    const ResourceEntry* entries;
    size_t count;
    uint16_t language;   // a LANGID, 0 for neutral
};

// Languages, as LANGIDs: the primary language in the low ten bits, the sublanguage above them.
using LANGID = WORD;
constexpr WORD LANG_NEUTRAL = 0x00;
constexpr WORD LANG_ENGLISH = 0x09;
constexpr WORD LANG_HEBREW = 0x0D;
constexpr WORD SUBLANG_DEFAULT = 0x01;
inline constexpr LANGID MAKELANGID(WORD primary, WORD sub) { return LANGID((sub << 10) | primary); }
inline constexpr WORD PRIMARYLANGID(LANGID id) { return WORD(id & 0x3FF); }

// The desktop's interface language: the first of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that names a
// language ("he" or "iw" is Hebrew; "C", "POSIX" and empty name none); English otherwise.
LANGID GetUserDefaultUILanguage();
// The language resources are looked up in; 0 sets the desktop's again. Returns the language now in use.
LANGID SetThreadUILanguage(LANGID language);
LANGID GetThreadUILanguage();

// The program's tables are registered at start-up (book, then interface resources); later tables win.
// A table holds the resources of one language; LANG_NEUTRAL tables serve every language that has no
// resource of its own under the same type and id.
void RegisterResourceTable(const ResourceEntry* entries, size_t count, LANGID language = LANG_NEUTRAL);
// Test seam: replaces every registered table by this one until called again with nullptr/0 (then the
// tables registered before come back).
void OverrideResourceTables(const ResourceEntry* entries, size_t count);

// The resource in the thread's interface language, else the neutral one.
HRSRC FindResourceW(HINSTANCE instance, LPCWSTR name, LPCWSTR type);
// The resource in the language given (its primary language), else the neutral one.
HRSRC FindResourceExW(HINSTANCE instance, LPCWSTR type, LPCWSTR name, LANGID language);
DWORD SizeofResource(HINSTANCE instance, HRSRC res);
HGLOBAL LoadResource(HINSTANCE instance, HRSRC res);   // the bytes themselves, valid for the program's life
const void* LockResource(HGLOBAL data);

// RT_STRING entries hold one string each: `data` points to its UTF-16 units and `size` is their count
// in bytes (no terminator). LoadStringW copies it (at most max - 1 units, terminated) and returns the
// units copied; with max 0 it stores a read-only pointer to the units in *buffer and returns their count.
// 0 when there is no such string.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int max);

// Texts the platform shows itself (the buttons of message boxes and dialogs, the close box's tip): from
// the program's string resources under these ids, in English when it has none.
constexpr UINT IDS_BUTTON_OK = 0xFF01;
constexpr UINT IDS_BUTTON_CANCEL = 0xFF02;
constexpr UINT IDS_BUTTON_YES = 0xFF03;
constexpr UINT IDS_BUTTON_NO = 0xFF04;
constexpr UINT IDS_CLOSE = 0xFF05;
constexpr UINT IDS_COMMAND_BAR = 0xFF06;   // its name for a screen reader

// RT_BITMAP and RT_ICON entries hold an XPM image: `data` points to the image's lines as a
// `const char* const[]` array (the array an .xpm file declares: values line, colours, pixel rows) and
// `size` is 0. LoadBitmapW and LoadIconW decode it; None pixels stay transparent when copied.
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
