// Breaking a chapter into display lines: alignment, indents, hanging verse words, rules, blank lines.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include "book/portions.h"
#include "book/reference.h"
#include "text/glyphs.h"
#include "view/accented.h"
#include "view/view.h"

namespace {

constexpr uint8_t kSpace = 0x20;
constexpr uint8_t kHyphen = 0x2D;

struct LayoutState {
    ReadingView* view;
    const uint8_t* text;
    uint16_t indent;
    uint8_t key;        // style of the variant in force
    int height;         // its tmHeight
    int maxCharWidth;   // its tmMaxCharWidth
    int hang;           // the hanging area of every paragraph with a hanging word
    int n;              // rows made
    int blankLines;
};

void TakeMetrics(LayoutState& s) {
    TEXTMETRICW tm{};
    GetTextMetricsW(s.view->Dc, &tm);
    const MarksReach room = MarksRoom(s.view->Dc);
    s.height = tm.tmHeight + room.Above + room.Below;   // one height for every line, the marks' room included
    s.maxCharWidth = tm.tmMaxCharWidth;
}

// Makes sure row n exists, growing the table when it is full.
bool RoomForRow(LayoutState& s) { return s.n < s.view->LineCapacity || GrowLineTable(s.view, s.n) == 0; }

// Left pixel of a line or rule w pixels wide: by the alignment bits, inside indent on the right
// or left and the hanging area beside it.
int AlignedX(const ReadingView* view, uint8_t style, int indent, int hang, int w) {
    const TextAreaRec& a = view->TextArea;
    switch (style & StyleAlignMask) {
    case AlignRight: return a.Left + a.Width - (indent + hang) - w;
    case AlignCentre: return a.Left + indent + (a.Width - (indent + hang) - w) / 2;
    default: return a.Left + indent + hang;
    }
}

bool LayoutRule(LayoutState& s, const uint8_t* record) {
    const uint8_t style = record[0], e = record[1];
    if (e == 0) return true;   // no rule, no line
    if (!RoomForRow(s)) return false;
    ReadingView* view = s.view;
    const int area = view->TextArea.Width & 0xFFFF;
    int w = e <= 160 ? e : (2 * (e - 160) * area) / 100;
    if (area < w) w = view->TextArea.Width;
    LineEntry& row = view->Lines[s.n];
    row.Offset = uint16_t(record + 2 - s.text);
    row.Count = 0;
    row.Width = uint16_t(w);
    row.Hang = 0;
    row.Height = uint16_t(s.height);
    row.Style = style;
    row.Division = DivisionNone;
    row.Mark = 0;
    row.X = uint16_t(AlignedX(view, style, 0, 0, w));
    s.n++;
    if (style & StyleExtraLine) s.blankLines++;
    return true;
}

void Measure(ReadingView* view, bool rightToLeft, const uint8_t* codes, int32_t* limit, int32_t* count) {
    if (rightToLeft) MeasureByTable(view->Widths, codes, limit, count);
    else MeasureText(view->Dc, codes, limit, count);
}

// True when nothing but spaces is left from p on.
bool OnlySpacesFrom(const uint8_t* codes) {
    while (*codes == kSpace) codes++;
    return *codes == 0;
}

// The codes of a record's hanging word, its first word in reading order: for right-to-left text the
// last word stored. Spaces around it are not part of it.
const uint8_t* HangingWord(const uint8_t* body, bool rightToLeft, int32_t* length) {
    const int32_t total = int32_t(strlen(reinterpret_cast<const char*>(body)));
    int32_t first = 0, end = total;
    if (rightToLeft) {
        while (end > 0 && body[end - 1] == kSpace) end--;
        first = end;
        while (first > 0 && body[first - 1] != kSpace) first--;
    } else {
        while (first < total && body[first] == kSpace) first++;
        end = first;
        while (end < total && body[end] != kSpace) end++;
    }
    *length = end - first;
    return body + first;
}

// True when a record is laid out as a line: a rule with a length, or text that is not all spaces.
bool MakesARow(const uint8_t* record) {
    if (IsRuleRecord(record[0])) return record[1] != 0;
    return !OnlySpacesFrom(record + 2);
}

// The hanging area shared by every paragraph of the chapter, measured before the layout: the widest
// hanging word in its record's font with a space after it, so that a verse number always shows whole
// and apart from the first word, and never narrower than the record's hang count asks for. A word
// wider than half the area widens it no further than that.
int ChapterHangWidth(LayoutState& s) {
    ReadingView* view = s.view;
    int partWidth = 0, measured = 0;
    bool rowsBefore = false;
    for (const uint8_t* record = s.text; record[0] != 0; record = NextRecord(record)) {
        const uint8_t style = record[0], e = record[1];
        const int hangCount = e >> 6;
        const bool continuation = record[2] == kSpace && rowsBefore;
        rowsBefore = rowsBefore || MakesARow(record);
        if (IsRuleRecord(style) || hangCount == 0 || continuation) continue;
        if ((s.key & StyleKeyMask) != (style & StyleKeyMask)) {
            SelectVariant(view, style);
            TakeMetrics(s);
            s.key = style;
        }
        const bool rightToLeft = (style & StyleRightToLeft) != 0;
        int32_t count = 0;
        const uint8_t* word = HangingWord(record + 2, rightToLeft, &count);
        int32_t width = 0x7FFF;
        Measure(view, rightToLeft, word, &width, &count);
        static const uint8_t kOneSpace[] = {kSpace, 0};
        int32_t space = 0x7FFF, one = 1;
        Measure(view, rightToLeft, kOneSpace, &space, &one);
        partWidth = std::max(partWidth, ((hangCount + 1) * s.maxCharWidth) / 2);
        measured = std::max(measured, int(width + space));
    }
    return std::max(partWidth, std::min(measured, view->TextArea.Width / 2));
}

// Ends a measured line at a word: when it stops inside one, at the last space or hyphen before (never
// at its first code), measured again. False when the line stops inside its only word.
bool BreakAtWord(ReadingView* view, bool rightToLeft, const uint8_t* codes, int32_t* avail, int32_t* count) {
    const uint8_t next = codes[*count];
    if (next == 0 || next == kSpace) return true;
    int k = *count - 1;
    while (k >= 1 && codes[k] != kSpace && codes[k] != kHyphen) k--;
    if (k < 1) return false;
    *count = codes[k] == kSpace ? k : k + 1;
    Measure(view, rightToLeft, codes, avail, count);
    return true;
}

// The room a paragraph mark takes after a line's last word: a space and the mark, in the record's font.
int MarkWidth(ReadingView* view, bool rightToLeft, uint8_t kind) {
    const uint8_t codes[] = {kSpace, ParagraphMarkCode(kind), 0};
    int32_t width = 0x7FFF, count = 2;
    Measure(view, rightToLeft, codes, &width, &count);
    return width;
}

bool LayoutTextRecord(LayoutState& s, const uint8_t* record, int hangCount, uint8_t mark) {
    ReadingView* view = s.view;
    const uint8_t style = record[0], e = record[1];
    const uint8_t* body = record + 2;
    if ((s.key & StyleKeyMask) != (style & StyleKeyMask)) {
        SelectVariant(view, style);
        TakeMetrics(s);
    }
    s.key = style;
    const int length = int(RecordTextLength(record));
    int hang = 0;
    if (hangCount != 0) {
        s.indent = e & 0x3F;
        hang = s.hang;
    }
    const bool rightToLeft = (style & StyleRightToLeft) != 0;
    const int markWidth = mark ? MarkWidth(view, rightToLeft, mark) : 0;
    // Right-to-left text is stored leftmost first; lines are filled from its logical start.
    uint8_t* reversed = nullptr;
    const uint8_t* work = body;
    if (rightToLeft) {
        reversed = static_cast<uint8_t*>(malloc(size_t(length) + 1));
        if (!reversed) return false;
        for (int i = 0; i < length; i++) reversed[i] = body[length - 1 - i];
        reversed[length] = 0;
        work = reversed;
    }
    if (s.indent >= view->TextArea.Width) s.indent = 0;
    const uint16_t textOffset = uint16_t(body - s.text);
    int remaining = length;
    int p = 0;
    while (work[p] != 0) {
        while (work[p] == kSpace) {
            p++;
            remaining--;
        }
        if (work[p] == 0) break;
        if (!RoomForRow(s)) {
            free(reversed);
            return false;
        }
        int32_t avail = view->TextArea.Width - s.indent;
        int32_t count = remaining;
        int hangStart = -1;
        if (hang != 0) {
            // The paragraph's first word goes to the hanging area, with the spaces after it.
            hangStart = p;
            while (work[p] != 0 && work[p] != kSpace) {
                p++;
                count--;
            }
            while (work[p] == kSpace) {
                p++;
                count--;
            }
            avail -= hang;
            if (avail < 0) avail = 0;
        }
        const int32_t limit = avail, wanted = count;
        Measure(view, rightToLeft, work + p, &avail, &count);
        int lineIndent = s.indent;
        if (!BreakAtWord(view, rightToLeft, work + p, &avail, &count)) {
            // The line's only word is wider than the column (a narrow window, large letters). Beside a
            // verse number it goes to the next line, leaving the number alone; on a later line it may
            // take the room the numbers hang in, which such a line leaves empty. Only a word wider than
            // the whole area is broken inside.
            if (hangStart >= 0) {
                avail = count = 0;
            } else if (const int freed = std::min<int>(s.indent, s.hang); freed > 0) {
                int32_t wide = view->TextArea.Width - (s.indent - freed), wideCount = wanted;
                Measure(view, rightToLeft, work + p, &wide, &wideCount);
                if (BreakAtWord(view, rightToLeft, work + p, &wide, &wideCount) && wideCount > 0) {
                    avail = wide;
                    count = wideCount;
                    lineIndent = s.indent - freed;
                }
            }
        }
        if (markWidth > 0 && OnlySpacesFrom(work + p + count) && avail + markWidth > limit) {
            // The paragraph's mark follows its last word on the same line: that line gives up a word.
            int32_t shortAvail = limit - markWidth, shortCount = wanted;
            if (shortAvail > 0) {
                Measure(view, rightToLeft, work + p, &shortAvail, &shortCount);
                if (BreakAtWord(view, rightToLeft, work + p, &shortAvail, &shortCount) && shortCount > 0) {
                    avail = shortAvail;
                    count = shortCount;
                }
            }
        }
        if (count == 0 && hangStart < 0) {
            // Not even one glyph fits (a very narrow area): it gets a line of its own, with its
            // points, or the layout would never move on.
            avail = 0x7FFF;
            count = 1;
            Measure(view, rightToLeft, work + p, &avail, &count);
            count = remaining;
            Measure(view, rightToLeft, work + p, &avail, &count);
            if (count == 0) count = 1;
        }
        LineEntry& row = view->Lines[s.n];
        if (rightToLeft) row.Offset = uint16_t(textOffset + length - count - p);
        else row.Offset = uint16_t(textOffset + (hangStart >= 0 ? hangStart : p));
        row.Count = uint16_t(count);
        row.Width = uint16_t(avail);
        row.Hang = uint16_t(hang);
        row.Height = uint16_t(s.height);
        row.X = uint16_t(AlignedX(view, style, lineIndent, hang, avail));
        s.indent = uint16_t(s.indent + hang);
        int consumed = count;
        if (hangStart >= 0) {
            consumed += p - hangStart;
            p = hangStart;
        }
        hang = 0;
        // Trailing spaces make no line, so the blank line follows the last line that has text.
        const bool last = consumed == remaining || OnlySpacesFrom(work + p + consumed);
        row.Division = DivisionNone;
        row.Mark = 0;
        if (last) {
            row.Style = style;
            row.Mark = mark;
            if (style & StyleExtraLine) s.blankLines++;
        } else {
            row.Style = style & 0x7F;
        }
        s.n++;
        p += consumed;
        remaining -= consumed;
    }
    free(reversed);
    return true;
}

// The text of a heading or an aliyah's name before a verse, as BookCode in display order.
int DivisionText(uint16_t chapter, uint16_t verse, uint8_t kind, uint8_t* out, int size) {
    if (size > 0) out[0] = 0;
    if (chapter == 0 || verse == 0) return 0;
    const DivisionStart d = DivisionAt(chapter, verse);
    WCHAR text[2 * kPortionNameUnits + 8] = {};
    if (kind == DivisionHeading && d.Portion) {
        const bool joined = AppState.JoinedPortion != 0 && AppState.JoinedPortion == d.Portion;
        PortionHeading(d.Portion, joined, text, int(sizeof text / sizeof text[0]));
        return HebrewDisplayCodes(text, out, size);
    }
    if (kind == DivisionLabel && AliyahName(d.Aliyah)) return HebrewDisplayCodes(AliyahName(d.Aliyah), out, size);
    return 0;
}

// The width of codes [from, end) in the view's current font.
int32_t RangeWidth(const ReadingView* view, const uint8_t* codes, int32_t from, int32_t end) {
    int32_t width = 0x7FFF, count = end - from;
    MeasureByTable(view->Widths, codes + from, &width, &count);
    return width;
}

// Where the row that ends at `end` (display order: its reading start) begins: at the word furthest left
// that still fits the area, or, for one word wider than the area, inside it.
int32_t PartStart(const ReadingView* view, const uint8_t* codes, int32_t end) {
    const int32_t area = view->TextArea.Width;
    int32_t from = end;
    for (int32_t k = end - 1; k >= 0; --k)
        if ((k == 0 || codes[k - 1] == kSpace) && codes[k] != kSpace && RangeWidth(view, codes, k, end) <= area)
            from = k;
    if (from < end) return from;
    while (from > 0 && codes[from - 1] != kSpace && RangeWidth(view, codes, from - 1, end) <= area) from--;
    return from < end ? from : end - 1;
}

// Rows of their own for a heading or an aliyah's name before the verse record, in its own small or bold
// font; a text wider than the area wraps between its words, from its reading start on the right.
bool LayoutDivisionRow(LayoutState& s, const uint8_t* record, uint8_t kind) {
    ReadingView* view = s.view;
    uint8_t codes[kDivisionCodes];
    const int32_t count = DivisionText(view->Chapter, VerseOfRecord(record), kind, codes, kDivisionCodes);
    if (count == 0) return true;   // nothing to show: no row
    const uint8_t style = kind == DivisionHeading ? HeadingStyle : LabelStyle;
    SelectVariant(view, style);
    TakeMetrics(s);
    s.key = style;
    for (int32_t end = count; end > 0;) {
        if (!RoomForRow(s)) return false;
        const int32_t from = PartStart(view, codes, end);
        const int32_t width = std::min(RangeWidth(view, codes, from, end), view->TextArea.Width);
        LineEntry& row = view->Lines[s.n];
        row = LineEntry{};
        row.Offset = uint16_t(RecordText(record) - s.text);
        row.Division = kind;
        row.Style = style;
        row.PartFrom = uint8_t(from);
        row.PartCount = uint8_t(end - from);
        row.Width = uint16_t(width);
        row.Height = uint16_t(s.height);
        row.X = uint16_t(AlignedX(view, row.Style, 0, 0, width));
        s.n++;
        end = from;
        while (end > 0 && codes[end - 1] == kSpace) end--;
    }
    return true;
}

// The divisions that stand before a verse record, and the paragraph break after it, when the view shows them.
bool LayoutDivisions(LayoutState& s, const uint8_t* record, uint8_t* mark) {
    *mark = 0;
    const ReadingView* view = s.view;
    if (view->Chapter == 0 || !AppState.ShowDivisions || IsRuleRecord(record[0])) return true;
    const uint16_t verse = VerseOfRecord(record);
    if (verse == 0) return true;
    *mark = ParagraphAfter(view->Chapter, verse);
    const DivisionStart d = DivisionAt(view->Chapter, verse);
    if (d.Portion && !LayoutDivisionRow(s, record, DivisionHeading)) return false;
    if (d.Aliyah && !LayoutDivisionRow(s, record, DivisionLabel)) return false;
    return true;
}

}   // namespace

