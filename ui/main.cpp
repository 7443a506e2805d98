#include "platform/Application.h"
#include "ui/FormMain.h"

#include <memory>

int main(int argc, char **argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    platform::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vortelan "));
    auto mainWindow = std::make_unique<TFMain>();
    FMain = mainWindow.get();
    mainWindow->show();
    const int result = app.exec();
    mainWindow.reset();
    FMain = nullptr;
    return result;
}
