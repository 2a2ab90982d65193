// The outline view: layout of a table-of-contents stream into lines, its fonts, and the collapsible tree.
#include "book/outline.h"
#include "core/palette.h"
#include <cstdlib>
#include <cstring>
#include "core/settings.h"
#include "text/glyphs.h"

// The line table grows by this many rows at a time; every table holds capacity + 1 rows so a
// zeroed end line always fits after the last laid-out line.
constexpr uint16_t kLineTableStep = 128;

// A zero style marks the end line that closes the table, so walks over lines stop there without
// LineCount.
static bool IsEndLine(const OutlineLine& line) { return line.Style == 0; }
static bool IsShown(const OutlineLine& line) { return (line.Style & TocShown) != 0; }

// Lines are placed from the right edge leftward, so the indent is the gap between the area's right
// edge and the line's right end. For example, Left 10, Width 300, X 200, line width 60: 310 − 200
// − 60 = 50.
int32_t OutlineIndent(const OutlineView* view, const OutlineLine* line) {
    // X is kept in 16 bits; so is the indent, which undoes any wrap of X in a view narrower than a glyph.
    return uint16_t(view->TextArea.Left + view->TextArea.Width - line->X - line->Width);
}

// Returns nullptr only without a DC or memory for the view; if the line table cannot be had, Lines
// stays null and LayoutOutline allocates one later. Row 0 is zeroed so a new view reads as empty.
OutlineView* CreateOutlineView(HDC dc, const RECT* rect, const FontSettings* font, uint16_t capacity) {
    if (!dc) return nullptr;
    auto* view = static_cast<OutlineView*>(SafeAlloc(sizeof(OutlineView)));
    if (!view) return nullptr;
    memset(view, 0, sizeof *view);
    view->SelectedLine = -1;
    view->Dc = dc;
    if (font) view->Font = *font;
    if (rect) view->TextArea = TextAreaOf(*rect);
    if (capacity) {
        view->Lines = static_cast<OutlineLine*>(SafeAlloc((capacity + 1u) * sizeof(OutlineLine)));
        if (view->Lines) {
            memset(&view->Lines[0], 0, sizeof(OutlineLine));
            view->LineCapacity = capacity;
        }
    }
    return view;
}

static HFONT CreateOutlineFont(const OutlineView* view, uint8_t key) {
    LOGFONTW request;
    memset(&request, 0, sizeof request);
    memcpy(request.lfFaceName, view->Font.FaceName, sizeof request.lfFaceName);
    // The copy may carry no terminator, so the last slot is forced to zero.
    request.lfFaceName[LF_FACESIZE - 1] = 0;
    int32_t height = view->Font.Height;
    // Bit 0x04 wins over 0x02; a zero height in the settings gives the fixed 20 or 14 instead of a
    // scaled one.
    if (key & 0x04) height = height ? ScaledFontHeight(height, 5, 4) : 20;
    else if (key & 0x02) height = height ? ScaledFontHeight(height, 6, 8) : 14;
    request.lfHeight = height;
    request.lfWeight = (key & 0x08) ? FW_BOLD : FW_NORMAL;
    return CreateFontIndirectW(&request);
}

// Fonts are cached per style key in a list, newest first. A node whose font could not be made is
// passed over by the search, so a later call adds a fresh node and tries again. The previously
// selected font is returned so the caller can put it back.
HFONT SelectOutlineVariant(OutlineView* view, uint32_t key) {
    if (!view) return nullptr;
    uint8_t variantKey = key & TocKeyMask;
    OutlineVariant* variant = view->Variants;
    while (variant && !(variant->Key == variantKey && variant->Font)) variant = variant->Next;
    if (!variant) {
        variant = static_cast<OutlineVariant*>(SafeAlloc(sizeof(OutlineVariant)));
        if (!variant) return nullptr;
        variant->Key = variantKey;
        variant->Font = CreateOutlineFont(view, variantKey);
        variant->Next = view->Variants;
        view->Variants = variant;
    }
    // Bit 0x100 also sets the text colour: OutlineBook when both 0x08 and 0x04 are set, the plain
    // text colour otherwise.
    if (key & 0x100) SetTextColor(view->Dc, (variantKey & 0x0C) == 0x0C ? Colours().OutlineBook : Colours().Text);
    // Nothing is selected without a font; callers then have nothing to select back.
    return variant->Font ? SelectObject(view->Dc, variant->Font) : nullptr;
}

