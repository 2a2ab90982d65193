// Device contexts, drawing objects, fonts and unshaped text.
#pragma once
#include "platform/window.h"

constexpr int LF_FACESIZE = 32;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr LONG FW_EXTRABOLD = 800;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;
constexpr BYTE HEBREW_CHARSET = 177;

struct LOGFONTW {
    LONG lfHeight;   // >0 cell height, <0 em height, 0 default size
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};

struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    BYTE tmCharSet;
};

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
};

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr int PS_SOLID = 0;
constexpr int WHITE_BRUSH = 0;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int BLACK_PEN = 7;
constexpr int LOGPIXELSY = 90;
constexpr UINT OBJ_FONT = 6;
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_CALCRECT = 0x0400;   // measures: the rectangle's right and bottom get the text's extent
constexpr UINT DT_NOPREFIX = 0x0800;
// Interface text (a label, a button) as the desktop shows it: shaped, in reading order on a right-to-left
// line. Without it DrawTextW draws unshaped units left to right, as the book's display-order text needs.
constexpr UINT DT_RTLREADING = 0x20000;
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// The brushes of the system colours (window.h) follow a change of SetSysColors, which changes the colours
// for the whole program and repaints every window.
HBRUSH GetSysColorBrush(int index);
BOOL SetSysColors(int count, const int* elements, const COLORREF* values);

HDC GetDC(HWND w);   // draws into the window's backing image
int ReleaseDC(HWND w, HDC dc);
HDC BeginPaint(HWND w, PAINTSTRUCT* ps);
BOOL EndPaint(HWND w, const PAINTSTRUCT* ps);
HDC CreateCompatibleDC(HDC dc);   // memory DC; select a bitmap into it to draw
BOOL DeleteDC(HDC dc);
int GetDeviceCaps(HDC dc, int index);

HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
HGDIOBJ GetCurrentObject(HDC dc, UINT type);   // OBJ_FONT: the font selected into dc
BOOL DeleteObject(HGDIOBJ obj);
HGDIOBJ GetStockObject(int which);
HPEN CreatePen(int style, int width, COLORREF colour);
HBRUSH CreateSolidBrush(COLORREF colour);
HBITMAP CreateBitmap(int width, int height);        // white, 32-bit
int GetObjectW(HGDIOBJ obj, int size, void* out);   // LOGFONTW of a font; for a bitmap, int[2] width,height

COLORREF SetTextColor(HDC dc, COLORREF c);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF c);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);

int FillRect(HDC dc, const RECT* r, HBRUSH brush);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop);
COLORREF GetPixel(HDC dc, int x, int y);

HFONT CreateFontIndirectW(const LOGFONTW* lf);
BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* tm);
BOOL GetTextExtentExPointW(HDC dc, LPCWSTR units, int n, int maxExtent, int* fit, int* partial, SIZE* size);
int DrawTextW(HDC dc, LPCWSTR units, int n, RECT* r, UINT format);
// Draws the units as DrawTextW centres them in r, turned left for right (a glyph seen in a mirror).
int DrawMirroredTextW(HDC dc, LPCWSTR units, int n, const RECT* r);
BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* r, LPCWSTR units, UINT n, const int* dx);
// The glyph index of each unit in the selected font; with GGI_MARK_NONEXISTING_GLYPHS a unit the font has no
// glyph for gets 0xFFFF. Returns n, or GDI_ERROR.
constexpr DWORD GGI_MARK_NONEXISTING_GLYPHS = 0x0001;
constexpr DWORD GDI_ERROR = 0xFFFFFFFF;
DWORD GetGlyphIndicesW(HDC dc, LPCWSTR units, int n, WORD* indices, DWORD flags);

// Font enumeration: one call per installed family.
using FONTENUMPROCW = int (*)(const LOGFONTW* lf, const TEXTMETRICW* tm, DWORD type, LPARAM param);
int EnumFontsW(HDC dc, LPCWSTR face, FONTENUMPROCW proc, LPARAM param);

// Test seam: a face whose every glyph has a fixed advance and a known ink box, so exact-number tests
// do not depend on installed fonts. Faces created under this name use the table given here.
// advanceOf(unit) returns the advance in pixels; marks (advance 0) get a 2x2 ink box; a negative
// advance means the face has no glyph for the unit (GetGlyphIndicesW says so; it measures 0).
constexpr const WCHAR* kFixedTestFace = u"Vellora Fixed Test";
void SetFixedTestFontMetrics(int cellHeight, int (*advanceOf)(WCHAR unit));
