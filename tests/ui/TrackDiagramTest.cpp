/*
 * Tests the main window's track diagram from end to end: rows of point texts go into the data
 * form's point record set, CrearGraficoRuta turns them into diagram nodes in pList, and the tests
 * check node places, statistics, error messages, styles, animation, hover labels, zoom, export and
 * printing. Each fixture test runs start(), then fill(), then CrearGraficoRuta, in that order. The
 * animation timer gets an interval long enough that steps happen only through TimerAnimTimer
 * calls. Tests that change the program-wide decimal separator set it back before they end, because
 * later tests read the same setting.
 */
#include "MainWindowFixture.h"
#include "PdfPrintDialogs.h"
#include "NullDataFormHost.h"

#include "widgets/ColorBox.h"
#include "diagram/Diagram.h"
#include "platform/Errors.h"
#include "platform/FormatSettings.h"
#include "track/FormData.h"
#include "track/RouteStatistics.h"
#include "ui/NumberPattern.h"
#include "ui/PrintArea.h"
#include "ui/TrackNode.h"

#include <QAction>
#include <QFileInfo>
#include <QPrinter>
#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using NullHost = testsupport::NullDataFormHost;

// Point texts as the record set stores them. The pointers are only read while fill() appends, so
// they must stay valid until then.
struct Row {
    const char *lat, *lon, *ele, *time;
};

// kNavy is the colour every node has after a build. kLime is the pen of the node the animation is
// on, and a colour tests paint by hand to see whether a repaint happens.
const QColor kNavy(0, 0, 128);
const QColor kLime(0, 255, 0);

} // namespace

/// A started main window over a point record set filled from rows.
class TrackDiagramTest : public MainWindowTest {
protected:
    /// The started window's data form, its point record set open on its own.
    TFormData &form() {
        // The set is opened only the first time. Later calls find it active and keep whatever
        // records it already holds, so cases that refill call emptyDataSet first.
        if (!m_formData->cdsPoints.active()) {
            m_formData->cdsPoints.setDataSetField(nullptr, -1);
            m_formData->cdsPoints.open();
        }
        return *m_formData;
    }

    void fill(std::initializer_list<Row> rows) { fill(std::vector<Row>(rows)); }
    void fill(const std::vector<Row> &rows) {
        track::TrackDataSet &points = form().cdsPoints;
        // The views hear of the records once, not once a row.
        points.disableControls();
        // Calls enableControls on scope exit, so the views are switched back on even if fieldIndex
        // or appendRecord throws partway through the rows.
        struct Enable {
            track::TrackDataSet &points;
            ~Enable() { points.enableControls(); }
        } enable{points};
        // Every field starts as an empty text, so fields other than lat, lon, ele and time stay
        // empty in each appended record.
        const int n = points.fields().size();
        for (const Row &r : rows) {
            QStringList values;
            for (int i = 0; i < n; ++i)
                values << QString();
            values[points.fieldIndex(QStringLiteral("lat"))] = QString::fromLatin1(r.lat);
            values[points.fieldIndex(QStringLiteral("lon"))] = QString::fromLatin1(r.lon);
            values[points.fieldIndex(QStringLiteral("ele"))] = QString::fromLatin1(r.ele);
            values[points.fieldIndex(QStringLiteral("time"))] = QString::fromLatin1(r.time);
            points.appendRecord(values);
        }
    }

    // fill() needs the started window's form, and CrearGraficoRuta reads whatever records are in
    // the set at the moment it is called.
    TFMain &build(std::initializer_list<Row> rows) {
        TFMain &w = start();
        w.TimerAnim->setInterval(1000000); // steps run by hand only
        fill(rows);
        w.CrearGraficoRuta();
        return w;
    }

    // i counts from 0, while a node's tag and the "Punto" labels count from 1.
    TTrackNode *node(int i) const { return m_window->pList->at(i); }
};

// A step 0.5 degrees east and then 0.25 degrees north, ten seconds apart. Elevations 100, 95, 100
// give 5 m of descent at the second point and 5 m of ascent at the third.
const std::initializer_list<Row> kThreePoints = {
    {"41.0000", "2.0000", "100", "2024-05-01T10:00:00Z"},
    {"41.0000", "2.5000", "95", "2024-05-01T10:00:10Z"},
    {"41.2500", "2.5000", "100", "2024-05-01T10:00:20Z"},
};

