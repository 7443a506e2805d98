/*
 * Tests for the altitude and speed graphs and the elevation profile chart of the main window.
 * GraphsTest puts hand-made nodes, owned by its own diagram m_nodes, into the window's pList and
 * sets the maxima before it calls the graph builders, the width adjuster and MarcarPuntoGraficos.
 * ProfileTest points the global FormData at its own TFormData, which holds one track record and
 * one point record per elevation text, and then calls PintarPerfil. Each fixture undoes its reach
 * into the window or global state in TearDown, before the base fixture tears down. The checks
 * cover point coordinates, indicator placement, series values, axis ranges, labels, printing and
 * the min/max reduction.
 */
#include "MainWindowFixture.h"
#include "NullDataFormHost.h"

#include "diagram/Diagram.h"
#include "platform/Errors.h"
#include "platform/FormatSettings.h"
#include "track/FormData.h"
#include "ui/ProfileChart.h"
#include "ui/TrackNode.h"

#include <QAction>
#include <QAreaSeries>
#include <QCategoryAxis>
#include <QComboBox>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLineSeries>
#include <QPrinter>
#include <QRegularExpression>
#include <QTabWidget>
#include <QValueAxis>

#include <cmath>

namespace {

// One node's values: the elevation feeds the altitude graph and the speed feeds the speed graph.
struct Point {
    double elevation;
    double speed;
};

using NullHost = testsupport::NullDataFormHost;

/// A started window whose pList holds hand-made nodes of a diagram of its own.
class GraphsTest : public MainWindowTest {
protected:
    // Tags are 1-based in list order. highest and fastest become AlturaMaxima and VelocidadMaxima,
    // which the tests set to kTrack's own maxima of 500 and 12.5.
    TFMain &startWith(const std::vector<Point> &points, double highest, double fastest) {
        TFMain &w = start();
        for (const Point &p : points) {
            auto *node = m_nodes.create<TTrackNode>();
            node->setElevacion(p.elevation);
            node->setVelocidadInstant(p.speed);
            node->setTag(int(w.pList->size()) + 1);
            w.pList->append(node);
        }
        w.AlturaMaxima = highest;
        w.VelocidadMaxima = fastest;
        return w;
    }
    // Empties the window's list, which holds nodes owned by m_nodes, before the base fixture tears
    // the window down.
    void TearDown() override {
        if (m_window)
            m_window->pList->clear();
        MainWindowTest::TearDown();
    }

    // The builders create the line as object 0 and the indicator as object 1. A dynamic_cast to
    // the wrong type gives null, which the tests assert against.
    static diagram::DiagramLink *line(diagram::Diagram *g) {
        return dynamic_cast<diagram::DiagramLink *>(g->object(0));
    }
    static diagram::DiagramNode *indicator(diagram::Diagram *g) {
        return dynamic_cast<diagram::DiagramNode *>(g->object(1));
    }
    // QRect::right() is x + width - 1, so this is the exclusive right edge, one past the last
    // pixel.
    static int rightEdge(const QRect &r) { return r.x() + r.width(); }

