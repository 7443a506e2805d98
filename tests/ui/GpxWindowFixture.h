#pragma once

#include "GpxText.h"
#include "MainWindowFixture.h"

#include <QAction>
#include <QFile>

/// A started main window whose program folder also holds the GPX transformation, so that GPX
/// files written by the test load as a user's files do.
class GpxWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(copyTransformation());
        w = &start();
    }

    /// A GPX file of these points in the program folder.
    QString writeGpx(const QString &name, const std::vector<GpxPoint> &points) {
        const QString path = folder() + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(gpxText(points));
        return path;
    }

    /// Opens a file through the open command, as the user does.
    void openWithCommand(const QString &file) {
        m_dialogs->files.push_back(file);
        w->action(QStringLiteral("ActionAbrirTrack"))->trigger();
        settle();
    }

    TFMain *w = nullptr;
};
