// The track views of a loaded fixture track, grabbed as the user sees them and compared pixel
// for pixel with pictures taken before: drawing may get faster, never different.
// VORTELAN_UPDATE_GOLDEN=1 rewrites the pictures (look at them before committing).
#include "MainWindowFixture.h"

#include "diagram/Diagram.h"
#include "ui/ProfileChart.h"
#include "ui/TrackNode.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>

#include <functional>
#include <vector>

namespace {

QString goldenPath(const char *name) {
    return QStringLiteral(TEST_DATA_DIR "/pixels/") + QLatin1String(name) + QStringLiteral(".png");
}

QImage grabbed(QWidget *widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

/// How many pixels differ; all of them when the sizes differ.
int differingPixels(const QImage &a, const QImage &b) {
    if (a.size() != b.size())
        return a.width() * a.height();
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

/// Whether two drawings differ only on anti-aliased edges: no pixel by more than three
/// quarters of the contrast of its colours, so none is the background in one and fully drawn in
/// the other (as a gap or a stray segment would be).
::testing::AssertionResult sameUpToAntialiasing(const QImage &actual, const QImage &expected) {
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "sizes differ";
    int worst = 0, opposite = 0, differing = 0;
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x) {
            const QRgb a = actual.pixel(x, y), e = expected.pixel(x, y);
            const int d = std::max({std::abs(qRed(a) - qRed(e)), std::abs(qGreen(a) - qGreen(e)),
                                    std::abs(qBlue(a) - qBlue(e))});
            worst = std::max(worst, d);
            differing += d > 0;
            opposite += d > 200;
        }
    if (worst <= 191 && opposite == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differing << " pixels differ, by up to " << worst
                                         << ", " << opposite << " of them by more than 200";
}

::testing::AssertionResult looksAsBefore(const QImage &actual, const char *name) {
    const QString golden = goldenPath(name);
    if (qEnvironmentVariableIntValue("VORTELAN_UPDATE_GOLDEN") == 1) {
        QDir().mkpath(QFileInfo(golden).path());
        actual.save(golden);
        return ::testing::AssertionSuccess();
    }
    const QImage expected = QImage(golden).convertToFormat(QImage::Format_RGB32);
    if (expected.isNull())
        return ::testing::AssertionFailure() << "no picture " << golden.toStdString();
    if (expected == actual)
        return ::testing::AssertionSuccess();
    const QString saved = QDir(QCoreApplication::applicationDirPath())
                              .filePath(QLatin1String(name) + QStringLiteral(".actual.png"));
    actual.save(saved);
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure()
               << name << ": size " << actual.width() << "x" << actual.height() << ", expected "
               << expected.width() << "x" << expected.height() << " (" << saved.toStdString()
               << ")";
    return ::testing::AssertionFailure() << name << ": " << differingPixels(actual, expected)
                                         << " pixels differ (" << saved.toStdString() << ")";
}

} // namespace

class ViewPixelsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(copyTransformation());
        const QString track = folder() + QStringLiteral("pixels.gpx");
        ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/pixels.gpx"), track));
        w = &start();
        w->resize(1100, 800);
        settle();
        w->CargarTrack(track);
        settle();
        ASSERT_EQ(w->pList->size(), 400);
    }

    /// Shows a page of the central pages and grabs one of its views.
    QImage shown(QWidget *page, QWidget *view) {
        w->pcCentral->setCurrentWidget(page);
        settle();
        return grabbed(view);
    }

    /// Zooms by `factor` about the widget position of point `index`.
    void zoomAbout(int index, int factor) {
        const QPointF at = w->sgTrack->mapFromDiagram(w->pList->at(index)->Center());
        w->sgTrack->setZoomAt(w->sgTrack->zoom() * factor, at);
    }

