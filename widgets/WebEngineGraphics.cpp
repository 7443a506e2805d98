#include "widgets/WebEngineGraphics.h"

#include <QCoreApplication>
#include <QQuickWindow>

namespace widgets {

void chooseWebEngineGraphics() {
    // The engine asks for shared contexts whichever path it takes.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") ||
        qEnvironmentVariableIsSet("QSG_RHI_BACKEND"))
        return;
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

} // namespace widgets
