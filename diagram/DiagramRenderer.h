#pragma once

#include "diagram/DiagramLineRaster.h"
#include "diagram/DiagramModel.h"
#include "diagram/DiagramNodeRun.h"
#include "diagram/DiagramOrderChunks.h"
#include "diagram/DiagramPixelMask.h"
#include "diagram/DiagramTypes.h"

#include <QColor>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QRectF>

#include <memory>
#include <vector>

namespace diagram {

class ChunkTrace;
class DiagramPolyline;
class PolylineWriter;

/// Draws the visible objects of a model, back to front, into the part `clip` (device units)
/// of a painter. Draws only what reaches pixels: objects and line chunks outside the clip are
/// skipped, line vertices that stay in the pixel of the previous one are dropped, and nodes
/// that repeat the look and pixel of one already drawn are drawn once.
class DiagramRenderer {
public:
    DiagramRenderer(const DiagramModel &model, const DiagramTransform &transform, QPainter &painter,
                    const QRect &clip, DiagramPixelMask &mask);
    ~DiagramRenderer();
    void draw();

    /// Grid lines every 8 diagram units, or a power-of-two multiple so they stay 8 pixels apart.
    static void drawGrid(QPainter &painter, const DiagramTransform &transform, const QRect &clip,
                         const QColor &background);

    /// Lines with more vertices in view than this (or wide ones with fewer) are drawn through a
    /// coverage raster, or stroked in pieces where the painter is not a raster one: much faster,
    /// and the same pixels up to anti-aliasing.
    static constexpr int DefaultLongLineLimit = 2048;
    void setLongLineLimit(int vertices) { m_longLineLimit = vertices; }
    /// Leaves out nodes that nodes in front of them paint over (on by default).
    void setNodeCulling(bool on) { m_nodes.setCulling(on); }
    /// Chunks of the model's drawing order to pass over where they lie outside the clip;
    /// brought up to date when drawing.
    void setOrderChunks(DiagramOrderChunks *chunks) { m_chunks = chunks; }

    /// The links that draw() put through the raster. Handed to the renderer of a part of the
    /// same view, they make that part come out as the whole view did.
    const std::vector<quint32> &rasteredLinks() const { return m_rasteredLinks; }
    void keepRasteredLinks(const std::vector<quint32> &links) { m_keptRasteredLinks = &links; }

private:
    using Shape = DiagramNodeRun::Shape;
    using NodeStyle = DiagramNodeStyle;

    using OrderEntry = DiagramModel::OrderEntry;

    void drawNode(const DiagramRecord &r);
    void drawAlikeNodes(const OrderEntry *first, const OrderEntry *end, bool inside);
    template <Shape S>
    void addAlike(const OrderEntry *first, const OrderEntry *end, bool inside, double reach);
    double nodeReach(const DiagramRecord &r) const;
    bool reachesClip(const QRectF &device, double reach) const;
    void useLookOf(const DiagramRecord &r, const QRectF &device);
    bool hasCurrentLook(const DiagramRecord &r) const;
    void startStyle(const NodeStyle &style, const QRectF &device);
    void flush();
    enum class Choice { Decide, Raster, Stroke };
    void drawLink(quint32 id, const DiagramRecord &r, const DiagramPolyline &line);
    Choice keptChoice(quint32 id) const;
    bool chunkReaches(const DiagramPolyline &line, int chunk, const QRectF &guard) const;
    int traceLine(const DiagramPolyline &line, const QRectF &guard, ChunkTrace &trace, int from,
                  int enough, DiagramLineRaster *front = nullptr, double reach = 0) const;
    void strokeLine(const DiagramPolyline &line, const QRectF &guard, PolylineWriter &writer) const;
    /// The chunks of a rastered line still to be traced, from `next` on.
    struct RestOfTrace {
        const DiagramPolyline *line = nullptr;
        QRectF guard;
        int next = 0;
    };
    void raster(quint32 id, std::unique_ptr<ChunkTrace> trace, double width, const QColor &color,
                const RestOfTrace &rest);
    void finishLine(DiagramLineRaster *front);
    void drawHandles();
    double penPixels(const DiagramRecord &r) const;

    const DiagramModel &m_model;
    DiagramTransform m_t;
    QPainter &m_painter;
    QRect m_clip;
    DiagramPixelMask &m_mask;
    DiagramOrderChunks *m_chunks = nullptr;

    int m_longLineLimit = DefaultLongLineLimit;
    std::vector<quint32> m_rasteredLinks;
    const std::vector<quint32> *m_keptRasteredLinks = nullptr;
    bool m_haveStyle = false;
    NodeStyle m_style{};
    Shape m_shape = Shape::Full;
    DiagramNodeRun m_nodes;
    // A rastered line waits to be painted until the nodes in front of it are known.
    std::unique_ptr<DiagramLineRaster> m_line;
    std::unique_ptr<ChunkTrace> m_lineTrace;
    RestOfTrace m_restOfTrace;
    QColor m_lineColor;
};

} // namespace diagram
