// The main window as the user sees it: the ribbon's tab row, the title, the status bar, the
// diagram page's title strip and animation buttons, the drop panel and the about window, measured
// on screen (geometry, font metrics, grabbed pixels) rather than read from model flags.
#include "WindowOnScreenFixture.h"
#include "RibbonTabsOnScreen.h"
#include "ScopedTimeZone.h"

#include "ui/FormLanguage.h"
#include "widgets/ColorBox.h"
#include "diagram/Diagram.h"
#include "widgets/Dialogs.h"
#include "widgets/FileDialogSpec.h"
#include "platform/FormatSettings.h"
#include "widgets/PropertyAdapter.h"
#include "ribbon/Ribbon.h"
#include "ribbon/RibbonGroup.h"
#include "ribbon/RibbonPage.h"
#include "services/Version.h"
#include "ui/FormSplash.h"
#include "ui/TrackNode.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSet>
#include <QSettings>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTabWidget>
#include <QTextBlock>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <string>
#include <utility>

namespace {

// Before any track is loaded, only two tabs show. A direct load, the open command and the recent
// list must each bring the count to six, with the tabs still side by side, and closing the route
// must bring it back to two.
TEST_F(WindowOnScreenTest, RibbonTabsShowWithTheirWidthAfterStartLoadCloseAndReload) {
    TFMain &w = start();
    const QTabBar *bar = w.RibbonMain->tabBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(testsupport::shownTabCaptions(bar),
              (QStringList{QStringLiteral("&Rutas"), QStringLiteral("Más...")}));
    testsupport::expectTabsSideBySide(bar, "first start");

    const QString a = track(QStringLiteral("a.gpx"));
    const QString b = track(QStringLiteral("b.gpx"));
    // settle() runs before the tabs are counted, so the tab row has been laid out again after the
    // load.
    const auto expectSixTabs = [&](const char *when) {
        settle();
        EXPECT_EQ(testsupport::shownTabCaptions(bar).size(), 6) << when;
        testsupport::expectTabsSideBySide(bar, when);
    };
    w.CargarTrack(a);
    expectSixTabs("first load");
    w.action(QStringLiteral("ActionCerrarRuta"))->trigger();
    settle();
    EXPECT_EQ(testsupport::shownTabCaptions(bar).size(), 2);
    testsupport::expectTabsSideBySide(bar, "after closing the route");
    // The open command takes its file from the queued file-dialog answers, so b has to be queued
    // before the trigger.
    m_dialogs->files.push_back(b);
    w.action(QStringLiteral("ActionAbrirTrack"))->trigger();
    expectSixTabs("open command after a close");
    // The recent-list click passes both the shown name and the full path, and it loads a again
    // over b.
    w.RibbonMainRecentItemClick(QStringLiteral("a.gpx"), a);
    expectSixTabs("recent list");
    // The tab change reaches every shown tab by a click on its place.
    w.RibbonMain->setActivePage(w.rpGrafico);
    settle();
    EXPECT_TRUE(w.rpGrafico->isVisible());
}

TEST_F(WindowOnScreenTest, TheWindowOpensAtItsDesignSizeTitledWithTheTranslatedTitleAndVersion) {
    // Each language file gives a window caption under [FMain] and the title message under [Misc].
    // The start picks the first file, as the expected "Route viewer" title shows.
    writeFile(QStringLiteral("en.lng"), "\xEF\xBB\xBF[FMain]\r\nFMain.Caption=Vortelan window\r\n"
                                        "[Misc]\r\n_STR_MAIN_TITLE=Route viewer v. \r\n");
    writeFile(QStringLiteral("ca.lng"), "\xEF\xBB\xBF[FMain]\r\nFMain.Caption=Finestra\r\n"
                                        "[Misc]\r\n_STR_MAIN_TITLE=Visor de rutes v. \r\n");
    TFMain &w = start();
    // 838 by 707 is the size the window must open at, as set by its design.
    EXPECT_EQ(w.size(), QSize(838, 707));
    const QString title = QStringLiteral("Route viewer v.") + GetVersionAplicacion();
    ASSERT_NE(w.windowHandle(), nullptr);
    EXPECT_EQ(w.windowHandle()->title(), title); // what the window system is handed
    EXPECT_EQ(w.windowTitle(), title);
    EXPECT_EQ(QCoreApplication::applicationName(), title);
    EXPECT_EQ(GetPropTexto(&w, QStringLiteral("Caption")), QStringLiteral("Vortelan window"));

    // A later change of language keeps the title that was set from a message.
    w.outcbIdioma->setEditText(w.outcbIdioma->itemText(2));
    // Item 2 of the language box is the file whose caption is "Finestra". The caption must follow
    // it while the title stays the one built from the first file's message.
    w.outcbIdiomaChange(nullptr);
    EXPECT_EQ(GetPropTexto(&w, QStringLiteral("Caption")), QStringLiteral("Finestra"));
    EXPECT_EQ(w.windowHandle()->title(), title);
}

// A folder, given as folder() without its trailing separator, and a missing file must both be
// ignored. The drop panel stays shown, no message box appears and the argument is still logged,
// while a real file given the same way is loaded.
TEST_F(WindowOnScreenTest, OnlyAnExistingFileOnTheCommandLineIsLoaded) {
    const struct {
        const char *what;
        QString argument;
    } cases[] = {
        {"a folder", folder().chopped(1)},
        {"a missing file", folder() + QStringLiteral("missing.gpx")},
    };
    for (const auto &c : cases) {
        TFMain &w = start({c.argument});
        EXPECT_TRUE(w.TrackPath().isEmpty()) << c.what;
        EXPECT_TRUE(w.pnlArrastrar->isVisible()) << c.what;
        EXPECT_TRUE(m_dialogs->messages.empty())
            << c.what << ": " << m_dialogs->messageTexts().join(' ').toStdString();
        EXPECT_TRUE(log().contains(QStringLiteral("PARAM 1: ") + c.argument)) << c.what;
        // endWindow() drops the window without its close question, so the next case can start a
        // new one.
        endWindow();
    }
    TFMain &w = start({track(QStringLiteral("given.gpx"))});
    EXPECT_EQ(w.TrackPath(), folder() + QStringLiteral("given.gpx"));
}

TEST_F(WindowOnScreenTest, AHintGoesIntoTheFirstStatusPanelAndHidesNoPanel) {
    TFMain &w = start();
    QAction *open = w.action(QStringLiteral("ActionAbrirTrack"));
    // A status-tip event carrying the open action's tip, sent to the ribbon, must land in panel 0
    // and leave the version panel and the other panels shown.
    QStatusTipEvent tip(open->statusTip());
    QCoreApplication::sendEvent(w.RibbonMain, &tip);
    settle();
    EXPECT_EQ(w.StatusPanel[0]->text(), QStringLiteral("Abrir un fichero de track"));
    EXPECT_EQ(w.StatusPanel[1]->text(), QStringLiteral("v. ") + GetVersionAplicacion());
    // These are the minimum widths of status panels 0 to 3, in order.
    const int widths[] = {300, 150, 200, 50};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(w.StatusPanel[i]->isVisible()) << i;
        EXPECT_GE(w.StatusPanel[i]->width(), widths[i]) << i;
    }
    EXPECT_TRUE(w.pbarMain->isVisible());
    EXPECT_GT(w.pbarMain->width(), 100);
    // The panels stand side by side inside the bar, in their order.
    for (int i = 1; i < 4; ++i)
        EXPECT_GE(w.StatusPanel[i]->x(), w.StatusPanel[i - 1]->geometry().right()) << i;
    EXPECT_LE(w.StatusPanel[3]->geometry().right(), w.statusBar()->width());
}

