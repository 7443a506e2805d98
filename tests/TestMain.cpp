// Shared test entry. Tests of the core get a QCoreApplication; tests that link the widgets
// get the program's application object (with its default error handler) on the offscreen
// platform.
#ifdef VORTELAN_TEST_WIDGETS
#include "widgets/Application.h"
#include "widgets/WebEngineGraphics.h"
#else
#include <QCoreApplication>
#endif
#include <QtGlobal>

#include <gtest/gtest.h>

#include "NoUpdateHost.h"

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A main window checks for updates as it starts: never on the real update site.
    qputenv("VORTELAN_UPDATE_HOST", kNoUpdateHost);
    // No test reaches the real IBPindex service: every track load posts to it.
    if (qEnvironmentVariableIsEmpty("VORTELAN_IBPINDEX_BASE"))
        qputenv("VORTELAN_IBPINDEX_BASE", "http://127.0.0.1:9/");
    // Nor does a map page fetch tiles from the real tile servers.
    for (const char *tiles : {"VORTELAN_MAP_TILES_NORMAL", "VORTELAN_MAP_TILES_PHYSICAL"})
        if (qEnvironmentVariableIsEmpty(tiles))
            qputenv(tiles, "http://127.0.0.1:9/{z}/{x}/{y}.png");
#ifdef VORTELAN_TEST_WIDGETS
    widgets::chooseWebEngineGraphics();
    widgets::Application app(argc, argv);
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
