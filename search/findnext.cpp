// Find-next: the rest of the current chapter, then every other chapter with wrap-around, then the
// current chapter from its start. Chapters are expanded one at a time and released unless they hold
// the match, whose text goes to the view as it is; those the letter pairs rule out are not expanded.
#include "search/findnext.h"
#include "core/strings.h"
#include <cstdlib>
#include <cstring>
#include "core/hooks.h"
#include "core/state.h"
#include "book/letter_pairs.h"
#include "book/records.h"
#include "book/store.h"
#include "search/matcher.h"
#include "text/bookcode.h"
#include "view/view.h"

namespace {

uint16_t ChapterAfter(uint16_t chapter) { return chapter >= kChapterCount ? 1 : uint16_t(chapter + 1); }

// The first place after a match in reading order: the byte below its lowest byte, or, when the match
// begins its record's text, the following record's style byte, so the record is not searched again.
uint16_t OffsetBelowMatch(const uint8_t* text, uint16_t matchStart) {
    for (const uint8_t* record = text; !IsStreamEnd(record); record = NextRecord(record)) {
        const uint16_t first = RecordOffset(text, RecordText(record));
        const uint16_t end = uint16_t(first + RecordTextLength(record));   // its terminating zero
        if (matchStart <= end) return matchStart == first ? uint16_t(end + 1) : uint16_t(matchStart - 1);
    }
    return uint16_t(matchStart - 1);
}

// The row that holds the match's highest byte becomes the first visible line. A byte in a right-to-left
// hanging word lies on no row; that word is drawn on the first row below it, which is found by walking
// down over the word and the spaces after it.
int LineOfMatch(const ReadingView* view, uint16_t end) {
    for (uint32_t offset = end;; --offset) {
        const int line = LineOfOffset(view, uint16_t(offset));
        if (line >= 0 || offset <= 2) return line;
    }
}

void ShowLineOfMatch(ReadingView* view, uint16_t end) {
    const int line = LineOfMatch(view, end);
    if (line < 0) return;
    view->FirstLine = uint16_t(line);
    view->HoldsPlace = false;   // the match's line is the place now, not one shown before
}

void ShowMatch(ReadingView* view, uint16_t end, int32_t length) {
    const uint16_t start = uint16_t(end - length + 1);
    ShowLineOfMatch(view, end);
    RefreshView(nullptr, PaintAll);
    view->MatchStart = start;
    view->MatchEnd = uint16_t(end + 1);
    PaintView(view, 1);
    if (AppHooks.ChapterShown) AppHooks.ChapterShown();
    ShowTitleBox(view);
}

}   // namespace

uint16_t SearchStartOffset() {
    const ReadingView* view = AppState.View;
    // E: the row of the first visible line; a row with ExtraLine counts twice, and a FirstLine on its
    // blank line takes the row after it.
    const LineEntry* row = view->Lines;
    int32_t remainder = view->FirstLine;
    while (remainder > 0 && row->Style != 0) {
        remainder -= (row->Style & StyleExtraLine) ? 2 : 1;
        ++row;
    }
    const uint32_t s = row->Offset;
    const uint32_t t = s + row->Count;
    if (view->MatchStart != 0) {
        // The reader is still at the match when it ends on the top line, when the view stands where
        // showing the match put it (a match in a verse number lies on no row), or at its last position.
        const bool matchOnTopLine = s <= view->MatchEnd && view->MatchEnd <= t;
        const bool whereShown = LineOfMatch(view, uint16_t(view->MatchEnd - 1)) == view->FirstLine;
        // The search goes on after the match as a place in the text, whatever row it begins: a row
        // can end with the match itself (a line broken after a hyphen).
        if (matchOnTopLine || whereShown || view->FirstLine >= view->MaxFirstLine)
            return OffsetBelowMatch(view->Text, view->MatchStart);
    }
    return uint16_t(t - 1);
}