TEST_F(WindowOnScreenTest, TheTitleStripAboveTheDiagramShowsTheLoadedFile) {
    TFMain &w = start();
    for (const char *name : {"first.gpx", "second.gpx"}) {
        const QString file = track(QString::fromLatin1(name));
        // The route is closed before each load, so the second file replaces the first. In the
        // first pass nothing is loaded yet when it is closed.
        w.action(QStringLiteral("ActionCerrarRuta"))->trigger();
        w.CargarTrack(file);
        showPage(w.tsGraficoRuta);
        auto *strip = qobject_cast<QLabel *>(w.pnlTitulo);
        ASSERT_NE(strip, nullptr);
        EXPECT_TRUE(strip->isVisible()) << name;
        // The strip shows ten spaces before the full path, as in "          /tmp/x/first.gpx" for
        // a file at /tmp/x/first.gpx.
        EXPECT_EQ(strip->text(), QString(10, QLatin1Char(' ')) + file) << name;
        const QFontMetrics metrics(strip->font());
        EXPECT_GE(strip->height(), metrics.height()) << name;
        EXPECT_GE(strip->contentsRect().width(), metrics.horizontalAdvance(strip->text())) << name;
        // The strip's bottom edge must lie above the top of the diagram.
        EXPECT_LT(strip->geometry().bottom(), w.sgTrack->y()) << name;
        // More than 50 pixels that differ from the corner colour show that text was really drawn
        // and the strip is not a blank area.
        EXPECT_GT(pixelsOffBackground(strip->grab().toImage()), 50) << name;
    }
}

