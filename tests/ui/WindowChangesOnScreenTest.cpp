// The window before a track, after a change of language or theme, and through a first load, as
// the user sees it: what is on screen, with its size, and which texts fit their boxes.
#include "WindowOnScreenFixture.h"

#include "diagram/Diagram.h"
#include "widgets/LabeledEdit.h"
#include "ribbon/Ribbon.h"
#include "ribbon/RibbonPage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTableView>
#include <QToolButton>

#include <string>

namespace {

class WindowChangesTest : public WindowOnScreenTest {
protected:
    /// Chooses the language at that position of the language list, as the user does.
    void chooseLanguage(int position) {
        m_window->outcbIdioma->setCurrentIndex(position);
        emit m_window->outcbIdioma->textActivated(m_window->outcbIdioma->itemText(position));
        settle();
    }

    /// A click on a widget's middle, as the mouse gives it.
    void click(QWidget *widget) {
        const QPointF at = QRectF(widget->rect()).center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(widget, &event);
        }
        settle();
    }
};

// `control` is shown, has a size, and lies whole inside the window.
void expectOnScreen(const QWidget *control, const QWidget *window, const std::string &when) {
    const std::string what = when + " " + control->objectName().toStdString();
    EXPECT_TRUE(control->isVisible()) << what;
    EXPECT_GT(control->width(), 10) << what;
    EXPECT_GT(control->height(), 10) << what;
    const QRect inWindow(control->mapTo(window, QPoint(0, 0)), control->size());
    EXPECT_TRUE(window->rect().contains(inWindow)) << what;
}

TEST_F(WindowChangesTest, TheConversionCommandShowsItsPageBeforeATrackAndAfterAClose) {
    TFMain &w = start();
    QAction *convert = w.action(QStringLiteral("ActionConversionRutas"));
    ASSERT_TRUE(convert->isEnabled());
    const QList<QWidget *> controls{w._edtFileName,      w._cbSalida,   w.cbMismoDir,
                                    w._edtFicheroSalida, w._btnConvert, w._btnLimpiarConvert,
                                    w.mmOutput};
    const auto expectPage = [&](const std::string &when) {
        EXPECT_FALSE(w.pnlArrastrar->isVisible()) << when;
        EXPECT_TRUE(w.pcCentral->isVisible()) << when;
        EXPECT_EQ(w.pcCentral->currentWidget(), w.tsConvert) << when;
        for (const QWidget *control : controls)
            expectOnScreen(control, &w, when);
        // Drawn: the command memo's black box and the buttons, not a white area.
        EXPECT_GT(pixelsOffBackground(w.tsConvert->grab().toImage()), 5000) << when;
    };

    convert->trigger();
    settle();
    expectPage("before a track");

    w.CargarTrack(track(QStringLiteral("convert.gpx")));
    w.action(QStringLiteral("ActionCerrarRuta"))->trigger();
    settle();
    EXPECT_FALSE(w.pcCentral->isVisible()); // a closed route hides the pages
    convert->trigger();
    settle();
    expectPage("after a closed route");
}

// The drop panel's lines, which each language file writes itself, and the ribbon's title, in the
// font each theme gives it, fit their boxes after every change.
TEST_F(WindowChangesTest, TheDropPanelAndTheRibbonTitleFitAfterLanguageAndThemeChanges) {
    for (const char *language : {"en.lng", "ca.lng", "es.lng"})
        shipLanguage(language);
    TFMain &w = start();
    ASSERT_EQ(w.edtConfigIdioma->text(), QStringLiteral("en.lng"));
    auto *title = w.RibbonMain->findChild<QLabel *>(QStringLiteral("ribbonCaption"));
    ASSERT_NE(title, nullptr);
    const QString caption = title->text();
    ASSERT_FALSE(caption.isEmpty());
    const auto expectTitleWhole = [&](const std::string &when) {
        EXPECT_EQ(title->text(), caption) << when;
        EXPECT_GE(title->contentsRect().width(), title->fontMetrics().horizontalAdvance(caption))
            << when;
        EXPECT_TRUE(w.RibbonMain->rect().contains(title->geometry())) << when;
    };
    expectEveryLineWhole(w.mmPanelInfo, "at start");
    expectTitleWhole("at start");

    const struct {
        int position;
        const char *file;
    } languages[] = {{2, "ca.lng"}, {0, "es.lng"}, {1, "en.lng"}};
    for (const auto &step : languages) {
        chooseLanguage(step.position);
        ASSERT_EQ(w.edtConfigIdioma->text(), QLatin1String(step.file));
        EXPECT_TRUE(w.pnlArrastrar->isVisible()) << step.file;
        expectEveryLineWhole(w.mmPanelInfo, step.file);
        EXPECT_TRUE(w.pnlBack->rect().contains(w.pnlArrastrar->geometry())) << step.file;
        expectTitleWhole(step.file);
    }

    for (QLabel *picture : {w.imgTemaObsidian, w.imgTemaSilver, w.imgTemaLuna}) {
        const std::string theme = picture->objectName().toStdString();
        w.RibbonMain->setActivePage(w.rpMas);
        settle();
        click(picture);
        EXPECT_EQ(w.outcbConfigEstilo->currentIndex(), picture->property("Tag").toInt() - 1)
            << theme;
        expectTitleWhole(theme);
        // The ribbon's texts keep the window's size, so that its buttons hold their captions.
        for (const QWidget *text : {static_cast<const QWidget *>(title),
                                    static_cast<const QWidget *>(w.RibbonMain->tabBar())})
            EXPECT_EQ(QFontInfo(text->font()).pixelSize(), QFontInfo(w.font()).pixelSize())
                << theme;
        for (const QToolButton *button : w.rpMas->findChildren<QToolButton *>())
            if (button->isVisible()) {
                EXPECT_GE(button->width(), button->sizeHint().width())
                    << theme << " " << button->text().toStdString();
            }
    }
}

