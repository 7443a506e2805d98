#pragma once

#include "platform/BulkMemory.h"
#include "track/DateTime.h"
#include "track/RouteStatistics.h"

#include <functional>
#include <vector>

namespace track {
class TrackDataSet;
}

/// The scaled coordinates, the times and the distances between neighbours of every point
/// record, read side by side on several threads for a track of many points. The longitudes
/// are unwrapped along the track (track::LongitudeUnwrap), so a track across the 180th
/// meridian keeps its shape; the records keep them as read. A record whose
/// coordinates are not numbers on the globe stops the reading: `complete` is then false and the
/// caller reads the records in order to report it.
class PointValuesReader {
public:
    struct Columns {
        int lat, lon, time;
    };

    /// `whileWaiting`, when set, is called now and then on this thread while the reading
    /// threads work; the records must not change meanwhile.
    PointValuesReader(const track::TrackDataSet &points, Columns columns, double zoneOffset,
                      const std::function<void()> &whileWaiting = {});

    bool complete() const { return m_complete; }
    /// The bounds of the scaled coordinates of all the points, longitudes unwrapped.
    const track::RouteBounds &bounds() const { return m_bounds; }
    int scaledLatitude(int record) const { return at(record).scaledLatitude; }
    int scaledLongitude(int record) const { return at(record).scaledLongitude; }
    TDateTime time(int record) const { return at(record).time; }
    /// Metres from the record before (CalcularDistancia); 0 for the first.
    double metres(int record) const { return at(record).metres; }
    /// Gives back the memory of the records before `record`, which are not read again: a
    /// walk over the points keeps no more than the points ahead of it.
    void forgetBefore(int record);

private:
    struct Part;
    void read(Part &part);
    void unwrapLongitudes(int count);

    struct Values {
        double metres;
        TDateTime time;
        int scaledLatitude, scaledLongitude;
    };
    // One block of values for all the records, its pages given back once walked past, 2 MB
    // at a time.
    static constexpr std::size_t ForgetBytes = std::size_t(2) << 20;
    struct Block {
        Values *values = nullptr;
        std::size_t size = 0; // in bytes
        Block() = default;
        ~Block();
        Block(const Block &) = delete;
        Block &operator=(const Block &) = delete;
    };
    Values &at(int record) const { return m_block.values[std::size_t(record)]; }

    const track::TrackDataSet &m_points;
    const Columns m_columns;
    const double m_zoneOffset;
    Block m_block;
    std::size_t m_forgotten = 0; // bytes given back
    track::RouteBounds m_bounds;
    bool m_complete = true;
};