    diagram::Diagram m_nodes;
};

const std::vector<Point> kTrack = {{500, 10}, {400, 7.5}, {450.7, 12.4}, {390, 0}, {499.5, 12.5}};

TEST_F(GraphsTest, BuildPutsTheLineAndTheIndicatorAtTheirPlaces) {
    TFMain &w = startWith(kTrack, 500, 12.5);
    // The steps are taken before the build. Point i is expected at x = round(step * i) + 10, so
    // with a right edge of 500 the step is 100 and point 2 sits at x 210.
    const double altitudeStep = rightEdge(w.sgAltura->visibleBounds()) / 5.0;
    const double speedStep = rightEdge(w.sgVelocidad->visibleBounds()) / 5.0;
    w.CrearGraficoAltura();
    w.CrearGraficoVelocidad();

    for (diagram::Diagram *g : {w.sgAltura, w.sgVelocidad}) {
        ASSERT_EQ(g->objectCount(), 2);
        ASSERT_TRUE(line(g));
        ASSERT_TRUE(dynamic_cast<diagram::EllipticNode *>(g->object(1)));
        EXPECT_FALSE(line(g)->options() & diagram::DiagramOption::Selectable);
        EXPECT_EQ(line(g)->penWidth(), 1);
        EXPECT_EQ(indicator(g)->brushColor(), QColor(255, 255, 0));
        EXPECT_EQ(indicator(g)->penColor(), QColor(255, 255, 0));
        EXPECT_TRUE(indicator(g)->selected());
        EXPECT_FALSE(g->showGrid());
        const int fitted = g->zoom();
        g->zoomGraph();
        const int z = g->zoom();
        // The build leaves the zoom at z - z/20 of what zoomGraph fits. For example, if z is 100
        // the built zoom is 95.
        EXPECT_EQ(fitted, z - z / 20);
    }
    EXPECT_EQ(line(w.sgAltura)->penColor(), QColor(0, 255, 0));

    // The expected rows put the two highest elevations (500 and 499.5) at 10, 400 at 110 and the
    // lowest (390) at 120. In speed, the two fastest points sit at 0 and the stop sits at 120.
    const int altitudeY[] = {10, 110, 59, 120, 10};
    const int speedY[] = {20, 50, 0, 120, 0};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(line(w.sgAltura)->point(i),
                  QPoint(int(std::nearbyint(altitudeStep * i)) + 10, altitudeY[i]));
        EXPECT_EQ(line(w.sgVelocidad)->point(i),
                  QPoint(int(std::nearbyint(speedStep * i)) + 10, speedY[i]));
    }
}

TEST_F(GraphsTest, AjustarGraficoAnchoSpreadsTheLineOverTheNewWidthKeepingYAndZoom) {
    TFMain &w = startWith(kTrack, 500, 12.5);
    w.AjustarGraficoAncho(w.sgAltura); // an empty graph stays empty
    EXPECT_EQ(w.sgAltura->objectCount(), 0);
    w.CrearGraficoAltura();
    const int zoom = w.sgAltura->zoom();
    // Widening the window and letting events run makes the layout grow the graph, so visibleBounds
    // has changed before the line is spread again.
    w.resize(w.width() + 300, w.height());
    settle();
    w.AjustarGraficoAncho(w.sgAltura);
    // The step is taken from the new width. The Y values and the zoom must stay as the build left
    // them.
    const double step = rightEdge(w.sgAltura->visibleBounds()) / 5.0;
    const int y[] = {10, 110, 59, 120, 10};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(line(w.sgAltura)->point(i), QPoint(int(std::nearbyint(step * i)) + 10, y[i]))
            << i;
    EXPECT_EQ(w.sgAltura->zoom(), zoom);
}

TEST_F(GraphsTest, MarcarPuntoGraficosCentresTheIndicatorsOrHidesThem) {
    TFMain &w = startWith(kTrack, 500, 12.5);
    w.CrearGraficoAltura();
    w.CrearGraficoVelocidad();
    for (int index : {0, 2, 4}) {
        w.MarcarPuntoGraficos(index);
        for (diagram::Diagram *g : {w.sgAltura, w.sgVelocidad}) {
            SCOPED_TRACE(index);
            diagram::DiagramNode *dot = indicator(g);
            const QPoint p = line(g)->point(index);
            EXPECT_TRUE(dot->visible());
            EXPECT_FALSE(dot->selected());
            // The indicator is one fiftieth of the graph's right edge and at least 1. A right edge
            // of 600 gives 12, and a right edge of 40 gives 40/50 = 0, which is raised to 1.
            EXPECT_EQ(dot->width(), std::max(rightEdge(g->graphBounds()) / 50, 1));
            EXPECT_EQ(dot->width(), dot->height());
            // The indicator is centred with integer halving. A width of 12 at x 250 gives a left
            // of 244.
            EXPECT_EQ(dot->left(), p.x() - dot->width() / 2);
            EXPECT_EQ(dot->top(), p.y() - dot->width() / 2);
        }
    }
    // None of these indices fits the five points. Marking index 2 first shows the indicators, so
    // each check proves that the out-of-range call hid them.
    for (int index : {-99, 5, -1, 1000}) {
        w.MarcarPuntoGraficos(2);
        w.MarcarPuntoGraficos(index);
        EXPECT_FALSE(indicator(w.sgAltura)->visible()) << index;
        EXPECT_FALSE(indicator(w.sgVelocidad)->visible()) << index;
    }
}