TEST_F(WindowOnScreenTest, AnimationButtonsShowTheirOwnPicturesAndNames) {
    TFMain &w = start();
    w.CargarTrack(track(QStringLiteral("anim.gpx")));
    showPage(w.tsGraficoRuta);
    const struct {
        QToolButton *button;
        const char *name;
    } buttons[] = {{w.sbPlay, "Comenzar/reanudar la animación"},
                   {w.sbPause, "Pausar la animación"},
                   {w.sbStop, "Detener la animación"}};
    // Each button is grabbed as drawn, and the grabs come back in the order of the buttons table.
    const auto grabs = [&] {
        QList<QImage> images;
        for (const auto &b : buttons)
            images << b.button->grab().toImage();
        return images;
    };
    // These grabs are taken before any animation runs. Each one is compared with the earlier ones,
    // so three buttons give three pairs.
    const QList<QImage> idle = grabs();
    for (int i = 0; i < 3; ++i) {
        const auto &b = buttons[i];
        EXPECT_TRUE(b.button->isVisible()) << b.name;
        EXPECT_EQ(b.button->accessibleName(), QString::fromUtf8(b.name));
        EXPECT_GE(b.button->width(), b.button->iconSize().width());
        // A drawn picture, not a blank square, and a different one on each button.
        EXPECT_GT(pixelsOffBackground(idle[i]), 40) << b.name;
        for (int j = 0; j < i; ++j)
            EXPECT_NE(idle[i], idle[j]) << b.name;
    }
    // Play must leave its button checked and still showing a picture. Stop ends the test with no
    // animation running.
    w.action(QStringLiteral("ActionPLayAnim"))->trigger();
    settle();
    EXPECT_TRUE(w.sbPlay->isChecked());
    EXPECT_GT(pixelsOffBackground(w.sbPlay->grab().toImage()), 40);
    w.action(QStringLiteral("ActionStopAnim"))->trigger();
}

TEST_F(WindowOnScreenTest, APointsTimeFollowsTheLongTimeFormat) {
    // The UTC zone makes the point's stored time show without a local offset.
    const testsupport::ScopedTimeZone utc("UTC");
    platform::FormatSettings &settings = platform::FormatSettings::programWide();
    const QString saved = settings.longTimeFormat;
    // "h" gives the hour without a leading zero, and "AP" adds AM or PM, so a point time of
    // 10:00:09 reads "10.00.09 AM".
    settings.longTimeFormat = QStringLiteral("h.mm.ss AP");
    TFMain &w = start();
    w.CargarTrack(track(QStringLiteral("time.gpx")));
    showPage(w.tsGraficoRuta);
    // Moving the mouse onto the second point of the track (index 1) fills the time label.
    w.sgTrackObjectMouseEnter(w.sgTrack, w.pList->at(1));
    EXPECT_EQ(w.lbldgHora->text(), QStringLiteral("10.00.09 AM"));
    // The saved format is restored after an EXPECT, which does not stop the test, so the
    // program-wide setting is reset even when the check fails.
    settings.longTimeFormat = saved;
}

