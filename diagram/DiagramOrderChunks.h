#pragma once

#include "diagram/DiagramTypes.h"

#include <QRect>

#include <vector>

namespace diagram {

class DiagramModel;

/// The drawing order cut into chunks of consecutive entries, each with the box that holds
/// its nodes that draw something, so that a drawing can pass over the chunks lying wholly outside
/// its clip instead of looking at every node: the points of a track come in order along it, so a
/// chunk covers a small stretch. Rebuilt as a whole when asked after a change.
class DiagramOrderChunks {
public:
    static constexpr int Entries = 256;

    /// The model changed: rebuild before the next use.
    void invalidate() { m_valid = false; }
    /// Brings the chunks up to date with the model's drawing order.
    void update(const DiagramModel &model);

    int count() const { return static_cast<int>(m_chunks.size()); }
    /// Whether no node of chunk c reaches into `clip` (device units) under `t`. A node reaches
    /// as far as half its pen beyond its box, and at least one pixel.
    bool outside(int c, const DiagramTransform &t, const QRect &clip) const;
    /// Whether every box of chunk c lies inside `clip` under `t`, a pixel from its edges.
    bool inside(int c, const DiagramTransform &t, const QRect &clip) const;
    /// Whether every entry of chunk c is a current, visible node that draws something, all
    /// with the look of the first: a drawing then needs to look at the look only once. Found
    /// out when first asked, as most chunks of a deep zoom are never drawn.
    bool alike(int c, const DiagramModel &model);

private:
    struct Chunk {
        int x1, y1, x2, y2; // the union of the boxes of the nodes that draw
        quint16 pen;        // the widest pen
        bool link;          // holds a link, which it does not bound
        enum class Alike : quint8 { Unknown, Yes, No } alike;
    };
    static bool alike(const DiagramModel &model, std::size_t first, std::size_t last);
    std::vector<Chunk> m_chunks;
    std::size_t m_entries = 0;
    bool m_valid = false;
};

} // namespace diagram
