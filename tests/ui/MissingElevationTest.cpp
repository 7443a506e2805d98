// Tracks whose points lack an elevation load, and every view carries the last elevation.
#include "GpxWindowFixture.h"

#include "diagram/Diagram.h"
#include "platform/Errors.h"
#include "ui/ProfileChart.h"
#include "ui/TrackNode.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QValueAxis>

#include <cmath>

namespace {

// Along the equator, 0.01 degree (1113.19491 m on the 6378137 m sphere) and 10 s a step.
constexpr double kStepKmh = 1113.19491 / 10 * 3.6;

// Builds one point per entry in elevations, with the first coordinate fixed at 0, the second
// stepping 0.01 degree and the time stepping 10 a point; each elevation's bytes go unchanged to
// writeGpx, so a null entry and an empty one can reach the file differently.
std::vector<GpxPoint> equatorTrack(const std::vector<QByteArray> &elevations) {
    std::vector<GpxPoint> points;
    for (int i = 0; i < int(elevations.size()); ++i)
        points.push_back({0.0, 0.01 * i, elevations[i], 10 * i});
    return points;
}

class MissingElevationTest : public GpxWindowTest {
protected:
    // Writes ruta.gpx through the fixture and loads it into the window; any exception from
    // CargarTrack reaches the caller, which the last test depends on.
    void load(const std::vector<QByteArray> &elevations) {
        w->CargarTrack(writeGpx(QStringLiteral("ruta.gpx"), equatorTrack(elevations)));
    }

    /// The distances and smoothed speeds of the equator track, which no elevation changes.
    void expectDistancesAndSpeeds() {
        // Each step is 1113.19491 m and the cumulative distance is truncated, not rounded: 3 steps
        // give 3339.58, expected 3339; 5 give 5565.97, expected 5565.
        const int metres[] = {0, 1113, 2226, 3339, 4452, 5565, 6679};
        double speed = 0;
        for (int i = 0; i < w->pList->size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(w->pList->at(i)->Distancia(), metres[i]);
            EXPECT_NEAR(w->pList->at(i)->VelocidadInstant(), speed, 1e-3);
            // Each point's speed is the mean of the step speed and the previous point's, so point
            // i expects kStepKmh * (1 - 2^-i): 0, then about 200.375, then about 300.563.
            speed = (kStepKmh + speed) / 2;
        }
        // The maximum is the unsmoothed step speed, higher than every smoothed value checked in
        // the loop.
        EXPECT_NEAR(w->VelocidadMaxima, kStepKmh, 1e-3);
    }

    std::vector<int> altitudeGraphY() const {
        // If object 0 is not a DiagramLink, the result is empty and the callers' size checks fail.
        auto *line = dynamic_cast<diagram::DiagramLink *>(w->sgAltura->object(0));
        std::vector<int> y;
        for (int i = 0; line && i < line->pointCount(); ++i)
            y.push_back(line->point(i).y());
        return y;
    }
};

// Leading points without elevation take the first one found later (100); later gaps repeat the one
// before them. So the ascent counts only 100 to 120 (20), and the descent only 120 to 90 (30).
TEST_F(MissingElevationTest, PointsWithoutElevationCarryTheLastOneThroughEveryView) {
    // The first two points, the fifth and the last have none (left out, or written empty).
    load({QByteArray(), "", "100", "120", QByteArray(), "90", QByteArray()});
    ASSERT_EQ(w->pList->size(), 7);
    const struct {
        double elevation, ascent, descent;
        // With AlturaMaxima 120: 100 maps to 30, 120 to 10 and 90 to 40.
        int graphY; // AlturaMaxima + 10 - elevation
    } expected[] = {
        {100, 0, 0, 30},  {100, 0, 0, 30},  {100, 0, 0, 30},  {120, 20, 0, 10},
        {120, 20, 0, 10}, {90, 20, 30, 40}, {90, 20, 30, 40},
    };
    const std::vector<int> graphY = altitudeGraphY();
    ASSERT_EQ(graphY.size(), 7u);
    const ProfileSeries &area = w->dbchtPerfil->series(0);
    const ProfileSeries &line = w->dbchtPerfil->series(1);
    ASSERT_EQ(area.count(), 7);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const TTrackNode *node = w->pList->at(i);
        EXPECT_EQ(node->Elevacion(), expected[i].elevation);
        EXPECT_EQ(node->AscAcumulado(), expected[i].ascent);
        EXPECT_EQ(node->DescAcumulado(), expected[i].descent);
        EXPECT_EQ(graphY[i], expected[i].graphY);
        EXPECT_EQ(area.value(i), expected[i].elevation);
        EXPECT_EQ(line.value(i), expected[i].elevation);
    }
    EXPECT_EQ(w->AlturaMaxima, 120);
    // 144 is the highest elevation, 120, times 1.2, the same factor the second test checks with 7.
    EXPECT_DOUBLE_EQ(w->dbchtPerfil->leftAxis()->max(), 144);
    expectDistancesAndSpeeds();
    EXPECT_EQ(w->DistanciaTotal, 6679);
    EXPECT_EQ(w->edtDistanciaRuta->text(), QStringLiteral("6679 metros"));

