#pragma once

#include "platform/BulkMemory.h"
#include "track/DateTime.h"
#include "track/RouteStatistics.h"

#include <memory>

namespace track {
class TrackDataSet;
}

/// The coordinates and times of every point record, read side by side on several threads for
/// a track of many points. A record whose coordinates are not numbers on the globe stops the
/// reading: `complete` is then false and the caller reads the records in order to report it.
class PointValuesReader {
public:
    struct Columns {
        int lat, lon, time;
    };

    PointValuesReader(const track::TrackDataSet &points, Columns columns, double zoneOffset);

    bool complete() const { return m_complete; }
    /// The bounds of the scaled coordinates of all the points.
    const track::RouteBounds &bounds() const { return m_bounds; }
    double latitude(int record) const { return m_values[3 * std::size_t(record)]; }
    double longitude(int record) const { return m_values[3 * std::size_t(record) + 1]; }
    TDateTime time(int record) const { return m_values[3 * std::size_t(record) + 2]; }

private:
    struct Part;
    void read(Part &part);

    struct FreeBlock {
        void operator()(double *block) const { platform::freeBulkBlock(block); }
    };

    const track::TrackDataSet &m_points;
    const Columns m_columns;
    const double m_zoneOffset;
    // Latitude, longitude and time of each record, written by the threads as they read.
    std::unique_ptr<double[], FreeBlock> m_values;
    track::RouteBounds m_bounds;
    bool m_complete = true;
};