int32_t FindNext(HWND owner) {
    ReadingView* view = AppState.View;
    if (IsUnfinishedPattern(AppState.SearchPattern) || !view) return 0;
    int32_t length = 0;
    uint16_t end = 0;
    if (view->Text) end = FindInChapter(view->Text, SearchStartOffset(), &length);

    const uint16_t current = AppState.CurrentChapter;
    const bool currentValid = current >= 1 && current <= kChapterCount;
    uint16_t chapter = currentValid ? current : 0;
    // A chapter without a letter pair that every match holds is passed over unexpanded.
    const LetterPairs* bookPairs = BookLetterPairs();
    const LetterPairs needed = PairsNeeded(AppState.SearchPattern);
    for (int tries = currentValid ? kChapterCount - 1 : kChapterCount; end == 0 && tries > 0; --tries) {
        chapter = ChapterAfter(chapter);
        if (!ChapterMayMatch(bookPairs, chapter, needed)) continue;
        uint32_t size = 0;
        uint8_t* text = LoadChapter(chapter, nullptr, &size);
        if (!text) continue;
        end = FindInChapterText(text, size, 0, &length);
        if (end == 0) {
            free(text);
            continue;
        }
        // The view takes the text; a text it refuses is passed over like one that cannot be loaded.
        if (LayoutBookChapter(view, chapter, text) != ViewOk) {
            end = 0;
            continue;
        }
        SetCurrentChapter(chapter);
    }

    if (end == 0 && view->Text) end = FindInChapter(view->Text, 0, &length);
    if (end == 0) {
        MessageBoxW(owner, UiText(IdsNotFound), u"Vellora", MB_OK);
        return 0;
    }
    ShowMatch(view, end, length);
    return 1;
}

int32_t ShowFoundMatch(uint16_t chapter, uint16_t end, int32_t length) {
    ReadingView* view = AppState.View;
    if (!view) return 0;
    if (chapter != AppState.CurrentChapter || !view->Text) {
        uint8_t* text = LoadChapter(chapter, nullptr);
        if (!text) return 0;
        if (LayoutBookChapter(view, chapter, text) != ViewOk) return 0;
        SetCurrentChapter(chapter);
    }
    ShowMatch(view, end, length);
    return 1;
}

WCHAR* PatternToUnits(const uint8_t* pattern) {
    const int32_t count = int32_t(strnlen(reinterpret_cast<const char*>(pattern), kPatternBytes - 1));
    int32_t extra = 0;
    WCHAR* units = ToUnicodeText(pattern, nullptr, count, &extra);
    if (units && count > 0 && (AppState.Flags & ReverseBit) && AppState.Font.FontAsciiBase != kBaseLatin)
        ReverseUnits(units, count + extra);
    return units;
}

constexpr WCHAR kMaqaf = 0x05BE, kSofPasuq = 0x05C3, kNunHafukha = 0x05C6;

