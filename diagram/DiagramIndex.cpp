/*
 * Builds the grid that forCandidates walks, leaving links out of it. build bounds all nodes, picks
 * a cell from the node count and their mean extent, then calls layOut, doubling the cell until the
 * grid has at most MaxCells cells and at most MaxLarge nodes exceed a cell. layOut files each node
 * that fits a cell under its centre cell by a counting sort. It counts into m_cellStart shifted by
 * one, turns the counts into start offsets by prefix sums, fills m_items, and then shifts the
 * starts back.
 */
#include "diagram/DiagramIndex.h"

namespace diagram {

namespace {

constexpr std::size_t MaxCells = std::size_t(1) << 22;
constexpr std::size_t MaxLarge = 64; // beyond this many oversized nodes the cells grow

} // namespace

void DiagramIndex::clear() {
    m_cols = m_rows = 0;
    m_cellStart.clear();
    m_items.clear();
    m_large.clear();
}

void DiagramIndex::build(const platform::LargeVector<DiagramRecord> &records) {
    clear();
    DiagramBoxUnion all;
    std::size_t nodes = 0;
    double extent = 0;
    for (const DiagramRecord &r : records) {
        if (r.isLink())
            continue;
        all.add(r.box);
        extent += std::max(r.box.w, r.box.h);
        ++nodes;
    }
    if (nodes == 0)
        return;
    const DiagramBox b = all.box();
    m_x0 = b.x;
    m_y0 = b.y;
    // A width or height of at least 1 keeps the area positive for a single node or nodes on a
    // line.
    const double w = std::max(1, b.w), h = std::max(1, b.h);
    // About one node per cell, but no smaller than the mean node.
    double cell = std::max(
        {std::sqrt(w * h / double(std::min(nodes, MaxCells))), extent / double(nodes), 1.0});
    // Example: 10000 nodes over 1000 x 1000 with mean extent 5 give cell = sqrt(100) = 10, a 101 x
    // 101 grid.
    while (true) {
        m_cols = static_cast<int>(w / cell) + 1;
        m_rows = static_cast<int>(h / cell) + 1;
        if (std::size_t(m_cols) * std::size_t(m_rows) <= MaxCells && layOut(records, cell))
            return;
        // Doubling quarters the cell count and lets more nodes fit one cell, so the loop ends once
        // the grid is coarse enough.
        cell *= 2;
    }
}

bool DiagramIndex::layOut(const platform::LargeVector<DiagramRecord> &records, double cell) {
    m_cell = cell;
    m_large.clear();
    const std::size_t cells = std::size_t(m_cols) * std::size_t(m_rows);
    m_cellStart.assign(cells + 1, 0);
    auto centreCell = [this](const DiagramBox &b) {
        const int c = std::clamp(cellOf(b.x + b.w / 2.0, m_x0), 0, m_cols - 1);
        const int r = std::clamp(cellOf(b.y + b.h / 2.0, m_y0), 0, m_rows - 1);
        return std::size_t(r) * std::size_t(m_cols) + std::size_t(c);
    };
    for (quint32 id = 0; id < records.size(); ++id) {
        const DiagramRecord &r = records[id];
        if (r.isLink())
            continue;
        // Such a node's centre may lie more than half a cell from a point it holds, so the
        // four-cell lookup could miss it.
        if (r.box.w > cell || r.box.h > cell) {
            m_large.push_back(id);
            if (m_large.size() > MaxLarge)
                return false;
            continue;
        }
        // The count goes into slot c + 1 so that the prefix sum below leaves the start of cell c
        // in m_cellStart[c].
        ++m_cellStart[centreCell(r.box) + 1];
    }
    for (std::size_t i = 1; i <= cells; ++i)
        m_cellStart[i] += m_cellStart[i - 1];
    m_items.resize(m_cellStart[cells]);
    // m_cellStart[c] serves as the fill cursor of cell c and so ends where cell c + 1 starts:
    // shifting it by one puts it back.
    for (quint32 id = 0; id < records.size(); ++id) {
        const DiagramRecord &r = records[id];
        if (!r.isLink() && r.box.w <= cell && r.box.h <= cell)
            m_items[m_cellStart[centreCell(r.box)]++] = id;
    }
    std::copy_backward(m_cellStart.begin(), m_cellStart.end() - 1, m_cellStart.end());
    m_cellStart[0] = 0;
    return true;
}

} // namespace diagram