// With a single point, the lat and lon spans are zero, so the node lands on the origin and every
// accumulated value stays at 0.
TEST_F(TrackDiagramTest, OnePointTrackSitsAtTheOriginWithNothingAccumulated) {
    TFMain &w = build({{"41.5", "2.1", "800", "2024-05-01T10:00:00Z"}});
    ASSERT_EQ(w.pList->size(), 1);
    const TTrackNode *n = node(0);
    EXPECT_EQ(n->Center(), QPoint(0, 0));
    EXPECT_EQ(n->tag(), 1);
    EXPECT_EQ(n->Distancia(), 0);
    EXPECT_EQ(n->AscAcumulado(), 0);
    EXPECT_EQ(n->DescAcumulado(), 0);
    EXPECT_EQ(n->VelocidadInstant(), 0);
    EXPECT_EQ(w.AlturaMaxima, 800);
    EXPECT_EQ(w.DistanciaTotal, 0);
    EXPECT_EQ(w.edtDistanciaRuta->text(), QStringLiteral("0 metros"));
    EXPECT_EQ(w.seAnchoLinea->value(), 2); // automatic width
    EXPECT_FALSE(w.sgTrack->isUpdating());
}

TEST_F(TrackDiagramTest, NodesCarryStatisticsAndRepaintNavyAroundTheirPoints) {
    TFMain &w = build(kThreePoints);
    ASSERT_EQ(w.pList->size(), 3);
    const int width = w.seAnchoLinea->value();
    for (int i = 0; i < 3; ++i) {
        const TTrackNode *n = node(i);
        EXPECT_EQ(n->tag(), i + 1);
        EXPECT_EQ(n->penColor(), kNavy);
        EXPECT_EQ(n->brushColor(), kNavy);
        // A node is a square of side twice the line width, centred on its point.
        EXPECT_EQ(n->bounds(),
                  QRect(n->Center().x() - width, n->Center().y() - width, 2 * width, 2 * width));
        // Distancia holds whole metres only.
        EXPECT_EQ(n->Distancia(), std::trunc(n->Distancia()));
    }
    // Scaled: LatMaxima 412500, LonMinima 20000, LonMaxima 25000.
    EXPECT_EQ(node(0)->Center(), QPoint(2500, 2500));
    // x is the scaled lon minus LonMinima plus half the lon span, and y is LatMaxima minus the
    // scaled lat. For the third point that gives x = 25000 - 20000 + 2500 = 7500 and y = 412500 -
    // 412500 = 0.
    EXPECT_EQ(node(2)->Center(), QPoint(7500, 0));
    EXPECT_EQ(node(1)->DescAcumulado(), 5);
    EXPECT_EQ(node(2)->AscAcumulado(), 5);
    EXPECT_EQ(w.AlturaMaxima, 100);
    EXPECT_GT(w.VelocidadMaxima, 0);
    EXPECT_EQ(w.DistanciaTotal, int(node(2)->Distancia()));
    EXPECT_EQ(w.pbarMain->maximum(), 6);
    EXPECT_EQ(w.liRuta->pointCount(), 3);
}

TEST_F(TrackDiagramTest, SouthWestTrackGetsNonNegativeCoordinates) {
    TFMain &w = build({{"-33.0000", "-70.5000", "-5", "2024-05-01T10:00:00Z"},
                       {"-33.2500", "-70.2500", "-9", "2024-05-01T10:01:00Z"}});
    // The bounds start from the first point: LatMaxima -330000, LonMinima -705000,
    // LonMaxima -702500; the points start half the span right of the origin.
    EXPECT_EQ(node(0)->Center(), QPoint(1250, 0));
    // Second point: x = -702500 + 705000 + 1250 = 3750 and y = -330000 + 332500 = 2500. With
    // elevations -5 and -9, AlturaMaxima still reads 0.
    EXPECT_EQ(node(1)->Center(), QPoint(3750, 2500));
    EXPECT_EQ(w.AlturaMaxima, 0);
}

TEST_F(TrackDiagramTest, BadNumberEndsTheBuildAndRestoresTheSeparator) {
    // Each bad row breaks one field: an unreadable latitude, an empty longitude, or an unreadable
    // elevation.
    for (const Row bad :
         {Row{"x41", "2", "1", ""}, Row{"41", "", "1", ""}, Row{"41", "2", "abc", ""}}) {
        SCOPED_TRACE(bad.lat);
        // Setting ',' before each build lets the test see whether CrearGraficoRuta leaves the
        // program-wide separator as it found it, even when it throws.
        platform::FormatSettings::programWide().decimalSeparator = QLatin1Char(',');
        TFMain &w = start();
        // Clears any earlier records, so the set holds only the two rows filled next.
        form().cdsPoints.emptyDataSet();
        fill({{"41", "2", "1", ""}, bad});
        EXPECT_THROW(w.CrearGraficoRuta(), platform::ConvertError);
        EXPECT_EQ(platform::FormatSettings::programWide().decimalSeparator, QLatin1Char(','));
        EXPECT_FALSE(w.sgTrack->isUpdating());
    }
    // Leaves '.' for the tests that follow.
    platform::FormatSettings::programWide().decimalSeparator = QLatin1Char('.');
}

