#pragma once

#include "diagram/DiagramTypes.h"
#include "platform/LargeAllocator.h"

#include <QPoint>

#include <vector>

namespace diagram {

/// The points of a link, in diagram units, split into runs of ChunkSize segments whose
/// bounding boxes let drawing and hit-testing skip whatever lies elsewhere. Chunk c holds the
/// points chunkFirst(c) ... chunkLast(c); neighbouring chunks share their end point.
class DiagramPolyline {
public:
    static constexpr int ChunkSize = 512;

    void reserve(int n) { m_points.reserve(static_cast<std::size_t>(n)); }
    void append(const QPoint &p);
    void set(int index, const QPoint &p);
    int size() const { return static_cast<int>(m_points.size()); }
    bool isEmpty() const { return m_points.empty(); }
    const QPoint &at(int index) const { return m_points[static_cast<std::size_t>(index)]; }
    const platform::LargeVector<QPoint> &points() const { return m_points; }

    int chunkCount() const;
    int chunkFirst(int chunk) const { return chunk * ChunkSize; }
    int chunkLast(int chunk) const;
    const DiagramBox &chunkBox(int chunk) const;

    /// Smallest box holding every point; (0, 0, 0, 0) without points.
    DiagramBox bounds() const;

    /// True when (x, y) lies within `tolerance` diagram units of a segment (or of the only point).
    bool passesNear(double x, double y, double tolerance) const;

private:
    void markChunk(int chunk);
    void markPoint(int index);
    void refresh() const;

    platform::LargeVector<QPoint> m_points;
    mutable std::vector<DiagramBox> m_boxes;
    mutable std::vector<quint8> m_dirty;
    mutable bool m_anyDirty = false;
    mutable bool m_boundsDirty = false;
    mutable DiagramBox m_bounds;
};

} // namespace diagram
