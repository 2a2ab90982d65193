// Bitmap and icon resources: compiled-in XPM images (see resources.h) decoded into bitmaps.
#include <map>
#include "platform/drawing.h"

namespace {

HBITMAP LoadImageResource(HINSTANCE instance, LPCWSTR name, uintptr_t type) {
    HRSRC res = FindResourceW(instance, name, MAKEINTRESOURCEW(type));
    const void* data = res ? LockResource(LoadResource(instance, res)) : nullptr;
    if (!data) return nullptr;
    QImage image(static_cast<const char* const*>(data));
    if (image.isNull()) return nullptr;
    auto* o = new GdiObjectRec;
    o->kind = GdiKind::Bitmap;
    o->image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return o;
}

}   // namespace

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) { return LoadImageResource(instance, name, RT_BITMAP); }

// Icons are shared, as module icons are: one object per resource for the program's life, never deleted.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    static auto* loaded = new std::map<uintptr_t, HICON>;   // kept past exit: the icons live as long as the program
    auto key = reinterpret_cast<uintptr_t>(name);
    if (auto it = loaded->find(key); it != loaded->end()) return it->second;
    HICON icon = LoadImageResource(instance, name, RT_ICON);
    if (icon) {
        icon->stock = true;
        PlatformNoteIconImage(icon, icon->image);
    }
    (*loaded)[key] = icon;
    return icon;
}
