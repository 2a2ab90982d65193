// Compiled-in resource tables, searched newest first.
#include "platform/resources.h"
#include <vector>

static std::vector<ResourceTable> g_tables;
static std::vector<ResourceTable> g_saved;
static bool g_overridden = false;

void RegisterResourceTable(const ResourceEntry* entries, size_t count) {
    g_tables.push_back({entries, count});
}

void OverrideResourceTables(const ResourceEntry* entries, size_t count) {
    if (entries) {
        if (!g_overridden) g_saved = g_tables;
        g_overridden = true;
        g_tables.assign(1, ResourceTable{entries, count});
    } else if (g_overridden) {
        g_tables = g_saved;
        g_overridden = false;
    }
}

HRSRC FindResourceW(HINSTANCE, LPCWSTR name, LPCWSTR type) {
    if (!IS_INTRESOURCE(name) || !IS_INTRESOURCE(type)) return nullptr;   // only numeric ids exist here
    auto id = uint16_t(reinterpret_cast<uintptr_t>(name));
    auto kind = uint16_t(reinterpret_cast<uintptr_t>(type));
    for (auto t = g_tables.rbegin(); t != g_tables.rend(); ++t)
        for (size_t i = 0; i < t->count; ++i)
            if (t->entries[i].id == id && t->entries[i].type == kind) return &t->entries[i];
    return nullptr;
}

DWORD SizeofResource(HINSTANCE, HRSRC res) { return res ? res->size : 0; }
HGLOBAL LoadResource(HINSTANCE, HRSRC res) { return res ? res->data : nullptr; }
const void* LockResource(HGLOBAL data) { return data; }
