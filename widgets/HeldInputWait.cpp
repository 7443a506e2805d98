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
        if (window)
            QMetaObject::invokeMethod(window, &QWindow::close, Qt::QueuedConnection);
}

void HeldInputWait::step() {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool HeldInputWait::eventFilter(QObject *watched, QEvent *event) {
    // A close request is no input event to Qt, but answering it mid-wait would run the close
    // question, and a close, in the middle of the waiting code.
    if (event->type() == QEvent::Close && event->spontaneous() && watched->isWindowType()) {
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
