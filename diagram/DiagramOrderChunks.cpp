/*
 * Cuts the model's drawing order into runs of Entries entries, each with the union of the boxes of
 * its drawing nodes, its widest pen and whether it holds a link. update() rebuilds every chunk,
 * and resets each cached alike answer to Unknown. outside() and inside() compare one chunk's
 * mapped box with a device clip. alike() scans a chunk only when first asked and keeps the answer
 * until the next rebuild.
 */
#include "diagram/DiagramOrderChunks.h"

#include "diagram/DiagramModel.h"
#include "diagram/DiagramNodeRun.h"

#include <algorithm>
#include <limits>

namespace diagram {

void DiagramOrderChunks::update(const DiagramModel &model) {
    const auto &order = model.order();
    // Only a change in entry count is noticed here: a change that keeps the count needs
    // invalidate() first.
    if (m_valid && m_entries == order.size())
        return;
    m_chunks.clear();
    m_chunks.reserve(order.size() / Entries + 1);
    for (std::size_t first = 0; first < order.size(); first += Entries) {
        // Starts from an inverted box, so x1 > x2 afterwards marks a chunk in which nothing draws.
        Chunk c{std::numeric_limits<int>::max(),
                std::numeric_limits<int>::max(),
                std::numeric_limits<int>::min(),
                std::numeric_limits<int>::min(),
                0,
                false,
                Chunk::Alike::Unknown};
        const std::size_t last = std::min(order.size(), first + Entries);
        for (std::size_t i = first; i < last; ++i) {
            const DiagramRecord &r = model.record(order[i].id);
            // A link is flagged but not bounded, so outside() can never skip its chunk.
            if (r.isLink()) {
                c.link = true;
                continue;
            }
            const DiagramLook &look = model.look(r);
            if (!r.visible() || (!look.hasPen() && !look.hasBrush()))
                continue; // draws nothing
            c.x1 = std::min(c.x1, r.box.x);
            c.y1 = std::min(c.y1, r.box.y);
            c.x2 = std::max(c.x2, r.box.right());
            c.y2 = std::max(c.y2, r.box.bottom());
            c.pen = std::max(c.pen, look.penWidth);
        }
        m_chunks.push_back(c);
    }
    m_entries = order.size();
    m_valid = true;
}

bool DiagramOrderChunks::alike(int index, const DiagramModel &model) {
    Chunk &c = m_chunks[static_cast<std::size_t>(index)];
    if (c.alike == Chunk::Alike::Unknown) {
        const std::size_t first = static_cast<std::size_t>(index) * Entries;
        // A chunk with a link is No at once, without scanning its entries.
        const bool yes =
            !c.link && alike(model, first, std::min(model.order().size(), first + Entries));
        c.alike = yes ? Chunk::Alike::Yes : Chunk::Alike::No;
    }
    return c.alike == Chunk::Alike::Yes;
}

bool DiagramOrderChunks::alike(const DiagramModel &model, std::size_t first, std::size_t last) {
    const auto &order = model.order();
    const DiagramRecord &front = model.record(order[first].id);
    const DiagramNodeStyle look = DiagramNodeStyle::of(front, model.look(front));
    for (std::size_t i = first; i < last; ++i) {
        const DiagramRecord &r = model.record(order[i].id);
        const DiagramLook &own = model.look(r);
        // Unlike update(), this checks isCurrent, so a stale entry makes the whole chunk not
        // alike.
        if (!model.isCurrent(order[i]) || r.isLink() || !r.visible() ||
            (!own.hasPen() && !own.hasBrush()) || !(DiagramNodeStyle::of(r, own) == look))
            return false;
    }
    return true;
}

bool DiagramOrderChunks::outside(int index, const DiagramTransform &t, const QRect &clip) const {
    const Chunk &c = m_chunks[static_cast<std::size_t>(index)];
    if (c.link)
        return false;
    if (c.x1 > c.x2)
        return true; // no nodes
    // A pixel more than a node needs, against rounding.
    const double m = std::max(1.0, c.pen * t.scale) / 2 + 2;
    const QPointF a = t.map(c.x1, c.y1), b = t.map(c.x2, c.y2);
    // The right and bottom limits are one past the clip's last pixel, as x() + width().
    return b.x() + m < clip.left() || a.x() - m > clip.x() + clip.width() ||
           b.y() + m < clip.top() || a.y() - m > clip.y() + clip.height();
}

bool DiagramOrderChunks::inside(int index, const DiagramTransform &t, const QRect &clip) const {
    const Chunk &c = m_chunks[static_cast<std::size_t>(index)];
    if (c.link || c.x1 > c.x2)
        return false;
    const QPointF a = t.map(c.x1, c.y1), b = t.map(c.x2, c.y2);
    // Needs a one-pixel gap from each edge, with no allowance for the pen.
    return a.x() >= clip.left() + 1 && b.x() <= clip.x() + clip.width() - 1 &&
           a.y() >= clip.top() + 1 && b.y() <= clip.y() + clip.height() - 1;
}

} // namespace diagram
