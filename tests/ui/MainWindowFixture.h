#pragma once

#include "ScriptedDialogs.h"
#include "platform/ProgramFolder.h"
#include "track/FormData.h"
#include "ui/FormMain.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

/// A main window in a program folder of its own (a temporary folder), with scripted dialogs.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        platform::setProgramFileOverride(programFile());
    }
    void TearDown() override
    {
        m_formData.reset();
        FormData = nullptr;
        m_window.reset();
        FMain = nullptr;
        platform::setProgramFileOverride(QString());
    }

    QString folder() const { return m_folder.path() + QLatin1Char('/'); }
    QString programFile() const { return folder() + QStringLiteral("Vortelan"); }
    QString iniFile() const { return folder() + QStringLiteral("Vortelan.ini"); }

    /// Creates the window, shows it and lets the deferred start run.
    TFMain &start(const QStringList &arguments = {})
    {
        m_window = std::make_unique<TFMain>();
        FMain = m_window.get();
        m_formData = std::make_unique<TFormData>(*m_window);
        FormData = m_formData.get();
        m_window->dataFormCreated(*m_formData);
        m_window->setArguments(QStringList{programFile()} + arguments);
        m_window->show();
        settle();
        return *m_window;
    }

    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    /// Closes the window answering the close question with `answer`.
    void closeAnswering(unsigned answer)
    {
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
