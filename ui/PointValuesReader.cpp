/*
 * Reads every point record into one shared block of Values, split into contiguous runs that
 * fan-out threads fill side by side. Each run notes its coordinate bounds, whether it met a bad
 * record and whether it crossed the meridian. The constructor merges the runs. If all runs are
 * complete and one of them crossed, it walks the whole track once more to unwrap longitudes and
 * rebuild the bounds. Afterwards forgetBefore hands back the start of the block as a caller walks
 * past it.
 */
#include "ui/PointValuesReader.h"

#include "platform/ThreadFanOut.h"
#include "track/Procedures.h"
#include "track/TrackDataSet.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Fewer records than this are not worth another thread.
constexpr int RecordsPerThread = 65536;

} // namespace

/// The records one thread reads, and the bounds of what it read.
struct PointValuesReader::Part {
    int first = 0, end = 0;
    bool complete = true;
    bool any = false;
    bool crossesMeridian = false; // a point more than 180 degrees from the one before
    int maxLatitude = 0, minLongitude = 0, maxLongitude = 0;
};

PointValuesReader::PointValuesReader(const track::TrackDataSet &points, Columns columns,
                                     double zoneOffset, const std::function<void()> &whileWaiting)
    : m_points(points), m_columns(columns), m_zoneOffset(zoneOffset) {
    const int count = points.recordCount();
    // One mapping: each mapping of its own would wait for the threads that back the diagram's
    // memory meanwhile.
    const std::size_t bytes = std::size_t(std::max(0, count)) * sizeof(Values);
    m_block.values = static_cast<Values *>(platform::resizeGrowableBlock(nullptr, 0, bytes));
    m_block.size = platform::growableBlockSize(bytes);
    // Example: 200000 records give 3 parts when three threads are available. Any count under
    // 131072 gives a single part.
    const int partCount = std::clamp(count / RecordsPerThread, 1, platform::fanOutThreads());
    std::vector<Part> parts(static_cast<std::size_t>(partCount));
    for (int i = 0; i < partCount; ++i) {
        // The 64-bit product keeps count * i from overflowing. Ten records in three parts give
        // runs 0–3, 3–6 and 6–10, which together cover every record exactly once.
        parts[i].first = int(std::int64_t(count) * i / partCount);
        parts[i].end = int(std::int64_t(count) * (i + 1) / partCount);
    }
    platform::fanOutWaiting(
        partCount, [this, &parts](int i) { read(parts[static_cast<std::size_t>(i)]); },
        whileWaiting);
    bool crossesMeridian = false;
    for (const Part &part : parts) {
        m_complete = m_complete && part.complete;
        crossesMeridian = crossesMeridian || part.crossesMeridian;
        if (part.any) {
            m_bounds.add(part.maxLatitude, part.minLongitude);
            m_bounds.add(part.maxLatitude, part.maxLongitude);
        }
    }
    // An incomplete read leaves later records of a stopped part unwritten, so the unwrap walk runs
    // only on a whole read.
    if (m_complete && crossesMeridian)
        unwrapLongitudes(count);
}

void PointValuesReader::unwrapLongitudes(int count) {
    // In track order, on one thread: each turn depends on every step before it. Only a track
    // across the meridian pays for this walk.
    track::LongitudeUnwrap unwrap;
    track::RouteBounds bounds;
    // The bounds are rebuilt from every record here, because they must follow the unwrapped
    // longitudes.
    for (int record = 0; record < count; ++record) {
        Values &values = at(record);
        values.scaledLongitude = unwrap.next(values.scaledLongitude);
        bounds.add(values.scaledLatitude, values.scaledLongitude);
    }
    m_bounds = bounds;
}

void PointValuesReader::read(Part &part) {
    try {
        const auto degrees = [this](int record, int column) {
            return track::leerDecimal(m_points.valueView(record, column));
        };
        // The part's first distance is from the last point of the part before.
        double previousLatitude = 0, previousLongitude = 0;
        bool hasPrevious = false;
        int previousX = 0;
        // The run seeds its previous point from the record just before it. This gives its first
        // record the same distance and crossing test a single thread would give. An empty run
        // skips this.
        if (part.first > 0 && part.first < part.end) {
            previousLatitude = degrees(part.first - 1, m_columns.lat);
            previousLongitude = degrees(part.first - 1, m_columns.lon);
            previousX = track::escalarCoordenada(previousLongitude);
            hasPrevious = true;
        }
        for (int record = part.first; record < part.end; ++record) {
            const double latitude = degrees(record, m_columns.lat);
            const double longitude = degrees(record, m_columns.lon);
            // The first invalid coordinate ends this run only. Other runs still finish, and the
            // merged result is marked incomplete.
            if (!track::latitudValida(latitude) || !track::longitudValida(longitude)) {
                part.complete = false;
                return;
            }
            const int y = track::escalarCoordenada(latitude);
            const int x = track::escalarCoordenada(longitude);
            if (hasPrevious && track::LongitudeUnwrap::crosses(previousX, x))
                part.crossesMeridian = true;
            if (!part.any) {
                part.any = true;
                part.maxLatitude = y;
                part.minLongitude = part.maxLongitude = x;
            } else {
                part.maxLatitude = std::max(part.maxLatitude, y);
                part.minLongitude = std::min(part.minLongitude, x);
                part.maxLongitude = std::max(part.maxLongitude, x);
            }
            Values &values = at(record);
            // Record 0 has no predecessor. Every other record measures from the one before, and
            // for a run's first record that is the seeded point.
            values.metres = record == 0 ? 0
                                        : CalcularDistancia(previousLongitude, previousLatitude,
                                                            longitude, latitude);
            values.time = XMLToFechaHora(m_points.valueView(record, m_columns.time), m_zoneOffset);
            values.scaledLatitude = y;
            values.scaledLongitude = x;
            previousLatitude = latitude;
            previousLongitude = longitude;
            previousX = x;
            hasPrevious = true;
        }
    } catch (...) {
        part.complete = false;
    }
}

PointValuesReader::Block::~Block() {
    platform::freeGrowableBlock(values, size);
}

void PointValuesReader::forgetBefore(int record) {
    const std::size_t walked = std::size_t(std::max(0, record)) * sizeof(Values);
    // Memory is released only once at least ForgetBytes more than what is already given back have
    // been walked past. Smaller steps return without a call.
    if (walked < m_forgotten + ForgetBytes)
        return;
    platform::releaseGrowableStart(m_block.values, m_block.size, walked);
    // The next release is measured from this new start.
    m_forgotten = walked;
}
