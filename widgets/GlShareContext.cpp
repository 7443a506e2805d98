#include "widgets/GlShareContext.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QSurfaceFormat>

// Qt's setter of the global share context (exported by Qt Gui, declared in its private
// headers). The browser engine makes a context of its own at start only when none is set.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace widgets {
namespace {

// Runs as the application object ends, after the browser engine's own clean-up (routines run
// last registered first), while the windowing system is still there.
void deleteShareContext() {
    QOpenGLContext *context = QOpenGLContext::globalShareContext();
    qt_gl_set_global_share_context(nullptr);
    delete context;
}

} // namespace

void deferGlShareContext() {
    if (QOpenGLContext::globalShareContext())
        return;
    // Owned by the application's clean-up routine, as the engine's own context would be.
    qt_gl_set_global_share_context(new QOpenGLContext);
    qAddPostRoutine(deleteShareContext);
}

bool createGlShareContext() {
    QOpenGLContext *context = QOpenGLContext::globalShareContext();
    if (!context)
        return false;
    if (context->isValid())
        return true;
    context->setScreen(QGuiApplication::primaryScreen());
    context->setFormat(QSurfaceFormat::defaultFormat());
    return context->create();
}

} // namespace widgets