uint8_t ParagraphMarkCode(uint8_t kind) {
    if (kind == ParagraphOpen) return LetterCode(u'\u05E4');     // pe
    if (kind == ParagraphClosed) return LetterCode(u'\u05E1');   // samekh
    return 0;
}

int DivisionCodes(const ReadingView* view, const LineEntry& row, uint8_t* out, int size) {
    if (size > 0) out[0] = 0;
    if (!view || !view->Text || row.Division == DivisionNone) return 0;
    // The verse record whose text the row's Offset names; the row shows its part of that text.
    uint8_t codes[kDivisionCodes];
    const int count =
        DivisionText(view->Chapter, VerseOfRecord(view->Text + row.Offset - 2), row.Division, codes, kDivisionCodes);
    const int from = std::min<int>(row.PartFrom, count);
    int n = row.PartCount ? std::min<int>(row.PartCount, count - from) : count - from;
    n = std::min(n, size - 1);
    if (n < 0) return 0;
    memcpy(out, codes + from, size_t(n));
    out[n] = 0;
    return n;
}

int LayoutBookChapter(ReadingView* view, uint16_t chapter, uint8_t* text) {
    if (!view) {
        free(text);
        return ViewMissing;
    }
    const uint16_t shown = view->Chapter;
    view->Chapter = chapter;
    const int status = LayoutChapter(view, text, 1);
    if (status != ViewOk) view->Chapter = shown;
    return status;
}

