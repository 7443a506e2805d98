#include "widgets/Application.h"

#include "widgets/AccessibleControls.h"
#include "widgets/Dialogs.h"
#include "platform/Errors.h"

namespace widgets {

Application::Application(int &argc, char **argv) : QApplication(argc, argv) {
    installAccessibleControls();
}

bool Application::notify(QObject *receiver, QEvent *event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        showException(error);
    } catch (...) {
        showException(QStringLiteral("Unknown error"));
    }
    return false;
}

void Application::showException(const std::exception &error) {
    if (const auto *own = dynamic_cast<const platform::Exception *>(&error))
        showException(own->message());
    else
        showException(QString::fromLocal8Bit(error.what()));
}

void Application::showException(const QString &message) {
    QString text = message.trimmed();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    dialogs().messageBox(text, MessageType::Error, Ok);
}

} // namespace widgets
