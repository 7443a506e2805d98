// Shared test entry. Tests of the core get a QCoreApplication; tests that link the widgets
// get a QApplication on the offscreen platform.
#ifdef VORTELAN_TEST_WIDGETS
#include <QApplication>
#else
#include <QCoreApplication>
#endif
#include <QtGlobal>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef VORTELAN_TEST_WIDGETS
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
