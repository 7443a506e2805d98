// What the track nodes show of their points, however and whenever they are read.
#include "GpxWindowFixture.h"

#include "diagram/Diagram.h"
#include "platform/Errors.h"
#include "track/FormData.h"
#include "track/Procedures.h"
#include "track/RouteStatistics.h"
#include "ui/PointValuesReader.h"
#include "ui/TrackNode.h"

#include <cmath>
#include <tuple>

namespace {

/// A walk of n points with missing and empty elevations (the first ones too) and with points
/// that repeat the time of the one before.
std::vector<GpxPoint> wanderingTrack(int n, double lat0, double lon0) {
    std::vector<GpxPoint> points;
    for (int i = 0; i < n; ++i) {
        QByteArray ele = QByteArray::number(300 + 40 * std::sin(i / 7.0), 'f', 2);
        if (i < 3 || i % 9 == 4)
            ele = QByteArray();
        else if (i % 13 == 0)
            ele = "";
        const int seconds = 3 * i - (i % 10 == 5 ? 3 : 0);
        points.push_back({lat0 + 0.0003 * i + 0.0002 * std::sin(i / 3.0),
                          lon0 + 0.0002 * i + 0.0001 * std::cos(i / 5.0), ele, seconds});
    }
    return points;
}

using Shown = std::tuple<double, double, TDateTime, TDateTime, double, double, double, double,
                         double, int, int>;

Shown shownBy(const TTrackNode &n) {
    return {n.Latitud(),          n.Longitud(),   n.FechaHora(),    n.FechaHoraIni(),
            n.Elevacion(),        n.Distancia(),  n.AscAcumulado(), n.DescAcumulado(),
            n.VelocidadInstant(), n.Center().x(), n.Center().y()};
}

class TrackNodeValuesTest : public GpxWindowTest {
protected:
    /// What the first `count` nodes held when the build gave them their values one after the
    /// other, worked out again from the loaded point records in track order.
    std::vector<Shown> expected(int count) const {
        const track::TrackDataSet &points = m_formData->cdsPoints;
        const int lat = points.fieldIndex(QStringLiteral("lat")),
                  lon = points.fieldIndex(QStringLiteral("lon")),
                  ele = points.fieldIndex(QStringLiteral("ele")),
                  time = points.fieldIndex(QStringLiteral("time"));
        const int n = points.recordCount();
        const double zone = DiferenciaHoraria();
        const auto eleText = [&](int i) { return points.valueView(i, ele); };
        track::ElevationFill fill(track::primeraElevacion(n, eleText));
        track::RouteStatistics stats;
        stats.start(fill.next(eleText(0)));
        const TDateTime start = XMLToFechaHora(points.valueView(0, time), zone);
        std::vector<Shown> shown;
        for (int i = 0; i < count; ++i) {
            const double la = track::leerDecimal(points.valueView(i, lat)),
                         lo = track::leerDecimal(points.valueView(i, lon));
            const TDateTime t = XMLToFechaHora(points.valueView(i, time), zone);
            const double e = fill.next(eleText(i));
            const track::PointStatistics p = stats.add(la, lo, e, t);
            const QPoint c = w->liRuta->point(i);
            shown.emplace_back(la, lo, t, start, e, std::trunc(p.distance), p.ascent, p.descent,
                               p.speed, c.x(), c.y());
        }
        return shown;
    }
};

TEST_F(TrackNodeValuesTest, NodesShowTheirPointsInWhateverOrderTheyAreRead) {
    const int n = 300; // several stretches of the statistics the build keeps
    w->CargarTrack(writeGpx(QStringLiteral("ruta.gpx"), wanderingTrack(n, 41.2, 2.1)));
    ASSERT_EQ(w->pList->size(), n);
    const std::vector<Shown> want = expected(n);

    std::vector<int> forward, backward, jumping;
    for (int i = 0; i < n; ++i) {
        forward.push_back(i);
        backward.push_back(n - 1 - i);
        jumping.push_back(i * 37 % n);
    }
    for (const auto &[name, order] :
         {std::pair{"forward", forward}, {"backward", backward}, {"jumping", jumping}}) {
        for (int i : order) {
            SCOPED_TRACE(testing::Message() << name << " point " << i);
            EXPECT_EQ(shownBy(*w->pList->at(i)), want[std::size_t(i)]);
        }
    }
}

// The window may wait for the reading threads while it handles its events, or read a part of
// the records itself: the values come out the same, with one part or with several.
TEST_F(TrackNodeValuesTest, PointValuesAreTheSameWhetherTheWindowWaitsOrReads) {
    for (const int n : {50, 200000}) {
        SCOPED_TRACE(testing::Message() << n << " points");
        w->CargarTrack(
            writeGpx(QStringLiteral("ruta%1.gpx").arg(n), wanderingTrack(n, -20.0, 2.1)));
        const track::TrackDataSet &points = m_formData->cdsPoints;
        ASSERT_EQ(points.recordCount(), n);
        const PointValuesReader::Columns columns{points.fieldIndex(QStringLiteral("lat")),
                                                 points.fieldIndex(QStringLiteral("lon")),
                                                 points.fieldIndex(QStringLiteral("time"))};
        const double zone = DiferenciaHoraria();
        const PointValuesReader reading(points, columns, zone);
        const PointValuesReader waiting(points, columns, zone, [] {});
        ASSERT_TRUE(reading.complete());
        ASSERT_TRUE(waiting.complete());
        int different = 0;
        for (int i = 0; i < n; ++i)
            different += reading.scaledLatitude(i) != waiting.scaledLatitude(i) ||
                         reading.scaledLongitude(i) != waiting.scaledLongitude(i) ||
                         reading.time(i) != waiting.time(i) ||
                         reading.metres(i) != waiting.metres(i) ||
                         reading.bounds().x(reading.scaledLongitude(i)) !=
                             waiting.bounds().x(waiting.scaledLongitude(i)) ||
                         reading.bounds().y(reading.scaledLatitude(i)) !=
                             waiting.bounds().y(waiting.scaledLatitude(i));
        EXPECT_EQ(different, 0);
        w->ActionCerrarRutaExecute();
    }
}

TEST_F(TrackNodeValuesTest, NodesOfALoadThatFailedKeepTheirValuesThroughTheNextLoad) {
    std::vector<GpxPoint> broken = wanderingTrack(150, 41.2, 2.1);
    broken[140].ele = "abc";
    EXPECT_THROW(w->CargarTrack(writeGpx(QStringLiteral("rota.gpx"), broken)),
                 platform::ConvertError);
    ASSERT_EQ(w->pList->size(), 140);
    const std::vector<Shown> want = expected(140);

    w->CargarTrack(writeGpx(QStringLiteral("ruta.gpx"), wanderingTrack(100, -33.3, -70.8)));
    ASSERT_EQ(w->pList->size(), 240);
    for (int i = 0; i < 140; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shownBy(*w->pList->at(i)), want[std::size_t(i)]);
    }
    EXPECT_EQ(w->pList->at(140)->tag(), 1);
    EXPECT_NEAR(w->pList->at(140)->Latitud(), -33.3, 1e-7);
}

TEST_F(TrackNodeValuesTest, ValuesGivenToANodeAreItsOwn) {
    w->CargarTrack(writeGpx(QStringLiteral("ruta.gpx"), wanderingTrack(100, 41.2, 2.1)));
    const std::vector<Shown> want = expected(100);
    TTrackNode *built = w->pList->at(70);
    built->setElevacion(1234.5);
    Shown changed = want[70];
    std::get<4>(changed) = 1234.5;
    EXPECT_EQ(shownBy(*built), changed);
    EXPECT_EQ(shownBy(*w->pList->at(71)), want[71]);

    // A node made by hand shows zeros until it is given values.
    auto *made = w->sgTrack->create<TTrackNode>();
    EXPECT_EQ(shownBy(*made), Shown{});
    made->setVelocidadInstant(12.5);
    made->setCenter(QPoint(3, 4));
    EXPECT_EQ(made->VelocidadInstant(), 12.5);
    EXPECT_EQ(made->Center(), QPoint(3, 4));
    EXPECT_EQ(made->Latitud(), 0);
}

} // namespace
