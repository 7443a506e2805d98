/*
 * Tests WidgetPlacement, which reads and sets a QWidget's show command, normal rectangle and
 * flags, and checks the results against the primary screen. The normal rectangle is kept whatever
 * the show command is. A stored rectangle that lies on no screen, or mostly off the available
 * area, is moved onto it, and a stored size larger than the screen is cut down. The placement is
 * saved and restored through platform::FormStorage and an ini file, and what is written back must
 * match what the window got.
 */
#include "widgets/WidgetPlacement.h"

#include "platform/FormStorage.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using widgets::WidgetPlacement;

TEST(WidgetPlacement, KeepsTheNormalRectangleInEveryState) {
    const QRect rect(30, 40, 500, 300);
    // Only the numeric codes 1, 2 and 3 are used; after each one, setting 1 must make the window
    // take the stored rectangle as its geometry.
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
    // This point is far outside every screen; the size stays 400x300 and the rectangle is moved so
    // it overlaps the primary screen.
    placement.setNormalRect(QRect(-30000, 40000, 400, 300));
    const QRect placed = placement.normalRect();
    EXPECT_EQ(placed.size(), QSize(400, 300));
    EXPECT_TRUE(QGuiApplication::primaryScreen()->geometry().intersects(placed));
}

TEST(WidgetPlacement, AWindowMostlyOffTheScreenIsBroughtWhollyOntoIt) {
    const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size(300, 200);
    // right and bottom are one past the last pixel of the available area. For example, a
    // 300-pixel-wide window at right - 300 ends exactly at the area's right edge.
    const int right = a.left() + a.width(), bottom = a.top() + a.height(); // one past
    // A window is moved only when most of it lies off the available area, or when its top is above
    // it. A window at right - 10 shows 10x10 pixels, so it moves to right - 300. A window at right
    // - 250 keeps 250 of its 300 pixels on screen, so it stays.
    const struct {
        const char *name;
        QPoint stored, placed;
    } cases[] = {
        {"a corner of ten pixels left on screen",
         {right - 10, bottom - 10},
         {right - 300, bottom - 200}},
        {"the title strip above the screen",
         {a.left() + 40, a.top() - 20},
         {a.left() + 40, a.top()}},
        {"most of it past the left edge", {a.left() - 250, a.top() + 30}, {a.left(), a.top() + 30}},
        {"most of it below the bottom",
         {a.left() + 40, bottom - 60},
         {a.left() + 40, bottom - 200}},
        {"a little past the right edge stays",
         {right - 250, a.top() + 30},
         {right - 250, a.top() + 30}},
        {"a little below the bottom stays",
         {a.left() + 40, bottom - 150},
         {a.left() + 40, bottom - 150}},
        {"wholly on screen stays", {a.left() + 40, a.top() + 30}, {a.left() + 40, a.top() + 30}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        WidgetPlacement placement(&window);
        placement.setNormalRect(QRect(c.stored, size));
        EXPECT_EQ(placement.normalRect(), QRect(c.placed, size));
    }
}

TEST(WidgetPlacement, AStoredSizeLargerThanTheScreenIsCutToIt) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Each value is left,top,right,bottom as stored in the ini file, here including the int
    // extremes, so the size arithmetic has to cope with overflow.
    const char *stored[] = {"0,0,40000,40000", "10,20,2147483647,2147483647",
                            "-2147483648,0,2147483647,0", "-2147483648,-2147483648,0,0"};
    for (const char *normPos : stored) {
        SCOPED_TRACE(normPos);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("Vortelan.ini"));
        {
            QFile ini(file);
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(QByteArray("[Config]\nNormPos=") + normPos + "\n");
        }
        QWidget window;
        WidgetPlacement placement(&window);
        platform::FormStorage storage;
        storage.setIniFileName(file);
        storage.setIniSection(QStringLiteral("Config"));
        storage.setPlacement(&placement);
        storage.restoreFormPlacement();
        // After the restore the window must fit the available area, and its top-left corner must
        // lie on the primary screen.
        EXPECT_LE(window.width(), available.width());
        EXPECT_LE(window.height(), available.height());
        EXPECT_TRUE(
            QGuiApplication::primaryScreen()->geometry().contains(window.geometry().topLeft()));

        // What is written back is what the window has, so the next start begins the same.
        storage.saveFormPlacement(true);
        const QRect rect = placement.normalRect();
        // NormPos is written as left, top, left + width and top + height, the same four-number
        // form that was read.
        EXPECT_EQ(platform::IniFile(file).readString(QStringLiteral("Config"),
                                                     QStringLiteral("NormPos"), QString()),
                  QStringLiteral("%1,%2,%3,%4")
                      .arg(rect.left())
                      .arg(rect.top())
                      .arg(rect.left() + rect.width())
                      .arg(rect.top() + rect.height()));
        EXPECT_LE(rect.width(), available.width());
    }
}

TEST(WidgetPlacement, ReportsScreenAndFlags) {
    QWidget window;
    WidgetPlacement placement(&window);
    // A plain window starts with flags 0.
    EXPECT_EQ(placement.screenSize(), QGuiApplication::primaryScreen()->size());
    EXPECT_GT(placement.pixelsPerInch(), 0);
    EXPECT_EQ(placement.flags(), 0);
    // With both the maximized and the minimized state set, showCmd and flags must both report 2.
    window.setWindowState(Qt::WindowMaximized | Qt::WindowMinimized);
    EXPECT_EQ(placement.showCmd(), 2);
    EXPECT_EQ(placement.flags(), 2);
}

TEST(WidgetPlacement, SurvivesASaveAndRestoreThroughTheStorage) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Vortelan.ini"));
    // Each call builds a fresh FormStorage on the same file and section. The unique_ptr is
    // destroyed at the end of its statement, once the save or restore is done.
    auto storageFor = [&file](WidgetPlacement &placement) {
        auto storage = std::make_unique<platform::FormStorage>();
        storage->setIniFileName(file);
        storage->setIniSection(QStringLiteral("Config"));
        storage->setPlacement(&placement);
        return storage;
    };
    {
        QWidget window;
        // The geometry is set before maximizing so it becomes the normal rectangle. The second
        // window must come back maximized with that same rectangle.
        window.setGeometry(60, 70, 420, 320);
        window.setWindowState(Qt::WindowMaximized);
        WidgetPlacement placement(&window);
        storageFor(placement)->saveFormPlacement(true);
    }
    QWidget window;
    WidgetPlacement placement(&window);
    storageFor(placement)->restoreFormPlacement();
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(placement.normalRect(), QRect(60, 70, 420, 320));
}

} // namespace