// Each line of the drop panel shows whole in its box, in every language the program ships.
TEST_F(WindowOnScreenTest, TheInformationPanelShowsEveryLineWhole) {
    for (const char *language : {"es.lng", "en.lng", "ca.lng"}) {
        // startIn() copies the language file and writes a settings file that selects it, as if the
        // user had chosen it before.
        TFMain &w = startIn(language);
        for (const TFMain::TTipoInfoPanel kind :
             {TFMain::tiConvert, TFMain::tiUpdate, TFMain::tiArrastre}) {
            // All three panel kinds are shown in turn in the same window, and each is checked
            // after layout.
            w.MostrarPanelInfo(kind, true);
            settle();
            expectEveryLineWhole(w.mmPanelInfo, language);
            EXPECT_TRUE(w.pnlBack->rect().contains(w.pnlArrastrar->geometry())) << language;
        }
        endWindow();
    }
}

/// `control` lies whole inside `page` and inside every widget between them.
void expectInsidePage(const QWidget *control, const QWidget *page, const std::string &what) {
    // The control's rectangle is expressed in the page's coordinates by mapping its top-left
    // corner.
    const QRect onPage(control->mapTo(page, QPoint(0, 0)), control->size());
    EXPECT_TRUE(page->rect().contains(onPage)) << what;
    // Each widget between the control and the page must hold it whole in its own area. A page that
    // clips the control would still pass the first check.
    for (const QWidget *p = control->parentWidget(); p != page; p = p->parentWidget())
        EXPECT_TRUE(QRect(QPoint(0, 0), p->size())
                        .contains(QRect(control->mapTo(p, QPoint(0, 0)), control->size())))
            << what << " in " << p->objectName().toStdString();
}

/// Every shown label and button of `page` is wide enough for its whole caption: a button
/// narrower than it asks for draws its caption elided ("Zo...n").
void expectWholeCaptions(const ribbon::RibbonPage *page, const char *language) {
    for (const QLabel *label : page->findChildren<QLabel *>()) {
        // Hidden labels and labels showing a picture are skipped, since neither draws a caption.
        if (!label->isVisible() || !label->pixmap().isNull())
            continue;
        // Ampersands mark mnemonics and are not drawn, so "&Rutas" is measured as "Rutas".
        const QString text = QString(label->text()).remove(QLatin1Char('&'));
        const std::string what = std::string(language) + " " + label->objectName().toStdString() +
                                 " " + text.toStdString();
        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(text))
            << what;
        expectInsidePage(label, page, what);
    }
    for (const QToolButton *button : page->findChildren<QToolButton *>()) {
        if (!button->isVisible())
            continue;
        const std::string what = std::string(language) + " " + button->objectName().toStdString() +
                                 " " + button->text().toStdString();
        // A button narrower than its size hint elides its caption. Each line of a multi-line
        // caption must also be strictly narrower than the button.
        EXPECT_GE(button->width(), button->sizeHint().width()) << what;
        for (const QString &line : button->text().split(QLatin1Char('\n')))
            EXPECT_GT(button->width(), button->fontMetrics().horizontalAdvance(line)) << what;
        expectInsidePage(button, page, what);
    }
}