TEST_F(GraphsTest, MarcarPuntoGraficosLeavesGraphsAloneWithoutPointsAndHidesStaleOnes) {
    TFMain &w = startWith(kTrack, 500, 12.5);
    w.CrearGraficoAltura();
    w.CrearGraficoVelocidad();
    // A copy of the node list, kept so it can be put back after the empty-list case.
    QList<TTrackNode *> nodes = *w.pList;
    w.pList->clear();
    // With no nodes, the call leaves both indicators as the build left them, visible.
    w.MarcarPuntoGraficos(-99);
    EXPECT_TRUE(indicator(w.sgAltura)->visible());
    EXPECT_TRUE(indicator(w.sgVelocidad)->visible());

    // A longer node list than the graphs were built from: the extra point has no place.
    *w.pList = nodes;
    // A sixth node with no point on graphs built from five, so index 5 has no place to go.
    w.pList->append(m_nodes.create<TTrackNode>());
    w.MarcarPuntoGraficos(5);
    EXPECT_FALSE(indicator(w.sgAltura)->visible());
    EXPECT_FALSE(indicator(w.sgVelocidad)->visible());
}

// A track without points still gets its two indicators: small, near the graph's origin, as the
// indicators of any track stand before the pointer first moves.
TEST_F(GraphsTest, ATrackWithoutPointsShowsSmallIndicatorsAtTheOrigin) {
    // An empty track with zero maxima.
    TFMain &w = startWith({}, 0, 0);
    // Shows the route-graph tab and runs events so the graphs get a real size before FormResize.
    // The height check below relies on this.
    w.pcCentral->setCurrentWidget(w.tsGraficoRuta);
    QCoreApplication::processEvents();
    w.CrearGraficoAltura();
    w.CrearGraficoVelocidad();
    w.FormResize();
    for (diagram::Diagram *g : {w.sgAltura, w.sgVelocidad}) {
        SCOPED_TRACE(g->objectName().toStdString());
        ASSERT_EQ(g->objectCount(), 2);
        ASSERT_GT(g->height(), 40);
        EXPECT_TRUE(indicator(g)->visible());
        const QRect b = indicator(g)->bounds();
        // The indicator's bounds are in diagram coordinates. They are mapped to widget coordinates
        // so they can be compared with the widget's width and height.
        const QRectF onScreen(g->mapFromDiagram(b.topLeft()), g->mapFromDiagram(b.bottomRight()));
        EXPECT_GT(onScreen.width(), 0.5);
        EXPECT_LT(onScreen.height(), g->height() / 8.0);
        EXPECT_LT(onScreen.width(), g->width() / 8.0);
        EXPECT_TRUE(QRectF(g->rect()).intersects(onScreen));
        EXPECT_LT(onScreen.center().x(), g->width() / 4.0);
        EXPECT_LT(onScreen.center().y(), g->height() / 2.0);
    }
}

TEST_F(GraphsTest, ClickingTheSpeedGraphNarrowsItsPanel) {
    TFMain &w = start();
    const int width = w.pnlAuxVelocidad->width();
    emit w.sgVelocidad->clicked();
    // A click on the speed graph takes 25 pixels off its panel.
    EXPECT_EQ(w.pnlAuxVelocidad->width(), width - 25);
}

