/*
 * Drives the main window through theme pictures, the theme and language lists, the help button and
 * the about window, then checks the outline region of the about window. The helpers imitate the
 * user: click sends a press and a release synchronously, while userTypes and userChooses set a
 * combo box and then emit the signal only user input raises. That way the window's user handlers
 * run, not just its change notifications. ShellOpenRecorder captures the addresses handed to the
 * desktop for as long as it lives, and freeClosedWindows runs pending deletions so QPointers show
 * which windows were freed.
 */
#include "MainWindowFixture.h"
#include "Files.h"

#include "lang/IniLang2.h"
#include "ribbon/Ribbon.h"
#include "widgets/ShellOpen.h"
#include "ui/FormSplash.h"
#include "ui/SplashRegion.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>

namespace {

using testsupport::writeFile;

void click(QWidget *widget, QPoint at = {2, 2}) {
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // The release carries no held buttons, as a real release does, and both events are handled
    // before sendEvent returns.
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

/// The ten colours a theme sets, in the order it sets them.
QList<QColor> themeColours(TFMain &w) {
    // Most entries are a widget's Window role; the grid header uses Button and the progress bar
    // uses Base.
    auto window = [](QWidget *widget) { return widget->palette().color(QPalette::Window); };
    return {window(w.pnlBack),
            window(w.pnlConvertRuta),
            window(&w),
            window(w.statusBar()),
            w.DBGrid1->horizontalHeader()->palette().color(QPalette::Button),
            window(w.pnlTitulo),
            window(w.pnlGraficoDatos),
            window(w.pnlGraficosAux),
            window(w.pnlAnimacion),
            w.pbarMain->palette().color(QPalette::Base)};
}

QColor fromTColor(unsigned color) {
    // The low byte becomes red, the next green and the third blue, and higher bits are dropped;
    // for example 0x00FF0000 gives blue 255 with red and green 0.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

/// Records what the program hands to the desktop.
class ShellOpenRecorder {
public:
    ShellOpenRecorder() {
        // Keeps the handler that was installed before and puts it back on destruction, so the
        // recording covers only this object's scope.
        m_previous = widgets::setShellOpenHandler([this](const QString &f) { opened << f; });
    }
    ~ShellOpenRecorder() { widgets::setShellOpenHandler(m_previous); }
    QStringList opened;

private:
    widgets::ShellOpenHandler m_previous;
};

void userTypes(QComboBox *list, const QString &text) {
    list->lineEdit()->setText(text);
    // Setting the text does not emit textEdited by itself, so the signal is raised here the way
    // typing would raise it.
    emit list->lineEdit()->textEdited(text);
}

void userChooses(QComboBox *list, int index) {
    list->setCurrentIndex(index);
    // setCurrentIndex does not emit textActivated, which only user choice raises, so it is emitted
    // with the item's text.
    emit list->textActivated(list->itemText(index));
}

QList<TFSplash *> aboutWindows() {
    QList<TFSplash *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *splash = qobject_cast<TFSplash *>(widget))
            windows << splash;
    return windows;
}

void freeClosedWindows() {
    // Windows closed with deferred deletion are freed only when these events are processed; until
    // then their QPointers stay non-null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

TEST_F(MainWindowTest, EachThemePictureSetsItsStyleColoursAndListPositionAgainAndAgain) {
    TFMain &w = start();
    EXPECT_EQ(w.RibbonMain->styleName(), QStringLiteral("Ribbon - Luna"));
    struct Case {
        QLabel *picture;
        const char *style;
        unsigned colour;
    };
    // Pictures repeat so that choosing the theme already in use, and going back to an earlier one,
    // are both checked.
    const Case cases[] = {{w.imgTemaSilver, "Ribbon - Silver", 14537936},
                          {w.imgTemaObsidian, "Ribbon - Obsidian", 10527394},
                          {w.imgTemaLuna, "Ribbon - Luna", 15849666},
                          {w.imgTemaLuna, "Ribbon - Luna", 15849666},
                          {w.imgTemaSilver, "Ribbon - Silver", 14537936}};
    int changes = 0;
    QObject::connect(w.outcbConfigEstilo, &QComboBox::currentTextChanged, [&] { ++changes; });
    for (const Case &c : cases) {
        EXPECT_FALSE(c.picture->pixmap().isNull()) << c.style;
        click(c.picture);
        EXPECT_EQ(w.RibbonMain->styleName(), QLatin1String(c.style));
        const QList<QColor> expected(10, fromTColor(c.colour));
        EXPECT_EQ(themeColours(w), expected) << c.style;
        // The picture's Tag counts from 1, the list from 0.
        const int position = c.picture->property("Tag").toInt() - 1;
        EXPECT_EQ(w.outcbConfigEstilo->currentIndex(), position);
        EXPECT_EQ(w.outcbConfigEstilo->currentText(), QLatin1String(c.style));
    }
    // The window moves the list to the new theme without currentTextChanged reaching this
    // connection.
    EXPECT_EQ(changes, 0) << "setting the list in code is not a change of the list";

    // Answering Yes on close saves the settings, and the theme chosen last is written as Tema=2.
    closeAnswering(widgets::Yes);
    QFile ini(iniFile());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(ini.readAll().contains("Tema=2"));
}

TEST_F(MainWindowTest, TheThemeListGoesByPositionAndDoesNothingWithoutOne) {
    TFMain &w = start();
    click(w.imgTemaObsidian);
    w.outcbConfigEstilo->setCurrentIndex(-1);
    // With no position selected, the change handler leaves the Obsidian style and colours in
    // place.
    w.outcbConfigEstiloChange(nullptr);
    EXPECT_EQ(w.RibbonMain->styleName(), QStringLiteral("Ribbon - Obsidian"));
    EXPECT_EQ(themeColours(w).first(), fromTColor(10527394));

    // Items a language file translated still stand for their theme by position.
    w.outcbConfigEstilo->setItemText(2, QStringLiteral("Plata"));
    // Item 1 now shows Silver's text and item 2 shows a translation. Choosing item 2 still gives
    // Silver, so the position decides, not the text.
    w.outcbConfigEstilo->setItemText(1, QStringLiteral("Ribbon - Silver"));
    userChooses(w.outcbConfigEstilo, 2);
    EXPECT_EQ(w.RibbonMain->styleName(), QStringLiteral("Ribbon - Silver"));
    EXPECT_EQ(w.outcbConfigEstilo->currentText(), QStringLiteral("Plata"));
    EXPECT_EQ(themeColours(w).last(), fromTColor(14537936));
}

TEST_F(MainWindowTest, ChoosingALanguageLoadsItsFileAtOnce) {
    for (const char *name : {"es", "en", "ca"})
        writeFile(folder() + QLatin1String(name) + QStringLiteral(".lng"),
                  QByteArray("[FMain]\r\nFMain.rpMas.Caption=Mas ") + name +
                      "\r\n[Misc]\r\n_STR_MI_NEWTRANS=" + name + "*|*help\r\n");
    TFMain &w = start();
    ASSERT_EQ(w.edtConfigIdioma->text(), QStringLiteral("en.lng"));
    struct Case {
        QString typed;
        const char *file; ///< what edtConfigIdioma names afterwards
    };
    const Case cases[] = {
        {QStringLiteral("Catalán / Catalan"), "ca.lng"},
        {QStringLiteral(" \tinglés / ENGLISH  "), "en.lng"},
        {QStringLiteral("Klingon"), "en.lng"}, // no item: the current file again
        {QStringLiteral("ESPAÑOL / SPANISH"), "es.lng"},
    };
    for (const Case &c : cases) {
        userTypes(w.outcbIdioma, c.typed);
        EXPECT_EQ(w.edtConfigIdioma->text(), QLatin1String(c.file)) << c.typed.toStdString();
        const QString language = QString::fromLatin1(c.file).left(2);
        EXPECT_EQ(w.rpMas->caption(), QStringLiteral("Mas ") + language);
        w.Label22Click();
        ASSERT_FALSE(m_dialogs->messages.empty());
        EXPECT_EQ(m_dialogs->messages.back().text, language + QStringLiteral("\r\nhelp"));
        EXPECT_EQ(m_dialogs->messages.back().buttons, unsigned(widgets::Ok));
    }

    // Emptied text: nothing loads.
    w.rpMas->setCaption(QStringLiteral("kept"));
    // Clearing the text loads nothing: the file name and the caption set just above stay as they
    // were.
    userTypes(w.outcbIdioma, QString());
    EXPECT_EQ(w.edtConfigIdioma->text(), QStringLiteral("es.lng"));
    EXPECT_EQ(w.rpMas->caption(), QStringLiteral("kept"));

    // Translated items: the position decides.
    w.outcbIdioma->setItemText(2, QStringLiteral("Català"));
    // The renamed item still loads ca.lng because the position decides.
    userChooses(w.outcbIdioma, 2);
    EXPECT_EQ(w.edtConfigIdioma->text(), QStringLiteral("ca.lng"));
}

TEST_F(MainWindowTest, AMissingLanguageFileKeepsTheTextsAndMessagesFallBackToSpanish) {
    writeFile(folder() + QStringLiteral("en.lng"),
              "[FMain]\r\nFMain.rpMas.Caption=More...\r\n[Misc]\r\n_STR_MI_NEWTRANS=help\r\n");
    TFMain &w = start();
    ASSERT_EQ(w.rpMas->caption(), QStringLiteral("More..."));
    // ca.lng does not exist, so the name changes but the loaded texts stay. The help message then
    // uses the built-in Spanish text, shown as Information.
    userChooses(w.outcbIdioma, 2);
    EXPECT_EQ(w.edtConfigIdioma->text(), QStringLiteral("ca.lng"));
    EXPECT_EQ(w.rpMas->caption(), QStringLiteral("More..."));
    // A real click on Label22, found by name, reaches the same handler the previous test calls
    // directly.
    click(qobject_cast<QLabel *>(w.component(QStringLiteral("Label22"))));
    ASSERT_EQ(m_dialogs->messages.size(), 1u);
    const QString text = m_dialogs->messages[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral(
        "Si deseas proponer/realizar una nueva traducción para el programa puedes\r\nhacerlo")));
    EXPECT_TRUE(text.contains(QStringLiteral("aplicación con     un Editor")));
    EXPECT_TRUE(text.contains(QStringLiteral("<vortelan@vortelan.example> indicando")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("datos.\r\nPara las siguientes versiones estará "
                                             "añadido junto con tus datos.")));
    EXPECT_EQ(m_dialogs->messages[0].type, widgets::MessageType::Information);
}

TEST_F(MainWindowTest, TheHelpButtonOpensTheHelpPageOnTheUpdateSitesHost) {
    ShellOpenRecorder shell;
    TFMain &w = start();
    qputenv("VORTELAN_UPDATE_HOST", "127.0.0.1:8123");
    // The help address is built from the update host in the environment. The variable is set back
    // right after, so later code does not reach this host.
    w.RibbonMain->helpButton()->click();
    qputenv("VORTELAN_UPDATE_HOST", kNoUpdateHost);
    EXPECT_EQ(shell.opened, QStringList{QStringLiteral("http://127.0.0.1:8123/?p=1425")});
}

TEST_F(MainWindowTest, AboutWindowsTakeTheCurrentLanguageAndStayUntilClosed) {
    writeFile(folder() + QStringLiteral("en.lng"),
              "[FSplash]\r\nFSplash.Memo3.Lines[0]=Route conversion:\r\n"
              "FSplash.Label2.Caption=our site\r\n");
    TFMain &w = start();
    QAction *about = w.action(QStringLiteral("ActionAcercaDe"));
    about->trigger();
    ASSERT_EQ(aboutWindows().size(), 1);
    TFSplash *first = aboutWindows().first();
    EXPECT_EQ(w.FSplash, first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());
    // The about window is modeless, frameless and stays on top, so it can stay open beside the
    // main window.
    EXPECT_TRUE(first->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(first->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(first->Memo3->toPlainText(), QStringLiteral("Route conversion:"));
    EXPECT_EQ(first->Label2->text(), QStringLiteral("our site"));

    // Chosen while the first stays open: the next one speaks Spanish.
    userChooses(w.outcbIdioma, 0);
    about->trigger();
    ASSERT_EQ(aboutWindows().size(), 2);
    // FSplash points to the newest window; if it still held the first one, the test stops here.
    TFSplash *second = w.FSplash == first ? nullptr : static_cast<TFSplash *>(w.FSplash.data());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Memo3->toPlainText(), QStringLiteral("Conversión de rutas:"));
    EXPECT_EQ(first->Memo3->toPlainText(), QStringLiteral("Route conversion:"));

    QPointer<TFSplash> firstAlive(first), secondAlive(second);
    // A click on Image1 closes the first window and frees it. Closing the second through close()
    // frees it too.
    click(first->Image1);
    freeClosedWindows();
    EXPECT_TRUE(firstAlive.isNull());
    second->close(); // the system's close command frees it as well
    freeClosedWindows();
    EXPECT_TRUE(secondAlive.isNull());
}

TEST_F(MainWindowTest, AboutWindowLinksAndClicksThatClose) {
    ShellOpenRecorder shell;
    TFMain &w = start();
    w.ActionAcercaDeExecute();
    QPointer<TFSplash> splash(static_cast<TFSplash *>(w.FSplash.data()));
    ASSERT_FALSE(splash.isNull());
    const std::pair<QWidget *, QString> links[] = {
        {splash->Label2, QStringLiteral("http://www.vortelan.example")},
        {splash->Label1, QStringLiteral("mailto:vortelan@vortelan.example?subject=Sobre "
                                        "Vortelan... &body=")},
        {splash->Label3, QStringLiteral("http://127.0.0.1:9/")}, // the tests' IBPindex base
        {splash->lblLabelLinkBabel, QStringLiteral("http://www.gpsbabel.org")},
        {splash->Image3, QStringLiteral("http://www.vortelan.example")},
    };
    // Each link hands exactly one address to the desktop, and the recorder is cleared before each
    // click.
    for (const auto &[link, address] : links) {
        shell.opened.clear();
        click(link);
        EXPECT_EQ(shell.opened, QStringList{address}) << link->objectName().toStdString();
    }
    // Label3 opens the index base address but shows different text.
    EXPECT_NE(splash->Label3->text(), QStringLiteral("http://127.0.0.1:9/"));
    click(splash->Image2);
    freeClosedWindows();
    ASSERT_FALSE(splash.isNull()) << "the icon does not close the window";

    // The text boxes let their clicks through to the panel, which closes the window.
    for (QPlainTextEdit *memo : {splash->Memo1, splash->Memo2, splash->Memo3}) {
        const QPoint centre = memo->geometry().center();
        // Nothing is found at the text boxes' centres, so they pass mouse clicks to Panel1, and a
        // click at Memo2's centre closes and frees the window.
        EXPECT_EQ(splash->Panel1->childAt(centre), nullptr) << memo->objectName().toStdString();
    }
    click(splash->Panel1, splash->Memo2->geometry().center());
    freeClosedWindows();
    EXPECT_TRUE(splash.isNull());
}

TEST(SplashRegion, TheOutlineFollowsTheSkylineAndTheTitleAddsTheCaptionStrip) {
    const int fx = 4, fy = 23;
    // The outline is shifted by fx and fy. Its box starts 6 below fy and measures 510 by 348.
    const QRegion plain = splashRegion(fx, fy, false);
    const QRegion titled = splashRegion(fx, fy, true);
    // Inside: the body, the highest peak; outside: the sky beside it and right of the polygon.
    EXPECT_TRUE(plain.contains(QPoint(fx + 250, fy + 300)));
    EXPECT_TRUE(plain.contains(QPoint(fx + 130, fy + 7)));
    EXPECT_FALSE(plain.contains(QPoint(fx + 130, fy + 4)));
    EXPECT_FALSE(plain.contains(QPoint(fx + 60, fy + 10)));
    EXPECT_FALSE(plain.contains(QPoint(fx + 515, fy + 200)));
    EXPECT_FALSE(plain.contains(QPoint(fx - 1, fy + 200)));
    EXPECT_EQ(plain.boundingRect(), QRect(fx, fy + 6, 510, 348));

    EXPECT_FALSE(plain.contains(QPoint(1, 1)));
    EXPECT_TRUE(titled.contains(QPoint(1, 1)));
    // The title strip spans from the origin to 2 * fx + 510 wide and fy high. With fx 4 and fy 23,
    // x 517 at y 22 is inside and x 518 is outside.
    EXPECT_TRUE(titled.contains(QPoint(2 * fx + 509, fy - 1)));
    EXPECT_FALSE(titled.contains(QPoint(2 * fx + 510, fy - 1)));
    // Removing the strip gives back the plain outline, so the strip is the only thing the title
    // adds.
    EXPECT_EQ(titled.subtracted(QRegion(0, 0, 2 * fx + 510, fy)), plain);
}
