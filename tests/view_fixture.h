// Shared by the glyph and reading view tests: the fixed-advance test face, a view on a canvas, and
// small chapters written by hand. Lower-case ASCII letters are the Hebrew letters in BookCode
// ('a' is alef, 'b' bet ...), so fixtures read as plain strings.
#pragma once
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "core/state.h"
#include "platform/platform.h"
#include "view/view.h"
#include "support.h"

namespace fixture {

// Advances of the test face: points 0 (in each encoding), space 4, hyphen and maqaf 6, everything else
// 10 (sof pasuq and paseq as ":" and "|"), so the letters are 10 and so is tmMaxCharWidth (the face's
// advance of "W").
inline int Advance(WCHAR u) {
    if (u == 0x05BE) return 6;
    if (u == 0x05C3 || u == 0x05C0) return 10;
    if (u >= 0x0591 && u <= 0x05C7) return 0;
    if (u >= 0xC0 && u <= 0xCB) return 0;   // points from 128
    if (u == 0x20) return 4;
    if (u == 0x2D) return 6;
    return 10;
}

inline void UseFixedFace(int cellHeight, int base = 1488) {
    SetFixedTestFontMetrics(cellHeight, Advance);
    AppState.Font = FontSettings{};
    for (int i = 0; kFixedTestFace[i]; i++) AppState.Font.FaceName[i] = kFixedTestFace[i];
    AppState.Font.Height = 0;
    AppState.Font.FontAsciiBase = base;
    AppState.Flags = 0;
}

// A chapter built record by record; Take() hands out a malloc'd copy ending as stored chapters do.
struct Chapter {
    std::vector<uint8_t> bytes;
    // Codes in stored order.
    Chapter& Stored(uint8_t style, uint8_t second, const std::string& codes) {
        bytes.push_back(style);
        bytes.push_back(second);
        bytes.insert(bytes.end(), codes.begin(), codes.end());
        bytes.push_back(0);
        return *this;
    }
    // Right-to-left text given in reading order; stored reversed (display order).
    Chapter& Rtl(uint8_t style, uint8_t second, const std::string& reading) {
        return Stored(style, second, std::string(reading.rbegin(), reading.rend()));
    }
    Chapter& Titles(const std::string& first = "abcd", const std::string& second = "efghi") {
        Rtl(FirstTitleStyle, 0, first);
        return Rtl(SecondTitleStyle, 0, second);
    }
    uint8_t* Take() const {
        auto* text = static_cast<uint8_t*>(malloc(bytes.size() + 4));
        if (!bytes.empty()) memcpy(text, bytes.data(), bytes.size());
        memset(text + bytes.size(), 0, 4);
        return text;
    }
    // Offset of the first code of the n-th record's text.
    uint16_t TextOffset(int n) const {
        size_t at = 0;
        for (int i = 0; i < n; i++) at += 2 + strlen(reinterpret_cast<const char*>(bytes.data() + at + 2)) + 1;
        return uint16_t(at + 2);
    }
};

// The stored codes of a row's measured part, and the same in reading order for right-to-left rows.
inline std::string RowCodes(const ReadingView* v, const LineEntry& row) {
    return std::string(reinterpret_cast<const char*>(v->Text) + row.Offset, row.Count);
}
inline std::string RowReading(const ReadingView* v, const LineEntry& row) {
    std::string s = RowCodes(v, row);
    return std::string(s.rbegin(), s.rend());
}

// A view on a canvas, its text area at left, top with the given size, the fixed face selected.
struct ViewOnCanvas {
    Canvas canvas;
    ReadingView* view;
    HGDIOBJ canvasFont;   // what the canvas had selected, so a test's SelectVariant never pins a font
    ViewOnCanvas(int left, int top, int width, int height, int capacity = 100)
        : canvas(left + width + 40, top + height + 40) {
        RECT area{left, top, left + width, top + height};
        LOGFONTW any{};
        HFONT probe = CreateFontIndirectW(&any);
        canvasFont = SelectObject(canvas.dc, probe);
        SelectObject(canvas.dc, canvasFont);
        DeleteObject(probe);
        view = CreateView(canvas.dc, &area, &AppState.Font, capacity);
    }
    ~ViewOnCanvas() {
        SelectObject(canvas.dc, canvasFont);
        FreeView(view, 1);
    }
    int Layout(const Chapter& c) { return LayoutChapter(view, c.Take(), 1); }
    const LineEntry& Row(int i) const { return view->Lines[i]; }
};

// Reading-order ASCII of the fixtures as Unicode: letters as Hebrew letters, "-" maqaf, ":" sof pasuq,
// "^" a qamats.
inline std::u16string H(const std::string& reading) {
    std::u16string out;
    for (char c : reading) {
        if (c >= 'a' && c <= 'z') out += char16_t(0x05D0 + (c - 'a'));
        else if (c == '-') out += u'\u05BE';
        else if (c == ':') out += u'\u05C3';
        else if (c == '^') out += u'\u05B8';
        else out += char16_t(c);
    }
    return out;
}

}   // namespace fixture