static int32_t CurrentLineHeight(HDC dc) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    return metrics.tmHeight;
}

static bool GrowOutlineLines(OutlineView* view) {
    uint32_t capacity = view->LineCapacity + uint32_t(kLineTableStep);
    if (capacity >= 0xFFFF) return false;   // line indexes and counts are 16-bit
    auto* lines = static_cast<OutlineLine*>(SafeAlloc((capacity + 1) * sizeof(OutlineLine)));
    if (!lines) return false;
    // Only the LineCapacity rows are copied; the spare row is always rewritten as the end line
    // after layout.
    memcpy(lines, view->Lines, view->LineCapacity * sizeof(OutlineLine));
    free(view->Lines);
    view->Lines = lines;
    view->LineCapacity = uint16_t(capacity);
    return true;
}

// Breaks one record into lines from index on; returns the status and advances index.
static uint16_t LayoutRecord(OutlineView* view, const uint8_t* text, uint32_t recordOffset, int32_t indent,
                             int32_t lineHeight, uint32_t& index) {
    const uint8_t* record = text + recordOffset;
    // The record's text starts 4 bytes in (textOffset below), and stored line offsets point back
    // into that stored text.
    const uint32_t length = uint32_t(strlen(reinterpret_cast<const char*>(TocText(record))));
    const uint32_t textOffset = recordOffset + 4;
    // Lines are broken on a reversed copy: the first line takes the end of the stored text.
    auto* reversed = static_cast<uint8_t*>(SafeAlloc(length + 1));
    if (!reversed) return OutlineNoMemory;
    for (uint32_t i = 0; i < length; ++i) reversed[i] = TocText(record)[length - 1 - i];
    reversed[length] = 0;

    const int32_t right = view->TextArea.Left + view->TextArea.Width;
    uint16_t status = OutlineDone;
    uint32_t position = 0;
    for (;;) {
        while (position < length && reversed[position] == ' ') ++position;
        if (position >= length) break;
        // Growing at index == LineCapacity keeps the spare row free for the end line.
        if (index >= view->LineCapacity && !GrowOutlineLines(view)) {
            status = OutlineNoMemory;
            break;
        }
        const uint32_t rest = length - position;
        int32_t width = view->TextArea.Width - indent;
        int32_t count = int32_t(rest);
        MeasureText(view->Dc, reversed + position, &width, &count);
        uint32_t taken = count > 0 ? uint32_t(count) : 0;
        if (taken == 0) {
            // Not one byte fits: the line takes one anyway, so the layout moves on.
            taken = 1;
            width = INT32_MAX;
            count = 1;
            MeasureText(view->Dc, reversed + position, &width, &count);
            if (count < 1) width = 0;
        } else if (taken < rest && reversed[position + taken] != ' ') {
            // The fit ends inside a word: break at the last space before it, never at the line's start.
            uint32_t space = taken - 1;
            while (space >= 1 && reversed[position + space] != ' ') --space;
            if (space >= 1) {
                taken = space;
                count = int32_t(space);
                MeasureText(view->Dc, reversed + position, &width, &count);
            }
        }
        OutlineLine& line = view->Lines[index];
        // Maps the reversed span back to stored order. For example, length 10, position 0, taken 4
        // covers stored bytes 6..9, so Offset = textOffset + 6 and Count = 4.
        line.Offset = uint16_t(textOffset + length - position - taken);
        line.Count = uint16_t(taken);
        line.Width = uint16_t(width);
        line.Height = uint16_t(lineHeight);
        line.EntryWord = TocEntryWord(record);
        // Right-aligned: X is the right edge less the indent and the measured width.
        line.X = uint16_t(right - indent - width);
        line.Style = TocStyle(record);
        // Lines keep the record's style, so a record that is shown adds each of its lines to
        // ShownCount.
        if (line.Style & TocShown) ++view->ShownCount;
        ++index;
        position += taken;
    }
    free(reversed);
    return status;
}

