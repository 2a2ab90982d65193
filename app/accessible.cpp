// The main window for a screen reader: the reading view is a document named by the chapter ("בראשית א"),
// whose text is the chapter's verses with every point, whatever the screen shows; its caret and selection
// are the reader's place and selection. Each change is told once, after the message that made it.
#include "app/accessible.h"
#include "app/app.h"
#include "book/reference.h"
#include "view/reading_text.h"

namespace {

// The document is the main window's first part.
constexpr LONG kDocument = 1;

struct ToldRec {
    uint16_t Chapter;
    uint16_t FirstLine;
    uint16_t MatchStart, MatchEnd;
    uint16_t SelFirst, SelLast;
    bool Valid;
};
ToldRec Told;

ToldRec Now() {
    const ReadingView* view = AppState.View;
    if (!view) return ToldRec{AppState.CurrentChapter, 0, 0, 0, 0, 0, true};
    return ToldRec{AppState.CurrentChapter,
                   view->FirstLine,
                   view->MatchStart,
                   view->MatchEnd,
                   view->SelFirst,
                   view->SelLast,
                   true};
}

std::u16string ChapterName() {
    BookIndex index;
    WCHAR name[2 * kBookNameUnits] = {};
    if (LoadBookIndex(&index)) DescribeChapter(&index, AppState.CurrentChapter, name, 2 * kBookNameUnits);
    return name;
}

}   // namespace

void DescribeMainWindow(HWND window, ACCINFO* info) {
    ACCELEMENT document;
    document.role = ROLE_SYSTEM_DOCUMENT;
    document.name = ChapterName();
    document.state = STATE_SYSTEM_READONLY | STATE_SYSTEM_FOCUSABLE | (GetFocus() == window ? STATE_SYSTEM_FOCUSED : 0);
    if (const ReadingView* view = AppState.View) {
        const TextAreaRec& a = view->TextArea;
        document.rect = RECT{a.Left, a.Top, a.Left + a.Width, a.Top + a.Height};
        ReadingTextRec reading;
        if (ChapterReadingText(view, &reading)) {
            document.hasText = true;
            document.text = std::move(reading.Text);
            document.caret = reading.Caret;
            document.selectionStart = reading.SelectionStart;
            document.selectionEnd = reading.SelectionEnd;
        }
    }
    info->parts.push_back(std::move(document));
}

void AnnounceReadingChanges(HWND window) {
    const ToldRec now = Now();
    const ToldRec before = Told;
    Told = now;
    if (!before.Valid) return;   // the first chapter opening is no change
    const bool chapter = now.Chapter != before.Chapter;
    if (chapter) {
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_CLIENT, kDocument);
        NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, window, OBJID_CLIENT, kDocument);
    }
    if (chapter || now.FirstLine != before.FirstLine || now.MatchStart != before.MatchStart ||
        now.MatchEnd != before.MatchEnd)
        NotifyWinEvent(EVENT_OBJECT_LOCATIONCHANGE, window, OBJID_CARET, kDocument);
    if (now.SelFirst != before.SelFirst || now.SelLast != before.SelLast)
        NotifyWinEvent(EVENT_OBJECT_TEXTSELECTIONCHANGED, window, OBJID_CLIENT, kDocument);
}