// Points are numbered from 1 in the messages, and each message repeats the offending text exactly
// as it was read. When both latitude and longitude are out of range, as in the last case, the
// latitude is the one reported.
TEST_F(TrackDiagramTest, CoordinateOffTheGlobeEndsTheBuildNamingThePoint) {
    const struct {
        Row bad;
        const char *message;
    } cases[] = {
        {{"41", "724560.321", "1", ""},
         "El punto 2 tiene una longitud fuera de rango: 724560.321. La longitud debe estar "
         "entre -180 y 180."},
        {{"90.5", "2", "1", ""},
         "El punto 2 tiene una latitud fuera de rango: 90.5. La latitud debe estar entre -90 "
         "y 90."},
        {{"-1e10", "-1e10", "1", ""},
         "El punto 2 tiene una latitud fuera de rango: -1e10. La latitud debe estar entre -90 "
         "y 90."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        TFMain &w = start();
        form().cdsPoints.emptyDataSet();
        // The first row sits exactly on the limits -90 and 180 and is accepted, so the ranges are
        // inclusive and only the second row fails.
        fill({{"-90", "180", "1", ""}, c.bad});
        try {
            w.CrearGraficoRuta();
            ADD_FAILURE() << "no error";
        } catch (const platform::ConvertError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        EXPECT_FALSE(w.sgTrack->isUpdating());
        // A failed build leaves no nodes behind.
        EXPECT_TRUE(w.pList->isEmpty());
    }
}

// A track long enough to be read in parts, side by side: the parts' bounds, times and errors
// come together as one walk over the points would give them.
TEST_F(TrackDiagramTest, LongTrackReadsAsOneWalk) {
    // 200000 points are enough for the build to split the track into parts that are read side by
    // side.
    constexpr int count = 200000;
    std::vector<std::string> texts; // lat, lon, time of each point
    texts.reserve(3 * count);
    const QDateTime startTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC);
    for (int i = 0; i < count; ++i) {
        // Due east along a parallel, a point a second; the northernmost point is in the last
        // part, the westernmost in the middle one.
        const bool north = i == count - 10, west = i == count / 2;
        // Point 199990 is the only one at 41.5, so LatMaxima comes from the last part. Point
        // 100000 sits at 1.5 and sets LonMinima in the middle part.
        texts.push_back(north ? "41.5" : "41.0");
        texts.push_back(west ? "1.5" : QString::number(2 + i * 1e-5, 'f', 5).toStdString());
        texts.push_back(startTime.addSecs(i).toString(Qt::ISODate).toStdString());
    }
    // Builds the rows from texts, all at elevation 100. Each listed index gets its latitude text
    // replaced by the bad text paired with it.
    const auto rows = [&texts](const std::vector<std::pair<int, const char *>> &badLatitudes) {
        std::vector<Row> result;
        for (int i = 0; i < count; ++i)
            result.push_back(
                {texts[3 * i].c_str(), texts[3 * i + 1].c_str(), "100", texts[3 * i + 2].c_str()});
        for (const auto &bad : badLatitudes)
            result[bad.first].lat = bad.second;
        return result;
    };

    TFMain &w = start();
    w.TimerAnim->setInterval(1000000);
    fill(rows({}));
    w.CrearGraficoRuta();
    ASSERT_EQ(w.pList->size(), count);
    // LatMaxima 415000, LonMinima 15000, LonMaxima 39999 (2 + 199999e-5 degrees).
    EXPECT_EQ(node(0)->Center(), QPoint(20000 - 15000 + 12499, 5000));
    // The last point is 3.99999 degrees, scaled to 39999. Half the span is (39999 - 15000) / 2 =
    // 12499 under integer division.
    EXPECT_EQ(node(count - 1)->Center(), QPoint(39999 - 15000 + 12499, 5000));
    // The same step and time between points early and late: the same speed.
    EXPECT_NEAR(node(count - 100)->VelocidadInstant(), node(100)->VelocidadInstant(), 1e-6);
    // A zero speed would make the previous check pass trivially.
    EXPECT_GT(node(100)->VelocidadInstant(), 0);
    // A part's first point lies as far from the last point of the part before as any other
    // from its neighbour: every point's speed and distance, and the total, are those of one
    // run over the points in order.
    track::RouteStatistics inOrder;
    // Each point's time is taken from its node, so the comparison covers only how the lat and lon
    // texts were read and accumulated.
    inOrder.start(100);
    int mismatches = 0;
    for (int i = 0; i < count; ++i) {
        const track::PointStatistics p =
            inOrder.add(track::leerDecimal(texts[3 * i]), track::leerDecimal(texts[3 * i + 1]), 100,
                        node(i)->FechaHora());
        // Speed must match exactly. Distance is compared after truncation, because Distancia keeps
        // whole metres.
        if (node(i)->VelocidadInstant() != p.speed ||
            node(i)->Distancia() != std::trunc(p.distance)) {
            ADD_FAILURE() << "point " << i;
            // Stops after five failures, so a broken build does not report 200000 lines.
            if (++mismatches == 5)
                break;
        }
    }
    // The total is the last point's accumulated distance, truncated.
    EXPECT_EQ(w.DistanciaTotal, static_cast<int>(std::trunc(inOrder.last().distance)));

    // The error reported is that of the lowest-numbered bad point, whichever part it falls in.
    // Index count/2 + 7 = 100007 is point 100008 and comes before index 199950, which is point
    // 199951. So in the first two cases that point's error wins. The third case has only the late
    // one.
    const struct {
        std::vector<std::pair<int, const char *>> bad;
        const char *message; // a part of the first bad point's error
    } cases[] = {
        {{{count - 50, "91"}, {count / 2 + 7, "x"}}, "'x'"},
        {{{count - 50, "x"}, {count / 2 + 7, "91"}}, "El punto 100008 "},
        {{{count - 50, "-95"}}, "El punto 199951 "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        // Reuses the same window. The old records are cleared before refilling.
        form().cdsPoints.emptyDataSet();
        fill(rows(c.bad));
        try {
            w.CrearGraficoRuta();
            ADD_FAILURE() << "no error";
        } catch (const platform::ConvertError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.message)))
                << e.message().toStdString();
        }
        EXPECT_FALSE(w.sgTrack->isUpdating());
    }
}

