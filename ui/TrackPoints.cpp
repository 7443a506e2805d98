/*
 * Serves the values of each point of a diagram build without storing most of them: coordinates,
 * time and elevation are read from the records on demand, and the track line gives the position.
 * Every Stride points a checkpoint stores the running statistics, and statistics(i) replays from
 * the nearest one through a mutable cursor. Speeds, and optionally elevations, are kept per point
 * until forgotten. TrackPoints gives each build a consecutive range of slots and maps a slot back
 * to its build and point. A slot can instead carry the OwnValues bit, which makes it an index into
 * the nodes' own copied values.
 */
#include "ui/TrackPoints.h"

#include "diagram/DiagramObjects.h"
#include "platform/BulkMemory.h"
#include "track/Procedures.h"
#include "track/TrackDataSet.h"

#include <cmath>

TrackBuildPoints::TrackBuildPoints(const track::TrackDataSet &records, Columns columns,
                                   double zoneOffset, TDateTime startTime,
                                   const diagram::DiagramLink *line, int count)
    : m_records(records), m_columns(columns), m_zoneOffset(zoneOffset), m_startTime(startTime),
      m_line(line) {
    // A negative count reserves nothing.
    m_speeds.reserve(static_cast<std::size_t>(std::max(0, count)));
    m_elevations = std::make_shared<std::vector<double>>();
    m_elevations->reserve(static_cast<std::size_t>(std::max(0, count)));
    platform::adviseHugePages(m_elevations->data(), m_elevations->capacity() * sizeof(double));
    // There is one checkpoint for each started stretch of Stride points, so a count of 130
    // reserves 130/64+1 = 3, for points 0, 64 and 128.
    m_checkpoints.reserve(static_cast<std::size_t>(std::max(0, count) / Stride + 1));
}

void TrackBuildPoints::startPoint(const track::RouteStatistics &stats,
                                  const track::ElevationFill &fill) {
    // Called before addSpeed raises size(). A checkpoint is pushed only at a stretch start that
    // has none yet, so a repeated call at size 128 finds 3 checkpoints against 128/64 = 2 and
    // returns.
    if (size() % Stride != 0 || m_checkpoints.size() != std::size_t(size() / Stride))
        return;
    m_checkpoints.push_back({stats, fill});
    // A build that runs its statistics by distances keeps no position: the run from this
    // checkpoint goes on from the point before.
    if (size() > 0)
        m_checkpoints.back().stats.setPosition(latitude(size() - 1), longitude(size() - 1));
}

bool TrackBuildPoints::isBuildOf(const track::TrackDataSet &records) const {
    // Compares the data set by address, so an equal copy does not count.
    return &records == &m_records && records.recordCount() == size();
}

// The records go before the nodes when a route is closed: a node read in between shows 0.
bool TrackBuildPoints::hasRecord(int i) const {
    return i >= 0 && i < size() && i < m_records.recordCount();
}

double TrackBuildPoints::number(int i, int field) const {
    // Outside the built and recorded range the value is 0.
    return hasRecord(i) ? track::leerDecimal(m_records.valueView(i, field)) : 0;
}

double TrackBuildPoints::latitude(int i) const {
    return number(i, m_columns.lat);
}

double TrackBuildPoints::longitude(int i) const {
    return number(i, m_columns.lon);
}

TDateTime TrackBuildPoints::time(int i) const {
    return hasRecord(i) ? XMLToFechaHora(m_records.valueView(i, m_columns.time), m_zoneOffset) : 0;
}

// A point without an elevation has the one before it: the nearest earlier point of its stretch
// that has one, else what the stretch started with.
double TrackBuildPoints::elevation(int i) const {
    if (!hasRecord(i))
        return 0;
    // Kept elevations win while they cover i. After forgetElevations() the records are read
    // instead.
    if (m_elevations && std::size_t(i) < m_elevations->size())
        return (*m_elevations)[std::size_t(i)];
    // The first point of i's stretch: for i = 130 it is 128.
    const int first = i / Stride * Stride;
    for (int j = i; j >= first; --j) {
        const std::string_view text = m_records.valueView(j, m_columns.ele);
        if (!track::sinElevacion(text))
            return track::leerDecimal(text);
    }
    // A copy, so reading leaves the checkpoint's fill untouched for later replays.
    track::ElevationFill fill = m_checkpoints[static_cast<std::size_t>(i / Stride)].fill;
    return fill.next({});
}

