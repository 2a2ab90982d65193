// The Search dialog's resources: dialog template 115 and the keyboard picture, bitmap 119.
#include <array>
#include <utility>
#include "platform/platform.h"
#include "resources/search_resources.h"
#include "search/dialog.h"
#include "search/keyboard.h"
#include "search/wording.h"

namespace {

// One id serves both the picture control's MAKEINTRESOURCEW reference in both item lists and the
// bitmap's entry in kSearchResources, so changing it here moves all three together.
constexpr int kKeyboardBitmapId = 119;

// The neutral-language controls, in dialog units: a centred title, the edit box kSearchBoxId, the
// keyboard picture at the place and size search/keyboard.h gives, and Find All at the foot.
// kHebrewSearchItems keeps the same ids, styles and rectangles, so a layout change here needs the
// same change there.
const DialogItemTemplate kSearchItems[] = {
    {u"STATIC", u"Search", -1, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_CENTER, 7, 7, 112, 8},
    {u"EDIT", u"", kSearchBoxId, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_RIGHT | ES_AUTOHSCROLL, 7, 21, 112,
     43},
    {u"STATIC", MAKEINTRESOURCEW(kKeyboardBitmapId), kKeyboardPictureId, WS_CHILD | WS_VISIBLE | SS_BITMAP,
     kKeyboardDialogX, kKeyboardDialogY, kKeyboardWidth, kKeyboardHeight},
    // Below the keyboard: every verse of the pattern in the list beside the text.
    {u"BUTTON", kFindAllButtonText, kFindAllButtonId, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 7, 135, 112,
     13},
};

// OK is the caption's button, Cancel the platform's cancel key; the one push button is Find All.
const DialogTemplate kSearchDialog = {
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_SETFONT,
    WS_EX_CAPTIONOKBTN,
    0,
    0,
    126,
    153,
    u"Vellora",
    u"System",
    8,
    int(std::size(kSearchItems)),
    kSearchItems,
};

// The same four controls in the same order, ids and rectangles as kSearchItems; only the title and
// the Find All label differ.
const DialogItemTemplate kHebrewSearchItems[] = {
    {u"STATIC", u"חיפוש", -1, WS_CHILD | WS_VISIBLE | WS_GROUP | SS_CENTER, 7, 7, 112, 8},
    {u"EDIT", u"", kSearchBoxId, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_RIGHT | ES_AUTOHSCROLL, 7, 21, 112,
     43},
    {u"STATIC", MAKEINTRESOURCEW(kKeyboardBitmapId), kKeyboardPictureId, WS_CHILD | WS_VISIBLE | SS_BITMAP,
     kKeyboardDialogX, kKeyboardDialogY, kKeyboardWidth, kKeyboardHeight},
    {u"BUTTON", u"חיפוש הכול", kFindAllButtonId, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 7, 135, 112, 13},
};

// Identical to kSearchDialog except for its item list; RegisterSearchResources files it under the
// Hebrew language id with the same template id, kSearchDialogTemplate.
const DialogTemplate kHebrewSearchDialog = {
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_SETFONT,
    WS_EX_CAPTIONOKBTN,
    0,
    0,
    126,
    153,
    u"Vellora",
    u"System",
    8,
    int(std::size(kHebrewSearchItems)),
    kHebrewSearchItems,
};

// The letters of the keys, one picture per BookCode letter 0x61..0x7B, placed at column 3 and row 6 of
// their key (inside the grid lines), so that all letters share one baseline.
constexpr int kGlyphWidth = 12;
// Every glyph is 12 columns by 17 rows, so each string in kLetterArt and kFourthRowArt needs
// exactly kGlyphWidth characters and each entry kGlyphHeight strings, because DrawKeyboard reads
// art[y][x] for every such y and x.
constexpr int kGlyphHeight = 17;
// Offset of a glyph's left column from its key's left grid line: art column 0 lands at x = column
// * kKeyWidth + 3, clear of the line at column * kKeyWidth.
constexpr int kGlyphLeft = 3;
// Offset of a glyph's top row from its key's top grid line: art row 0 lands at y = row *
// kKeyHeight + 6.
constexpr int kGlyphTop = 6;
// Indexed by a letter's code minus 'a', so the entries must stay in code order: entry 0 is code
// 0x61, entry 26 is 0x7B. Most letters fill rows 3 to 12; lamed rises into rows 0 to 2, and the
// final forms, qof and ayin reach below row 12, which is why every glyph carries 17 rows. Example:
// in the key at row 0, column 0, art row 3, column 1 is inked at pixel (0 + 3 + 1, 0 + 6 + 3) =
// (4, 9).
constexpr const char* kLetterArt[kKeyPositions][kGlyphHeight] = {
    {
        // 0x61 alef
        "............",
        "............",
        "............",
        ".##.....##..",
        "..##....##..",
        "...##...##..",
        "...##...##..",
        "..####.###..",
        ".###.####...",
        ".##...##....",
        ".##...##....",
        ".##....##...",
        ".##.....##..",
        "............",
        "............",
        "............",
        "............",
    },
    {
        // 0x62 bet
        "............",
        "............",
        "............",
        ".######.....",
        ".#######....",
        "......###...",
        ".......##...",
        ".......##...",
        ".......##...",
        ".......##...",
        ".......##...",
        ".#########..",
        ".#########..",
        "............",
        "............",
        "............",
        "............",
    },
    {
        // 0x63 gimel
        "............",
        "............",
        "............",
        "...###......",
        "...####.....",
        ".....###....",
        "......##....",
        "......##....",
        "......##....",
        "......##....",
        ".....###....",
        "...#####....",
        "...##..##...",
        "............",
        "............",
        "............",
        "............",
    },
    {
        // 0x64 dalet
        "............",
        "............",
        "............",
        ".#########..",
        ".#########..",
        "......##....",
        "......##....",
        "......##....",
        "......##....",
        "......##....",
        "......##....",
        "......##....",
        "......##....",
        "............",
        "............",
        "............",
        "............",
    },
    {
        // 0x65 he
        "............",
        "............",
        "............",
        ".#######....",
        ".########...",
        ".......###..",
        "........##..",
        "..#.....##..",
        ".##.....##..",
        ".##.....##..",
        ".##.....##..",
        ".##.....##..",
        ".##.....##..",
        "............",
        "............",
        "............",
        "............",
    },
    {
        // 0x66 vav
        "............",
        "............",
        "............",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        "............",
        "............",
        "............",
        "............",
    },
    {
        // 0x67 zayin
        "............",
        "............",
        "............",
        "...#####....",
        "...#####....",
        ".....#......",
        "....##......",
        "....##......",
        "....##......",
        "....##......",
        "....##......",
        "....##......",
        "....##......",
        "............",
        "............",
        "............",
        "............",
    },
    {
        // 0x68 het
        "............",
        "............",
        "............",
        ".#######....",
        ".########...",
        ".##....###..",
        ".##.....##..",
        ".##.....##..",
        ".##.....##..",
        ".##.....##..",
        ".##.....##..",
        ".##.....##..",
        ".##.....##..",
        "............",
        "............",
        "............",
        "............",
    },
    {
        // 0x69 tet
        "............",
        "............",
        "............",
        "..##..####..",
        "..##..####..",
        "..##....###.",
        "..##.....##.",
        "..##.....##.",
        "..##.....##.",
        "..##.....##.",
        "..###...###.",
        "...#######..",
        "....#####...",
        "............",
        "............",
        "............",
        "............",
    },
    {
        // 0x6A yod
        "............",
        "............",
        "............",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        ".....#......",
        "............",
        "............",
        "............",
        "............",
        "............",
        "............",
        "............",
        "............",
    },
    {
        // 0x6B final kaf
        "............",
        "............",
        "............",
        ".######.....",
        ".#######....",
        "......###...",
        ".......##...",
        ".......##...",
        ".......##...",
        ".......##...",
        ".......##...",
        ".......##...",
        ".......##...",
        ".......##...",
        ".......##...",
        ".......##...",
        ".......##...",
    },
    {
        // 0x6C kaf
        "............",
        "............",
        "............",
        "..######....",
        "..#######...",
        ".......##...",
        "........##..",
        "........##..",
        "........##..",
        "........##..",
        ".......##...",
        "..#######...",
        "..######....",
        "............",
        "............",
        "............",
        "............",
    },
    {
        // 0x6D lamed
        ".##.........",
        ".##.........",
        ".##.........",
        ".#########..",
        ".#########..",
        "........##..",
        ".......##...",
        ".......##...",
        "......##....",
        "......##....",
        ".....##.....",
        ".....##.....",
        "....##......",
        "............",
        "............",
        "............",
        "............",
    },
    {
        // 0x6E final mem
        "............",
        "............",
        "............",
        ".#######....",
        ".########...",
        ".##....###..",
        ".##.....##..",
        ".##.....##..",
        ".##.....##..",
        ".##.....##..",
        ".##.....##..",
        ".#########..",
        ".#########..",
        "............",
        "............",
        "............",
        "............",
    },
    {
        // 0x6F mem
        "............",
        "............",
        "............",
        "##..#####...",
        ".#########..",
        "..###...###.",
        "..###....##.",
        "..##.....##.",
        "..##.....##.",
        "..##.....##.",
        ".###.....##.",
        ".##...#####.",
        ".##...#####.",
        "............",
        "............",
        "............",
        "............",
    },
    {
        // 0x70 final nun
        "............",
        "............",
        "............",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        ".....##.....",
    },
    {
        // 0x71 nun
        "............",
        "............",
        "............",
        "...####.....",
        "...#####....",
        "......##....",
        "......##....",
        "......##....",
        "......##....",
        "......##....",
        "......##....",
        "...#####....",
        "...#####....",
        "............",
        "............",
        "............",
        "............",
    },
    {
        // 0x72 samekh
        "............",
        "............",
        "............",
        ".########...",
        ".#########..",
        ".##.....###.",
        ".##......##.",
        ".##......##.",
        ".##......##.",
        ".##......##.",
        ".###....###.",
        "..########..",
        "...######...",
        "............",
        "............",
        "............",
        "............",
    },
    {
        // 0x73 ayin
        "............",
        "............",
        "............",
        ".##.....##..",
        ".##.....##..",
        "..##....##..",
        "..##....##..",
        "..##....##..",
        "...##...##..",
        "...##..##...",
        "...##.###...",
        "...#####....",
        "..#####.....",
        ".####.......",
        ".#..........",
        "............",
        "............",
    },
    {
        // 0x74 final pe
        "............",
        "............",
        "............",
        ".#######....",
        ".########...",
        ".##....###..",
        ".##.....##..",
        ".####...##..",
        "..###...##..",
        "........##..",
        "........##..",
        "........##..",
        "........##..",
        "........##..",
        "........##..",
        "........##..",
        "........##..",
    },
    {
        // 0x75 pe
        "............",
        "............",
        "............",
        "..######....",
        "..########..",
        "..##....##..",
        "..##.....##.",
        "..####...##.",
        "...###...##.",
        ".........##.",
        "........##..",
        "..########..",
        "..######....",
        "............",
        "............",
        "............",
        "............",
    },
    {
        // 0x76 final tsadi
        "............",
        "............",
        "............",
        ".###.....##.",
        "..###....##.",
        "...##....##.",
        "....##..##..",
        "....######..",
        ".....###....",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        ".....##.....",
        ".....##.....",
    },
    {
        // 0x77 tsadi
        "............",
        "............",
        "............",
        ".##.....##..",
        "..##....##..",
        "...##...##..",
        "....##..##..",
        "....##.##...",
        ".....####...",
        "......##....",
        "......###...",
        ".########...",
        ".#########..",
        "............",
        "............",
        "............",
        "............",
    },
    {
        // 0x78 qof
        "............",
        "............",
        "............",
        ".##########.",
        ".##########.",
        ".........#..",
        "........##..",
        "........#...",
        "..#....##...",
        ".##....##...",
        ".##...##....",
        ".##...##....",
        ".##..##.....",
        ".##.........",
        ".##.........",
        ".##.........",
        ".##.........",
    },
    {
        // 0x79 resh
        "............",
        "............",
        "............",
        ".######.....",
        ".#######....",
        "......###...",
        ".......##...",
        ".......##...",
        ".......##...",
        ".......##...",
        ".......##...",
        ".......##...",
        ".......##...",
        "............",
        "............",
        "............",
        "............",
    },
    {
        // 0x7A shin
        "............",
        "............",
        "............",
        "##...##...##",
        "##...##...##",
        "##...##...##",
        "###.###...#.",
        "######...##.",
        ".####....##.",
        ".##.....##..",
        ".##....###..",
        ".########...",
        ".######.....",
        "............",
        "............",
        "............",
        "............",
    },
    {
        // 0x7B tav
        "............",
        "............",
        "............",
        "#########...",
        "##########..",
        "..##....###.",
        "..##.....##.",
        "..##.....##.",
        "..##.....##.",
        "..##.....##.",
        "..##.....##.",
        "####.....##.",
        "###......##.",
        "............",
        "............",
        "............",
        "............",
    },
};

// The fourth row's keys beside the space bar: erase, maqaf, "?" and "*", at the letters' place in their key.
struct FourthRowArt {
    // Matched against the value FourthRowKey returns for a fourth-row column.
    int position;
    // The same 12-by-17 layout as a kLetterArt entry, drawn at the same glyph offsets inside its
    // key.
    const char* rows[kGlyphHeight];
};
// DrawKeyboard scans this whole list for each fourth-row key; a key with no entry here still gets
// its box but stays blank, and two entries with one position would both be inked into the same
// key.
constexpr FourthRowArt kFourthRowArt[] = {
    {kEraseKey,
     {"............", "............", "............", "............", "..#####.....", "..######....", "..##..###...",
      "..##...###..", "..##....###.", "..##...###..", "..##..###...", "..######....", "..#####.....", "............",
      "............", "............", "............"}},
    {kMaqafKey,
     {"............", "............", "............", "............", "............", "............", "............",
      ".#########..", ".#########..", "............", "............", "............", "............", "............",
      "............", "............", "............"}},
    {kAnyOneKey,
     {"............", "............", "............", "...#####....", "..##...##...", "........##..", ".......##...",
      ".....###....", "....##......", "....##......", "............", "....##......", "....##......", "............",
      "............", "............", "............"}},
    {kAnyRunKey,
     {"............", "............", "............", "............", ".....##.....", ".##..##..##.", "..########..",
      "....####....", "..########..", ".##..##..##.", ".....##.....", "............", "............", "............",
      "............", "............", "............"}},
};

// Wrapping the array in a struct lets the constexpr DrawKeyboard return the whole picture by
// value.
struct KeyboardPixels {
    // The extra byte per row lets each row pointer go straight into the XPM array as its pixel
    // string.
    char row[kKeyboardHeight][kKeyboardWidth + 1];   // '#' black, '.' white, each row zero-terminated
};

// Paints the keyboard in a fixed order: white background, letter grid, letters, the fourth row's
// end keys with their art, then the space bar. Inking only ever writes '#', so later steps add to
// earlier ones and never erase them; the fourth row relies on the grid's last horizontal line as
// its top edge.
constexpr KeyboardPixels DrawKeyboard() {
    // Value-initialising p leaves no byte indeterminate during constant evaluation; every cell is
    // then overwritten below.
    KeyboardPixels p{};
    // Each row becomes kKeyboardWidth white pixels followed by the zero that ends the string.
    for (auto& row : p.row) {
        for (int x = 0; x < kKeyboardWidth; ++x) row[x] = '.';
        row[kKeyboardWidth] = 0;
    }
    // Takes x then y, the reverse of the array's row-major order. Since kKeyboardPixels is a
    // constexpr object, a stroke outside the picture is an out-of-bounds write during constant
    // evaluation and stops the build.
    auto ink = [&p](int x, int y) { p.row[y][x] = '#'; };
    // The grid covers only the letter rows; the fourth row below it is drawn key by key further
    // down.
    const int gridBottom = kKeyRows * kKeyHeight;
    // kKeyColumns + 1 vertical lines, both outer edges included, each from y = 0 to gridBottom
    // inclusive; the last, at x = kKeyColumns * kKeyWidth, must stay below kKeyboardWidth.
    for (int column = 0; column <= kKeyColumns; ++column)
        for (int y = 0; y <= gridBottom; ++y) ink(column * kKeyWidth, y);
    // kKeyRows + 1 horizontal lines across the full picture width; the last, at y = gridBottom, is
    // also the top edge of every fourth-row key.
    for (int row = 0; row <= kKeyRows; ++row)
        for (int x = 0; x < kKeyboardWidth; ++x) ink(x, row * kKeyHeight);
    for (int row = 0; row < kKeyRows; ++row) {
        for (int column = 0; column < kKeyColumns; ++column) {
            // KeyPosition and KeyCode turn a grid cell into its letter's code, so a key's drawing
            // follows whatever letter KeyCode assigns to that position; the code minus 'a' picks
            // the art.
            const char* const* art = kLetterArt[KeyCode(KeyPosition(row, column)) - 'a'];
            // Only '#' cells are inked and '.' cells leave the background as it is, so a glyph
            // never clears a grid line it touches.
            for (int y = 0; y < kGlyphHeight; ++y)
                for (int x = 0; x < kGlyphWidth; ++x)
                    if (art[y][x] == '#') ink(column * kKeyWidth + kGlyphLeft + x, row * kKeyHeight + kGlyphTop + y);
        }
    }
    // The fourth row: keys of the letters' size at both ends, with the space bar between them.
    const int rowTop = kKeyRows * kKeyHeight, rowBottom = rowTop + kKeyHeight;
    for (int column = 0; column < kKeyColumns; ++column) {
        // FourthRowKey gives the key position of a fourth-row column, the value compared with
        // FourthRowArt::position below.
        const int position = FourthRowKey(column);
        // A negative value means the column has no key of its own; those columns lie under the
        // space bar drawn after this loop.
        if (position < 0) continue;
        // Left and right edges from rowTop to rowBottom inclusive; two neighbouring keys share one
        // edge, which is simply inked twice.
        for (int y = rowTop; y <= rowBottom; ++y) {
            ink(column * kKeyWidth, y);
            ink((column + 1) * kKeyWidth, y);
        }
        // Only the bottom edge is needed here; the top edge already exists as the grid's last
        // horizontal line at rowTop.
        for (int x = column * kKeyWidth; x <= (column + 1) * kKeyWidth; ++x) ink(x, rowBottom);
        for (const FourthRowArt& art : kFourthRowArt) {
            if (art.position != position) continue;
            // The same placement rule as the letters, measured from rowTop instead of row *
            // kKeyHeight.
            for (int y = 0; y < kGlyphHeight; ++y)
                for (int x = 0; x < kGlyphWidth; ++x)
                    if (art.rows[y][x] == '#') ink(column * kKeyWidth + kGlyphLeft + x, rowTop + kGlyphTop + y);
        }
    }
    // The space bar: a rectangle with corners cut by two-pixel diagonals.
    constexpr int r = 3;
    // The top and bottom edges stop r pixels short of each corner, where the diagonals take over.
    for (int x = kSpaceBarLeft + r; x <= kSpaceBarRight - r; ++x) {
        ink(x, kSpaceBarTop);
        ink(x, kSpaceBarBottom);
    }
    // The left and right edges, likewise shortened by r at both ends.
    for (int y = kSpaceBarTop + r; y <= kSpaceBarBottom - r; ++y) {
        ink(kSpaceBarLeft, y);
        ink(kSpaceBarRight, y);
    }
    // With r = 3, i takes 1 and 2: at the top left this inks (left + 1, top + 2) and (left + 2,
    // top + 1), joining the edge ends at (left, top + 3) and (left + 3, top) into one diagonal;
    // the other three corners mirror it.
    for (int i = 1; i < r; ++i) {
        ink(kSpaceBarLeft + i, kSpaceBarTop + r - i);
        ink(kSpaceBarRight - i, kSpaceBarTop + r - i);
        ink(kSpaceBarLeft + i, kSpaceBarBottom - r + i);
        ink(kSpaceBarRight - i, kSpaceBarBottom - r + i);
    }
    return p;
}

// Evaluated entirely at compile time, so the picture needs no work at start-up and any drawing
// error fails the build.
constexpr KeyboardPixels kKeyboardPixels = DrawKeyboard();

// The header string in MakeXpm writes the size as literal text; this check fails the build if the
// constants change without it.
static_assert(kKeyboardWidth == 154 && kKeyboardHeight == 101, "the picture's size in its header below");
// Expands the index pack 0, 1, ..., kKeyboardHeight - 1 into one pointer per pixel row after the
// three header strings, giving 3 + 101 = 104 entries.
template <size_t... Rows>
constexpr std::array<const char*, 3 + sizeof...(Rows)> MakeXpm(std::index_sequence<Rows...>) {
    // XPM header: width 154, height 101, two colours, one character per pixel; the two colour
    // lines give '.' and '#' the meanings DrawKeyboard uses.
    return {"154 101 2 1", ". c #FFFFFF", "# c #000000", kKeyboardPixels.row[Rows]...};
}
// The row pointers point into kKeyboardPixels, which has static storage, so they stay valid for
// the program's whole run.
constexpr auto kKeyboardXpm = MakeXpm(std::make_index_sequence<kKeyboardHeight>());

// The neutral table: the English dialog under kSearchDialogTemplate and the keyboard picture under
// kKeyboardBitmapId, its size given as 0 as the outline's XPM entries also give it.
const ResourceEntry kSearchResources[] = {
    {uint16_t(RT_DIALOG), kSearchDialogTemplate, &kSearchDialog, sizeof kSearchDialog},
    {uint16_t(RT_BITMAP), kKeyboardBitmapId, kKeyboardXpm.data(), 0},
};

}   // namespace

// Registers the neutral table, then a Hebrew table that holds only the dialog; the keyboard bitmap
// is registered once, in the neutral table.
void RegisterSearchResources() {
    // Static, so the table lives on after this call returns, as the file-scope tables do.
    static const ResourceEntry hebrew[] = {
        {uint16_t(RT_DIALOG), kSearchDialogTemplate, &kHebrewSearchDialog, sizeof kHebrewSearchDialog},
    };
    RegisterResourceTable(kSearchResources, std::size(kSearchResources));
    // The Hebrew dialog shares its template id with the neutral one; only the language id passed
    // here tells the two apart.
    RegisterResourceTable(hebrew, std::size(hebrew), MAKELANGID(LANG_HEBREW, SUBLANG_DEFAULT));
}