// On success, the view takes ownership of text and frees the stream it held before, unless it is
// the same one, as with ResizeOutline. On failure, text is not taken. Fonts are switched only when
// the style key changes between records, and the DC's original font is restored at the end.
uint16_t LayoutOutline(OutlineView* view, uint8_t* text) {
    if (!view) return OutlineNoView;
    view->ShownCount = 0;
    view->MaxFirstLine = 0;
    view->SelectedLine = -1;   // line numbers change with a layout (see MarkSelection)
    if (!text) return OutlineNoText;
    // A stream whose first record has a zero at offset 2 or 4 is refused before any line is
    // touched.
    if (text[2] == 0 || text[4] == 0) return OutlineMalformed;
    if (!view->Lines || view->LineCapacity == 0) {
        free(view->Lines);
        view->LineCapacity = 0;
        view->Lines = static_cast<OutlineLine*>(SafeAlloc((kLineTableStep + 1u) * sizeof(OutlineLine)));
        if (!view->Lines) return OutlineNoMemory;
        view->LineCapacity = kLineTableStep;
    }

    HFONT previous = SelectOutlineVariant(view, 1);
    int32_t lineHeight = CurrentLineHeight(view->Dc);
    uint8_t lastKey = 1;
    uint32_t index = 0;
    uint16_t status = OutlineDone;
    for (uint32_t offset = 0; !IsTocEnd(text + offset);) {
        const uint8_t* record = text + offset;
        int32_t indent = int32_t(TocIndentLevel(record) * TocIndentPixels);
        uint8_t key = TocStyle(record) & TocKeyMask;
        if (key != lastKey) {
            HFONT before = SelectOutlineVariant(view, key);
            // previous is set here only if the first selection gave nothing back.
            if (!previous) previous = before;
            lineHeight = CurrentLineHeight(view->Dc);
            lastKey = key;
        }
        // An indent as wide as the area would leave no room for text, so such a record is laid out
        // unindented.
        if (indent >= view->TextArea.Width) indent = 0;
        status = LayoutRecord(view, text, offset, indent, lineHeight, index);
        if (status != OutlineDone) break;
        offset += uint32_t(NextTocRecord(record) - record);
    }
    // Written even after a failure, so walks that stop at the end line stay inside the table.
    memset(&view->Lines[index], 0, sizeof(OutlineLine));
    if (status == OutlineDone) {
        view->LineCount = uint16_t(index);
        if (view->Text != text) free(view->Text);   // the view owns one stream at a time
        view->Text = text;
        UpdateOutlineMaxFirst(view);
    }
    if (previous) SelectObject(view->Dc, previous);
    return status;
}

// The stored stream is laid out again for the new size; since it is the view's own Text,
// LayoutOutline does not free it.
uint16_t ResizeOutline(OutlineView* view, int32_t width, int32_t height) {
    if (!view) return OutlineNoView;
    view->TextArea.Width = width;
    view->TextArea.Height = height;
    return LayoutOutline(view, view->Text);
}

int32_t UpdateOutlineMaxFirst(OutlineView* view) {
    if (!view || !view->Lines || view->ShownCount == 0 || view->LineCount == 0) return -1;
    // Count the shown lines of a full last page, walking up from the bottom.
    int32_t remaining = int16_t(view->TextArea.Height);
    int32_t count = 0;
    for (int32_t i = view->LineCount - 1; i >= 0; --i) {
        const OutlineLine& line = view->Lines[i];
        if (remaining < line.Height) break;
        if (IsShown(line)) {
            remaining -= line.Height;
            ++count;
        }
    }
    if (remaining < 0) --count;
    view->MaxFirstLine = uint16_t(view->ShownCount - count);
    return view->MaxFirstLine;
}

void DestroyOutlineView(OutlineView* view) {
    if (!view) return;
    free(view->Text);
    free(view->Lines);
    for (OutlineVariant* variant = view->Variants; variant;) {
        OutlineVariant* next = variant->Next;
        if (variant->Font) DeleteObject(variant->Font);
        free(variant);
        variant = next;
    }
    free(view);
}

