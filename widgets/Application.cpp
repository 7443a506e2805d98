/*
 * Installs the accessibility factory when the application is made and passes every event delivery
 * through runHandler. showException trims a message, ends it with a period and shows it in an
 * error box through the current dialogs.
 */
#include "widgets/Application.h"

#include "widgets/AccessibleControls.h"
#include "widgets/Dialogs.h"
#include "widgets/HandlerGuard.h"
#include "platform/Errors.h"

namespace widgets {

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {
    installAccessibleControls();
}

// The last net: our handlers catch their own errors where Qt calls them (HandlerGuard.h).
bool Application::notify(QObject *receiver, QEvent *event) {
    bool handled = false;
    runHandler([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void showCurrentException() {
    try {
        // Rethrows the exception being handled, so this may only be called inside a catch block;
        // with no exception in flight the language calls std::terminate.
        throw;
    } catch (const std::exception &error) {
        Application::showException(error);
    } catch (...) {
        Application::showException(QStringLiteral("Unknown error"));
    }
}

void Application::showException(const std::exception &error) {
    // For the program's own exceptions the message is used in place of what().
    if (const auto *own = dynamic_cast<const platform::Exception *>(&error))
        showException(own->message());
    else
        showException(QString::fromLocal8Bit(error.what()));
}

void Application::showException(const QString &message) {
    QString text = message.trimmed();
    // For example, "  Disk full " becomes "Disk full.", and an empty message stays empty.
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    dialogs().messageBox(text, MessageType::Error, Ok);
}

} // namespace widgets