int LayoutChapter(ReadingView* view, uint8_t* text, int replace) {
    if (!view) return ViewMissing;
    view->MatchStart = view->MatchEnd = 0;
    view->MarkedWord = 0;
    view->DisplayLines = view->MaxFirstLine = 0;
    if (!text) {
        if (replace) {
            free(view->Text);
            view->Text = nullptr;
            view->SelFirst = view->SelLast = 0;
        }
        return ViewNoText;
    }
    // The caller hands the text over whatever happens; a text the view does not keep is released.
    const bool own = text != view->Text;
    if (!IsWellFormedChapter(text)) {
        if (own) free(text);
        return ViewMalformed;
    }
    if (own) view->HoldsPlace = false;   // a place in another text means nothing here
    if (replace && own) {
        free(view->Text);
        view->Text = nullptr;
        view->SelFirst = view->SelLast = 0;
    }
    if (!view->Lines || view->LineCapacity == 0) {
        free(view->Lines);
        view->LineCapacity = 0;
        view->Lines = static_cast<LineEntry*>(malloc((size_t(128) + 1) * sizeof(LineEntry)));
        if (!view->Lines) {
            if (own) free(text);
            return ViewNoMemory;
        }
        view->LineCapacity = 128;
    }

    LayoutState s{};
    s.view = view;
    s.text = text;
    HGDIOBJ previous = SelectVariant(view, 1);
    TakeMetrics(s);
    s.key = 1;
    s.hang = ChapterHangWidth(s);
    if (s.key != 1) {
        SelectVariant(view, 1);
        TakeMetrics(s);
        s.key = 1;
    }
    uint8_t previousSecond = 0;
    const uint8_t* record = text;
    while (record[0] != 0) {
        const uint8_t e = record[1];
        const uint8_t* body = record + 2;
        int hangCount = e >> 6;
        if (hangCount == 0 || body[0] != kSpace || s.n == 0) {
            s.indent = e;
        } else {
            // Continues the previous paragraph: no hanging word, at the running indent.
            s.indent = uint16_t(s.indent + (e & 0x3F) - (previousSecond & 0x3F));
            hangCount = 0;
        }
        previousSecond = e;
        uint8_t mark = 0;
        const bool done =
            LayoutDivisions(s, record, &mark) &&
            (IsRuleRecord(record[0]) ? LayoutRule(s, record) : LayoutTextRecord(s, record, hangCount, mark));
        if (!done) {
            // Rows made from a text the view does not keep must not be painted.
            view->Lines[own ? 0 : s.n] = LineEntry{};
            SelectObject(view->Dc, previous);
            if (own) free(text);
            return ViewNoMemory;
        }
        record = NextRecord(record);
    }

    view->Lines[s.n] = LineEntry{};
    view->LineCount = uint16_t(s.n);
    int displayLines = s.n + s.blankLines;
    if (s.n > 0 && (view->Lines[s.n - 1].Style & StyleExtraLine)) {
        // No blank line after the chapter's end.
        view->Lines[s.n - 1].Style &= uint8_t(~StyleExtraLine);
        displayLines--;
    }
    view->DisplayLines = uint16_t(displayLines);
    if (own) {
        free(view->Text);
        view->SelFirst = view->SelLast = 0;   // a selection belongs to the text it was made in
    }
    view->Text = text;
    ComputeMaxFirstLine(view);
    SelectObject(view->Dc, previous);
    return ViewOk;
}

