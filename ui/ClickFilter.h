#pragma once

#include "widgets/HandlerGuard.h"

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>

#include <functional>
#include <utility>

/// Runs a handler when the watched widget is clicked with the left button: pressed and
/// released inside it, as a click on a picture or label works. Owned by the widget.
class ClickFilter : public QObject {
public:
    static void install(QWidget *widget, std::function<void()> handler) {
        widget->installEventFilter(new ClickFilter(widget, std::move(handler)));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const auto *widget = static_cast<QWidget *>(watched);
            if (mouse->button() == Qt::LeftButton &&
                widget->rect().contains(mouse->position().toPoint()))
                widgets::runHandler(m_handler);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    ClickFilter(QWidget *widget, std::function<void()> handler)
        : QObject(widget), m_handler(std::move(handler)) {}
    std::function<void()> m_handler;
};
