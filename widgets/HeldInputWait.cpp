#include "widgets/HeldInputWait.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>

namespace widgets {

HeldInputWait::HeldInputWait() {
    QCoreApplication::instance()->installEventFilter(this);
}

HeldInputWait::~HeldInputWait() {
    QCoreApplication::instance()->removeEventFilter(this);
    for (const QPointer<QWindow> &window : m_closeRequests)
        if (window) // asked again from the event loop, once the waiting code has returned
            QMetaObject::invokeMethod(
                window, [window] { window->close(); }, Qt::QueuedConnection);
}

void HeldInputWait::step() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool HeldInputWait::eventFilter(QObject *watched, QEvent *event) {
    // A close request of the window system is no input event to Qt, but answering it mid-wait
    // would run the close question, and a close, in the middle of the waiting code.
    if (event->type() == QEvent::Close && watched->isWindowType()) {
        auto *window = static_cast<QWindow *>(watched);
        if (std::find(m_closeRequests.begin(), m_closeRequests.end(), window) ==
            m_closeRequests.end())
            m_closeRequests.emplace_back(window);
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace widgets
