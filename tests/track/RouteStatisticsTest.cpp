/*
 * Tests the route calculations: point-by-point statistics (distance, ascent, descent, raw and
 * smoothed speed, maximum elevation and speed), whole seconds between two day-fraction times,
 * scaling degrees to int diagram units, coordinate ranges, a track's bounds and diagram positions,
 * unwrapping longitudes that wind round the globe, reading decimals, and filling in missing
 * elevations. Times are day counts with the time of day as the fraction, built as kBase plus a
 * number of seconds. RouteStatistics needs start with the first elevation before add is called for
 * each point, and each add returns that point's running totals.
 */
#include "track/RouteStatistics.h"

#include "platform/Errors.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <vector>

namespace {

// One second as a fraction of a day, 1/86400.
constexpr double kSecond = 1.0 / 86400;
constexpr double kBase = 46000.5; // a day count with a time of day
// 0.01 degree of the equator on the 6378137 m sphere.
constexpr double kStep = 1113.19491;
// The speed of one kStep covered in 10 s, in km/h: 1113.19491 / 10 × 3.6 ≈ 400.75.
constexpr double kStepKmh = kStep / 10 * 3.6;

struct Point {
    double lat, lon, ele, seconds;
};

// points must not be empty, because front() gives the starting elevation; points are added in
// order, so each result holds the totals up to that point.
std::vector<track::PointStatistics> run(const std::vector<Point> &points,
                                        track::RouteStatistics &stats) {
    std::vector<track::PointStatistics> out;
    stats.start(points.front().ele);
    for (const Point &p : points)
        out.push_back(stats.add(p.lat, p.lon, p.ele, kBase + p.seconds * kSecond));
    return out;
}

} // namespace

TEST(RouteStatistics, OnePointHasNothingAccumulated) {
    track::RouteStatistics stats;
    const auto r = run({{41.5, 2.1, 800, 0}}, stats);
    EXPECT_EQ(r[0].distance, 0);
    EXPECT_EQ(r[0].ascent, 0);
    EXPECT_EQ(r[0].descent, 0);
    EXPECT_EQ(r[0].rawSpeed, 0);
    EXPECT_EQ(r[0].speed, 0);
    EXPECT_EQ(stats.maxElevation(), 800);
    EXPECT_EQ(stats.maxSpeed(), 0);
}

// Along the equator, 0.01 degree a step: a 5 m descent, a 5 m ascent, an equal time, a time
// going back 10 s, then half a second.
TEST(RouteStatistics, AccumulatesAndSmoothsPointByPoint) {
    track::RouteStatistics stats;
    const auto r = run({{0, 0.00, 100, 0},
                        {0, 0.01, 95, 10},
                        {0, 0.02, 100, 10},
                        {0, 0.03, 100, 0},
                        {0, 0.04, 100, 0.5}},
                       stats);
    // The smoothed speed is half the sum of the raw speed and the previous smoothed speed.
    // Starting from 0, the first step gives kStepKmh / 2; the equal-time step, raw 0, halves that
    // again; the backwards step counts its time difference as 10 s and averages kStepKmh with
    // speed2.
    const double speed1 = kStepKmh / 2, speed2 = speed1 / 2, speed3 = (kStepKmh + speed2) / 2;
    const struct {
        double distance, ascent, descent, raw, speed;
    } expected[] = {
        {0, 0, 0, 0, 0},
        {kStep, 0, 5, kStepKmh, speed1},
        {2 * kStep, 5, 5, 0, speed2},        // equal time: no raw speed, half the last
        {3 * kStep, 5, 5, kStepKmh, speed3}, // backwards in time: still positive
        {4 * kStep, 5, 5, 0, speed3 / 2},    // under one whole second
    };
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(r[i].distance, expected[i].distance, 1e-3);
        EXPECT_DOUBLE_EQ(r[i].ascent, expected[i].ascent);
        EXPECT_DOUBLE_EQ(r[i].descent, expected[i].descent);
        EXPECT_NEAR(r[i].rawSpeed, expected[i].raw, 1e-3);
        EXPECT_NEAR(r[i].speed, expected[i].speed, 1e-3);
    }
    // The maximum follows the raw speed, not the smoothed one, so it is a whole kStepKmh.
    EXPECT_NEAR(stats.maxSpeed(), kStepKmh, 1e-3);
    EXPECT_EQ(stats.maxElevation(), 100);
}

TEST(RouteStatistics, NegativeElevationsLeaveTheMaximumAtZero) {
    track::RouteStatistics stats;
    run({{0, 0, -20, 0}, {0, 0.01, -3, 10}, {0, 0.02, -7, 20}}, stats);
    // The maximum elevation starts at 0 and only rises, so a route wholly below sea level keeps 0;
    // the climb from -20 to -3 counts 17 up and the drop to -7 counts 4 down.
    EXPECT_EQ(stats.maxElevation(), 0);
    EXPECT_DOUBLE_EQ(stats.last().ascent, 17);
    EXPECT_DOUBLE_EQ(stats.last().descent, 4);
}