// Across the 180th meridian each point lies within 180 degrees of the one before, in short
// tracks and in long ones read in parts side by side; the points keep their values as read.
TEST_F(TrackDiagramTest, TrackAcrossTheMeridianKeepsItsShape) {
    // The expected x values are the unwrapped longitudes, scaled by 10000, each within 1800000 of
    // the one before. For example, -179.9 after 179.9 becomes -1799000 + 3600000 = 1801000.
    struct Case {
        const char *name;
        std::vector<std::string> longitudes; // as read
        std::vector<int> unwrapped;          // scaled, in track order
    };
    std::vector<Case> cases = {
        {"eastward", {"179.9", "-179.9", "-179.8"}, {1799000, 1801000, 1802000}},
        {"westward", {"-179.95", "179.95", "179.5"}, {-1799500, -1800500, -1805000}},
        {"there and back", {"179.0", "-179.0", "179.5"}, {1790000, 1810000, 1795000}},
        {"180 and -180 are one meridian", {"180", "-180", "-179.9"}, {1800000, 1800000, 1801000}},
        {"half a turn is no crossing", {"-90", "90", "-90"}, {-900000, 900000, -900000}},
    };
    // Long cases take their expectation from one in-order LongitudeUnwrap run. The build, reading
    // in parts, must reproduce it.
    const auto longCase = [](const char *name, int count, auto longitudeOf) {
        Case c{name, {}, {}};
        track::LongitudeUnwrap unwrap;
        for (int i = 0; i < count; ++i) {
            c.longitudes.push_back(longitudeOf(i));
            c.unwrapped.push_back(
                unwrap.next(track::escalarCoordenada(track::leerDecimal(c.longitudes.back()))));
        }
        return c;
    };
    // Every step crosses, so does every step between two parts.
    cases.push_back(longCase("long zigzag", 200000,
                             [](int i) { return std::string(i % 2 ? "-179.9999" : "179.9999"); }));
    // One crossing, in the middle of a part.
    cases.push_back(longCase("long run east", 200000, [](int i) {
        // The value passes 180 near i = 110000 and is wrapped by 360 from there on. That gives the
        // single crossing.
        double lon = 178.9 + i * 1e-5;
        if (lon > 180)
            lon -= 360;
        return QString::number(lon, 'f', 5).toStdString();
    }));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TFMain &w = start();
        w.TimerAnim->setInterval(1000000);
        form().cdsPoints.emptyDataSet();
        std::vector<Row> rows;
        for (const std::string &lon : c.longitudes)
            rows.push_back({"-17.5", lon.c_str(), "10", ""});
        fill(rows);
        w.CrearGraficoRuta();
        const int count = int(c.unwrapped.size());
        ASSERT_EQ(w.pList->size(), count);
        const auto [lowest, highest] = std::minmax_element(c.unwrapped.begin(), c.unwrapped.end());
        // Laid out the same way as ordinary tracks. For "eastward": lowest 1799000, highest
        // 1802000, left 1500, so the second point is expected at 1801000 - 1799000 + 1500 = 3500.
        const int left = (*highest - *lowest) / 2;
        int mismatches = 0;
        for (int i = 0; i < count && mismatches < 5; ++i) {
            if (node(i)->Center() != QPoint(c.unwrapped[i] - *lowest + left, 0)) {
                ADD_FAILURE() << "point " << i + 1 << " at " << node(i)->Center().x();
                ++mismatches;
            }
            // Unwrapping changes only the diagram x. The node keeps the longitude as read, such as
            // -179.9, not its unwrapped value.
            if (node(i)->Longitud() != track::leerDecimal(c.longitudes[i])) {
                ADD_FAILURE() << "point " << i + 1 << " reads " << node(i)->Longitud();
                ++mismatches;
            }
        }
        const track::TrackDataSet &points = form().cdsPoints;
        // The record's text is left as read, not rewritten with the unwrapped value.
        EXPECT_EQ(points.valueView(1, points.fieldIndex(QStringLiteral("lon"))), c.longitudes[1]);
    }
}