// What pasted Hebrew brings that the book holds no code for, or whose code the matcher steps over:
// points and accents, paseq and the "|" the book shows for it, geresh and gershayim, and the invisible
// joiners and direction marks. Left out, they do not stop a word from finding its places.
bool IsLeftOutOfPattern(WCHAR u) {
    return (u >= 0x0591 && u <= 0x05BD) || u == 0x05BF || u == 0x05C0 || u == 0x05C1 || u == 0x05C2 || u == 0x05C4 ||
           u == 0x05C5 || u == 0x05C7 || u == 0x05F3 || u == 0x05F4 || u == u'|' || u == 0x034F ||
           (u >= 0x200B && u <= 0x200F) || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

WCHAR HebrewOnLatinKey(WCHAR u) {
    // The standard Israeli layout: the letters a..z, then ";", "," and "." (final pe, tav, final tsadi).
    static const char16_t kLetters[] =
        u"\u05E9\u05E0\u05D1\u05D2\u05E7\u05DB\u05E2\u05D9\u05DF\u05D7\u05DC"
        u"\u05DA\u05E6\u05DE\u05DD\u05E4\u0000\u05E8\u05D3\u05D0\u05D5\u05D4"
        u"\u0000\u05E1\u05D8\u05D6";
    if (u >= u'A' && u <= u'Z') u = WCHAR(u - u'A' + u'a');
    if (u >= u'a' && u <= u'z') return kLetters[u - u'a'];
    if (u == u';') return 0x05E3;
    if (u == u',') return 0x05EA;
    if (u == u'.') return 0x05E5;
    return 0;
}

namespace {

// The pattern code of one typed unit. Hebrew letters count as letters whatever the encoding, as do
// the encoding's own letter units: its keys' (FontAsciiBase onwards) and, from 97, those the text is
// converted to. Where the encoding's letters are not the Latin ones, a Latin key stands for the Hebrew
// letter it bears; the book's own codes for the other Latin units are never reached by typing. A unit
// beyond one byte that means nothing to the book becomes a code that matches nothing, not whatever its
// low byte is.
uint8_t PatternCode(WCHAR u, int32_t base) {
    if (base != kBaseLatin) {
        if (const WCHAR hebrew = HebrewOnLatinKey(u)) u = hebrew;
        else if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'@' || u == u'`') return kMatchesNothing;
    }
    if (const uint8_t code = CodeOfUnicode(u)) return code;
    if (u == kMaqaf) return '-';
    if (u == kSofPasuq) return ':';
    if (u >= base && u < base + 27) return uint8_t(u - base + kFirstLetterCode);
    if (base == kBaseLatin && u >= 0xE0 && u <= 0xFA) return uint8_t(u - 0xE0 + kFirstLetterCode);
    return u < 0x100 ? uint8_t(u) : kMatchesNothing;
}

// The pattern of typed units, at most `limit` codes, into `out` (when given); returns how many.
int PatternCodes(const WCHAR* units, int32_t base, uint8_t* out, int limit) {
    int n = 0;
    auto put = [&](uint8_t code) {
        if (out) out[n] = code;
        ++n;
    };
    for (int i = 0; units[i] != 0 && n < limit; ++i) {
        const WCHAR u = units[i];
        if (IsLeftOutOfPattern(u)) continue;
        if (u == u' ') {   // a run of spaces keeps its last one, also with a paseq between them
            int next = i + 1;
            while (units[next] != 0 && IsLeftOutOfPattern(units[next])) ++next;
            if (units[next] == u' ') continue;
        }
        if (u == kNunHafukha) {
            // The bracketed nun the book shows for it, whole or not at all.
            if (n + 3 > limit) break;
            put('[');
            put(LetterCode(u'\u05E0'));
            put(']');
            continue;
        }
        const uint8_t code = PatternCode(u, base);
        if (code == 0) break;
        put(code);
    }
    return n;
}

}   // namespace

void ToBookCode(const WCHAR* units) { MakePattern(units, AppState.Font.FontAsciiBase, AppState.SearchPattern); }

void MakePattern(const WCHAR* units, int32_t base, uint8_t* pattern) {
    for (int n = PatternCodes(units, base, pattern, kPatternUnits); n < kPatternBytes; ++n) pattern[n] = 0;
}

int PatternLength(const WCHAR* units, int32_t base) { return PatternCodes(units, base, nullptr, INT32_MAX); }

int PatternWeight(WCHAR unit) { return IsLeftOutOfPattern(unit) ? 0 : unit == kNunHafukha ? 3 : 1; }

void LimitPatternBox(HWND box) {
    SendMessageW(box, EM_LIMITTEXT, kPatternUnits, 0);
    SetEditLimitWeight(box, PatternWeight);
}

std::u16string PatternBoxText(HWND box) {
    std::u16string text(size_t(GetWindowTextLengthW(box)), u'\0');
    GetWindowTextW(box, text.data(), int(text.size()) + 1);
    return text;
}

void ShowLatinKeysAsHebrew(HWND box) {
    const int32_t base = AppState.Font.FontAsciiBase;
    if (base == kBaseLatin) return;   // the encoding's letters are the Latin units themselves
    std::u16string text = PatternBoxText(box);
    bool changed = false;
    for (char16_t& u : text)
        if (const WCHAR hebrew = HebrewOnLatinKey(u)) {
            u = WCHAR(base + (hebrew - 0x05D0));   // the unit of the encoding's letter, as its key types
            changed = true;
        }
    if (!changed) return;
    DWORD start = 0, end = 0;
    SendMessageW(box, EM_GETSEL, WPARAM(&start), LPARAM(&end));
    SetWindowTextW(box, text.c_str());
    SendMessageW(box, EM_SETSEL, WPARAM(start), LPARAM(end));
}