// `line` may be any line of a wrapped header, and must be a laid-out line, since nothing is
// checked. Collapsing hides every deeper line below it; expanding shows only the lines at the
// first child's indent, so deeper levels come back hidden. The walk stops at the first line
// shallower than that child, a sibling or an outer entry. Returns the header's id negated.
int32_t ToggleSection(OutlineView* view, uint32_t line) {
    OutlineLine* lines = view->Lines;
    // A header whose text wraps is one record over several lines: all of them are the header, which
    // stays as it is, and its children start below the last of them.
    const uint16_t word = lines[line].EntryWord;
    uint32_t header = line;
    while (header > 0 && lines[header - 1].EntryWord == word) --header;
    uint32_t after = line + 1;
    while (!IsEndLine(lines[after]) && lines[after].EntryWord == word) ++after;
    const uint16_t id = word & TocIdMask;
    const bool collapsing = (lines[header].Style & TocExpanded) != 0;
    const uint16_t shownBefore = view->ShownCount;
    for (uint32_t p = header; p < after; ++p) lines[p].Style ^= TocExpanded;
    // Children lie deeper than the header; a header without any has nothing to show or hide.
    const int32_t childIndent = OutlineIndent(view, &lines[after]);
    if (!IsEndLine(lines[after]) && childIndent > OutlineIndent(view, &lines[header])) {
        for (uint32_t p = after; !IsEndLine(lines[p]); ++p) {
            const int32_t indent = OutlineIndent(view, &lines[p]);
            if (indent < childIndent) break;
            if (collapsing) {
                if (IsShown(lines[p])) {
                    lines[p].Style &= uint8_t(~TocShown);
                    --view->ShownCount;
                }
            } else if (indent == childIndent && !IsShown(lines[p])) {
                lines[p].Style |= TocShown;
                ++view->ShownCount;
            }
        }
    }
    // Scrolling limits are recomputed only when visibility changed; the outline is repainted
    // either way.
    if (view->ShownCount != shownBefore) UpdateOutlineMaxFirst(view);
    PaintOutline(view, true);
    return -int32_t(id);
}

// step is +1 or −1, walking from `line` over neighbouring lines of the same record. A section
// newly shown here is shown closed; lines already shown keep their expansion.
void ShowEntryLines(OutlineView* view, uint32_t line, int step) {
    OutlineLine* lines = view->Lines;
    const uint16_t word = lines[line].EntryWord;
    for (int64_t i = line; i >= 0 && i < view->LineCount && !IsEndLine(lines[i]) && lines[i].EntryWord == word;
         i += step) {
        if (IsShown(lines[i])) continue;
        lines[i].Style |= TocShown;
        ++view->ShownCount;
        if (word & TocSection) lines[i].Style &= uint8_t(~TocExpanded);
    }
}

// The line of a chapter's entry (not a section's), or the end line when the outline has none.
static uint32_t ChapterEntryLine(const OutlineView* view, uint16_t chapter) {
    const OutlineLine* lines = view->Lines;
    uint32_t entry = 0;
    while (!IsEndLine(lines[entry]) &&
           ((lines[entry].EntryWord & TocSection) || (lines[entry].EntryWord & TocIdMask) != chapter))
        ++entry;
    return entry;
}

// Does nothing when the chapter's entry is missing or already shown. Otherwise it shows the entry,
// the record right after it, and each enclosing header. Headers shown this way that are sections
// come out closed, and their other children stay hidden.
void ExpandToChapter(OutlineView* view, uint16_t chapter) {
    if (!view || !view->Text || !view->Lines || chapter == 0) return;
    OutlineLine* lines = view->Lines;
    const uint32_t entry = ChapterEntryLine(view, chapter);
    if (IsEndLine(lines[entry]) || IsShown(lines[entry])) return;

    ShowEntryLines(view, entry, +1);
    uint32_t after = entry;
    while (!IsEndLine(lines[after]) && lines[after].EntryWord == lines[entry].EntryWord) ++after;
    if (!IsEndLine(lines[after])) ShowEntryLines(view, after, +1);

    // Each header above the chapter, nearest first, is the first line back with a smaller indent.
    int32_t minIndent = OutlineIndent(view, &lines[entry]);
    // Walking up, each line shallower than any met so far is the next enclosing header; starting
    // at the entry itself adds nothing, as its indent equals minIndent.
    for (int64_t i = entry; i >= 0; --i) {
        int32_t indent = OutlineIndent(view, &lines[i]);
        if (indent < minIndent) {
            minIndent = indent;
            ShowEntryLines(view, uint32_t(i), -1);
        }
    }
    UpdateOutlineMaxFirst(view);
}