// Turning off the only shown style switches the other one on. Turning on the missing style adds
// it. With both shown, a toggle turns just that one off.
TEST_F(TrackDiagramTest, TogglesNeverLeaveBothStylesOff) {
    TFMain &w = build(kThreePoints);
    QAction *lineas = w.action(QStringLiteral("ActionVerConLineas"));
    QAction *puntos = w.action(QStringLiteral("ActionVerConPuntos"));
    lineas->setEnabled(true); // as after a load
    puntos->setEnabled(true);
    const struct {
        bool lines, points;
        const char *toggle;
        bool linesAfter, pointsAfter;
    } cases[] = {
        {true, false, "ActionVerConLineas", false, true},
        {false, true, "ActionVerConPuntos", true, false},
        {true, true, "ActionVerConLineas", false, true},
        {true, true, "ActionVerConPuntos", true, false},
        {false, true, "ActionVerConLineas", true, true},
        {true, false, "ActionVerConPuntos", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.toggle);
        lineas->setChecked(c.lines);
        puntos->setChecked(c.points);
        // TipoRuta is set to match the checked states, so each case starts from a consistent style
        // before its trigger.
        w.setTipoRuta((c.lines ? TFMain::trLineas : 0) | (c.points ? TFMain::trPuntos : 0));
        w.action(QString::fromLatin1(c.toggle))->trigger();
        EXPECT_EQ(lineas->isChecked(), c.linesAfter);
        EXPECT_EQ(puntos->isChecked(), c.pointsAfter);
        EXPECT_EQ(bool(w.TipoRuta() & TFMain::trLineas), c.linesAfter);
        EXPECT_EQ(bool(w.TipoRuta() & TFMain::trPuntos), c.pointsAfter);
        EXPECT_EQ(w.liRuta->visible(), c.linesAfter);
        // Only the point style fills the nodes.
        EXPECT_EQ(node(0)->brushStyle(), c.pointsAfter ? Qt::SolidPattern : Qt::NoBrush);
    }
}

// Setting the style TipoRuta already has leaves the hand-painted lime pen alone. A changed style
// repaints the nodes navy.
TEST_F(TrackDiagramTest, SettingTheCurrentStyleDoesNotRepaint) {
    TFMain &w = build(kThreePoints);
    node(0)->setPenColor(kLime);
    w.setTipoRuta(w.TipoRuta());
    EXPECT_EQ(node(0)->penColor(), kLime);
    w.setTipoRuta(w.TipoRuta() | TFMain::trPuntos);
    EXPECT_EQ(node(0)->penColor(), kNavy);
}

TEST_F(TrackDiagramTest, LineControlsRestyleTheTrack) {
    TFMain &w = build(kThreePoints);
    w.cbAnchoLineaAuto->setChecked(false);
    w.seAnchoLinea->setValue(5);
    EXPECT_EQ(w.liRuta->penWidth(), 5);
    // Twice the width of 5.
    EXPECT_EQ(node(0)->bounds().width(), 10);
    w.colbLinea->setSelected(0x00FF00); // lime, red in the lowest byte
    EXPECT_EQ(w.liRuta->penColor(), kLime);
    // 0x000080 has 128 in the lowest byte, which is red, hence QColor(128, 0, 0).
    w.colbFondoGrafico->setSelected(0x000080); // maroon
    EXPECT_EQ(w.sgTrack->backgroundColor(), QColor(128, 0, 0));
}

// With no track built, the line controls add no diagram objects and leave the white background.
TEST_F(TrackDiagramTest, LineControlsWithoutATrackChangeNothing) {
    TFMain &w = start();
    w.seAnchoLinea->setValue(7);
    w.colbLinea->setSelected(0x00FF00);
    w.colbFondoGrafico->setSelected(0x000080);
    EXPECT_EQ(w.sgTrack->objectCount(), 0);
    EXPECT_EQ(w.sgTrack->backgroundColor(), QColor(Qt::white));
}