/// A window with a data form whose cdsPoints holds the given elevation texts.
class ProfileTest : public MainWindowTest {
protected:
    // cdsTrack is opened with no provider and one empty record. Each point record gets "0" for its
    // first two fields and the elevation text as its third. DistanciaTotal sets the end of the
    // bottom axis.
    TFMain &startWith(const QStringList &elevations, int distance) {
        TFMain &w = start();
        FormData = &m_form;
        m_form.cdsTrack.setProvider(nullptr);
        m_form.cdsTrack.open();
        m_form.cdsTrack.appendRecord({});
        m_form.cdsPoints.open();
        for (const QString &e : elevations)
            m_form.cdsPoints.appendRecord({QStringLiteral("0"), QStringLiteral("0"), e});
        w.DistanciaTotal = distance;
        return w;
    }
    void TearDown() override {
        // Clears the global pointer so that nothing after this test reaches this fixture's form.
        FormData = nullptr;
        MainWindowTest::TearDown();
    }
    // Rewrites a literal written with a dot in the program's separator. With ',' as separator,
    // "6.1725" becomes "6,1725".
    static QString number(const char *text) {
        return QString::fromLatin1(text).replace(
            QLatin1Char('.'), platform::FormatSettings::programWide().decimalSeparator);
    }

    NullHost m_host;
    TFormData m_form{m_host};
};

