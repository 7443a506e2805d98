#pragma once

#include <QApplication>

#include <exception>

namespace widgets {

/// The application object. An exception that escapes an event handler is shown in an error
/// message box with its text, and the program goes on: the application's default handler.
/// Screen readers get our own accessibility interfaces for some controls (AccessibleControls.h).
class Application : public QApplication {
    Q_OBJECT

public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    /// Shows an error the way the default handler does.
    static void showException(const std::exception &error);
    static void showException(const QString &message);
};

} // namespace widgets
