// The reading view record, its line table and its cache of font variants.
#include "view/view.h"
#include "core/palette.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kLineTableStep = 128;
constexpr int kMaxLineCapacity = 0xFFFF;
// Small text (the aliyot's names, which a reader scans for) is as tall as the text up to this height and
// three quarters of it above, where that is taller still: a quarter less of a small size is unreadable.
constexpr int32_t kSmallTextFloor = 24;

// Height of a variant's font from the view's setting: larger for Large, smaller for Small.
LONG VariantHeight(int32_t height, uint8_t key) {
    // Height 0 means no size was set, so each variant then falls back to a fixed size. Small text
    // is three quarters of the view's height, but never shorter than the floor. Height 40 has a
    // floor of 24, and three quarters of 40 is taller, so that wins. Height 20 has a floor of 20,
    // which beats its three quarters. Negative heights keep their sign through the max.
    if (key & StyleLarge) return height ? ScaledFontHeight(height, 5, 4) : 20;
    if (key & StyleSmall) {
        if (!height) return 14;
        const LONG small = ScaledFontHeight(height, 6, 8);
        const LONG floor = height > 0 ? std::min(height, kSmallTextFloor) : std::max(height, -kSmallTextFloor);
        return std::abs(small) >= std::abs(floor) ? small : floor;
    }
    return height;
}

}   // namespace

ReadingView* CreateView(HDC dc, const RECT* rect, const FontSettings* font, int capacity) {
    if (!dc) return nullptr;
    // calloc leaves every pointer null and every count zero, so FreeView can take a view whose
    // line table failed to allocate.
    auto* view = static_cast<ReadingView*>(calloc(1, sizeof(ReadingView)));
    if (!view) return nullptr;
    view->Dc = dc;
    if (font) view->Font = *font;
    if (rect) view->TextArea = TextAreaOf(*rect);
    if (capacity > 0) {
        // The cap leaves room for one GrowLineTable step under kMaxLineCapacity. For example,
        // 70000 becomes 65407.
        if (capacity > kMaxLineCapacity - kLineTableStep) capacity = kMaxLineCapacity - kLineTableStep;
        // The extra row holds the Style 0 terminator that ends the table.
        view->Lines = static_cast<LineEntry*>(malloc((size_t(capacity) + 1) * sizeof(LineEntry)));
        // If this fails, the view is still returned, with no table and LineCapacity 0.
        if (view->Lines) {
            view->Lines[0] = LineEntry{};
            view->LineCapacity = uint16_t(capacity);
        }
    }
    return view;
}

void FreeView(ReadingView* view, int releaseSelf) {
    if (!view) return;
    free(view->Text);
    view->Text = nullptr;
    free(view->Lines);
    view->Lines = nullptr;
    view->LineCapacity = 0;
    view->LineCount = 0;
    // This releases each variant's GDI font while the records still exist; the loop below then
    // frees the records themselves.
    SetViewFont(view, nullptr);
    for (FontVariant* v = view->Variants; v;) {
        FontVariant* next = v->Next;
        free(v);
        v = next;
    }
    view->Variants = nullptr;
    // Widths pointed into a record freed above. The Dc is left for its owner.
    view->Widths = nullptr;
    if (releaseSelf) free(view);
}

int ResizeView(ReadingView* view, int width, int height) {
    if (!view) return ViewMissing;
    if (width <= 0 || height <= 0) return ViewBadSize;
    view->TextArea.Width = width;
    view->TextArea.Height = height;
    // The result is the relayout's status, and the top place stays where it was.
    return RelayoutKeepingPlace(view);
}

int SetViewFont(ReadingView* view, const FontSettings* font) {
    if (!view) return ViewMissing;
    if (!font) {
        // Without settings, only the fonts go. The records stay listed with no font, and
        // SelectVariant passes over them.
        for (FontVariant* v = view->Variants; v; v = v->Next) {
            if (v->Font) DeleteObject(v->Font);
            v->Font = nullptr;
            MarkWidthTableUnbuilt(&v->Widths);
        }
        return 0;
    }
    view->Font = *font;
    // Every cached variant is rebuilt from the new settings, keeping its key.
    for (FontVariant* v = view->Variants; v; v = v->Next) {
        if (v->Font) DeleteObject(v->Font);
        CreateVariantFont(view, v, v->Key);
    }
    // A failed relayout gives 1; otherwise the result is a full erasing paint.
    if (RelayoutKeepingPlace(view) != ViewOk) return 1;
    return PaintView(view, 1);
}