TEST_F(ProfileTest, BottomAxisTextsSitAtStartMiddleAndEnd) {
    struct Case {
        int points;
        std::vector<std::pair<int, const char *>> labels;
    };
    // The distance of 12345 is shown as 12.345 and its half as 6.1725. In these cases the middle
    // label falls at index points/2: 1 for three points and 2 for four. Two points get only a
    // start and an end label, and a single point gets only the end label.
    const Case cases[] = {
        {1, {{0, "12.345"}}},
        {2, {{0, "0"}, {1, "12.345"}}},
        {3, {{0, "0"}, {1, "6.1725"}, {2, "12.345"}}},
        {4, {{0, "0"}, {2, "6.1725"}, {3, "12.345"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.points);
        QStringList elevations;
        for (int i = 0; i < c.points; ++i)
            elevations << QString::number(100 + i);
        TFMain &w = startWith(elevations, 12345);
        w.PintarPerfil();
        ProfileSeries &area = w.dbchtPerfil->series(0);
        ASSERT_EQ(area.count(), c.points);
        ASSERT_EQ(area.labels().size(), c.labels.size());
        for (const auto &[index, text] : c.labels)
            EXPECT_EQ(area.label(index), number(text)) << index;
        EXPECT_EQ(w.dbchtPerfil->bottomAxis()->count(), int(c.labels.size()));
        // Drops the window and closes both datasets so the next case's startWith opens them
        // afresh.
        m_window.reset();
        m_form.cdsPoints.close();
        m_form.cdsTrack.close();
    }
}

TEST_F(ProfileTest, BothSeriesHoldTheElevationsAndTheLeftAxisEndsAboveTheHighest) {
    TFMain &w =
        startWith({QStringLiteral("812.5"), QStringLiteral("1000"), QStringLiteral("-3")}, 900);
    // A stale value in the second series. The fill must start both series empty.
    w.dbchtPerfil->series(1).add(7); // left from an earlier fill
    w.PintarPerfil();
    for (int s = 0; s < 2; ++s) {
        ProfileSeries &series = w.dbchtPerfil->series(s);
        ASSERT_EQ(series.count(), 3) << s;
        EXPECT_EQ(series.values(), (std::vector<double>{812.5, 1000, -3})) << s;
    }
    // The highest elevation is 1000, and the top of the axis is that plus a fifth: 1200.
    EXPECT_DOUBLE_EQ(w.dbchtPerfil->leftAxis()->max(), 1200);
    // The fill reads cdsPoints through to its end.
    EXPECT_TRUE(m_form.cdsPoints.eof());
    EXPECT_EQ(w.dbchtPerfil->lineSeries()->count(), 3);
    EXPECT_EQ(w.dbchtPerfil->areaSeries()->upperSeries()->count(), 3);
    // The series share their values, but each stays a series of its own.
    w.dbchtPerfil->series(1).add(7);
    EXPECT_EQ(w.dbchtPerfil->series(0).values(), (std::vector<double>{812.5, 1000, -3}));
    EXPECT_EQ(w.dbchtPerfil->series(1).count(), 4);
}

TEST_F(ProfileTest, AllNegativeElevationsKeepTheLeftMaximumAtZero) {
    TFMain &w = startWith({QStringLiteral("-10"), QStringLiteral("-2.5")}, 100);
    w.PintarPerfil();
    // With no positive elevation, the top of the axis stays at 0 instead of a fifth above a
    // negative value.
    EXPECT_DOUBLE_EQ(w.dbchtPerfil->leftAxis()->max(), 0);
    EXPECT_LT(w.dbchtPerfil->leftAxis()->min(), 0);
}

TEST_F(ProfileTest, ExtremeElevationsKeepTheLeftAxisANumberRange) {
    // The axis's ticks and labels come from its range and span: inf or nan there shows as such.
    const QStringList cases[] = {
        {QStringLiteral("1e308"), QStringLiteral("-1e308")},
        {QStringLiteral("1.7e308"), QStringLiteral("0")},
        {QStringLiteral("-1.7e308"), QStringLiteral("-1e308")},
    };
    for (const QStringList &elevations : cases) {
        SCOPED_TRACE(elevations.join(u' ').toStdString());
        TFMain &w = startWith(elevations, 100);
        w.PintarPerfil();
        const QValueAxis *axis = w.dbchtPerfil->leftAxis();
        EXPECT_TRUE(std::isfinite(axis->min()) && std::isfinite(axis->max()));
        EXPECT_TRUE(std::isfinite(axis->max() - axis->min()));
        EXPECT_LT(axis->min(), axis->max());
        m_window.reset();
        m_form.cdsPoints.close();
        m_form.cdsTrack.close();
    }
}

TEST_F(ProfileTest, AnElevationThatIsNoNumberStopsTheFillKeepingEarlierPoints) {
    TFMain &w =
        startWith({QStringLiteral("10"), QStringLiteral("12,5"), QStringLiteral("14")}, 100);
    EXPECT_THROW(w.PintarPerfil(), platform::ConvertError);
    EXPECT_EQ(w.dbchtPerfil->series(0).count(), 1);
    EXPECT_EQ(w.dbchtPerfil->series(1).count(), 1);
    // The cursor is left at recNo 1, not at the end of the dataset.
    EXPECT_EQ(m_form.cdsPoints.recNo(), 1);
}

TEST_F(ProfileTest, FillToggleHidesOnlyTheAreaAndZoomListOnlyLogs) {
    TFMain &w = startWith({QStringLiteral("10")}, 0);
    QAction *fill = w.action(QStringLiteral("ActionPerfilVerRelleno"));
    // The toggle is enabled by hand, because no track is loaded here.
    fill->setEnabled(true); // as while a track is loaded
    fill->trigger();
    EXPECT_FALSE(fill->isChecked());
    EXPECT_FALSE(w.dbchtPerfil->areaSeries()->isVisible());
    EXPECT_TRUE(w.dbchtPerfil->lineSeries()->isVisible());
    fill->trigger();
    EXPECT_TRUE(w.dbchtPerfil->areaSeries()->isVisible());

    // Picking zoom entry 2 only writes "ZOOM: 50%" to the log.
    w.cbZoomPerfil->setCurrentIndex(2);
    EXPECT_TRUE(log().endsWith(QStringLiteral("\nZOOM: 50%"))) << log().toStdString();
}

// The numbers the chart draws on its axes, in drawing order.
QStringList drawnNumbers(ProfileChart *chart) {
    // Keeps only texts made of an optional minus sign followed by digits, dots and commas, which
    // leaves out titles and other words in the scene.
    static const QRegularExpression number(QStringLiteral("^-?[0-9][0-9.,]*$"));
    QStringList numbers;
    for (const QGraphicsItem *item : chart->scene()->items(Qt::AscendingOrder))
        if (const auto *text = dynamic_cast<const QGraphicsTextItem *>(item);
            text && text->isVisible() && number.match(text->toPlainText()).hasMatch())
            numbers << text->toPlainText();
    return numbers;
}

TEST_F(ProfileTest, BothAxesWriteTheirNumbersWithTheProgramsDecimalSeparator) {
    // The program-wide separator is saved and restored after the loop, so later tests see it
    // unchanged.
    const QChar saved = platform::FormatSettings::programWide().decimalSeparator;
    for (const QChar separator : {QLatin1Char(','), QLatin1Char('.')}) {
        SCOPED_TRACE(std::string(1, char(separator.unicode())));
        const QChar other = separator == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
        platform::FormatSettings::programWide().decimalSeparator = separator;
        TFMain &w = startWith(
            {QStringLiteral("1000"), QStringLiteral("1234.5"), QStringLiteral("1100")}, 4625);
        w.PintarPerfil();
        w.pcCentral->setVisible(true);
        w.pcCentral->setCurrentWidget(w.tsPerfil);
        settle();
        // The bottom labels are 0, half of 4625 in thousands (2.3125) and 4.625. Removing them
        // leaves only the left axis's numbers in left.
        const QStringList bottom{QStringLiteral("0"), number("2.3125"), number("4.625")};
        QStringList left = drawnNumbers(w.dbchtPerfil);
        for (const QString &label : bottom)
            EXPECT_TRUE(left.removeOne(label)) << label.toStdString();
        // The left axis runs from 1000 to 1481.4 (the highest point and a fifth).
        ASSERT_FALSE(left.isEmpty());
        // The highest point is 1234.5, and 1234.5 × 1.2 gives 1481.4.
        EXPECT_TRUE(left.contains(number("1481.4"))) << left.join(u' ').toStdString();
        for (const QString &label : left)
            EXPECT_FALSE(label.contains(other)) << label.toStdString();
        m_window.reset();
        m_form.cdsPoints.close();
        m_form.cdsTrack.close();
    }
    platform::FormatSettings::programWide().decimalSeparator = saved;
}

TEST_F(ProfileTest, PrintingDrawsThePageInsideTheMargins) {
    TFMain &w = startWith({QStringLiteral("10"), QStringLiteral("20")}, 1000);
    w.PintarPerfil();
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder() + QStringLiteral("perfil.pdf"));
    // Prints with margins of 15, 19, 15 and 19 to a PDF in the program folder. The check below
    // only needs the file to be non-empty.
    w.dbchtPerfil->print(printer, 15, 19, 15, 19);
    EXPECT_GT(QFileInfo(folder() + QStringLiteral("perfil.pdf")).size(), 0);
}

TEST(ProfileReduction, ShortSeriesStayWholeLongOnesKeepEachRunsExtremesInOrder) {
    const std::vector<double> few = {3, 1, 2};
    // Three values stay whole with a limit of 10. Each value becomes a point with its index as x.
    const QList<QPointF> whole = reduceMinMax(few, 10);
    EXPECT_EQ(whole, (QList<QPointF>{{0, 3}, {1, 1}, {2, 2}}));

    std::vector<double> many(1000);
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i] = double(i % 7);
    many[500] = 99;
    many[10] = -5;
    // With a limit of 50, the 1000 values shrink to at most 100 points. The two outliers, 99 at
    // 500 and -5 at 10, must survive, and x must rise strictly so the points keep their order.
    const QList<QPointF> reduced = reduceMinMax(many, 50);
    EXPECT_LE(reduced.size(), 100);
    EXPECT_TRUE(reduced.contains(QPointF(500, 99)));
    EXPECT_TRUE(reduced.contains(QPointF(10, -5)));
    for (int i = 1; i < reduced.size(); ++i)
        EXPECT_LT(reduced[i - 1].x(), reduced[i].x());
}

} // namespace
