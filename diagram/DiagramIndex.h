#pragma once

#include "diagram/DiagramTypes.h"
#include "platform/LargeAllocator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace diagram {

/// A uniform grid over the nodes: each node is filed under the cell of its centre, so that a
/// point is looked up in the at most four cells around it instead of among all nodes. Nodes
/// larger than a cell are kept aside and always looked at. Rebuilt as a whole after nodes move.
class DiagramIndex {
public:
    /// Indexes every node of `records` (links are left out).
    void build(const platform::LargeVector<DiagramRecord> &records);
    void clear();

    /// Calls f(id) for each node whose rectangle may hold (x, y), in no particular order.
    template <class F> void forCandidates(double x, double y, F f) const {
        for (quint32 id : m_large)
            f(id);
        if (m_cols == 0)
            return;
        // A filed node is at most one cell wide, so its centre lies within half a cell of (x, y).
        const double half = m_cell / 2;
        const int c0 = std::max(0, cellOf(x - half, m_x0)),
                  c1 = std::min(m_cols - 1, cellOf(x + half, m_x0));
        const int r0 = std::max(0, cellOf(y - half, m_y0)),
                  r1 = std::min(m_rows - 1, cellOf(y + half, m_y0));
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
                const std::size_t cell =
                    static_cast<std::size_t>(r) * m_cols + static_cast<std::size_t>(c);
                for (quint32 i = m_cellStart[cell], end = m_cellStart[cell + 1]; i < end; ++i)
                    f(m_items[i]);
            }
    }

private:
    int cellOf(double v, double origin) const {
        return static_cast<int>(std::floor((v - origin) / m_cell));
    }
    bool layOut(const platform::LargeVector<DiagramRecord> &records, double cell);

    double m_x0 = 0, m_y0 = 0, m_cell = 1;
    int m_cols = 0, m_rows = 0;
    platform::LargeVector<quint32> m_cellStart;
    platform::LargeVector<quint32> m_items;
    std::vector<quint32> m_large;
};

} // namespace diagram