// Opens a header (every line of it) and shows its children; sections among them stay closed.
static void OpenHeader(OutlineView* view, uint32_t line) {
    OutlineLine* lines = view->Lines;
    const uint16_t word = lines[line].EntryWord;
    uint32_t after = line;
    while (line > 0 && lines[line - 1].EntryWord == word) --line;
    ShowEntryLines(view, line, +1);
    for (uint32_t p = line; !IsEndLine(lines[p]) && lines[p].EntryWord == word; ++p) {
        lines[p].Style |= TocExpanded;
        after = p + 1;
    }
    if (IsEndLine(lines[after])) return;
    const int32_t childIndent = OutlineIndent(view, &lines[after]);
    // A next line no deeper than the header is a sibling or an outer entry, so the header has no
    // children to show.
    if (childIndent <= OutlineIndent(view, &lines[line])) return;
    for (uint32_t p = after; !IsEndLine(lines[p]); ++p) {
        const int32_t indent = OutlineIndent(view, &lines[p]);
        if (indent < childIndent) break;
        if (indent == childIndent && !IsShown(lines[p])) ShowEntryLines(view, p, +1);
    }
}

// Unlike ExpandToChapter, each enclosing header is opened with all its direct children shown, and
// this runs even when the entry is already visible. Only the 16 nearest headers are collected, so
// any above them are left as they are.
void OpenOutlineAt(OutlineView* view, uint16_t chapter) {
    if (!view || !view->Text || !view->Lines || chapter == 0) return;
    OutlineLine* lines = view->Lines;
    const uint32_t entry = ChapterEntryLine(view, chapter);
    if (IsEndLine(lines[entry])) return;
    // The headers above the entry, nearest first; opened from the outermost in, so each shows its children.
    uint32_t headers[16];
    int count = 0;
    int32_t minIndent = OutlineIndent(view, &lines[entry]);
    for (int64_t i = entry; i >= 0 && count < 16; --i) {
        const int32_t indent = OutlineIndent(view, &lines[i]);
        if (indent < minIndent) {
            minIndent = indent;
            headers[count++] = uint32_t(i);
        }
    }
    while (count > 0) OpenHeader(view, headers[--count]);
    UpdateOutlineMaxFirst(view);
}

// Two passes: one counts, one fills a malloc'd array the caller frees. Each run of shown lines of
// one record gives one pair, so a wrapped entry is saved once. The array ends with {0, 0}. Returns
// nullptr when nothing is shown.
ExpansionPair* SaveExpansion(const OutlineView* view) {
    if (!view || !view->Text || !view->Lines) return nullptr;
    size_t pairs = 0;
    uint16_t previous = 0;
    for (const OutlineLine* line = view->Lines; !IsEndLine(*line); ++line)
        if (IsShown(*line) && line->EntryWord != previous) {
            ++pairs;
            previous = line->EntryWord;
        }
    if (pairs == 0) return nullptr;
    auto* snapshot = static_cast<ExpansionPair*>(malloc((pairs + 1) * sizeof(ExpansionPair)));
    if (!snapshot) return nullptr;
    ExpansionPair* out = snapshot;
    previous = 0;
    for (const OutlineLine* line = view->Lines; !IsEndLine(*line); ++line)
        if (IsShown(*line) && line->EntryWord != previous) {
            *out++ = {line->EntryWord, uint16_t(line->Style & TocExpanded)};
            previous = line->EntryWord;
        }
    *out = {0, 0};
    return snapshot;
}

// Only sets TocShown, and TocExpanded where saved, leaving other lines' flags untouched, so it is
// meant for a freshly laid-out outline. ShownCount rises only for lines not yet shown. Returns 0,
// or −1 without a laid-out view or snapshot.
int RestoreExpansion(OutlineView* view, const ExpansionPair* snapshot) {
    if (!view || !view->Text || !view->Lines || !snapshot) return -1;
    OutlineLine* lines = view->Lines;
    // Pairs come in line order, so one position moves forward through the table.
    uint32_t position = 0;
    for (const ExpansionPair* pair = snapshot; pair->EntryWord; ++pair) {
        while (!IsEndLine(lines[position]) && lines[position].EntryWord != pair->EntryWord) ++position;
        if (IsEndLine(lines[position])) continue;
        for (;;) {
            if (!IsShown(lines[position])) ++view->ShownCount;
            lines[position].Style |= uint8_t(TocShown | (pair->Expanded & TocExpanded));
            // Every line of the wrapped record gets the same flags, stopping at the end line or
            // the next record.
            if (IsEndLine(lines[position + 1]) || lines[position + 1].EntryWord != pair->EntryWord) break;
            ++position;
        }
    }
    UpdateOutlineMaxFirst(view);
    return 0;
}
