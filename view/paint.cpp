// Painting the visible display lines, the search highlight, and scrolling by display lines.
#include <algorithm>
#include <vector>
#include "core/palette.h"
#include "book/reference.h"
#include "book/scroll.h"
#include <cstring>
#include "platform/shaped.h"
#include "text/glyphs.h"
#include "view/accented.h"
#include "view/view.h"

namespace {

constexpr uint8_t kSpace = 0x20;
constexpr int32_t kNoLimit = 0x7FFF;

// Where painting starts: the row at FirstLine, its top and the room below it.
struct FirstVisible {
    const LineEntry* row;
    int y;
    int room;
};

int DisplayLinesOf(const LineEntry& row) { return (row.Style & StyleExtraLine) ? 2 : 1; }

FirstVisible FindFirstVisible(ReadingView* view) {
    if (view->DisplayLines < view->FirstLine) view->FirstLine = view->MaxFirstLine;
    const LineEntry* row = view->Lines;
    int sum = 0;
    while (row->Style != 0 && sum < view->FirstLine) {
        sum += DisplayLinesOf(*row);
        row++;
    }
    FirstVisible first{row, view->TextArea.Top, view->TextArea.Height};
    if (sum > view->FirstLine) {
        // FirstLine is the blank line after the row before: it shows as space at the top.
        first.y += row[-1].Height;
        first.room -= row[-1].Height;
    }
    return first;
}

// Variant key to start painting with: rules and the end of the table use the default one.
int StartingStyle(const LineEntry& row) { return (row.Style == 0 || IsRuleRecord(row.Style)) ? 1 : row.Style; }

// The hanging word of a right-to-left row: the codes after the spaces that follow its measured
// part, to the end of the record.
const uint8_t* RightHangingWord(const ReadingView* view, const LineEntry& row, int32_t* length) {
    const uint8_t* word = view->Text + row.Offset + row.Count;
    while (*word == kSpace) word++;
    *length = int32_t(strlen(reinterpret_cast<const char*>(word)));
    return word;
}

int32_t WordLength(const uint8_t* codes) {
    int32_t n = 0;
    while (codes[n] != 0 && codes[n] != kSpace) n++;
    return n;
}

const uint8_t* SkipSpaces(const uint8_t* codes) {
    while (*codes == kSpace) codes++;
    return codes;
}

void PaintRule(ReadingView* view, const LineEntry& row, int y) {
    HBRUSH brush = CreateSolidBrush(Colours().Rule);
    HPEN pen = CreatePen(PS_SOLID, 0, Colours().Rule);
    HGDIOBJ oldBrush = SelectObject(view->Dc, brush);
    HGDIOBJ oldPen = SelectObject(view->Dc, pen);
    const int middle = y + row.Height / 2;
    Rectangle(view->Dc, row.X, middle, row.X + row.Width, middle + 1);
    SelectObject(view->Dc, oldPen);
    SelectObject(view->Dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

// Whether a row meets the match, both of its ends included.
bool MeetsMatch(const ReadingView* view, const LineEntry& row) {
    if (view->MatchStart == 0 && view->MatchEnd == 0) return false;
    return view->MatchEnd >= row.Offset && row.Offset + row.Count >= view->MatchStart;
}

int32_t TableWidth(const ReadingView* view, const uint8_t* codes, int32_t count) {
    int32_t w = kNoLimit, n = count;
    MeasureByTable(view->Widths, codes, &w, &n);
    return w;
}

// Where codes [from, from + count) of a run that fills [x, x + w) are drawn: counted from the left,
// or from the right when the display is reversed, as the whole run places them.
int PartX(const ReadingView* view, const uint8_t* run, int x, int w, int32_t from, int32_t count) {
    if (IsDisplayReversed()) return x + w - TableWidth(view, run, from + count);
    return x + TableWidth(view, run, from);
}

// Marks on a run: the codes [MatchFrom, MatchTo) of the search match and [SelFrom, SelTo) of the selection,
// counted from the run's start (empty when equal).
struct RunMarks {
    int32_t MatchFrom, MatchTo;
    int32_t SelFrom, SelTo;
};

// The codes of a run between two text offsets [from, to), as indexes into the run.
void RunPart(const ReadingView* view, const uint8_t* run, int32_t count, uint16_t from, uint16_t to, int32_t* s,
             int32_t* e) {
    const ptrdiff_t at = run - view->Text;
    *s = int32_t(std::clamp<ptrdiff_t>(from - at, 0, count));
    *e = int32_t(std::clamp<ptrdiff_t>(to - at, 0, count));
}

// A row's line [Y, Y + H) and the cell its text is centred in: the line less the room the marks take above
// and below it, so that the marks' reach on each side is the line's own.
struct RowBand {
    int Y, H;
    int TextY, TextH;
};

// Draws count codes of a run into [x, x + w) as the page shows them. With the scroll's letters a nun
// hafukha, stored as a bracketed nun, is drawn as scrolls write it: the font's own nun turned left for
// right in the brackets' place (the scribal fonts draw its own character blank).
void DrawPageRun(ReadingView* view, const uint8_t* run, int32_t count, int x, int y, int w, int h) {
    static const WCHAR kNun = 0x05E0;
    const uint8_t nun = LetterCode(kNun);
    const bool reversedNun = ScrollShown() && AppState.Font.FontAsciiBase == kBaseUnicode;
    auto plain = [&](int32_t from, int32_t n) {
        if (n > 0)
            DrawTextRun(view->Dc, view->Widths, run + from, n, PartX(view, run, x, w, from, n), y,
                        TableWidth(view, run + from, n), h);
    };
    int32_t from = 0;
    for (int32_t i = 0; reversedNun && i + 2 < count; ++i) {
        if (run[i] != '[' || run[i + 1] != nun || run[i + 2] != ']') continue;
        plain(from, i - from);
        const int left = PartX(view, run, x, w, i, 3);
        const RECT cell{left, y, left + TableWidth(view, run + i, 3), y + h};
        DrawMirroredTextW(view->Dc, &kNun, 1, &cell);
        from = i + 3;
        i += 2;
    }
    plain(from, count - from);
}

// Draws the codes [a, b) of a run whose words carry marks: a word with marks shaped whole, its reading
// start at the right end of the place the run gives it and clipped to [a, b) when only part of it is
// there; a word without marks as the page draws it without them.
void DrawAccentedPart(ReadingView* view, const std::vector<AccentedWord>& words, const uint8_t* run, int x,
                      const RowBand& band, int w, int32_t a, int32_t b) {
    HDC dc = view->Dc;
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    const int top = band.TextY + (band.TextH - tm.tmHeight) / 2;   // centred in the cell, as the glyph runs are
    const int partX = PartX(view, run, x, w, a, b - a);
    const RECT clip{partX, band.Y - 1, partX + TableWidth(view, run + a, b - a), band.Y + band.H + 1};
    for (const AccentedWord& word : words) {
        const int32_t from = std::max(word.From, a), to = std::min(word.To, b);
        if (from >= to) continue;
        if (word.Text.empty()) {
            DrawPageRun(view, run + from, to - from, PartX(view, run, x, w, from, to - from), band.TextY,
                        TableWidth(view, run + from, to - from), band.TextH);
            continue;
        }
        const int right = PartX(view, run, x, w, word.From, word.To - word.From) +
                          TableWidth(view, run + word.From, word.To - word.From);
        const bool whole = from == word.From && to == word.To;
        DrawShapedRightToLeft(dc, word.Text.c_str(), int(word.Text.size()), right, top, whole ? nullptr : &clip);
    }
}

// Draws count codes of a run into [x, x + w) in the colour plain; the codes inside the match go blue on a
// yellow box, and the selected ones white on the selection colour (over the match), each box one pixel
// beyond the line above and below. Each code is drawn once, at the place the whole run gives it.
void DrawRun(ReadingView* view, const uint8_t* run, int32_t count, int x, const RowBand& band, int w,
             const RunMarks& marks, COLORREF plain, const std::vector<AccentedWord>* words = nullptr) {
    HDC dc = view->Dc;
    const COLORREF oldText = SetTextColor(dc, plain);
    const bool matched = marks.MatchFrom < marks.MatchTo, selected = marks.SelFrom < marks.SelTo;
    if (!matched && !selected) {
        if (words) DrawAccentedPart(view, *words, run, x, band, w, 0, count);
        else DrawPageRun(view, run, count, x, band.TextY, w, band.TextH);
        SetTextColor(dc, oldText);
        return;
    }
    // The pieces between the marks' ends, each in one colour.
    int32_t cuts[6] = {0, count, marks.MatchFrom, marks.MatchTo, marks.SelFrom, marks.SelTo};
    std::sort(cuts, cuts + 6);
    auto kind = [&](int32_t at) {
        if (selected && at >= marks.SelFrom && at < marks.SelTo) return 2;
        return matched && at >= marks.MatchFrom && at < marks.MatchTo ? 1 : 0;
    };
    for (int pass = 0; pass < 2; ++pass) {   // the boxes first, then the text over them
        for (int i = 0; i + 1 < 6; ++i) {
            const int32_t a = cuts[i], b = cuts[i + 1];
            if (a >= b || a < 0 || b > count) continue;
            const int k = kind(a);
            const int partX = PartX(view, run, x, w, a, b - a), partW = TableWidth(view, run + a, b - a);
            if (pass == 0 && k != 0) {
                if (HBRUSH brush = CreateSolidBrush(k == 2 ? Colours().SelectionBack : Colours().MatchBack)) {
                    RECT box{partX, band.Y - 1, partX + partW, band.Y + band.H + 1};
                    FillRect(dc, &box, brush);
                    DeleteObject(brush);
                }
            } else if (pass == 1) {
                SetTextColor(dc, k == 2 ? Colours().SelectionText : k == 1 ? Colours().MatchText : plain);
                if (words) DrawAccentedPart(view, *words, run, x, band, w, a, b);
                else DrawPageRun(view, run + a, b - a, partX, band.TextY, partW, band.TextH);
            }
        }
    }
    SetTextColor(dc, oldText);
}

// A row's text: its hanging word (blue when the row meets the match; blue on a yellow box when it is the
// marked verse number) and its measured part, with the selected codes of its record [selFrom, selTo)
// marked white on the selection colour.
void PaintTextRow(ReadingView* view, const LineEntry& row, const uint8_t* record, const RowBand& band, uint16_t selFrom,
                  uint16_t selTo) {
    HDC dc = view->Dc;
    const bool meets = MeetsMatch(view, row);
    const COLORREF colour = GetTextColor(dc);
    const uint8_t* start = view->Text + row.Offset;
    if (row.Hang != 0) {
        const bool rightToLeft = (row.Style & StyleRightToLeft) != 0;
        int32_t count = 0;
        const uint8_t* word = rightToLeft ? RightHangingWord(view, row, &count) : start;
        if (!rightToLeft) count = WordLength(start);
        int32_t w = row.Hang;
        if (rightToLeft) MeasureByTable(view->Widths, word, &w, &count);
        else MeasureText(dc, word, &w, &count);
        // Right to left: right-aligned in the hanging area; left to right: at its start.
        const int x = rightToLeft ? row.X + row.Width + row.Hang - w : row.X - row.Hang;
        const bool marked = view->MarkedWord != 0 && word - view->Text == view->MarkedWord;
        RunMarks marks{0, marked ? count : 0, 0, 0};
        RunPart(view, word, count, selFrom, selTo, &marks.SelFrom, &marks.SelTo);
        DrawRun(view, word, count, x, band, w, marks, meets ? Colours().Title : colour);
        if (!rightToLeft) start = SkipSpaces(start + WordLength(start));
    }
    RunMarks marks{0, 0, 0, 0};
    if (meets) RunPart(view, start, row.Count, view->MatchStart, view->MatchEnd, &marks.MatchFrom, &marks.MatchTo);
    RunPart(view, start, row.Count, selFrom, selTo, &marks.SelFrom, &marks.SelTo);
    const uint8_t* verseMarks =
        (row.Style & StyleRightToLeft) && !IsStreamEnd(record) ? ShownVerseMarks(view, record) : nullptr;
    if (verseMarks) {
        const std::vector<AccentedWord> words = AccentedWords(record, verseMarks, start, row.Count);
        DrawRun(view, start, row.Count, row.X, band, row.Width, marks, colour, &words);
    } else {
        DrawRun(view, start, row.Count, row.X, band, row.Width, marks, colour);
    }
}

// A heading or an aliyah's name: its own text in its own colour. A text wider than the row keeps its
// reading start, the right end.
void PaintDivisionRow(ReadingView* view, const LineEntry& row, const RowBand& band) {
    uint8_t codes[kDivisionCodes];
    int32_t count = DivisionCodes(view, row, codes, kDivisionCodes);
    int32_t from = 0;
    while (from < count && TableWidth(view, codes + from, count - from) > row.Width) from++;
    const COLORREF old =
        SetTextColor(view->Dc, row.Division == DivisionLabel ? Colours().AliyahLabel : Colours().Heading);
    DrawTextRun(view->Dc, view->Widths, codes + from, count - from, row.X, band.TextY, row.Width, band.TextH);
    SetTextColor(view->Dc, old);
}

// "פ" or "ס" after a verse's last word, a space apart, where the layout left room for it.
void PaintParagraphMark(ReadingView* view, const LineEntry& row, const RowBand& band) {
    const uint8_t codes[] = {kSpace, ParagraphMarkCode(row.Mark), 0};
    const int32_t space = TableWidth(view, codes, 1), mark = TableWidth(view, codes + 1, 1);
    const bool rightToLeft = (row.Style & StyleRightToLeft) != 0;
    const int x = rightToLeft ? row.X - space - mark : row.X + row.Width + space;
    if (x < view->TextArea.Left || x + mark > view->TextArea.Left + view->TextArea.Width) return;
    const COLORREF old = SetTextColor(view->Dc, Colours().ParagraphMark);
    DrawTextRun(view->Dc, view->Widths, codes + 1, 1, x, band.TextY, mark, band.TextH);
    SetTextColor(view->Dc, old);
}

// A small circle after each word of the row read otherwise than the scroll writes it (the ketiv), as printed
// editions mark it; the written letters are in the screen reader's text.
void PaintKetivSigns(ReadingView* view, const LineEntry& row, const uint8_t* record, int y) {
    if (ScrollShown() || !(row.Style & StyleRightToLeft) || IsStreamEnd(record)) return;
    const ScrollLayer& layer = BookScrollLayer();
    const int verse = VerseOfRecord(record);
    const auto here = [&](const ScrollKetiv& k) { return k.Chapter == view->Chapter && k.Verse == verse; };
    if (!verse || std::none_of(layer.Ketiv.begin(), layer.Ketiv.end(), here)) return;
    const uint16_t textStart = RecordOffset(view->Text, RecordText(record));
    const int32_t rowFrom = int32_t(row.Offset - textStart);
    const auto words = ReadWordRanges(RecordText(record), RecordTextLength(record));
    static const WCHAR kSign[] = u"\u00B0";
    SIZE sign{};
    GetTextExtentExPointW(view->Dc, kSign, 1, 0, nullptr, nullptr, &sign);
    const COLORREF old = SetTextColor(view->Dc, Colours().ParagraphMark);
    for (size_t n = 0; n < words.size(); ++n) {
        const int32_t from = words[n].first - rowFrom, to = words[n].second - rowFrom;
        if (from < 0 || to > row.Count || !KetivOfReadWord(layer, view->Chapter, verse, int(n) + 1)) continue;
        const int x = PartX(view, view->Text + row.Offset, row.X, row.Width, from, to - from);
        ExtTextOutW(view->Dc, x - sign.cx, y, 0, nullptr, kSign, 1, nullptr);
    }
    SetTextColor(view->Dc, old);
}

// The record a row belongs to, walking on from the record of the row before.
const uint8_t* RecordOfRow(const uint8_t* text, const uint8_t* record, const LineEntry& row) {
    while (!IsStreamEnd(record) && text + row.Offset > RecordText(record) + RecordTextLength(record))
        record = NextRecord(record);
    return record;
}

// The visible rows from FirstLine down, each drawn once with the match highlighted in it. With
// onlyMatch, just the rows that meet the match are drawn again, each over its own line erased first.
int PaintRows(ReadingView* view, bool erase, bool onlyMatch) {
    if (!view || !view->Text || !view->Lines) return ViewMissing;
    HDC dc = view->Dc;
    if (!onlyMatch) view->VisibleLines = 0;
    FirstVisible first = FindFirstVisible(view);
    const int style = StartingStyle(*first.row);
    uint8_t key = uint8_t(style & StyleKeyMask);
    const COLORREF oldColour = GetTextColor(dc);
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    HGDIOBJ previous = SelectVariant(view, style | VariantSetsColour);
    MarksReach marksRoom = MarksRoom(dc);   // of the variant in force
    if (erase) {
        // The boxes of a match, a mark or a selection reach a pixel beyond their line, so beyond the text
        // area on its first and last line: the erase takes that pixel row too, or it stays in the margin.
        const TextAreaRec& a = view->TextArea;
        const TextAreaRec reach{a.Left, a.Top - 1, a.Width, a.Height + 2};
        FillTextArea(dc, &reach, Colours().Page);
    }
    int y = first.y, room = first.room;
    const uint8_t* record = view->Text;
    // Only whole rows are drawn: the first that does not fit ends the paint.
    for (const LineEntry* row = first.row; row->Style != 0 && room >= row->Height; row++) {
        const bool rule = IsRuleRecord(row->Style), division = row->Division != DivisionNone;
        record = RecordOfRow(view->Text, record, *row);
        uint16_t selFrom = 0, selTo = 0;
        if (!rule && !division && !IsStreamEnd(record)) SelectedPartOf(view, record, &selFrom, &selTo);
        if (!onlyMatch && rule) {
            PaintRule(view, *row, y);
        } else if (!rule && (!onlyMatch || (!division && MeetsMatch(view, *row)))) {
            if ((row->Style & StyleKeyMask) != key) {
                SelectVariant(view, row->Style | VariantSetsColour);
                key = row->Style & StyleKeyMask;
                marksRoom = MarksRoom(dc);
            }
            const RowBand band{y, row->Height, y + marksRoom.Above, row->Height - marksRoom.Above - marksRoom.Below};
            if (onlyMatch) {
                const TextAreaRec line{view->TextArea.Left, y, view->TextArea.Width, row->Height};
                FillTextArea(dc, &line, Colours().Page);
            }
            if (division) {
                PaintDivisionRow(view, *row, band);
            } else {
                PaintTextRow(view, *row, record, band, selFrom, selTo);
                PaintKetivSigns(view, *row, record, band.TextY);
                if (row->Mark) PaintParagraphMark(view, *row, band);
            }
        }
        for (int i = 0; i < DisplayLinesOf(*row); i++) {
            if (!onlyMatch) view->VisibleLines++;
            y += row->Height;
            room -= row->Height;
        }
    }
    SelectObject(dc, previous);
    SetTextColor(dc, oldColour);
    SetBkMode(dc, oldMode);
    if (erase) view->TitleBoxShown = false;   // the erase took it away
    return ViewOk;
}

}   // namespace

bool MatchBand(ReadingView* view, int* top, int* bottom) {
    if (!view || !view->Text || !view->Lines) return false;
    const FirstVisible first = FindFirstVisible(view);
    int y = first.y, room = first.room;
    bool found = false;
    for (const LineEntry* row = first.row; row->Style != 0 && room >= row->Height; row++) {
        if (!IsRuleRecord(row->Style) && MeetsMatch(view, *row)) {
            // The match's box reaches a pixel beyond its line above and below.
            if (!found) *top = y - 1;
            *bottom = y + row->Height + 1;
            found = true;
        }
        for (int i = 0; i < DisplayLinesOf(*row); i++) {
            y += row->Height;
            room -= row->Height;
        }
    }
    return found;
}

int PaintView(ReadingView* view, int erase) { return PaintRows(view, erase != 0, false); }

int PaintMatch(ReadingView* view) { return PaintRows(view, false, true); }

int ScrollView(ReadingView* view, int delta, int repaint, int stopAtEnd) {
    if (!view) return ViewMissing;
    int target = view->FirstLine + delta;
    if (target < 0) {
        target = 0;
    } else if (stopAtEnd || target > view->DisplayLines) {
        // Already at the end: nothing moves forward from there.
        if (target >= view->FirstLine && view->FirstLine >= view->MaxFirstLine) return ScrollNothingMoved;
        // A forward move may end anywhere up to the last line; only past it is pulled back.
        if (target > view->DisplayLines) target = view->MaxFirstLine;
    }
    if (repaint == 1 && target == view->FirstLine) repaint = 0;
    const bool moved = target != view->FirstLine;
    if (moved) {
        view->FirstLine = uint16_t(target);
        view->HoldsPlace = false;   // the reader moved on from the place last shown
        view->MarkedWord = 0;       // the mark shows where Go To landed, until the reader moves on
    }
    if (repaint) return PaintView(view, 1);
    return moved ? ScrollMovedNotPainted : ScrollNothingMoved;
}