    /// Sets the drawing style through the two style commands. These work from the check mark
    /// they find (a cleared mark turns their style on, a set one off), so each gets the mark
    /// opposite to what is wanted and is then executed.
    void showStyle(bool lines, bool points) {
        QAction *lineAction = w->action(QStringLiteral("ActionVerConLineas"));
        QAction *pointAction = w->action(QStringLiteral("ActionVerConPuntos"));
        auto turn = [](QAction *action, bool on) {
            action->setChecked(!on);
            action->trigger();
        };
        // Turning one style on before the other off never leaves the diagram without a style.
        if (lines)
            turn(lineAction, true);
        if (points)
            turn(pointAction, true);
        if (!lines)
            turn(lineAction, false);
        if (!points)
            turn(pointAction, false);
        ASSERT_EQ(lineAction->isChecked(), lines);
        ASSERT_EQ(pointAction->isChecked(), points);
        const TFMain::TTipoRuta wanted =
            (lines ? unsigned(TFMain::trLineas) : 0u) | (points ? unsigned(TFMain::trPuntos) : 0u);
        ASSERT_EQ(w->TipoRuta(), wanted);
    }

    /// Shows or hides the grid through its command, which switches the grid whatever its mark.
    void showGrid(bool on) {
        if (w->sgTrack->showGrid() != on)
            w->action(QStringLiteral("ActionVerGrid"))->trigger();
        ASSERT_EQ(w->sgTrack->showGrid(), on);
    }

    /// What the screen shows of a widget, as it was last painted there.
    QImage onScreen(QWidget *view) {
        settle();
        const QPoint at = view->mapTo(w, QPoint(0, 0));
        return w->screen()
            ->grabWindow(w->winId(), at.x(), at.y(), view->width(), view->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    void mouse(QEvent::Type type, const QPointF &at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, w->sgTrack->mapToGlobal(at), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(w->sgTrack, &event);
    }

    TFMain *w = nullptr;
};

TEST_F(ViewPixelsTest, DiagramDrawsAsBeforeAtEveryZoomAndStyle) {
    enum Style { Lines = 1, Points = 2, Both = Lines | Points };
    // Each case starts from the fitted view. The nodes are twice as wide as the line and this
    // track's points lie close together, so with both styles the nodes cover the whole line and
    // a view looks as with points alone: the "both" cases look at views of their own (the line
    // between the nodes is pictured on a sparser track below). Twelve times the fitted zoom is
    // already the deepest zoom.
    const struct Case {
        const char *name;
        Style style;
        bool grid;
        std::function<void()> zoom;
    } cases[] = {
        {"diagram-lines-fitted", Lines, false, [] {}},
        {"diagram-lines-deep", Lines, false, [&] { zoomAbout(200, 4); }},
        {"diagram-lines-deeper", Lines, false, [&] { zoomAbout(120, 60); }},
        {"diagram-points-fitted", Points, false, [] {}},
        {"diagram-points-deep", Points, false, [&] { zoomAbout(200, 4); }},
        {"diagram-both-deep", Both, false, [&] { zoomAbout(200, 12); }},
        {"diagram-both-grid", Both, true, [&] { zoomAbout(300, 3); }},
        {"diagram-both-wheel", Both, false,
         [&] {
             zoomAbout(300, 3);
             const QPoint at = w->sgTrack->mapFromDiagram(w->pList->at(300)->Center()).toPoint();
             bool handled = false;
             w->sgTrackMouseWheelUp(w->sgTrack->mapToGlobal(at), &handled);
             w->sgTrackMouseWheelUp(w->sgTrack->mapToGlobal(at), &handled);
             EXPECT_TRUE(handled);
         }},
    };
    std::vector<QImage> pictures;
    for (const Case &c : cases) {
        w->action(QStringLiteral("ActionCentrar"))->trigger();
        ASSERT_NO_FATAL_FAILURE(showStyle(c.style & Lines, c.style & Points)) << c.name;
        ASSERT_NO_FATAL_FAILURE(showGrid(c.grid)) << c.name;
        c.zoom();
        const QImage shownNow = shown(w->tsGraficoRuta, w->sgTrack);
        EXPECT_TRUE(looksAsBefore(shownNow, c.name));
        // Long lines are drawn through a coverage raster; force that on the fixture's line.
        w->sgTrack->setLongLineLimit(2);
        const QImage rastered = shown(w->tsGraficoRuta, w->sgTrack);
        w->sgTrack->setLongLineLimit(diagram::Diagram().longLineLimit());
        EXPECT_TRUE(sameUpToAntialiasing(rastered, shownNow)) << c.name;
        if (qEnvironmentVariableIsSet("VORTELAN_SAVE_RASTERED"))
            rastered.save(QStringLiteral("%1.rastered.png").arg(QLatin1String(c.name)));
        pictures.push_back(shownNow);
    }
    // A case that shows what another one shows tests nothing of its own.
    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t j = i + 1; j < pictures.size(); ++j)
            EXPECT_GT(differingPixels(pictures[i], pictures[j]), 0)
                << cases[i].name << " and " << cases[j].name;
}

TEST_F(ViewPixelsTest, LinesAndPointsShowTheLineBetweenSparsePoints) {
    // Every twentieth point of the fixture: far enough apart for the line to show between the
    // nodes.
    QFile dense(QStringLiteral(TEST_DATA_DIR "/pixels.gpx"));
    ASSERT_TRUE(dense.open(QIODevice::ReadOnly));
    QByteArray text;
    int point = 0;
    for (const QByteArray &line : dense.readAll().split('\n'))
        if (!line.contains("<trkpt") || point++ % 20 == 0)
            text += line + '\n';
    const QString sparse = folder() + QStringLiteral("sparse.gpx");
    QFile out(sparse);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text);
    out.close();
    w->ActionCerrarRutaExecute();
    w->CargarTrack(sparse);
    settle();
    ASSERT_EQ(w->pList->size(), 20);