// Where the grab shows the track line (red, the line's default colour).
QRect redBox(const QImage &shown) {
    QRect box;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 90 && c.blue() < 90)
                box |= QRect(x, y, 1, 1);
        }
    return box;
}

// The window grows and shrinks: the drop panel stays in the middle of the client area, and the
// diagram shows the track as a fit at the new size does, until the user zooms it himself.
TEST_F(WindowChangesTest, TheDropPanelStaysCentredAndTheDiagramFittedAsTheWindowChangesSize) {
    TFMain &w = start();
    const QSize sizes[] = {{1200, 950}, {800, 690}, {1000, 800}};
    for (const QSize &size : sizes) {
        w.resize(size);
        settle();
        ASSERT_TRUE(w.pnlArrastrar->isVisible());
        EXPECT_LE(
            (w.pnlArrastrar->geometry().center() - w.pnlBack->rect().center()).manhattanLength(), 2)
            << size.width() << "x" << size.height();
    }

    const QString sample = folder() + QStringLiteral("sample.gpx");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VORTELAN_BIN_DIR "/sample.gpx"), sample));
    w.CargarTrack(sample);
    w.ActionVerGraficoTrackExecute();
    settle();
    for (const QSize &size : sizes) {
        const std::string when = std::to_string(size.width()) + "x" + std::to_string(size.height());
        w.resize(size);
        settle();
        const QRect shown = redBox(w.sgTrack->grab().toImage());
        ASSERT_FALSE(shown.isEmpty()) << when;
        EXPECT_TRUE(w.sgTrack->rect().adjusted(1, 1, -1, -1).contains(shown)) << when;
        w.action(QStringLiteral("ActionCentrar"))->trigger();
        settle();
        EXPECT_EQ(shown, redBox(w.sgTrack->grab().toImage())) << when << ": not as fitted";
    }

    // Zoomed by the user, the view keeps his zoom and place.
    w.action(QStringLiteral("ActionZoomIn"))->trigger();
    const double zoom = w.sgTrack->zoom();
    const QPointF corner = w.sgTrack->mapToDiagram(QPointF(0, 0));
    w.resize(sizes[0]);
    settle();
    EXPECT_EQ(w.sgTrack->zoom(), zoom);
    EXPECT_EQ(w.sgTrack->mapToDiagram(QPointF(0, 0)), corner);
}

// The buttons of Qt's own boxes (the close question's Yes and No) speak the chosen language.
TEST_F(WindowChangesTest, QtsOwnTextsFollowTheChosenLanguage) {
    for (const char *language : {"en.lng", "ca.lng", "es.lng"})
        shipLanguage(language);
    startIn("ca.lng");
    const auto buttonTexts = [] {
        QMessageBox box(QMessageBox::Question, QString(), QString(),
                        QMessageBox::Yes | QMessageBox::No);
        return box.button(QMessageBox::Yes)->text() + u'/' + box.button(QMessageBox::No)->text();
    };
    EXPECT_EQ(buttonTexts(), QStringLiteral("&Sí/&No"));
    chooseLanguage(1);
    EXPECT_EQ(buttonTexts(), QStringLiteral("&Yes/&No"));
    chooseLanguage(0);
    EXPECT_EQ(buttonTexts(), QStringLiteral("&Sí/&No"));
    endWindow();
    // The window's end takes Qt's texts back to English.
    EXPECT_EQ(buttonTexts(), QStringLiteral("&Yes/&No"));
}

