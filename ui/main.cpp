/*
 * Starts the program: it chooses the web engine's graphics before the application object is made,
 * then builds the main window and its data form and publishes both through the FMain and FormData
 * globals before running the event loop.
 */
#include "widgets/Application.h"
#include "widgets/WebEngineGraphics.h"
#include "track/FormData.h"
#include "ui/FormMain.h"

#include <memory>

int main(int argc, char **argv) {
    widgets::chooseWebEngineGraphics();
    widgets::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vortelan "));
    auto mainWindow = std::make_unique<TFMain>();
    FMain = mainWindow.get();
    auto formData = std::make_unique<TFormData>(*mainWindow);
    FormData = formData.get();
    mainWindow->dataFormCreated(*formData);
    mainWindow->show();
    const int result = app.exec();
    // The data form is destroyed first, while the main window it was built on still exists, and
    // each global is cleared as soon as its object is gone.
    formData.reset();
    FormData = nullptr;
    mainWindow.reset();
    FMain = nullptr;
    return result;
}