TEST(RouteStatistics, WholeSecondsSurviveRoundingOfTheDayFraction) {
    // The difference comes in whole seconds whichever time is first: one second counts as 1
    // despite any rounding in the day fraction, and 0.999 s gives 0.
    EXPECT_EQ(track::segundosEntre(kBase, kBase + 1 * kSecond), 1);
    EXPECT_EQ(track::segundosEntre(kBase + 7 * kSecond, kBase), 7);
    EXPECT_EQ(track::segundosEntre(kBase, kBase + 0.999 * kSecond), 0);
}

TEST(RouteScale, TruncatesTowardZero) {
    const struct {
        double degrees;
        int scaled;
    } cases[] = {{0.00004, 0},
                 {-0.00004, 0},
                 {41.12345, 411234},
                 {-3.70379, -37037},
                 {0.0001, 1},
                 // Beyond an int of diagram units: saturated, never undefined.
                 {724560.321, std::numeric_limits<int>::max()},
                 {-1e300, std::numeric_limits<int>::min()},
                 {std::nan(""), 0}};
    // Degrees are multiplied by 10000 and cut toward zero: 41.12345 gives 411234, -3.70379 gives
    // -37037, and ±0.00004 both give 0. Values beyond the int range saturate, and NaN gives 0.
    for (const auto &c : cases)
        EXPECT_EQ(track::escalarCoordenada(c.degrees), c.scaled) << c.degrees;
}

TEST(RouteScale, CoordinatesOnTheGlobe) {
    // Both ends of each range are valid; anything past them, or NaN, is not.
    for (double ok : {-90.0, 0.0, 90.0})
        EXPECT_TRUE(track::latitudValida(ok)) << ok;
    for (double bad : {-90.0001, 90.0001, 724560.321, std::nan("")})
        EXPECT_FALSE(track::latitudValida(bad)) << bad;
    for (double ok : {-180.0, 179.99, 180.0})
        EXPECT_TRUE(track::longitudValida(ok)) << ok;
    for (double bad : {-180.5, 180.0001, 724560.321, std::nan("")})
        EXPECT_FALSE(track::longitudValida(bad)) << bad;
}

TEST(RouteScale, BoundsStartFromTheFirstPointInEveryHemisphere) {
    // Each track: three scaled points; the first is neither the northmost nor at either end
    // of the longitudes, so the bounds must widen from it.
    const struct {
        const char *where;
        int lats[3], lons[3];
        int latMaxima, lonMinima, lonMaxima;
    } cases[] = {
        {"north-east", {411000, 412000, 410000}, {21000, 20000, 22000}, 412000, 20000, 22000},
        {"south-west",
         {-330500, -330000, -331000},
         {-705000, -706000, -704000},
         -330000,
         -706000,
         -704000},
        {"north-west", {403000, 404000, 402000}, {-37000, -38000, -36000}, 404000, -38000, -36000},
        {"south-east",
         {-338000, -337000, -339000},
         {1511000, 1510000, 1512000},
         -337000,
         1510000,
         1512000},
        {"across both lines", {5, 10, -10}, {0, -20, 20}, 10, -20, 20},
    };
    // Bounds must match the extremes. The span is 2 × halfSpan or one more, so x, which puts the
    // western bound at halfSpan, stays within halfSpan to 3 × halfSpan + 1. y counts down from the
    // northern bound, so it is 0 there and never negative. For north-east, longitudes 20000 to
    // 22000 give halfSpan 1000 and x(20000) = 1000.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        track::RouteBounds b;
        for (int i = 0; i < 3; ++i)
            b.add(c.lats[i], c.lons[i]);
        EXPECT_EQ(b.LatMaxima, c.latMaxima);
        EXPECT_EQ(b.LonMinima, c.lonMinima);
        EXPECT_EQ(b.LonMaxima, c.lonMaxima);
        const int halfSpan = (c.lonMaxima - c.lonMinima) / 2;
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(b.x(c.lons[i]), halfSpan);
            EXPECT_LE(b.x(c.lons[i]), 3 * halfSpan + 1);
            EXPECT_GE(b.y(c.lats[i]), 0);
        }
        EXPECT_EQ(b.x(c.lonMinima), halfSpan); // half the span right of the origin
        EXPECT_EQ(b.y(c.latMaxima), 0);
    }
}

