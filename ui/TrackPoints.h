#pragma once

#include "platform/LargeAllocator.h"
#include "track/DateTime.h"
#include "track/RouteStatistics.h"

#include <QPoint>

#include <memory>
#include <vector>

namespace diagram {
class DiagramLink;
}
namespace track {
class TrackDataSet;
}

/// Everything a track node shows of its point.
struct TrackNodeValues {
    double latitud = 0;
    double longitud = 0;
    TDateTime fechaHora = 0;
    double elevacion = 0;
    TDateTime fechaHoraIni = 0;
    double distancia = 0;
    double descAcumulado = 0;
    double ascAcumulado = 0;
    double velocidadInstant = 0;
    QPoint center;
};

/// The points of one diagram build, read from where they live: coordinates, time and
/// elevation from the point records, the position from the track line. Only what cannot be
/// read back at once is kept: every Stride points the running statistics, from which
/// distance, ascent, descent and speed are run up to any point. Each point's speed is also
/// kept until forgetSpeeds(), and its elevation until forgetElevations(): the load's graphs and
/// profile read them all.
class TrackBuildPoints {
public:
    static constexpr int Stride = 64;

    struct Columns {
        int lat, lon, ele, time;
    };

    TrackBuildPoints(const track::TrackDataSet &records, Columns columns, double zoneOffset,
                     TDateTime startTime, const diagram::DiagramLink *line, int count);

    /// The build tells where its statistics stand before it runs them over point size(),
    /// then gives that point's speed.
    void startPoint(const track::RouteStatistics &stats, const track::ElevationFill &fill);
    void addSpeed(double speed) {
        m_speeds.push_back(speed);
        ++m_size;
    }
    /// The elevation of point size(), before its speed.
    void addElevation(double elevation) { m_elevations->push_back(elevation); }
    int size() const { return m_size; }
    /// From now on the speeds are run up as the other statistics are.
    void forgetSpeeds() { platform::LargeVector<double>().swap(m_speeds); }
    /// From now on the elevations are read from the records.
    void forgetElevations() { m_elevations.reset(); }
    /// Whether the build is of every one of `records`.
    bool isBuildOf(const track::TrackDataSet &records) const;
    /// Whether every point's elevation is kept.
    bool keepsElevations() const {
        return m_elevations && m_elevations->size() == std::size_t(m_size);
    }
    /// The kept elevations, to share with a view that shows them all; null once forgotten.
    const std::shared_ptr<std::vector<double>> &elevations() const { return m_elevations; }

    double latitude(int i) const;
    double longitude(int i) const;
    TDateTime time(int i) const;
    /// The time of the build's first point, which every point shows beside its own.
    TDateTime startTime(int i) const { return hasRecord(i) ? m_startTime : 0; }
    double elevation(int i) const;
    double speed(int i) const {
        return std::size_t(i) < m_speeds.size() ? m_speeds[std::size_t(i)] : statistics(i).speed;
    }
    QPoint center(int i) const;
    /// Distance (whole metres), ascent, descent and speed of point i.
    track::PointStatistics statistics(int i) const;
    TrackNodeValues values(int i) const;

private:
    struct Checkpoint {
        track::RouteStatistics stats;
        track::ElevationFill fill;
    };
    bool hasRecord(int i) const;
    double number(int i, int field) const;

    const track::TrackDataSet &m_records;
    Columns m_columns;
    double m_zoneOffset;
    TDateTime m_startTime;
    const diagram::DiagramLink *m_line;
    platform::LargeVector<double> m_speeds;
    std::shared_ptr<std::vector<double>> m_elevations; // never changed once built
    int m_size = 0;
    std::vector<Checkpoint> m_checkpoints;
    // The last point run up to: the animation and the graphs walk the points in order.
    mutable int m_cursor = -1;
    mutable Checkpoint m_cursorState{{}, track::ElevationFill(0)};
    mutable track::PointStatistics m_cursorPoint;
};

/// The values of the track nodes of one diagram (Diagram::shared): nodes of a build read them
/// from its points; a node given a value of its own keeps all of its values here.
class TrackPoints {
public:
    /// A node's slot: no values yet (all 0), its own values, or a point of a build.
    static constexpr quint32 NoValues = 0xffffffffu;
    static constexpr quint32 OwnValues = 0x80000000u;

    /// A new build of `count` points at most; its points get the slots first() + i.
    TrackBuildPoints &startBuild(const track::TrackDataSet &records,
                                 TrackBuildPoints::Columns columns, double zoneOffset,
                                 TDateTime startTime, const diagram::DiagramLink *line, int count);
    TrackBuildPoints &lastBuild() { return *m_builds.back().second; }
    /// The slot of point i of the last build.
    quint32 slotOf(int i) const { return m_builds.back().first + static_cast<quint32>(i); }

    TrackNodeValues values(quint32 slot) const;
    /// The node's own values, made from what the slot gives; `slot` becomes the own slot.
    TrackNodeValues &own(quint32 &slot);

    /// Every build's points run their speeds up from now on (TrackBuildPoints::forgetSpeeds).
    void forgetSpeeds() {
        for (auto &build : m_builds)
            build.second->forgetSpeeds();
    }

    /// The last build when it is of every one of `records` and keeps their elevations, else
    /// null.
    const TrackBuildPoints *lastBuildWithElevations(const track::TrackDataSet &records) const {
        if (m_builds.empty())
            return nullptr;
        const TrackBuildPoints &last = *m_builds.back().second;
        return last.keepsElevations() && last.isBuildOf(records) ? &last : nullptr;
    }
    void forgetElevations() {
        for (auto &build : m_builds)
            build.second->forgetElevations();
    }

    /// The build of a slot of a build, and the point in it.
    const TrackBuildPoints &build(quint32 slot, int &point) const;

private:
    std::vector<std::pair<quint32, std::unique_ptr<TrackBuildPoints>>> m_builds;
    quint32 m_nextSlot = 0;
    std::vector<TrackNodeValues> m_own;
};