    // The point table still shows what the file holds.
    QAbstractItemModel *table = w->DBGrid1->model();
    // Column 2 holds the elevation text as read from the file, so points without one show an empty
    // cell instead of the value carried into them.
    EXPECT_EQ(table->index(0, 2).data().toString(), QString());
    EXPECT_EQ(table->index(4, 2).data().toString(), QString());
    EXPECT_EQ(table->index(2, 2).data().toString(), QStringLiteral("100"));
}

TEST_F(MissingElevationTest, SecondLoadOfAsManyPointsShowsItsOwnElevations) {
    load({"300", QByteArray(), "250"});
    // Closing the route first clears the previous track, so the second load of three points cannot
    // reuse the first load's elevations.
    w->action(QStringLiteral("ActionCerrarRuta"))->trigger(); // as the open command does
    load({QByteArray(), "7", QByteArray()});
    ASSERT_EQ(w->pList->size(), 3);
    const ProfileSeries &area = w->dbchtPerfil->series(0);
    ASSERT_EQ(area.count(), 3);
    // All three points are at 7, which is also AlturaMaxima, so each y is 7 + 10 - 7 = 10.
    EXPECT_EQ(altitudeGraphY(), (std::vector<int>{10, 10, 10}));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(w->pList->at(i)->Elevacion(), 7);
        EXPECT_EQ(area.value(i), 7);
    }
    EXPECT_DOUBLE_EQ(w->dbchtPerfil->leftAxis()->max(), 7 * 1.2);
}

TEST_F(MissingElevationTest, TrackWithoutAnyElevationLoadsFlatAtZero) {
    // A lone space counts as no elevation, just like a missing or empty one.
    load({QByteArray(), QByteArray(), "", QByteArray(), " ", QByteArray(), QByteArray()});
    ASSERT_EQ(w->pList->size(), 7);
    for (const TTrackNode *node : *w->pList) {
        EXPECT_EQ(node->Elevacion(), 0);
        EXPECT_EQ(node->AscAcumulado(), 0);
        EXPECT_EQ(node->DescAcumulado(), 0);
    }
    EXPECT_EQ(w->AlturaMaxima, 0);
    // Flat at zero with AlturaMaxima 0 gives y = 0 + 10 - 0 = 10 for every point.
    EXPECT_EQ(altitudeGraphY(), std::vector<int>(7, 10));
    EXPECT_EQ(w->dbchtPerfil->series(0).values(), std::vector<double>(7, 0.0));
    EXPECT_EQ(w->dbchtPerfil->series(1).values(), std::vector<double>(7, 0.0));
    expectDistancesAndSpeeds();
    EXPECT_EQ(w->edtDistanciaRuta->text(), QStringLiteral("6679 metros"));
    // A track with no elevation at all shows no message to the user.
    EXPECT_TRUE(m_dialogs->messages.empty());
}

TEST_F(MissingElevationTest, ElevationThatIsNotANumberStillEndsTheLoad) {
    // A non-numeric elevation throws ConvertError out of the load. The log shows the graphical
    // build had started but the index query was never reached.
    EXPECT_THROW(load({"100", QByteArray(), "abc", "90"}), platform::ConvertError);
    EXPECT_TRUE(log().contains(QStringLiteral("Se va a crear la ruta gráficamente...")));
    EXPECT_FALSE(log().contains(QStringLiteral("Iniciar el Query a IBPIndex...")));
}

} // namespace
