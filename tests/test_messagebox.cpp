// Message boxes: which button Escape and the close box give, in the real box and for the driver.
#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include "platform/internal.h"

namespace {

// Once the box is open, presses Escape in it or closes it with the close box.
void AnswerOpenBox(bool escapeKey) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, escapeKey] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) return;
        timer->stop();
        timer->deleteLater();
        if (escapeKey) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(box, &press);
        } else {
            box->close();
        }
    });
    timer->start(10);
}

}   // namespace

TEST(MessageBox, EscapeAndTheCloseBoxGiveCancelOrTheButtonAskedFor) {
    struct Case {
        UINT type;
        int escape;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDCANCEL},
        {MB_YESNO, IDNO},
        {MB_YESNOCANCEL, IDCANCEL},
        {MB_YESNOCANCEL | MB_ESCAPENO, IDNO},
        {MB_OK | MB_ESCAPENO, IDOK},   // no No button: the only one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(MessageBoxEscapeResult(c.type), c.escape);
        // The real box, answered by a key and by its close box.
        for (bool escapeKey : {true, false}) {
            AnswerOpenBox(escapeKey);
            EXPECT_EQ(PlatformRunMessageBox(nullptr, u"Remove Bookmark?", u"Bookmark", c.type | MB_ICONQUESTION),
                      c.escape)
                << (escapeKey ? "Escape" : "close box");
        }
    }
}
