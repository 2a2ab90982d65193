// The interface resources: dialog templates, the menu, bitmaps and the icon.
#include "resources/tables.h"

const ResourceEntry kInterfaceResources[] = {
    {0, 0, nullptr, 0},   // placeholder row; real entries are added with their resources
};
const size_t kInterfaceResourceCount = 0;

void RegisterProgramResources() {
    RegisterResourceTable(kBookResources, kBookResourceCount);
    RegisterResourceTable(kInterfaceResources, kInterfaceResourceCount);
}
