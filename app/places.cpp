// Places in the book: where the reader is, the jumps Back and Forward retrace, going to a reference
// (from Go To, the command line or another start), and the window title that names the chapter.
#include <cstring>
#include <string>
#include "app/app.h"
#include "book/portions.h"
#include "book/records.h"
#include "book/reference.h"
#include "view/view.h"

PlaceRec CurrentPlace() { return PlaceRec{AppState.CurrentChapter, AppState.View ? TopPlace(AppState.View) : 0}; }

static bool SamePlace(PlaceRec a, PlaceRec b) { return a.Chapter == b.Chapter && a.Place == b.Place; }

void RecordJump(PlaceRec before) {
    const PlaceRec now = CurrentPlace();
    if (SamePlace(before, now)) return;
    uint16_t& pos = AppState.HistoryPos;
    if (AppState.HistoryLength == 0) pos = 0;
    AppState.History[pos] = before;
    // A full history forgets its oldest place.
    if (pos + 1 >= kHistorySize)
        memmove(&AppState.History[0], &AppState.History[1], sizeof(PlaceRec) * (kHistorySize - 1));
    else pos++;
    AppState.History[pos] = now;
    AppState.HistoryLength = uint16_t(pos + 1);   // what lay ahead is dropped, as in a browser
}

int GoToPlace(HWND window, PlaceRec place) {
    if (OpenChapter(place.Chapter) != 0) return 1;
    ReadingView* view = AppState.View;
    if (!ShowPlace(view, place.Place)) view->FirstLine = 0;
    RefreshView(window, PaintAll);
    ChapterShown();
    return 0;
}

// Back and Forward move along the history; the place being left is brought up to date first.
static void StepHistory(HWND window, int step) {
    uint16_t& pos = AppState.HistoryPos;
    const int target = int(pos) + step;
    if (AppState.HistoryLength == 0 || target < 0 || target >= AppState.HistoryLength) return;
    AppState.History[pos] = CurrentPlace();
    pos = uint16_t(target);
    if (GoToPlace(window, AppState.History[pos]) != 0) pos = uint16_t(target - step);
}

void GoBack(HWND window) { StepHistory(window, -1); }
void GoForward(HWND window) { StepHistory(window, +1); }

int GoToReference(HWND window, const ReferenceRec* reference) {
    const PlaceRec before = CurrentPlace();
    if (OpenChapter(reference->Chapter) != 0) return 1;
    ReadingView* view = AppState.View;
    // The verse's record from its start, as the place of the top line; without a verse, the chapter's top.
    uint32_t record = 0;
    const uint8_t* verse = nullptr;
    if (reference->Verse != 0) {
        for (const uint8_t* r = view->Text; !IsStreamEnd(r); r = NextRecord(r), ++record)
            if (RecordOffset(view->Text, r) == reference->Offset && VerseOfRecord(r) == reference->Verse) {
                verse = r;
                break;
            }
    }
    if (!ShowPlace(view, verse ? record << 16 : 0)) view->FirstLine = 0;
    uint32_t length = 0;
    const uint8_t* number = verse ? HangingWordOf(verse, &length) : nullptr;
    view->MarkedWord = number ? RecordOffset(view->Text, number) : 0;
    RefreshView(window, PaintAll);
    ChapterShown();
    RecordJump(before);
    return 0;
}

int GoToPortion(HWND window, int number, int aliyah, bool joinedWithNext) {
    const VersePlace start = AliyahStart(PortionByNumber(number), aliyah);
    ReferenceRec reference;
    if (start.Chapter == 0 || LookUpPlace(start.Chapter, start.Verse, &reference) != ReferenceOk) return 1;
    const uint8_t joined = AppState.JoinedPortion;
    AppState.JoinedPortion = uint8_t(joinedWithNext && PortionByNumber(number + 1) ? number : 0);
    // The heading on the page names the week's reading: a chapter already shown is laid out again.
    ReadingView* view = AppState.View;
    if (AppState.JoinedPortion != joined && view && view->Text && view->Chapter == start.Chapter)
        RelayoutKeepingPlace(view);
    if (GoToReference(window, &reference) == 0) return 0;
    AppState.JoinedPortion = joined;
    return 1;
}

LRESULT OpenPlaceRequest(HWND window, uint16_t chapter, uint16_t verse) {
    // Checked as it arrives, dialog or not: a place the book does not have is refused and leaves a
    // waiting one alone.
    ReferenceRec reference;
    if (LookUpPlace(chapter, verse, &reference) != ReferenceOk) return 0;
    if (!IsWindowEnabled(window)) {
        // A dialog is open: the place waits for it (WM_ENABLE).
        AppState.PendingChapter = chapter;
        AppState.PendingVerse = verse;
        AppState.PendingThisWeek = false;   // the latest request wins
        return 1;
    }
    return GoToReference(window, &reference) == 0 ? 1 : 0;
}

// The portion the top line is read in, named as this week reads it ("תזריע–מצרע" when joined); empty
// when the book has no portions.
static std::u16string PortionAtTop() {
    const int portion = AppState.View ? PortionOfVerse(AppState.CurrentChapter, VerseAtTop(AppState.View)) : 0;
    if (portion == 0) return u"";
    const int joined = AppState.JoinedPortion;
    WCHAR name[2 * kPortionNameUnits + 2] = {};
    if (joined != 0 && (portion == joined || portion == joined + 1))
        PortionName(joined, true, name, 2 * kPortionNameUnits + 2);
    else PortionName(portion, false, name, 2 * kPortionNameUnits + 2);
    return name;
}

void UpdateTitle() {
    BookIndex index;
    WCHAR name[2 * kBookNameUnits] = {};
    if (LoadBookIndex(&index)) DescribeChapter(&index, AppState.CurrentChapter, name, 2 * kBookNameUnits);
    std::u16string title = kMainCaption;
    if (name[0]) {
        const std::u16string portion = PortionAtTop();
        title = std::u16string(name) + u" \u2013 " + (portion.empty() ? u"" : portion + u" \u2013 ") + kMainCaption;
    }
    // Called at every move: the window system hears of a new title only.
    WCHAR shown[160] = {};
    GetWindowTextW(AppState.MainWindow, shown, 160);
    if (title != shown) SetWindowTextW(AppState.MainWindow, title.c_str());
}

void ChapterShown() {
    UpdateBookmarkCheck();
    UpdateTitle();
}