// Playing greys the line, shows lines only, and sets the slider's maximum to the number of points.
TEST_F(TrackDiagramTest, AnimationWalksThePointsAndResumesOrRestarts) {
    TFMain &w = build(kThreePoints);
    w.ActionPLayAnimExecute();
    EXPECT_TRUE(w.EstaAnimando);
    EXPECT_TRUE(w.TimerAnim->isActive());
    EXPECT_TRUE(w.StateFlags() & TFMain::sfGoPlay);
    EXPECT_EQ(w.liRuta->penColor(), QColor(192, 192, 192));
    EXPECT_EQ(w.TipoRuta(), unsigned(TFMain::trLineas));
    EXPECT_EQ(w.sbAnimacion->maximum(), 3);
    // Each step highlights the node at animIndex and then advances it. The first step lights node
    // 0 and moves to 1. The second lights node 1 ("1/3", "Punto: 2") and moves to 2, putting node
    // 0 back to navy.
    w.TimerAnimTimer();
    w.TimerAnimTimer();
    EXPECT_EQ(w.lblAnim->text(), QStringLiteral("1/3"));
    EXPECT_EQ(node(1)->penColor(), kLime);
    EXPECT_EQ(node(0)->penColor(), kNavy); // restored
    EXPECT_EQ(w.lblEnterMouse->text(), QStringLiteral("Punto: 2"));

    w.ActionPauseAnimExecute();
    EXPECT_FALSE(w.TimerAnim->isActive());
    EXPECT_FALSE(w.StateFlags() & TFMain::sfGoPlay);
    EXPECT_EQ(w.animIndex, 2);
    // Resuming continues from animIndex 2. After the last point the index wraps to 0.
    w.ActionPLayAnimExecute();
    w.TimerAnimTimer();
    EXPECT_EQ(w.lblAnim->text(), QStringLiteral("2/3"));
    EXPECT_EQ(w.animIndex, 0); // after the last point, a new lap

    // Stopping resets the index and slider and gives the line back the colour chosen in colbLinea,
    // so the next play starts at "0/3".
    w.ActionStopAnimExecute();
    EXPECT_EQ(w.animIndex, 0);
    EXPECT_EQ(w.sbAnimacion->maximum(), 0);
    EXPECT_FALSE(w.EstaAnimando);
    EXPECT_EQ(w.liRuta->penColor(), widgets::ColorBox::toQColor(w.colbLinea->selected()));
    EXPECT_EQ(node(2)->penColor(), kNavy);
    w.ActionPLayAnimExecute();
    w.TimerAnimTimer();
    EXPECT_EQ(w.lblAnim->text(), QStringLiteral("0/3"));
    w.ActionStopAnimExecute();
}

// With one point, every step lights node 0 and the index wraps straight back to 0.
TEST_F(TrackDiagramTest, OnePointAnimationHighlightsTheSameNodeEachStep) {
    TFMain &w = build({{"41.5", "2.1", "800", "2024-05-01T10:00:00Z"}});
    w.ActionPLayAnimExecute();
    for (int step = 0; step < 3; ++step) {
        w.TimerAnimTimer();
        EXPECT_EQ(w.lblAnim->text(), QStringLiteral("0/1"));
        EXPECT_EQ(node(0)->penColor(), kLime);
        EXPECT_EQ(w.animIndex, 0);
    }
    w.ActionStopAnimExecute();
}