QPoint TrackBuildPoints::center(int i) const {
    return m_line && i >= 0 && i < m_line->pointCount() ? m_line->point(i) : QPoint();
}

track::PointStatistics TrackBuildPoints::statistics(int i) const {
    if (!hasRecord(i))
        return {};
    const int stretch = i / Stride;
    // Replays from the stretch's checkpoint when i is behind the cursor or in a later stretch. For
    // example, with the cursor at 10 and i = 200, it restarts at point 192 and runs 9 points. With
    // the cursor at 195 it only runs 196 to 200.
    if (m_cursor > i || m_cursor < stretch * Stride) {
        m_cursorState = m_checkpoints[static_cast<std::size_t>(stretch)];
        m_cursor = stretch * Stride - 1;
    }
    while (m_cursor < i) {
        const int j = ++m_cursor;
        const double elevation = m_cursorState.fill.next(m_records.valueView(j, m_columns.ele));
        m_cursorPoint = m_cursorState.stats.add(latitude(j), longitude(j), elevation, time(j));
    }
    track::PointStatistics p = m_cursorPoint;
    // For example, 1234.9 m becomes 1234.
    p.distance = std::trunc(p.distance);
    return p;
}

TrackNodeValues TrackBuildPoints::values(int i) const {
    TrackNodeValues v;
    v.latitud = latitude(i);
    v.longitud = longitude(i);
    v.fechaHora = time(i);
    v.elevacion = elevation(i);
    v.fechaHoraIni = startTime(i);
    const track::PointStatistics p = statistics(i);
    v.distancia = p.distance;
    v.descAcumulado = p.descent;
    v.ascAcumulado = p.ascent;
    v.velocidadInstant = i >= 0 && i < size() ? speed(i) : 0;
    v.center = center(i);
    return v;
}

TrackBuildPoints &TrackPoints::startBuild(const track::TrackDataSet &records,
                                          TrackBuildPoints::Columns columns, double zoneOffset,
                                          TDateTime startTime, const diagram::DiagramLink *line,
                                          int count) {
    // Builds take consecutive slot ranges: the first build with count 100 takes slots 0 to 99, and
    // the next starts at 100.
    m_builds.emplace_back(m_nextSlot, std::make_unique<TrackBuildPoints>(
                                          records, columns, zoneOffset, startTime, line, count));
    m_nextSlot += static_cast<quint32>(std::max(0, count));
    return *m_builds.back().second;
}

const TrackBuildPoints &TrackPoints::build(quint32 slot, int &point) const {
    auto b = m_builds.end();
    // Walks back to the last build whose first slot is at most the slot. With builds at 0 and 100,
    // slot 150 gives the second build and point 50.
    while (b != m_builds.begin() && (b - 1)->first > slot)
        --b;
    --b; // slots of builds are handed out from 0 on
    point = static_cast<int>(slot - b->first);
    return *b->second;
}

TrackNodeValues TrackPoints::values(quint32 slot) const {
    // NoValues also has the OwnValues bit, so it is tested first.
    if (slot == NoValues)
        return {};
    if (slot & OwnValues)
        return m_own[slot & ~OwnValues];
    int point = 0;
    const TrackBuildPoints &points = build(slot, point);
    return points.values(point);
}

// The returned reference lasts only until a later call adds an entry, since push_back may move the
// vector.
TrackNodeValues &TrackPoints::own(quint32 &slot) {
    if (slot != NoValues && (slot & OwnValues))
        return m_own[slot & ~OwnValues];
    // Copies what the slot shows now, which is build values or all zeros, so later changes touch
    // only this copy.
    m_own.push_back(values(slot));
    slot = OwnValues | static_cast<quint32>(m_own.size() - 1);
    return m_own.back();
}