TEST_F(WindowChangesTest, TheFirstLoadFillsTheProgressBar) {
    TFMain &w = start();
    w.CargarTrack(track(QStringLiteral("progress.gpx")));
    settle();
    EXPECT_EQ(w.pbarMain->maximum(), 4); // two points, two passes
    EXPECT_EQ(w.pbarMain->value(), w.pbarMain->maximum());
}

// A track without points shows each graph's indicator as a small yellow dot near the origin.
TEST_F(WindowChangesTest, ATrackWithoutPointsShowsSmallIndicatorsInTheGraphs) {
    TFMain &w = start();
    const QString empty = folder() + QStringLiteral("empty.gpx");
    writeFile(QStringLiteral("empty.gpx"),
              "<?xml version=\"1.0\"?><gpx version=\"1.1\" creator=\"t\" "
              "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><name>E</name><trkseg/></trk>"
              "</gpx>");
    w.CargarTrack(empty);
    showPage(w.tsGraficoRuta);
    for (diagram::Diagram *graph : {w.sgAltura, w.sgVelocidad}) {
        const QImage shown = graph->grab().toImage();
        QRect yellow;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                if (c.red() > 200 && c.green() > 200 && c.blue() < 80)
                    yellow |= QRect(x, y, 1, 1);
            }
        const std::string name = graph->objectName().toStdString();
        ASSERT_FALSE(yellow.isEmpty()) << name;
        EXPECT_LT(yellow.height(), shown.height() / 8) << name;
        EXPECT_LT(yellow.width(), shown.width() / 8) << name;
        EXPECT_LT(yellow.center().x(), shown.width() / 4) << name;
    }
}

TEST_F(WindowChangesTest, AHintGoesWhenThePointerLeaves) {
    TFMain &w = start();
    QAction *open = w.action(QStringLiteral("ActionAbrirTrack"));
    QStatusTipEvent tip(open->statusTip());
    QCoreApplication::sendEvent(w.RibbonMain, &tip);
    settle();
    ASSERT_EQ(w.StatusPanel[0]->text(), open->statusTip());
    QStatusTipEvent gone{QString()}; // what a widget with a hint sends when the pointer leaves
    QCoreApplication::sendEvent(w.RibbonMain, &gone);
    settle();
    EXPECT_EQ(w.StatusPanel[0]->text(), QString());
}

// The data page shows the start of a long header text, and each column of the point table whole.
TEST_F(WindowChangesTest, TheDataPageShowsHeaderTextsFromTheirStartAndWholeColumns) {
    TFMain &w = start();
    w.CargarTrack(track(QStringLiteral("columns.gpx")));
    showPage(w.tsDatosRuta);
    widgets::LabeledEdit *schema = nullptr;
    for (widgets::LabeledEdit *edit : w.trackHeaderEdits)
        if (edit->objectName() == QLatin1String("dbedtXsi"))
            schema = edit;
    ASSERT_NE(schema, nullptr);
    QLineEdit *box = schema->edit();
    ASSERT_GT(box->fontMetrics().horizontalAdvance(box->text()), box->width()); // longer than box
    EXPECT_EQ(box->cursorPosition(), 0);
    const QImage shown = box->grab().toImage();
    // The visible part starts with the text's first letters: the left half holds dark text.
    int dark = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width() / 4; ++x)
            if (qGray(shown.pixel(x, y)) < 100)
                ++dark;
    EXPECT_GT(dark, 20);

    const QHeaderView *header = w.DBGrid1->horizontalHeader();
    const QAbstractItemView *table = w.DBGrid1;
    for (int column = 0; column < header->count(); ++column) {
        const QString title = w.DBGrid1->model()->headerData(column, Qt::Horizontal).toString();
        EXPECT_GE(header->sectionSize(column), table->sizeHintForColumn(column))
            << title.toStdString();
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column))
            << title.toStdString();
    }
    // A language with longer titles widens them again.
    shipLanguage("en.lng");
    w.outcbIdioma->setCurrentIndex(1);
    emit w.outcbIdioma->textActivated(w.outcbIdioma->itemText(1));
    settle();
    for (int column = 0; column < header->count(); ++column)
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column)) << column;
}

} // namespace
