#pragma once

// A started main window measured as the user sees it, in a program folder that holds the GPX
// transformation, with helpers for the shipped language files and for what a grab shows.
#include "MainWindowFixture.h"
#include "Files.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextBlock>

class WindowOnScreenTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(copyTransformation());
    }

    /// The two-point fixture copied into the program folder under `name`.
    QString track(const QString &name) {
        const QString path = folder() + name;
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/two-points.gpx"), path));
        return path;
    }

    /// One of the language files the program ships, into the program folder.
    void shipLanguage(const char *file) {
        const QString name = QString::fromLatin1(file);
        QFile::remove(folder() + name);
        ASSERT_TRUE(QFile::copy(QStringLiteral(VORTELAN_BIN_DIR "/") + name, folder() + name));
    }

    void writeFile(const QString &name, const QByteArray &bytes) {
        testsupport::writeFile(folder() + name, bytes);
    }

    /// Starts with one of the shipped language files chosen, as a user who chose it before.
    TFMain &startIn(const char *language) {
        shipLanguage(language);
        writeFile(QStringLiteral("Vortelan.ini"),
                  QByteArray("[Config]\r\ncbConfigUpdateInicio_Checked=False\r\nIdioma=") +
                      language + "\r\n");
        return start();
    }

    /// Closes the window without its close question, for a start of another one.
    void endWindow() {
        m_formData.reset();
        FormData = nullptr;
        m_window.reset();
        FMain = nullptr;
        QDir().mkpath(folder() + QStringLiteral("cache"));
    }

    void showPage(QWidget *sheet) {
        m_window->pcCentral->setCurrentWidget(sheet);
        settle();
    }
};

// How many pixels of a grab differ from the colour of its top left corner.
inline int pixelsOffBackground(const QImage &image) {
    const QRgb background = image.pixel(0, 0);
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                ++count;
    return count;
}

// Every line of a text box fits its width unwrapped, and all its lines its height.
inline void expectEveryLineWhole(const QPlainTextEdit *memo, const char *when) {
    const QFontMetrics metrics(memo->font());
    const int room = memo->viewport()->width() - 2 * int(memo->document()->documentMargin());
    for (QTextBlock line = memo->document()->begin(); line.isValid(); line = line.next())
        EXPECT_LE(metrics.horizontalAdvance(line.text()), room)
            << when << " " << memo->objectName().toStdString() << ": " << line.text().toStdString();
    EXPECT_LE(memo->document()->blockCount() * metrics.lineSpacing(), memo->viewport()->height())
        << when << " " << memo->objectName().toStdString();
}
