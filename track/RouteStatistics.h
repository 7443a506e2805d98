#pragma once

#include "track/DateTime.h"

#include <string_view>

namespace track {

/// Degrees in the diagram's units of 1/10000 degree, truncated toward zero. Degrees beyond
/// what an int holds in those units (and NaN) saturate rather than overflow.
int escalarCoordenada(double degrees);

/// A latitude in -90..90 degrees, a longitude in -180..180.
bool latitudValida(double degrees);
bool longitudValida(double degrees);

/// The extent of a track in diagram units, taken over its scaled coordinates. The start
/// values keep every diagram coordinate non-negative, whatever the hemisphere.
struct RouteBounds {
    int LatMaxima = 0;
    int LonMinima = 9999999;
    int LonMaxima = 0;

    void add(int scaledLatitude, int scaledLongitude);
    /// Diagram position of a point: x grows eastward, y southward from the northmost bound.
    int x(int scaledLongitude) const;
    int y(int scaledLatitude) const;
};

/// What a track point carries after the statistics were run up to it.
struct PointStatistics {
    double distance = 0; ///< metres from the first point
    double ascent = 0;   ///< metres
    double descent = 0;  ///< metres
    double rawSpeed = 0; ///< km/h, from this point's distance and whole seconds alone
    double speed = 0;    ///< km/h, mean of the raw speed and the previous point's speed
};

/// Runs the per-point statistics of a track, one point after the other in track order.
class RouteStatistics {
public:
    /// Starts a track whose first point lies at this elevation, so that it climbs nothing.
    void start(double firstElevation);
    PointStatistics add(double latitude, double longitude, double elevation, TDateTime time);

    int count() const { return m_count; }
    double maxElevation() const { return m_maxElevation; } ///< never below 0
    double maxSpeed() const { return m_maxSpeed; }         ///< of the raw speeds, km/h
    const PointStatistics &last() const { return m_last; }

private:
    int m_count = 0;
    double m_elevation = 0;
    TDateTime m_time = 0;
    double m_latitude = 0, m_longitude = 0;
    double m_maxElevation = 0;
    double m_maxSpeed = 0;
    PointStatistics m_last;
};

/// Whole seconds between two times, whichever comes first.
long long segundosEntre(TDateTime a, TDateTime b);

/// Reads a decimal number with "." whatever the locale; blanks around it are allowed.
/// Throws platform::ConvertError naming the text when it is not a number (empty included).
double leerDecimal(std::string_view text);

} // namespace track
