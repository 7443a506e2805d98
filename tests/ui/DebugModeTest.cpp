/*
 * Tests the debug mode that the marker file in the program folder switches on, and the translation
 * template that the Button11 command writes. Each test starts a window through the fixture and
 * reads the template back as raw bytes from customIniFileName(). The checks look for INI sections
 * such as "[FMain]" and "[FSplash]", keys of the form Form.Component.Property, and CRLF line ends.
 * The about window goes into the template both when none is open, with empty texts, and when one
 * is open, with the texts it shows at that moment.
 */
#include "MainWindowFixture.h"
#include "QtPrinters.h"

#include "ui/TranslatorTemplate.h"
#include "ribbon/RibbonGroup.h"
#include "ui/FormSplash.h"

#include <QAction>
#include <QPlainTextEdit>

#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

TEST_F(MainWindowTest, TheDebugGroupShowsOnlyWithTheMarkerFile) {
    // Runs twice in one test: first with no marker, then after creating it, so the second start()
    // sees the file that the first run lacked.
    for (const bool marker : {false, true}) {
        if (marker) {
            QFile file(folder() + TFMain::debugMarkerFileName());
            // Opening for writing creates the empty marker file, and the file closes at the end of
            // this block, before the window starts.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        TFMain &w = start();
        EXPECT_EQ(!w.rgDebug->isHidden(), marker) << "marker " << marker;
        EXPECT_EQ(w.debugMode(), marker);
    }
}

TEST_F(MainWindowTest, FillCustomIniWritesTheMainWindowWithNoTrackLoaded) {
    TFMain &w = start();
    QFile::remove(customIniFileName());
    // Clicks the button like a user would, while the next tests call Button11Click directly; both
    // write the same file.
    qobject_cast<QToolButton *>(w.component(QStringLiteral("Button11")))->click();
    QFile file(customIniFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("[FMain]\r\n"));
    EXPECT_TRUE(bytes.contains("FMain.Button11.Caption=FillCustomIni;\r\n"));
    EXPECT_TRUE(bytes.contains("FMain.Button5.Caption=Ver Log\r\n"));
    // Lists named outcb... are the controls whose texts the template leaves out.
    EXPECT_FALSE(bytes.contains("FMain.outcb"));
    // The about window is written although none is open, and none is left open.
    EXPECT_TRUE(bytes.contains("\r\n[FSplash]\r\nFSplash.Caption=\r\nFSplash.Memo1.Lines[0]="));
    EXPECT_EQ(w.FSplash, nullptr);
    // The header edits show their fields and write nothing; their labels are texts.
    EXPECT_FALSE(bytes.contains("FMain.dbedt"));
    EXPECT_TRUE(bytes.contains("FMain.lblCreator.Caption=Creador\r\n"));
    EXPECT_TRUE(bytes.contains("FMain.lblConfigEstilo.Caption=Tema de visualizaci\xf3n:\r\n"));
    EXPECT_TRUE(bytes.contains("FMain.lblConfigIdioma.Caption=Idioma de la aplicaci\xf3n: \r\n"));
}

// The form's developer buttons stay hidden on their pages, and the template writes them.
TEST_F(MainWindowTest, TheHiddenDeveloperButtonsAreInTheTemplate) {
    TFMain &w = start();
    // Without a visible tab widget no page would become visible, and the isVisible checks below
    // would prove nothing.
    w.pcCentral->setVisible(true);
    const struct {
        const char *name, *caption;
        QWidget *page;
    } buttons[] = {{"Button1", "Grabar Track", w.tsDatosRuta},
                   {"Button2", "Grabat puntos", w.tsDatosRuta},
                   {"Button6", "test", w.tsConvert},
                   {"Button7", "test", w.tsConvert}};
    w.Button11Click(nullptr);
    QFile file(customIniFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    for (const auto &b : buttons) {
        auto *button = qobject_cast<QPushButton *>(w.component(QLatin1String(b.name)));
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_TRUE(b.page->isAncestorOf(button)) << b.name;
        w.pcCentral->setCurrentWidget(b.page);
        // Lets the page switch take effect before visibility is read.
        QCoreApplication::processEvents();
        EXPECT_TRUE(b.page->isVisible()) << b.name;
        // The page is shown but the button stays hidden, yet its caption is still written to the
        // template.
        EXPECT_FALSE(button->isVisible()) << b.name;
        EXPECT_TRUE(
            bytes.contains(QByteArray("FMain.") + b.name + ".Caption=" + b.caption + "\r\n"))
            << b.name;
    }
}

TEST_F(MainWindowTest, FillCustomIniWritesTheOpenAboutWindowAsItStands) {
    TFMain &w = start();
    qobject_cast<QAction *>(w.component(QStringLiteral("ActionAcercaDe")))->trigger();
    ASSERT_NE(w.FSplash, nullptr);
    auto *splash = qobject_cast<TFSplash *>(w.FSplash.data());
    // Set after the window opened, so this line reaches the template only if the open window
    // itself is read.
    splash->Memo3->setPlainText(QStringLiteral("Shown now"));
    w.Button11Click(nullptr);
    QFile file(customIniFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("FSplash.Memo3.Lines[0]=Shown now\r\n"));
    splash->close();
}

} // namespace