int ComputeMaxFirstLine(ReadingView* view) {
    if (!view->Lines || view->DisplayLines == 0 || view->LineCount == 0) return -1;
    int room = view->TextArea.Height;
    int taken = 0;
    for (int i = view->LineCount - 1; i >= 0 && room >= view->Lines[i].Height; i--) {
        const LineEntry& row = view->Lines[i];
        room -= row.Height;
        if (row.Style & StyleExtraLine) {
            room -= row.Height;
            taken++;
        }
        taken++;
    }
    if (room < 0) taken--;
    view->MaxFirstLine = uint16_t(view->DisplayLines - taken);
    return view->MaxFirstLine;
}

int LineOfOffset(const ReadingView* view, uint16_t offset) {
    if (!view || !view->Lines) return -1;
    int d = 0;
    for (const LineEntry* row = view->Lines; row->Style != 0; row++) {
        if (row->Division == DivisionNone && row->Offset <= offset && offset <= row->Offset + row->Count)
            return std::min<int>(d, view->MaxFirstLine);
        d += (row->Style & StyleExtraLine) ? 2 : 1;
    }
    return -1;
}

int ShowLineOfOffset(ReadingView* view, uint16_t offset) {
    const int line = LineOfOffset(view, offset);
    if (line < 0) return 0;
    view->FirstLine = uint16_t(line);
    view->HoldsPlace = false;
    view->MarkedWord = 0;
    return 1;
}
