/*
 * Keeps a link's points with a cached bounding box per chunk of ChunkSize segments and a cached
 * union of them. append() and set() only mark the chunks a point belongs to as dirty. refresh()
 * rebuilds the dirty boxes on the next query, and bounds() rebuilds the union whenever any chunk
 * was marked. passesNear() tests only the segments of chunks whose box, widened by the tolerance,
 * holds the point.
 */
#include "diagram/DiagramPolyline.h"

#include <algorithm>

namespace diagram {

namespace {

double squaredDistanceToSegment(double x, double y, const QPoint &a, const QPoint &b) {
    const double ax = a.x(), ay = a.y();
    const double vx = b.x() - ax, vy = b.y() - ay;
    const double wx = x - ax, wy = y - ay;
    const double length2 = vx * vx + vy * vy;
    // A segment of zero length gives t = 0: the distance to its single point.
    double t = length2 > 0 ? (wx * vx + wy * vy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double dx = wx - t * vx, dy = wy - t * vy;
    return dx * dx + dy * dy;
}

bool boxNear(const DiagramBox &b, double x, double y, double tolerance) {
    return x >= b.x - tolerance && x <= b.right() + tolerance && y >= b.y - tolerance &&
           y <= b.bottom() + tolerance;
}

} // namespace

int DiagramPolyline::chunkCount() const {
    const int n = size();
    if (n == 0)
        return 0;
    // Counts segments, n - 1, rounded up to chunks. For example, 1 point gives 1 chunk, 513 points
    // give 1 and 514 give 2.
    return std::max(1, (n - 1 + ChunkSize - 1) / ChunkSize);
}

int DiagramPolyline::chunkLast(int chunk) const {
    // For 514 points, chunk 0 holds points 0 to 512 and chunk 1 holds points 512 to 513.
    return std::min(chunkFirst(chunk) + ChunkSize, size() - 1);
}

void DiagramPolyline::append(const QPoint &p) {
    m_points.push_back(p);
    const int chunks = chunkCount();
    // New chunks start dirty, so their default boxes are never read.
    while (static_cast<int>(m_boxes.size()) < chunks) {
        m_boxes.emplace_back();
        m_dirty.push_back(1);
    }
    markPoint(size() - 1);
}

void DiagramPolyline::set(int index, const QPoint &p) {
    if (m_points[static_cast<std::size_t>(index)] == p)
        return;
    m_points[static_cast<std::size_t>(index)] = p;
    markPoint(index);
}

void DiagramPolyline::markChunk(int chunk) {
    m_dirty[static_cast<std::size_t>(chunk)] = 1;
    m_anyDirty = true;
    m_boundsDirty = true;
}

void DiagramPolyline::markPoint(int index) {
    const int chunks = chunkCount();
    // The last point starts no segment. The min keeps a single chunk's end point there: with 513
    // points, point 512 marks chunk 0, not 1.
    if (index < size() - 1 || chunks == 1)
        markChunk(std::min(index / ChunkSize, chunks - 1)); // the point starts a segment there
    // Segment index - 1 ends at this point.
    if (index > 0)
        markChunk((index - 1) / ChunkSize); // and ends the one before it
}

void DiagramPolyline::refresh() const {
    if (!m_anyDirty)
        return;
    for (int c = 0, chunks = chunkCount(); c < chunks; ++c) {
        if (!m_dirty[static_cast<std::size_t>(c)])
            continue;
        DiagramBoxUnion u;
        for (int i = chunkFirst(c), last = chunkLast(c); i <= last; ++i)
            u.add({at(i).x(), at(i).y(), 0, 0});
        m_boxes[static_cast<std::size_t>(c)] = u.box();
        m_dirty[static_cast<std::size_t>(c)] = 0;
    }
    m_anyDirty = false;
}

const DiagramBox &DiagramPolyline::chunkBox(int chunk) const {
    refresh();
    return m_boxes[static_cast<std::size_t>(chunk)];
}

DiagramBox DiagramPolyline::bounds() const {
    if (m_boundsDirty) {
        refresh();
        DiagramBoxUnion u;
        for (const DiagramBox &b : m_boxes)
            u.add(b);
        m_bounds = u.box();
        m_boundsDirty = false;
    }
    return m_bounds;
}

bool DiagramPolyline::passesNear(double x, double y, double tolerance) const {
    refresh();
    const double limit = tolerance * tolerance;
    // One point has no segment, so its distance is taken to the point itself.
    if (size() == 1)
        return squaredDistanceToSegment(x, y, at(0), at(0)) <= limit;
    for (int c = 0, chunks = chunkCount(); c < chunks; ++c) {
        // Any point within tolerance of a segment lies within the chunk box widened by the
        // tolerance, so skipping loses no hit.
        if (!boxNear(m_boxes[static_cast<std::size_t>(c)], x, y, tolerance))
            continue;
        for (int i = chunkFirst(c), last = chunkLast(c); i < last; ++i)
            if (squaredDistanceToSegment(x, y, at(i), at(i + 1)) <= limit)
                return true;
    }
    return false;
}

} // namespace diagram
