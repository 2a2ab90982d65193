// The vertical scroll bar of a WS_VSCROLL window: Qt's bar at the right edge, outside the client area,
// whose actions become WM_VSCROLL and whose position is what SetScrollInfo set.
#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include "platform/runtime.h"

namespace {

void SendScroll(WindowRec* w, UINT code, int pos) { SendMessageW(w, WM_VSCROLL, MAKEWPARAM(WORD(code), WORD(pos)), 0); }

void ShowScrollPosition(WindowRec* w) {
    if (!w->vscroll || w->tracking) return;
    const SCROLLINFO& si = w->scroll;
    int top = si.nPage > 0 ? std::max(si.nMin, si.nMax - int(si.nPage) + 1) : si.nMax;
    w->vscroll->setRange(si.nMin, std::max(si.nMin, top));
    w->vscroll->setPageStep(si.nPage > 0 ? int(si.nPage) : std::max(1, (top - si.nMin) / 10));
    w->vscroll->setSliderPosition(si.nPos);
    w->vscroll->setValue(si.nPos);
    w->vscroll->setEnabled(top > si.nMin);
}

// Arrow-button releases end a scroll action (SB_ENDSCROLL); wheel turns on the bar scroll the window.
class ScrollBarFilter : public QObject {
public:
    explicit ScrollBarFilter(WindowRec* rec, QObject* parent) : QObject(parent), rec_(rec) {}
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!rec_->alive) return false;
        if (e->type() == QEvent::MouseButtonRelease && !rec_->tracking) {
            SendScroll(rec_, SB_ENDSCROLL, 0);
            ShowScrollPosition(rec_);
        } else if (e->type() == QEvent::Wheel) {
            PlatformPostWheel(rec_, static_cast<QWheelEvent*>(e));
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    WindowRec* rec_;
};

}   // namespace

int PlatformScrollBarWidth() { return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent); }

void PlatformCreateScrollBar(WindowRec* w) {
    auto* bar = new QScrollBar(Qt::Vertical, w->widget);
    bar->setFocusPolicy(Qt::NoFocus);
    w->vscroll = bar;
    w->scroll = SCROLLINFO{sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0};
    bar->installEventFilter(new ScrollBarFilter(w, bar));
    // The window, not the bar, decides the position: after every action the bar goes back to what
    // SetScrollInfo set (while the box is dragged it follows the mouse, as a person expects).
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [w, bar](int action) {
        if (!w->alive) return;
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub: SendScroll(w, SB_LINEUP, 0); break;
        case QAbstractSlider::SliderSingleStepAdd: SendScroll(w, SB_LINEDOWN, 0); break;
        case QAbstractSlider::SliderPageStepSub: SendScroll(w, SB_PAGEUP, 0); break;
        case QAbstractSlider::SliderPageStepAdd: SendScroll(w, SB_PAGEDOWN, 0); break;
        case QAbstractSlider::SliderToMinimum: SendScroll(w, SB_TOP, 0); break;
        case QAbstractSlider::SliderToMaximum: SendScroll(w, SB_BOTTOM, 0); break;
        case QAbstractSlider::SliderMove:
            if (w->tracking) {
                SendScroll(w, SB_THUMBTRACK, bar->sliderPosition());
                return;
            }
            break;
        default: break;
        }
        if (w->alive && !w->tracking) bar->setSliderPosition(w->scroll.nPos);
    });
    QObject::connect(bar, &QAbstractSlider::sliderPressed, bar, [w]() { w->tracking = true; });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [w, bar]() {
        if (!w->alive) return;
        int pos = bar->sliderPosition();
        w->tracking = false;
        SendScroll(w, SB_THUMBPOSITION, pos);
        if (w->alive) SendScroll(w, SB_ENDSCROLL, 0);
        if (w->alive) ShowScrollPosition(w);
    });
    ShowScrollPosition(w);
}

// ---- Scroll bars and metrics ------------------------------------------------------------------------

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* si, BOOL) {
    WindowRec* w = PlatformWindow(hwnd);
    if (!w || !si || bar != SB_VERT) return 0;
    SCROLLINFO& s = w->scroll;
    if (si->fMask & SIF_RANGE) {
        s.nMin = si->nMin;
        s.nMax = si->nMax;
    }
    if (si->fMask & SIF_PAGE) s.nPage = si->nPage;
    if (si->fMask & SIF_POS) s.nPos = si->nPos;
    int top = s.nPage > 0 ? std::max(s.nMin, s.nMax - int(s.nPage) + 1) : std::max(s.nMin, s.nMax);
    s.nPos = std::clamp(s.nPos, s.nMin, top);
    ShowScrollPosition(w);
    return s.nPos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* si) {
    WindowRec* w = PlatformWindow(hwnd);
    if (!w || !si || bar != SB_VERT || !(w->style & WS_VSCROLL)) return FALSE;   // no scroll bar, nothing to read
    const SCROLLINFO& s = w->scroll;
    if (si->fMask & SIF_RANGE) {
        si->nMin = s.nMin;
        si->nMax = s.nMax;
    }
    if (si->fMask & SIF_PAGE) si->nPage = s.nPage;
    if (si->fMask & SIF_POS) si->nPos = s.nPos;
    si->nTrackPos = (w->tracking && w->vscroll) ? w->vscroll->sliderPosition() : s.nPos;
    return TRUE;
}