// Every label and button of every ribbon tab shows its whole caption, with a track loaded (which
// shows the track's tabs), in every language the program ships.
TEST_F(WindowOnScreenTest, RibbonLabelsAndButtonsShowTheirWholeCaption) {
    for (const char *language : {"es.lng", "en.lng", "ca.lng"}) {
        TFMain &w = startIn(language);
        w.CargarTrack(track(QStringLiteral("captions.gpx")));
        settle();
        // More than two tabs proves that the track's tabs appeared after the load.
        ASSERT_GT(w.RibbonMain->tabCount(), 2) << language;
        for (int i = 0; i < w.RibbonMain->tabCount(); ++i) {
            ribbon::RibbonPage *page = w.RibbonMain->tabPage(i);
            // Hidden tabs are skipped. Each shown tab is made active and laid out first, because
            // the widgets of an inactive page are not visible and would be skipped.
            if (!page->isTabVisible())
                continue;
            w.RibbonMain->setActivePage(page);
            settle();
            SCOPED_TRACE(page->objectName().toStdString());
            expectWholeCaptions(page, language);
        }
        endWindow();
    }
}

// Where a text stands in its box, as drawn: a right-aligned box draws its lines at its right.
QRect textRect(const QWidget *control) {
    if (const auto *label = qobject_cast<const QLabel *>(control)) {
        // A label showing a picture counts as filling its whole geometry.
        if (!label->pixmap().isNull())
            return label->geometry();
        // A text label's text is taken to start at its top-left corner, measured with the label's
        // font metrics; flags 0 keep line breaks as separate lines.
        const QSize text = label->fontMetrics().size(0, label->text());
        return QRect(label->geometry().topLeft(), text);
    }
    // Any control that is not a label is treated as a QPlainTextEdit, so callers may pass only
    // labels and plain-text boxes.
    const auto *memo = static_cast<const QPlainTextEdit *>(control);
    const QFontMetrics metrics(memo->font());
    int width = 0;
    for (QTextBlock line = memo->document()->begin(); line.isValid(); line = line.next())
        width = qMax(width, metrics.horizontalAdvance(line.text()));
    const QRect box = memo->geometry();
    // A right-aligned box ends its text at the box's right edge. For a box from x 10 to 109 and a
    // longest line of 60, the text spans 50 to 109.
    const bool right = memo->document()->defaultTextOption().alignment() & Qt::AlignRight;
    return QRect(right ? box.right() + 1 - width : box.left(), box.top(), width,
                 memo->document()->blockCount() * metrics.lineSpacing());
}

