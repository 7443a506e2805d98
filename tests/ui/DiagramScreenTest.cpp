// The track diagram page as the user sees it: what the views hold and draw after real loads.
#include "GpxWindowFixture.h"

#include "diagram/Diagram.h"
#include "track/FormData.h"
#include "ui/TrackNode.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>

namespace {

/// The bounding box of the pixels that `ink` accepts.
template <class Ink> QRect inkBounds(const QImage &image, Ink ink) {
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (ink(image.pixelColor(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

class DiagramScreenTest : public GpxWindowTest {
protected:
    /// Ends this window and starts a fresh one in the same program folder.
    void restart() {
        m_formData.reset();
        FormData = nullptr;
        m_window.reset();
        FMain = nullptr;
        // The placement the first window wrote as it went would be cut to the small screen of
        // the offscreen platform: the fresh window starts at the design size, as the first did.
        QFile::remove(iniFile());
        w = &start();
    }

    /// The diagram page brought to front as the user does, and its diagram's pixels.
    QImage grabDiagram() {
        w->pcCentral->setCurrentWidget(w->tsGraficoRuta);
        settle();
        return w->sgTrack->grab().toImage();
    }

    /// Moves the pointer over a diagram position; returns what the point information shows.
    QString hover(const QPointF &diagramPos) {
        const QPointF at = w->sgTrack->mapFromDiagram(diagramPos);
        QMouseEvent move(QEvent::MouseMove, at, w->sgTrack->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w->sgTrack, &move);
        return w->lblEnterMouse->text();
    }
};

TEST_F(DiagramScreenTest, ReloadAfterCloseHoldsAndShowsOnlyTheNewTrack) {
    // Both tracks lie in the same area, so the old nodes would sit under the new view.
    const QString a = writeGpx(QStringLiteral("a.gpx"), loopTrack(40, 41.30, 2.10, 0.02));
    const QString b = writeGpx(QStringLiteral("b.gpx"), loopTrack(3, 41.30, 2.10, 0.02));
    openWithCommand(a);
    ASSERT_EQ(w->pList->size(), 40);
    std::vector<QPoint> oldCentres;
    for (const TTrackNode *node : *w->pList)
        oldCentres.push_back(node->Center());

    hover(w->pList->at(5)->Center());
    ASSERT_EQ(w->lblEnterMouse->text(), QStringLiteral("Punto: 6"));
    w->action(QStringLiteral("ActionCerrarRuta"))->trigger();
    EXPECT_EQ(w->sgTrack->objectCount(), 0);
    EXPECT_TRUE(w->lblEnterMouse->text().isEmpty()); // nothing left of the closed track
    EXPECT_TRUE(w->lbldgLatitud->text().isEmpty());

    openWithCommand(b);
    ASSERT_EQ(w->TrackPath(), b);
    ASSERT_EQ(w->pList->size(), 3);
    // Exactly B's three nodes, its line and the origin node.
    ASSERT_EQ(w->sgTrack->objectCount(), 5);
    std::set<diagram::DiagramObject *> seen;
    for (int i = 0; i < w->sgTrack->objectCount(); ++i) {
        diagram::DiagramObject *object = w->sgTrack->object(i);
        seen.insert(object);
        if (auto *node = dynamic_cast<TTrackNode *>(object))
            EXPECT_TRUE(w->pList->contains(node)) << "node " << node->tag();
        else if (dynamic_cast<diagram::DiagramLink *>(object))
            EXPECT_EQ(object, w->liRuta);
        else
            EXPECT_TRUE(dynamic_cast<diagram::RectangularNode *>(object));
    }
    EXPECT_EQ(seen.size(), 5u);

    const QImage reloaded = grabDiagram();
    const QSize viewSize = w->sgTrack->size();

    const QStringList bPoints{QStringLiteral("Punto: 1"), QStringLiteral("Punto: 2"),
                              QStringLiteral("Punto: 3")};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(hover(w->pList->at(i)->Center()), bPoints[i]);
    for (const QPoint &old : oldCentres) {
        const QString shown = hover(old);
        EXPECT_TRUE(bPoints.contains(shown)) << shown.toStdString();
    }

    restart();
    openWithCommand(b);
    const QImage alone = grabDiagram();
    ASSERT_EQ(w->sgTrack->size(), viewSize);
    EXPECT_TRUE(alone == reloaded) << "the diagram after close and reload differs from B alone";
}

TEST_F(DiagramScreenTest, FirstLoadOfASouthWestTrackFillsTheRealView) {
    // Santiago de Chile: south of the equator and west of Greenwich.
    openWithCommand(writeGpx(QStringLiteral("sw.gpx"), loopTrack(60, -33.45, -70.66, 0.03)));
    const int fitted = w->sgTrack->zoom();
    const QImage image = grabDiagram();
    const QColor background = w->sgTrack->backgroundColor();
    const QRect track = inkBounds(image, [&](const QColor &c) { return c != background; });
    ASSERT_TRUE(track.isValid());
    // The origin node sits half the track's width left of it; the fit leaves a tenth as margin.
    EXPECT_TRUE(track.width() > image.width() / 2 || track.height() > image.height() * 3 / 4)
        << track.width() << "x" << track.height() << " in " << image.width() << "x"
        << image.height();
    EXPECT_TRUE(image.rect().contains(track));
    // It was fitted for the size it is shown at: centring again changes nothing.
    w->action(QStringLiteral("ActionCentrar"))->trigger();
    EXPECT_EQ(w->sgTrack->zoom(), fitted);
}

/// `count` points evenly spaced on a straight run from one corner to the other.
std::vector<GpxPoint> straightTrack(double lat1, double lon1, double lat2, double lon2,
                                    int count = 41) {
    std::vector<GpxPoint> points;
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / (count - 1);
        points.push_back({lat1 + t * (lat2 - lat1), lon1 + t * (lon2 - lon1), "100", i});
    }
    return points;
}

/// Whether the drawing holds the whole track, well inside the view and over most of it, with
/// ink at both of its ends.
::testing::AssertionResult drawsTheWholeTrack(const TFMain &w, const QImage &image) {
    const QColor background = w.sgTrack->backgroundColor();
    const QRect ink = inkBounds(image, [&](const QColor &c) { return c != background; });
    if (!ink.isValid())
        return ::testing::AssertionFailure() << "nothing drawn";
    if (!image.rect().adjusted(1, 1, -1, -1).contains(ink))
        return ::testing::AssertionFailure()
               << "cut at the edges: ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x"
               << ink.height() << " in " << image.width() << "x" << image.height();
    // The origin node keeps the left third of the graph's width free (its placement).
    if (ink.width() <= image.width() / 2 && ink.height() <= image.height() * 3 / 4)
        return ::testing::AssertionFailure() << "too small: " << ink.width() << "x" << ink.height()
                                             << " in " << image.width() << "x" << image.height();
    for (const TTrackNode *end : {w.pList->first(), w.pList->last()}) {
        const QPoint at = w.sgTrack->mapFromDiagram(end->Center()).toPoint();
        if (inkBounds(image.copy(at.x() - 2, at.y() - 2, 5, 5), [&](const QColor &c) {
                return c != background;
            }).isNull())
            return ::testing::AssertionFailure() << "no ink at point " << end->tag();
    }
    return ::testing::AssertionSuccess();
}

TEST_F(DiagramScreenTest, TracksOfAnySpanAreFittedAndDrawnWholeInBothStyles) {
    const struct {
        const char *name;
        double lat1, lon1, lat2, lon2;
    } cases[] = {
        {"10 degrees diagonal", 0, 0, 10, 10},        {"across Iberia", 36, -9, 43, 3},
        {"20 degrees diagonal", 0, 0, 20, 20},        {"45 degrees diagonal", 0, 0, 45, 45},
        {"89 degrees diagonal", 0, 0, 89, 89},        {"pole to pole", -90, 10, 90, 40},
        {"longitude -179 to 179", 10, -179, 30, 179}, {"south and west", -5, -170, -60, -20},
    };
    QAction *points = w->action(QStringLiteral("ActionVerConPuntos"));
    QAction *lines = w->action(QStringLiteral("ActionVerConLineas"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        openWithCommand(
            writeGpx(QStringLiteral("span.gpx"), straightTrack(c.lat1, c.lon1, c.lat2, c.lon2)));
        ASSERT_EQ(w->pList->size(), 41);
        ASSERT_TRUE(lines->isChecked() && !points->isChecked());

        w->ActionVerGraficoTrackExecute(); // "View track"
        const double fitted = w->sgTrack->zoom();
        EXPECT_TRUE(drawsTheWholeTrack(*w, grabDiagram())) << "lines, zoom " << fitted;

        // Both, then points only.
        points->trigger();
        lines->trigger();
        w->action(QStringLiteral("ActionCentrar"))->trigger(); // "Centre"
        EXPECT_DOUBLE_EQ(w->sgTrack->zoom(), fitted);
        EXPECT_TRUE(drawsTheWholeTrack(*w, grabDiagram())) << "points, zoom " << fitted;
        lines->trigger();
        points->trigger();
    }
}

/// The points with their longitudes brought into -180..180, as a GPS receiver writes them.
std::vector<GpxPoint> asWritten(std::vector<GpxPoint> points) {
    for (GpxPoint &p : points)
        if (p.lon > 180)
            p.lon -= 360;
    return points;
}

/// `first` and then `second` without its first point, which is `first`'s last.
std::vector<GpxPoint> joined(std::vector<GpxPoint> first, const std::vector<GpxPoint> &second) {
    const int offset = first.back().seconds;
    for (std::size_t i = 1; i < second.size(); ++i) {
        first.push_back(second[i]);
        first.back().seconds += offset;
    }
    return first;
}

TEST_F(DiagramScreenTest, TracksAcrossTheMeridianAreFittedWithTheirOwnShape) {
    const struct {
        const char *name;
        std::vector<GpxPoint> points; // longitudes past 180 are written less 360
        double width, height;         // of the track, in degrees
    } cases[] = {
        {"short diagonal", straightTrack(-17.0, 179.99, -16.99, 180.01), 0.02, 0.01},
        {"L shape",
         joined(straightTrack(60, 175, 60, 185, 21), straightTrack(60, 185, 67, 185, 21)), 10, 7},
        {"crossing twice",
         joined(straightTrack(52, 178, 53, 182, 21), straightTrack(53, 182, 54, 178, 21)), 4, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        openWithCommand(writeGpx(QStringLiteral("meridian.gpx"), asWritten(c.points)));
        ASSERT_EQ(w->pList->size(), int(c.points.size()));
        const QImage image = grabDiagram();
        EXPECT_TRUE(drawsTheWholeTrack(*w, image));
        const QColor background = w->sgTrack->backgroundColor();
        const QRect ink =
            inkBounds(image, [&](const QColor &color) { return color != background; });
        EXPECT_NEAR(double(ink.width()) / ink.height(), c.width / c.height,
                    0.1 * c.width / c.height)
            << ink.width() << "x" << ink.height();
        // The point records keep the longitudes as read: the eastmost point's is negative.
        const auto east =
            std::max_element(c.points.begin(), c.points.end(),
                             [](const GpxPoint &a, const GpxPoint &b) { return a.lon < b.lon; });
        const std::string_view lon = FormData->cdsPoints.valueView(
            int(east - c.points.begin()), FormData->cdsPoints.fieldIndex(QStringLiteral("lon")));
        EXPECT_EQ(lon.substr(0, 1), "-") << lon;
    }
}

TEST_F(DiagramScreenTest, ATrackInOnePlaceShowsInTheMiddleInEveryStyle) {
    const struct {
        const char *name;
        std::vector<GpxPoint> points;
    } cases[] = {
        {"one point", {{41.5, 2.1, "800", 0}}},
        {"five points in one place", std::vector<GpxPoint>(5, {-33.45, -70.66, "500", 0})},
        {"a receiver standing still, its points some metres apart",
         {{41.5, 2.1, "5", 0},
          {41.5002, 2.1003, "5", 1},
          {41.50001, 2.10001, "5", 2},
          {41.5003, 2.1002, "5", 3}}},
    };
    QAction *points = w->action(QStringLiteral("ActionVerConPuntos"));
    QAction *lines = w->action(QStringLiteral("ActionVerConLineas"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        openWithCommand(writeGpx(QStringLiteral("place.gpx"), c.points));
        ASSERT_EQ(w->pList->size(), int(c.points.size()));
        ASSERT_TRUE(lines->isChecked() && !points->isChecked());
        for (const char *style : {"lines", "lines and points", "points"}) {
            SCOPED_TRACE(style);
            if (style == std::string("lines and points")) {
                points->trigger();
            } else if (style == std::string("points")) {
                lines->trigger();
            }
            w->action(QStringLiteral("ActionCentrar"))->trigger();
            const QImage image = grabDiagram();
            const QColor background = w->sgTrack->backgroundColor();
            const QRect ink =
                inkBounds(image, [&](const QColor &color) { return color != background; });
            ASSERT_TRUE(ink.isValid()) << "nothing drawn";
            const QPointF offCentre = QRectF(ink).center() - QRectF(image.rect()).center();
            EXPECT_LE(offCentre.manhattanLength(), 2) << offCentre.x() << "," << offCentre.y();
            // A dot that can be seen, not a disc that fills the view.
            EXPECT_GE(std::min(ink.width(), ink.height()), 6) << ink.width() << "x" << ink.height();
            EXPECT_LE(std::max(ink.width(), ink.height()), 40)
                << ink.width() << "x" << ink.height();
            EXPECT_EQ(hover(w->pList->first()->Center()).left(6), QStringLiteral("Punto:"));
        }
        lines->trigger(); // back to the line alone
        points->trigger();
    }
}

TEST_F(DiagramScreenTest, FirstLoadSpreadsTheGraphsOverTheirStrips) {
    // The sample walk climbs 400 m: its altitude graph is fitted by its height.
    const QString sample = folder() + QStringLiteral("sample.gpx");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VORTELAN_BIN_DIR "/sample.gpx"), sample));
    openWithCommand(sample);
    grabDiagram();
    for (diagram::Diagram *graph : {w->sgAltura, w->sgVelocidad}) {
        SCOPED_TRACE(graph->objectName().toStdString());
        const QImage image = graph->grab().toImage();
        const QColor background = graph->backgroundColor();
        // The line, not the yellow indicator.
        const QRect line = inkBounds(image, [&](const QColor &c) {
            return c != background && !(c.red() > 200 && c.green() > 200 && c.blue() < 100);
        });
        ASSERT_TRUE(line.isValid());
        EXPECT_LT(line.left(), image.width() / 10) << line.left() << " of " << image.width();
        EXPECT_GT(line.width(), image.width() * 9 / 10) << line.width() << " of " << image.width();
        EXPECT_GT(line.height(), image.height() / 2) << line.height() << " of " << image.height();
    }
}

TEST_F(DiagramScreenTest, PointInformationColumnKeepsItsWidthAndFitsItsTexts) {
    // Far apart and fast, far west and south, high: the longest texts a point shows.
    const QString file =
        writeGpx(QStringLiteral("wide.gpx"), {{-33.1234567, -179.9876543, "8848.88", 0},
                                              {-43.7654321, -170.1234567, "-412.37", 60},
                                              {-53.1111111, -160.2222222, "8001.5", 61},
                                              {-54.9999999, -150.3333333, "", 3600}});
    openWithCommand(file);
    grabDiagram();
    const int column = w->pnlGraficoDatos->width();
    const QRect diagram = w->sgTrack->geometry();
    const QList<QLabel *> labels{
        w->lblEnterMouse,  w->lbldgFecha,    w->lbldgHora,    w->lbldgLatitud,  w->lbldgLongitud,
        w->lbldgElevacion, w->lbldgDistAcum, w->lbldgAscAcum, w->lbldgDescAcum, w->lbldgVelocidad};
    for (int i = 0; i < w->pList->size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(hover(w->pList->at(i)->Center()), QStringLiteral("Punto: %1").arg(i + 1));
        settle();
        EXPECT_EQ(w->pnlGraficoDatos->width(), column);
        EXPECT_EQ(w->sgTrack->geometry(), diagram);
        for (QLabel *label : labels)
            EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()),
                      label->contentsRect().width())
                << label->objectName().toStdString() << ": " << label->text().toStdString();
    }
    w->sgTrackExit();
    settle();
    EXPECT_EQ(w->pnlGraficoDatos->width(), column);

    // The animation's count appears beside the position bar, which stays where it was.
    const QRect position = w->sbAnimacion->geometry();
    w->TimerAnim->setInterval(1000000); // steps run by hand only
    w->ActionPLayAnimExecute();
    w->TimerAnimTimer();
    settle();
    EXPECT_EQ(w->lblAnim->text(), QStringLiteral("0/4"));
    EXPECT_EQ(w->sbAnimacion->geometry(), position);
    EXPECT_EQ(w->pnlGraficoDatos->width(), column);
    EXPECT_EQ(w->sgTrack->geometry(), diagram);
    w->ActionStopAnimExecute();
}

} // namespace
