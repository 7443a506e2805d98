/*
 * Tests WidgetPlacement over a real QWidget: setting and reading its show state and normal
 * rectangle, moving a rectangle that lies on no screen onto the primary one, and reporting screen
 * size, pixel density and flags. The last test saves a maximized window's placement through
 * FormStorage into an ini file. It then restores that placement into a new window, so only what
 * the file holds can carry over.
 */
#include "platform/WidgetPlacement.h"

#include "platform/FormStorage.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::WidgetPlacement;

TEST(WidgetPlacement, KeepsTheNormalRectangleInEveryState) {
    const QRect rect(30, 40, 500, 300);
    // The normal rectangle is set while the widget is in each state. The window then takes exactly
    // that rectangle once state 1 is set, so a rectangle set in another state is kept until it is
    // used.
    for (const int state : {1, 2, 3}) {
        QWidget window;
        WidgetPlacement placement(&window);
        placement.setShowCmd(state);
        placement.setNormalRect(rect);
        EXPECT_EQ(placement.showCmd(), state);
        EXPECT_EQ(placement.normalRect(), rect) << state;
        placement.setShowCmd(1);
        EXPECT_EQ(window.geometry(), rect) << state;
    }
}

TEST(WidgetPlacement, ARectangleOnNoScreenIsMovedOntoThePrimaryOne) {
    QWidget window;
    WidgetPlacement placement(&window);
    // This rectangle lies far from any screen. Only its position is changed; its 400 by 300 size
    // is kept.
    placement.setNormalRect(QRect(-30000, 40000, 400, 300));
    const QRect placed = placement.normalRect();
    EXPECT_EQ(placed.size(), QSize(400, 300));
    EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().intersects(placed));
}

TEST(WidgetPlacement, ReportsScreenAndFlags) {
    QWidget window;
    WidgetPlacement placement(&window);
    EXPECT_EQ(placement.screenSize(), QGuiApplication::primaryScreen()->size());
    EXPECT_GT(placement.pixelsPerInch(), 0);
    EXPECT_EQ(placement.flags(), 0);
    // Both state flags are set at once; showCmd and flags each read back as 2.
    window.setWindowState(Qt::WindowMaximized | Qt::WindowMinimized);
    EXPECT_EQ(placement.showCmd(), 2);
    EXPECT_EQ(placement.flags(), 2);
}

TEST(WidgetPlacement, SurvivesASaveAndRestoreThroughTheStorage) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Vortelan.ini"));
    auto storageFor = [&file](WidgetPlacement &placement) {
        auto storage = std::make_unique<platform::FormStorage>();
        storage->setIniFileName(file);
        storage->setIniSection(QStringLiteral("Config"));
        storage->setPlacement(&placement);
        return storage;
    };
    {
        QWidget window;
        window.setGeometry(60, 70, 420, 320);
        window.setWindowState(Qt::WindowMaximized);
        WidgetPlacement placement(&window);
        // The first window and its placement are destroyed at the end of this block. The maximized
        // state and the 60,70 420x320 normal rectangle can then reach the second window only
        // through the ini file.
        storageFor(placement)->saveFormPlacement(true);
    }
    QWidget window;
    WidgetPlacement placement(&window);
    storageFor(placement)->restoreFormPlacement();
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(placement.normalRect(), QRect(60, 70, 420, 320));
}

} // namespace