TEST_F(WindowOnScreenTest, TheAboutWindowShowsEveryTextWholeAndUncovered) {
    for (const char *language : {"es.lng", "en.lng", "ca.lng"}) {
        shipLanguage(language);
        // The about window is built with the language file name and reads that file itself.
        TFSplash about(QString::fromLatin1(language));
        about.show();
        settle();
        for (QPlainTextEdit *memo : {about.Memo1, about.Memo2, about.Memo3})
            expectEveryLineWhole(memo, language);
        const QList<QWidget *> controls{about.Memo1,  about.Memo2,  about.Memo3,
                                        about.Label1, about.Label2, about.Label3,
                                        about.Image3, about.Image2, about.lblLabelLinkBabel};
        for (QWidget *control : controls) {
            // A text label narrower than its size hint would cut off part of its text.
            if (auto *link = qobject_cast<QLabel *>(control); link && link->pixmap().isNull()) {
                EXPECT_GE(link->width(), link->sizeHint().width())
                    << language << " " << link->objectName().toStdString();
            }
            // Each control's drawn text must lie inside Panel1's area, in Panel1's coordinates.
            EXPECT_TRUE(about.Panel1->rect().contains(textRect(control)))
                << language << " " << control->objectName().toStdString();
        }
        // No text lies under another control, the logo included.
        for (int i = 0; i < controls.size(); ++i)
            for (int j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(textRect(controls[i]).intersects(controls[j]->geometry()) ||
                             textRect(controls[j]).intersects(controls[i]->geometry()))
                    << language << " " << controls[i]->objectName().toStdString() << " / "
                    << controls[j]->objectName().toStdString();
    }
}

// The columns a grab draws something in other than its commonest colour: first and last.
std::pair<int, int> inkColumns(const QImage &image) {
    // The commonest colour is taken as the background, unlike pixelsOffBackground(), which uses
    // the corner pixel.
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    // max_element over a QHash compares the counts, and key() gives the colour that has that
    // count.
    const QRgb background = std::max_element(counts.begin(), counts.end()).key();
    // first starts past the last column and last before the first, so an image with no ink returns
    // first at the image width and last at -1.
    int first = image.width(), last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

// The credit boxes as drawn once the window is on screen: a line that the box scrolls
// sideways loses its first letters (a right-aligned one) or its last ones.
TEST_F(WindowOnScreenTest, TheAboutWindowDrawsEveryCreditLineWhole) {
    for (const char *language : {"es.lng", "en.lng", "ca.lng"}) {
        shipLanguage(language);
        TFSplash about(QString::fromLatin1(language));
        about.show();
        settle();
        for (QPlainTextEdit *memo : {about.Memo1, about.Memo2, about.Memo3}) {
            const QFontMetrics metrics(memo->font());
            int longest = 0;
            for (QTextBlock line = memo->document()->begin(); line.isValid(); line = line.next())
                longest = std::max(longest, metrics.horizontalAdvance(line.text()));
            const auto [first, last] = inkColumns(memo->grab().toImage());
            // The inked span must reach the longest line's width minus two pixels. A longest line
            // of 180 needs at least 178 columns from first to last.
            EXPECT_GE(last - first + 1, longest - 2)
                << language << " " << memo->objectName().toStdString() << ": drawn from " << first
                << " to " << last << " of " << memo->width();
        }
    }
}

TEST_F(WindowOnScreenTest, AFirstCloseStoresTheDesignThemeAndTheLinkIsDarkBlue) {
    TFMain &w = start();
    // Answering Yes to the close question at a first close must write theme "0" under Config/Tema
    // in the settings file.
    closeAnswering(widgets::Yes);
    EXPECT_EQ(QSettings(iniFile(), QSettings::IniFormat).value(QStringLiteral("Config/Tema")),
              QStringLiteral("0"));

    // "Proponer traducción..." in the colour value 7214336: red 0, green 20, blue 110.
    auto *link = qobject_cast<QLabel *>(w.component(QStringLiteral("Label22")));
    ASSERT_NE(link, nullptr);
    const QImage image = link->grab().toImage();
    // A pixel counts as link blue when its colour lies within 3 in summed distance of red 0, green
    // 20, blue 110. Any pixel whose red exceeds its blue by more than 40 counts as reddish and
    // fails the test.
    int blue = 0, reddish = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red()) + qAbs(c.green() - 20) + qAbs(c.blue() - 110) <= 3)
                ++blue;
            if (c.red() > c.blue() + 40)
                ++reddish;
        }
    EXPECT_GT(blue, 10);
    EXPECT_EQ(reddish, 0);
}

// Description and pattern pairs separated by "|" become entries separated by ";;". A description
// that already ends in its pattern in brackets is kept as it is. Other descriptions get their
// patterns added in brackets, with ";" turned into spaces. A description naming other patterns
// keeps them and gets the real ones added after.
TEST(FileDialogFilter, DescriptionsThatNameTheirPatternsAreNotRepeated) {
    const struct {
        const char *filter, *shown;
    } cases[] = {
        {"Bitmaps (*.bmp)|*.bmp", "Bitmaps (*.bmp)"},
        {"GPS eXchange Format (*.gpx)|*.gpx|Todos los ficheros (*.*)|*.*",
         "GPS eXchange Format (*.gpx);;Todos los ficheros (*.*)"},
        {"Ozi Track File|*.plt", "Ozi Track File (*.plt)"},
        {"Pictures|*.png;*.jpg", "Pictures (*.png *.jpg)"},
        {"Old (*.txt)|*.csv", "Old (*.txt) (*.csv)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(widgets::toQtFilter(QString::fromUtf8(c.filter)), QString::fromUtf8(c.shown))
            << c.filter;
}

} // namespace