    ASSERT_NO_FATAL_FAILURE(showStyle(true, true));
    const QImage both = shown(w->tsGraficoRuta, w->sgTrack);
    EXPECT_TRUE(looksAsBefore(both, "diagram-both-sparse"));
    const auto count = [&both](QRgb colour) {
        int n = 0;
        for (int y = 0; y < both.height(); ++y)
            for (int x = 0; x < both.width(); ++x)
                n += both.pixel(x, y) == colour;
        return n;
    };
    EXPECT_GT(count(qRgb(255, 0, 0)), 0) << "no line between the points";
    EXPECT_GT(count(qRgb(0, 0, 128)), 0) << "no points";
    ASSERT_NO_FATAL_FAILURE(showStyle(false, true));
    EXPECT_GT(differingPixels(both, shown(w->tsGraficoRuta, w->sgTrack)), 0) << "as points alone";
}

TEST_F(ViewPixelsTest, GraphsAndProfileDrawAsBefore) {
    EXPECT_TRUE(looksAsBefore(shown(w->tsGraficoRuta, w->sgAltura), "graph-altitude"));
    EXPECT_TRUE(looksAsBefore(shown(w->tsGraficoRuta, w->sgVelocidad), "graph-speed"));
    w->MarcarPuntoGraficos(150);
    EXPECT_TRUE(looksAsBefore(shown(w->tsGraficoRuta, w->pnlGraficosAux), "graphs-marked"));
    EXPECT_TRUE(looksAsBefore(shown(w->tsPerfil, w->dbchtPerfil), "profile"));
}

TEST_F(ViewPixelsTest, DraggingTheViewShowsWhatADrawingFromScratchShows) {
    w->pcCentral->setCurrentWidget(w->tsGraficoRuta);
    w->action(QStringLiteral("ActionVerConPuntos"))->trigger();
    w->sgTrack->setCommandMode(diagram::DiagramCommandMode::Pan);
    const char *names[] = {"diagram-drag-fitted", "diagram-drag-deep"};
    for (int depth = 0; depth < 2; ++depth) {
        if (depth == 1)
            zoomAbout(250, 9);
        QPointF at(300, 200);
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        const QPointF steps[] = {{37, 23}, {-80, 5}, {0.5, -12}, {120, 0}};
        for (const QPointF &step : steps) {
            at += step;
            mouse(QEvent::MouseMove, at, Qt::LeftButton);
            onScreen(w->sgTrack);
        }
        mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
        const QImage shown = onScreen(w->sgTrack);
        EXPECT_TRUE(looksAsBefore(shown, names[depth]));
        EXPECT_TRUE(shown == grabbed(w->sgTrack)) << names[depth];
    }
}
