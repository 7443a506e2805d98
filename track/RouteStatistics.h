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

/// Brings the scaled longitudes of a track's points, in track order, each within 180 degrees
/// of the one before by whole turns of the globe, so that a track across the 180th meridian
/// stays in one piece instead of running around the world. A track that winds round the globe
/// more than MaxTurns times east or west keeps its longitudes within that many turns, where
/// the diagram's positions still fit an int.
class LongitudeUnwrap {
public:
    static constexpr int Turn = 3600000; ///< 360 degrees in diagram units
    static constexpr int MaxTurns = 100;

    /// The unwrapped longitude of the next point, given its scaled longitude as read.
    int next(int scaledLongitude);
    /// Whether two neighbours' longitudes as read lie more than 180 degrees apart.
    static bool crosses(int previous, int scaledLongitude) {
        const long long step = static_cast<long long>(scaledLongitude) - previous;
        return step > Turn / 2 || step < -(Turn / 2);
    }

private:
    bool m_started = false;
    int m_previous = 0; // as read
    int m_turns = 0;
};

/// The extent of a track in diagram units, taken over its scaled coordinates. The bounds start
/// from the track's first point, so every diagram coordinate is non-negative and the track
/// lies beside the origin whatever the hemisphere.
struct RouteBounds {
    int LatMaxima = 0;
    int LonMinima = 0;
    int LonMaxima = 0;

    /// The first point sets all three bounds, later points widen them.
    void add(int scaledLatitude, int scaledLongitude);
    /// Diagram position of a point: x grows eastward, y southward from the northmost bound.
    int x(int scaledLongitude) const;
    int y(int scaledLatitude) const;

private:
    bool m_started = false;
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
    /// As add(), for a point `metres` (CalcularDistancia) from the previous one, worked out
    /// beforehand. The point's position is not kept: an add() after it needs setPosition().
    PointStatistics addAfter(double metres, double elevation, TDateTime time);
    /// Where the last point lies, for an add() after addAfter().
    void setPosition(double latitude, double longitude) {
        m_latitude = latitude;
        m_longitude = longitude;
    }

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

/// Reads a decimal number with "." whatever the locale; blanks around it are allowed.
/// Throws platform::ConvertError naming the text when it is not a number (empty included).
double leerDecimal(std::string_view text);

/// True when a point's ele text holds no elevation: missing, empty or blank. GPX makes the
/// elevation optional, and many loggers write none.
bool sinElevacion(std::string_view text);

/// The track's first elevation: that of the first of `count` points whose text (`textAt`(i),
/// a std::string_view) holds one; 0 when none does.
template <class TextAt> double primeraElevacion(int count, TextAt textAt) {
    for (int i = 0; i < count; ++i) {
        const std::string_view text = textAt(i);
        if (!sinElevacion(text))
            return leerDecimal(text);
    }
    return 0;
}

/// Gives every point of a track an elevation. A point without one takes the elevation of the
/// nearest earlier point that has one; points before the first elevation take that first one.
class ElevationFill {
public:
    /// `first`: the track's first elevation (primeraElevacion).
    explicit ElevationFill(double first) : m_last(first) {}
    /// The elevation of the next point in track order. Throws platform::ConvertError for a text
    /// that is there but is not a number.
    double next(std::string_view text);

private:
    double m_last;
};

/// Whole seconds between two times, whichever comes first.
long long segundosEntre(TDateTime a, TDateTime b);

} // namespace track