TEST_F(TrackDiagramTest, HoverIsIgnoredWhileAnimatingAndFocusLossClears) {
    TFMain &w = build(kThreePoints);
    w.sgTrackObjectMouseEnter(w.sgTrack, node(2));
    EXPECT_EQ(w.lblEnterMouse->text(), QStringLiteral("Punto: 3"));
    // The elevation and distance labels are compared only under a system locale with '.' as the
    // decimal point and ',' as the group separator, which are the separators passed to
    // formatPattern here.
    if (QLocale::system().decimalPoint() == QStringLiteral(".") &&
        QLocale::system().groupSeparator() == QStringLiteral(",")) {
        EXPECT_EQ(w.lbldgElevacion->text(), QStringLiteral("100.00 metros"));
        EXPECT_EQ(w.lbldgAscAcum->text(), QStringLiteral("5.00 metros"));
        EXPECT_EQ(w.lbldgDescAcum->text(), QStringLiteral("5.00 metros"));
        const int metres = int(node(2)->Distancia());
        EXPECT_EQ(
            w.lbldgDistAcum->text(),
            formatPattern(metres, QStringLiteral("#,0. m/"), QLatin1Char('.'), QLatin1Char(',')) +
                formatPattern(metres / 1000.0, QStringLiteral("#,#0.0 km."), QLatin1Char('.'),
                              QLatin1Char(',')));
    }
    EXPECT_EQ(w.lbldgLatitud->text(), node(2)->LatitudAsString());
    w.sgTrackObjectMouseEnter(w.sgTrack, w.liRuta); // the line: labels stay
    EXPECT_EQ(w.lblEnterMouse->text(), QStringLiteral("Punto: 3"));
    // While animating, hovering a node and leaving the diagram both leave the labels unchanged.
    w.ActionPLayAnimExecute();
    w.sgTrackObjectMouseEnter(w.sgTrack, node(0));
    w.sgTrackExit();
    EXPECT_EQ(w.lblEnterMouse->text(), QStringLiteral("Punto: 3"));
    w.ActionPauseAnimExecute();
    // Once paused, leaving the diagram clears the point labels.
    w.sgTrackExit();
    for (QLabel *l : {w.lblEnterMouse, w.lbldgLatitud, w.lbldgVelocidad, w.lbldgFecha})
        EXPECT_TRUE(l->text().isEmpty());
}

TEST_F(TrackDiagramTest, SpeedPositionsSetTheTimerInterval) {
    TFMain &w = start();
    const int intervals[] = {100, 50, 30, 20, 10};
    // The positions are visited out of order, so each interval must come from the position alone.
    // Position 3, for example, gives 30.
    for (int position : {1, 3, 4, 5, 2}) {
        w.sbVElocidad->setValue(position);
        EXPECT_EQ(w.TimerAnim->interval(), intervals[position - 1]) << position;
    }
}

TEST_F(TrackDiagramTest, FitLeavesATenthAsMargin) {
    TFMain &w = build(kThreePoints);
    w.sgTrack->zoomGraph();
    const int fitted = w.sgTrack->zoom();
    w.ActionCentrarExecute();
    // A tenth is taken off under integer division. A fitted zoom of 250, for example, would end at
    // 225.
    EXPECT_EQ(w.sgTrack->zoom(), fitted - fitted / 10);
}

