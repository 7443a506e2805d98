#pragma once

#include "MainWindowSetup.h"
#include "NoUpdateHost.h"
#include "ScriptedDialogs.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

/// A main window in a program folder of its own (a temporary folder holding the table of
/// conversion formats), with scripted dialogs.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        // The window checks for updates at start; that must never reach the real site.
        qputenv("VORTELAN_UPDATE_HOST", kNoUpdateHost);
        platform::setProgramFileOverride(programFile());
        // The program folder holds the table of conversion formats, as an installation does.
        testsupport::copyProgramFile(folder(), QStringLiteral("DataCnv.s3db"));
    }
    void TearDown() override {
        testsupport::destroyMainWindow(m_window, m_formData);
        platform::setProgramFileOverride(QString());
    }

    QString folder() const { return m_folder.path() + QLatin1Char('/'); }
    QString programFile() const { return folder() + QStringLiteral("Vortelan"); }
    QString iniFile() const { return folder() + QStringLiteral("Vortelan.ini"); }

    /// Puts the GPX transformation into the program folder, so that GPX files load.
    void copyTransformation() {
        ASSERT_TRUE(testsupport::copyProgramFile(folder(), QStringLiteral("GpxDS.dll")));
    }

    /// Creates the window, shows it and lets the deferred start run.
    template <class Window = TFMain> Window &start(const QStringList &arguments = {}) {
        Window &result = testsupport::createMainWindow<Window>(
            m_window, m_formData, QStringList{programFile()} + arguments);
        m_window->show();
        settle();
        return result;
    }

    void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    /// Closes the window answering the close question with `answer`.
    void closeAnswering(unsigned answer) {
        m_dialogs->answers.push_back(answer);
        m_window->close();
        settle();
    }

    QString log() const { return m_window->mmLog->toPlainText(); }

    QTemporaryDir m_folder;
    ScopedDialogs m_dialogs;
    std::unique_ptr<TFMain> m_window;
    std::unique_ptr<TFormData> m_formData;
};
