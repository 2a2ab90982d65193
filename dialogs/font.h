// The Choose Font dialog: the reading font's face, height and Hebrew letter placement, with a preview.
#pragma once
#include <string>
#include "core/state.h"

constexpr int FontDialogTemplate = 105;
constexpr int IdFaceList = 1001;
constexpr int IdPreviewBox = 1002;
constexpr int IdBase97 = 1003;   // not in the template: the logic serves it, no person can pick it
constexpr int IdBase224 = 1004;
constexpr int IdBase1488 = 1005;
constexpr int IdSizeList = 1006;
constexpr int IdChoiceLine = 1007;   // says what the dialog chooses
constexpr int IdBase128 = 1015;

// The heights the size list offers, ascending; a stored height between them is listed as well. The
// reading view's zoom steps through them too.
constexpr int32_t FontDialogSizes[] = {10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 32, 52, 72};

// Flags of UpdateFontChoice.
constexpr int AcceptChoice = 1;   // OK: write the choice into the record
constexpr int ListNotified = 2;   // a list notified: a Hebrew face switches the placement to 1488

// The item data of a face in the list, once the list has drawn it: FaceJudged, and one FaceShows bit for
// each encoding the face can show. A face without the bit of the chosen encoding is marked.
constexpr uintptr_t FaceJudged = 0x100;
constexpr uintptr_t FaceShows(int32_t base) {
    return uintptr_t(1) << (base == kBaseHigh ? 1 : base == kBase224 ? 2 : base == kBaseLatin ? 3 : 0);
}

// Posted at opening when no installed face can show the pointed text: the dialog says what to install.
constexpr UINT MsgNoHebrewFont = WM_USER + 1;

// One installed font as the enumeration reported it; entries are carved from blocks of 25.
struct FontEntry {
    FontEntry* next;
    WCHAR face[LF_FACESIZE];
    uint8_t charset;
    uint8_t blockStart;   // 1 on the first entry of each block
};

// Opens the dialog modally over `owner` and edits *font in place. IDOK or IDCANCEL.
INT_PTR ShowFontDialog(HWND owner, FontSettings* font);

INT_PTR FontDialogProc(HWND dialog, UINT message, WPARAM wp, LPARAM lp);
void InitFontDialog(HWND dialog, FontSettings* record);
void UpdateFontChoice(HWND dialog, int flags);
void WritePreview(HWND dialog, int32_t base);
// Adds a face to the list of the dialog given as the parameter.
int EnumFontsProc(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type, LPARAM dialog);
void FreeFontList(HWND dialog);
// What the face list shows for its item: the face's name, marked when it cannot show the chosen placement
// or when it draws the cantillation marks.
std::u16string FaceItemText(HWND dialog, int index);
