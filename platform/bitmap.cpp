// Bitmap and icon resources: compiled-in XPM images (see resources.h) decoded into bitmaps.
#include "platform/internal.h"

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

}  // namespace

HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) { return LoadImageResource(instance, name, RT_BITMAP); }

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) { return LoadImageResource(instance, name, RT_ICON); }
