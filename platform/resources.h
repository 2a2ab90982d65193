// Compiled-in resources: tables of (type, id) -> bytes, looked up like module resources.
#pragma once
#include "platform/types.h"

struct ResourceEntry {
    uint16_t type;          // RT_RCDATA, RT_DIALOG (data is a DialogTemplate), RT_MENU (a MenuTemplate), ...
    uint16_t id;
    const void* data;
    uint32_t size;
};

struct ResourceTable {
    const ResourceEntry* entries;
    size_t count;
};

// The program's tables are registered at start-up (book, then interface resources); later tables win.
void RegisterResourceTable(const ResourceEntry* entries, size_t count);
// Test seam: replaces every registered table by this one until called again with nullptr/0 (then the
// tables registered before come back).
void OverrideResourceTables(const ResourceEntry* entries, size_t count);

HRSRC FindResourceW(HINSTANCE instance, LPCWSTR name, LPCWSTR type);
DWORD SizeofResource(HINSTANCE instance, HRSRC res);
HGLOBAL LoadResource(HINSTANCE instance, HRSRC res);   // the bytes themselves, valid for the program's life
const void* LockResource(HGLOBAL data);

// RT_BITMAP and RT_ICON entries hold an XPM image: `data` points to the image's lines as a
// `const char* const[]` array (the array an .xpm file declares: values line, colours, pixel rows) and
// `size` is 0. LoadBitmapW and LoadIconW decode it; None pixels stay transparent when copied.
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
