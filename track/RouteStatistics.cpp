/*
 * Turns track coordinates into the diagram's integer units of 1/10000 degree, keeps longitudes
 * continuous across the 180th meridian, and measures the diagram's extent. It also keeps running
 * totals of distance, ascent, descent and speed for each point. RouteStatistics keeps the previous
 * point's position, elevation and time between calls, so points must be fed in track order after
 * start(). When addAfter() supplies the distance itself, setPosition() must come before any later
 * add(). ElevationFill and leerDecimal turn ele texts into numbers, repeating the last known
 * elevation for blank ones.
 */
#include "track/RouteStatistics.h"

#include "platform/Errors.h"
#include "track/Procedures.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace track {

// Example: 12.34567 degrees gives 123456.7, truncated to 123456; -0.00005 gives -0.5, truncated to
// 0. The negated comparisons are also true for NaN, so NaN takes the first branch and yields 0.
int escalarCoordenada(double degrees) {
    const volatile double scaled = degrees * 10000; // stored as a double before truncation
    const double whole = std::trunc(scaled);
    if (!(whole > std::numeric_limits<int>::min()))
        return std::isnan(whole) ? 0 : std::numeric_limits<int>::min();
    if (!(whole < std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(whole);
}

bool latitudValida(double degrees) {
    return degrees >= -90 && degrees <= 90;
}

bool longitudValida(double degrees) {
    return degrees >= -180 && degrees <= 180;
}

int LongitudeUnwrap::next(int scaledLongitude) {
    // Example: 179.9 degrees (1799000) followed by -179.9 (-1799000) is a step of -3598000, beyond
    // half a turn, so one turn is added and the result is 1801000, that is 180.1 degrees. The
    // 64-bit sum avoids overflow, and 100 turns stay well inside an int.
    if (m_started && crosses(m_previous, scaledLongitude)) {
        const int turn = scaledLongitude > m_previous ? -1 : 1;
        m_turns = std::clamp(m_turns + turn, -MaxTurns, MaxTurns);
    }
    m_started = true;
    m_previous = scaledLongitude;
    const long long unwrapped =
        static_cast<long long>(scaledLongitude) + static_cast<long long>(m_turns) * Turn;
    return int(std::clamp<long long>(unwrapped, std::numeric_limits<int>::min(),
                                     std::numeric_limits<int>::max()));
}

void RouteBounds::add(int scaledLatitude, int scaledLongitude) {
    // The first point sets the bounds so that the zero defaults never count as a bound. Only the
    // northmost latitude is kept, because y() needs nothing else.
    if (!m_started) {
        m_started = true;
        LatMaxima = scaledLatitude;
        LonMinima = LonMaxima = scaledLongitude;
        return;
    }
    LatMaxima = std::max(LatMaxima, scaledLatitude);
    LonMinima = std::min(LonMinima, scaledLongitude);
    LonMaxima = std::max(LonMaxima, scaledLongitude);
}

int RouteBounds::x(int scaledLongitude) const {
    // Half the width is added to every x. With bounds -1000..3000, x runs from 2000 at the west
    // edge to 6000 at the east edge.
    return scaledLongitude - LonMinima + (LonMaxima - LonMinima) / 2;
}

int RouteBounds::y(int scaledLatitude) const {
    // With LatMaxima 5000, a point at 4200 lies at y 800.
    return LatMaxima - scaledLatitude;
}

void RouteStatistics::start(double firstElevation) {
    *this = RouteStatistics();
    // Everything is reset, then the previous elevation is set to the first one, so the first
    // addAfter() adds no ascent or descent.
    m_elevation = firstElevation;
}

PointStatistics RouteStatistics::add(double latitude, double longitude, double elevation,
                                     TDateTime time) {
    // The first point has no predecessor, so its distance is 0. CalcularDistancia takes the
    // longitude before the latitude.
    const double metres =
        m_count > 0 ? CalcularDistancia(m_longitude, m_latitude, longitude, latitude) : 0;
    setPosition(latitude, longitude);
    return addAfter(metres, elevation, time);
}

PointStatistics RouteStatistics::addAfter(double metres, double elevation, TDateTime time) {
    // On the first point the previous time is the point's own time, so it gets 0 seconds and a raw
    // speed of 0.
    const TDateTime previousTime = m_count == 0 ? time : m_time;
    m_time = time;
    const double previousElevation = m_elevation;
    m_elevation = elevation;
    m_maxElevation = std::max(m_maxElevation, elevation);

    // Starts from the running totals of the last point. An unchanged elevation takes the else
    // branch and adds 0 to the descent.
    PointStatistics p = m_last;
    if (elevation > previousElevation)
        p.ascent += elevation - previousElevation;
    else
        p.descent += std::fabs(elevation - previousElevation);

    double previousDistance = 0;
    double previousSpeed = 0;
    // On the first point the given metres are ignored and the previous speed counts as 0.
    if (m_count > 0) {
        previousDistance = p.distance;
        p.distance += metres;
        previousSpeed = m_last.speed;
    }

    const long long seconds = segundosEntre(previousTime, time);
    p.rawSpeed = 0;
    if (seconds > 0) {
        // Example: 50 m in 10 s is 5 m/s, that is 18 km/h. After a previous speed of 12, the
        // smoothed speed is 15.
        const double metresPerSecond = std::fabs(previousDistance - p.distance) / seconds;
        p.rawSpeed = metresPerSecond * 3600 / 1000;
    }
    m_maxSpeed = std::max(m_maxSpeed, p.rawSpeed);
    p.speed = (p.rawSpeed + previousSpeed) / 2;

    ++m_count;
    m_last = p;
    return p;
}

bool sinElevacion(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

double ElevationFill::next(std::string_view text) {
    // A blank text keeps the elevation given to the constructor or the last one read.
    if (!sinElevacion(text))
        m_last = leerDecimal(text);
    return m_last;
}

long long segundosEntre(TDateTime a, TDateTime b) {
    // Through milliseconds, so that a second held as 0.99999... still counts as one.
    const long long ms = std::llround(std::fabs(a - b) * 86400000.0);
    return ms / 1000;
}

double leerDecimal(std::string_view text) {
    std::string_view t = text;
    // Only spaces and tabs are trimmed. from_chars ignores the locale, so "." is always the
    // decimal point.
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.remove_suffix(1);
    // from_chars does not accept a leading '+', so it is dropped. In "+-5" the plus is kept, so
    // that text fails.
    if (t.size() > 1 && t.front() == '+' && t[1] != '-')
        t.remove_prefix(1);
    double value = 0;
    const auto [end, ec] =
        std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
    // Text left over such as "12m", a value out of range, and "inf" or "nan" all count as not a
    // number.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value))
        throw platform::ConvertError(QStringLiteral("'%1' is not a valid floating point value")
                                         .arg(QString::fromUtf8(text.data(), int(text.size()))));
    return value;
}

} // namespace track