TEST_F(TrackDiagramTest, BitmapSaveProposesRuta1AndWritesTheChosenFile) {
    TFMain &w = build(kThreePoints);
    const QString file = folder() + QStringLiteral("out.bmp");
    // The scripted dialog answers the next file request with this path.
    m_dialogs->files.push_back(file);
    w.ActionExporGraficotBMPExecute();
    ASSERT_EQ(m_dialogs->fileRequests.size(), 1u);
    EXPECT_TRUE(m_dialogs->fileRequests[0].fileName.endsWith(QStringLiteral("/ruta1.bmp")));
    EXPECT_EQ(m_dialogs->fileRequests[0].defaultExt, QStringLiteral("bmp"));
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(TrackDiagramTest, DoubleClickLogsTheGeometry) {
    TFMain &w = start();
    w.sgTrackDblClick();
    // A double click writes the diagram's width and client rectangle to the log.
    EXPECT_TRUE(log().contains(QStringLiteral("sgTrack.ClientWidth: %1").arg(w.sgTrack->width())));
    EXPECT_TRUE(log().contains(QStringLiteral("sgTrack.ClientRect: (0,0) - (%1-%2)")
                                   .arg(w.sgTrack->width())
                                   .arg(w.sgTrack->height())));
}

// The third argument is the decimal separator and the fourth is the group separator. Rounding can
// carry into a new group: 999.996 becomes "1.000,00 ". A pattern '.' with no digits after it is
// not written, as the "m/" and "km." cases show.
TEST(NumberPattern, WritesThePointInformationPictures) {
    const struct {
        double value;
        const char *pattern, *expected;
    } cases[] = {
        {1234.5, "#,##0.00 ", "1.234,50 "},
        {12346, "#,0. m/", "12.346 m/"},
        {12.346, "#,#0.0 km.", "12,3 km"},
        {12.34, "#,#0.0 km/h", "12,3 km/h"},
        {0, "#,##0.00 ", "0,00 "},
        {0.04, "#,#0.0 km/h", "0,0 km/h"},
        {999.96, "#,##0.00 ", "999,96 "},
        {999.996, "#,##0.00 ", "1.000,00 "},
        {-1234.5, "#,##0.00 ", "-1.234,50 "},
        {1234567, "#,0. m/", "1.234.567 m/"},
        {0.4, "#,0. m/", "0 m/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatPattern(c.value, QString::fromLatin1(c.pattern), QLatin1Char(','),
                                QLatin1Char('.')),
                  QString::fromUtf8(c.expected))
            << c.value << " " << c.pattern;
}

// The wheel zooms only when the pointer's global position falls inside the diagram, and then in
// steps of 5.
TEST_F(TrackDiagramTest, WheelZoomsOnlyOverTheDiagram) {
    TFMain &w = build(kThreePoints);
    w.sgTrack->setZoom(100);
    bool handled = false;
    const QPoint outside = w.sgTrack->mapToGlobal(QPoint(-10, -10));
    w.sgTrackMouseWheelUp(outside, &handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(w.sgTrack->zoom(), 100);
    const QPoint inside = w.sgTrack->mapToGlobal(w.sgTrack->rect().center());
    w.sgTrackMouseWheelUp(inside, &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(w.sgTrack->zoom(), 105);
    handled = false;
    w.sgTrackMouseWheelDown(inside, &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(w.sgTrack->zoom(), 100);
}

// The zoom actions step by 10, so in then out twice goes 100, 110, 100, 90.
TEST_F(TrackDiagramTest, ZoomGridAndModeCommandsWorkWithoutATrack) {
    TFMain &w = start();
    w.sgTrack->setZoom(100);
    w.action(QStringLiteral("actZoomIn"))->trigger();
    EXPECT_EQ(w.sgTrack->zoom(), 110);
    w.action(QStringLiteral("actZoomOut"))->trigger();
    w.action(QStringLiteral("actZoomOut"))->trigger();
    EXPECT_EQ(w.sgTrack->zoom(), 90);
    const bool grid = w.sgTrack->showGrid();
    w.action(QStringLiteral("actVerGrid"))->trigger();
    EXPECT_EQ(w.sgTrack->showGrid(), !grid);
    w.ActionGraficoMoverExecute();
    EXPECT_EQ(w.sgTrack->commandMode(), diagram::DiagramCommandMode::Pan);
    w.ActionEditModeExecute();
    EXPECT_EQ(w.sgTrack->commandMode(), diagram::DiagramCommandMode::ViewOnly);
}

TEST_F(TrackDiagramTest, CancelledPrinterDialogPrintsNothing) {
    TFMain &w = build(kThreePoints);
    EXPECT_NO_THROW(w.ActionImprimirRutaExecute()); // the scripted dialog cancels
    // A 50-unit margin on each side of a 4960 by 7016 page: the right edge is 4960 - 50 = 4910 and
    // the bottom is 7016 - 50 = 6966.
    const QRect area = printArea(4960, 7016);
    EXPECT_EQ(area.topLeft(), QPoint(50, 50));
    EXPECT_EQ(QPoint(area.x() + area.width(), area.y() + area.height()), QPoint(4910, 6966));
}

TEST_F(TrackDiagramTest, AcceptedPrinterDialogPrintsTheDiagram) {
    TFMain &w = build(kThreePoints);
    const QString file = folder() + QStringLiteral("ruta.pdf");
    auto dialogs = std::make_unique<PdfPrintDialogs>(file);
    // A PDF-writing dialog set replaces the scripted one for this one print and is swapped back
    // afterwards.
    auto previous = widgets::setDialogs(std::move(dialogs));
    w.ActionImprimirRutaExecute();
    widgets::setDialogs(std::move(previous));
    EXPECT_GT(QFileInfo(file).size(), 0);
}

TEST_F(TrackDiagramTest, UnfilledNodesStillAnswerThePointer) {
    TFMain &w = build(kThreePoints);
    // The nodes have no fill under the line-only style, yet objectAt still finds one at its
    // centre.
    ASSERT_EQ(node(1)->brushStyle(), Qt::NoBrush); // line style only
    w.ActionCentrarExecute();
    const QPointF at = w.sgTrack->mapFromDiagram(QPointF(node(1)->Center()));
    EXPECT_EQ(w.sgTrack->objectAt(at), node(1));
}

TEST_F(TrackDiagramTest, CoordinateTextsFollowTheProgramSeparator) {
    build(kThreePoints);
    const QChar saved = platform::FormatSettings::programWide().decimalSeparator;
    platform::FormatSettings::programWide().decimalSeparator = QLatin1Char(',');
    // The texts drop trailing zeros, so "2.5000" is shown as "2,5". They switch with the
    // program-wide separator, not the system locale.
    EXPECT_EQ(node(2)->LatitudAsString(), QStringLiteral("41,25"));
    EXPECT_EQ(node(2)->LongitudAsString(), QStringLiteral("2,5"));
    platform::FormatSettings::programWide().decimalSeparator = QLatin1Char('.');
    EXPECT_EQ(node(2)->LatitudAsString(), QStringLiteral("41.25"));
    EXPECT_EQ(node(2)->LatitudAsInteger(), 412500);
    // Puts back the separator that was in force before the test.
    platform::FormatSettings::programWide().decimalSeparator = saved;
}