TEST(RouteScale, ATrackWindingRoundTheGlobeUnwrapsWithinAHundredTurns) {
    // Eastward in steps of 120 degrees: a turn every three steps, 250 turns in all, then back.
    using track::LongitudeUnwrap;
    LongitudeUnwrap unwrap;
    // 120 degrees in scaled units; the cycle 0, 120, -120 always steps 120 degrees east, so every
    // three steps add one turn.
    const int scaled[] = {0, 1200000, -1200000};
    long long highest = 0;
    for (int step = 0; step < 3 * 250; ++step)
        highest = std::max<long long>(highest, unwrap.next(scaled[step % 3]));
    // After 250 turns the count is held at MaxTurns, so the highest value is the 120-degree point
    // of the last allowed turn, and a following 0 sits exactly MaxTurns turns up.
    EXPECT_EQ(highest, 1200000LL + LongitudeUnwrap::MaxTurns * LongitudeUnwrap::Turn);
    EXPECT_EQ(unwrap.next(0), LongitudeUnwrap::MaxTurns * LongitudeUnwrap::Turn);
    // Westward the turns come off again, down to the same limit on the other side.
    int lowest = 0;
    for (int step = 0; step < 3 * 250; ++step)
        lowest = std::min(lowest, unwrap.next(scaled[(3 - step % 3) % 3]));
    EXPECT_EQ(lowest, -1200000 - LongitudeUnwrap::MaxTurns * LongitudeUnwrap::Turn);
}

TEST(RouteScale, OnePointLiesOnTheOrigin) {
    track::RouteBounds b;
    b.add(-330000, -705000);
    // With one point the span is zero, so half of it is 0 and the point lands on the origin.
    EXPECT_EQ(b.x(-705000), 0);
    EXPECT_EQ(b.y(-330000), 0);
}

TEST(RouteNumbers, ReadsDotDecimalsAndRejectsTheRest) {
    EXPECT_DOUBLE_EQ(track::leerDecimal("41.5"), 41.5);
    EXPECT_DOUBLE_EQ(track::leerDecimal(" -3.25 "), -3.25);
    EXPECT_DOUBLE_EQ(track::leerDecimal("+7"), 7);
    // Blanks around the number, a leading plus and a dot decimal are read; a comma, trailing text,
    // a lone or doubled sign, blanks only, nan and inf each throw ConvertError.
    for (const char *bad : {"", "abc", "41,5", "1.5x", "nan", "inf", " ", "+-5", "+"})
        EXPECT_THROW(track::leerDecimal(bad), platform::ConvertError) << bad;
}

TEST(RouteStatistics, PointsCentimetresApartAddAFiniteDistance) {
    track::RouteStatistics stats;
    // Here the law of cosines rounds above 1.
    run({{41.3247, 2.1734, 10, 0}, {41.3247, 2.1734001, 10, 1}, {41.3247, 2.1734002, 10, 2}},
        stats);
    // acos is undefined above 1, so an unclamped cosine would make the distance and the speed NaN;
    // the three points must add less than a decimetre in all.
    EXPECT_TRUE(std::isfinite(stats.last().distance));
    EXPECT_LT(stats.last().distance, 0.1);
    EXPECT_TRUE(std::isfinite(stats.maxSpeed()));
}

TEST(RouteElevations, MissingOnesCarryTheLastAndLeadingOnesTakeTheFirst) {
    const struct {
        const char *what;
        std::vector<const char *> texts;
        std::vector<double> elevations;
    } cases[] = {
        {"all present", {"5", "7.5", "-2"}, {5, 7.5, -2}},
        {"leading, middle and last missing",
         {"", " ", "100", "", "90", ""},
         {100, 100, 100, 100, 90, 90}},
        {"blank of any kind", {"\t", "3", "\r\n ", "4"}, {3, 3, 3, 4}},
        {"none at all", {"", "", ""}, {0, 0, 0}},
        {"a zero is an elevation", {"", "0", "", "12"}, {0, 0, 0, 12}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto textAt = [&c](int i) { return std::string_view(c.texts[std::size_t(i)]); };
        // primeraElevacion scans the texts for the first present elevation and seeds the fill with
        // it, so leading gaps take that value; next then returns each present value or repeats the
        // last one. Text of only blanks, tabs or line ends counts as missing, and with no
        // elevation anywhere the seed is 0; the text 0 is a real elevation.
        track::ElevationFill fill(track::primeraElevacion(int(c.texts.size()), textAt));
        for (std::size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(fill.next(c.texts[i]), c.elevations[i]) << i;
    }
}

TEST(RouteElevations, PresentTextThatIsNotANumberFails) {
    const std::vector<const char *> texts = {"", "abc", "5"};
    const auto textAt = [&texts](int i) { return std::string_view(texts[std::size_t(i)]); };
    // The scan throws at the first present text that is not a number, even though a later one, 5,
    // would read.
    EXPECT_THROW(track::primeraElevacion(3, textAt), platform::ConvertError);
    track::ElevationFill fill(5);
    EXPECT_EQ(fill.next(""), 5);
    // A missing text repeats the seed 5, but a comma decimal counts as present and unreadable, so
    // next throws.
    EXPECT_THROW(fill.next("1,5"), platform::ConvertError);
}