void CreateVariantFont(ReadingView* view, FontVariant* variant, uint8_t key) {
    LOGFONTW request{};
    int i = 0;
    // At most LF_FACESIZE - 1 characters are copied, so the terminator below always fits.
    for (; i < LF_FACESIZE - 1 && view->Font.FaceName[i]; i++) request.lfFaceName[i] = view->Font.FaceName[i];
    request.lfFaceName[i] = 0;
    request.lfHeight = VariantHeight(view->Font.Height, key);
    request.lfWeight = (key & StyleBold) ? FW_BOLD : FW_NORMAL;
    // With no face chosen, ask for one that has Hebrew rather than whatever the default is.
    request.lfCharSet = request.lfFaceName[0] ? ANSI_CHARSET : HEBREW_CHARSET;
    variant->Font = CreateFontIndirectW(&request);
    // The widths measured the old font, so they must be built again.
    MarkWidthTableUnbuilt(&variant->Widths);
}

HGDIOBJ SelectVariant(ReadingView* view, int style) {
    if (!view) return nullptr;
    // Only the key bits pick the variant; the colour bits above them are read further down.
    const uint8_t key = uint8_t(style & StyleKeyMask);
    FontVariant* variant = view->Variants;
    while (variant && !(variant->Key == key && variant->Font)) variant = variant->Next;
    bool created = false;
    if (!variant) {
        variant = static_cast<FontVariant*>(calloc(1, sizeof(FontVariant)));
        if (variant) {
            variant->Key = key;
            // A new record goes at the head of the list, so Variants stays newest first.
            variant->Next = view->Variants;
            view->Variants = variant;
            CreateVariantFont(view, variant, key);
            created = true;
        } else {
            // No memory for a record: make do with any font the view has, keeping its widths.
            variant = view->Variants;
            while (variant && !variant->Font) variant = variant->Next;
        }
    }
    // Either of these bits makes the call set the text colour. The Title colour is used only for
    // keys that are both large and bold.
    if (style & 0x300) {
        const bool blue = (key & (StyleLarge | StyleBold)) == (StyleLarge | StyleBold);
        SetTextColor(view->Dc, blue ? Colours().Title : Colours().Text);
    }
    if (!variant || !variant->Font) {
        // Nothing to select: the DC keeps its font, and the caller's select-back changes nothing.
        return nullptr;
    }
    HGDIOBJ previous = SelectObject(view->Dc, variant->Font);
    view->Widths = &variant->Widths;
    // BuildWidthTable is told whether this record was just made.
    BuildWidthTable(view->Dc, &variant->Widths, created ? 1 : 0);
    return previous;
}

TEXTMETRICW PlainTextMetrics(ReadingView* view) {
    // Style 1 is a key with no colour bits, so the DC's text colour is left alone.
    HGDIOBJ previous = SelectVariant(view, 1);
    TEXTMETRICW tm{};
    GetTextMetricsW(view->Dc, &tm);
    // The old font is put back only when a variant was really selected.
    if (previous) SelectObject(view->Dc, previous);
    return tm;
}

int AverageLetterWidth(ReadingView* view) {
    HGDIOBJ previous = SelectVariant(view, BodyStyle);
    int sum = 0, count = 0;
    if (view && view->Widths)
        for (uint8_t code = kFirstLetterCode; code <= LetterCode(u'\u05EA'); ++code, ++count)
            sum += CodeAdvance(view->Widths, code);
    if (previous) SelectObject(view->Dc, previous);
    // The mean is rounded to the nearest pixel. For example, a sum of 270 over 27 letters gives
    // (270 + 13) / 27 = 10. With no width table the result is 0.
    return count ? (sum + count / 2) / count : 0;
}

int GrowLineTable(ReadingView* view, int index) {
    const int capacity = view->LineCapacity;
    LineEntry* grown = nullptr;
    // Each step adds 128 rows plus the terminator row; 256 becomes 384, allocated as 385 rows.
    if (capacity + kLineTableStep <= kMaxLineCapacity)
        grown = static_cast<LineEntry*>(malloc((size_t(capacity) + kLineTableStep + 1) * sizeof(LineEntry)));
    if (!grown) {
        // When the table can't grow, a terminator is written at index, so the table ends where the
        // layout stopped.
        if (view->Lines) view->Lines[index] = LineEntry{};
        return ViewNoMemory;
    }
    if (view->Lines) memcpy(grown, view->Lines, size_t(capacity) * sizeof(LineEntry));
    free(view->Lines);
    view->Lines = grown;
    view->LineCapacity = uint16_t(capacity + kLineTableStep);
    return 0;
}

void FillTextArea(HDC dc, const TextAreaRec* area, COLORREF colour) {
    // TextAreaRec holds a width and height, which become right and bottom edges here.
    RECT r{area->Left, area->Top, area->Left + area->Width, area->Top + area->Height};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}
