#pragma once

#include "diagram/DiagramNodeCover.h"
#include "diagram/DiagramOpaqueMask.h"
#include "diagram/DiagramTypes.h"

#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QRectF>

#include <functional>
#include <memory>
#include <vector>

namespace diagram {

class DiagramLineRaster;

/// What a node looks like when drawn: nodes with equal looks differ only in place.
struct DiagramNodeStyle {
    DiagramKind kind;
    QRgb pen, brush;
    quint16 penWidth;
    quint8 penStyle, brushStyle;
    int w, h;
    /// The look of a node's record: its colours only where its pen and brush show.
    static DiagramNodeStyle of(const DiagramRecord &r, const DiagramLook &look) {
        return {r.kind,
                look.hasPen() ? look.penColor : 0,
                look.hasBrush() ? look.brushColor : 0,
                look.penWidth,
                look.penStyle,
                look.brushStyle,
                r.box.w,
                r.box.h};
    }
    bool operator==(const DiagramNodeStyle &o) const {
        return kind == o.kind && pen == o.pen && brush == o.brush && penWidth == o.penWidth &&
               penStyle == o.penStyle && brushStyle == o.brushStyle && w == o.w && h == o.h;
    }
};

/// Collects the nodes drawn one after another, with no link between them, and draws them
/// back to front when the run ends. Before that it goes over them front to back and leaves
/// out every node whose pixels the opaque parts of nodes in front of it all paint over, so
/// that the picture stays exactly the same: a deep zoom into a dense track then no longer
/// fills thousands of discs larger than the view on top of each other.
class DiagramNodeRun {
public:
    enum class Shape { Dot, Square, Full };

    DiagramNodeRun(QPainter &painter, const QRect &clip, double scale);
    /// On by default; painters that do not paint device pixels one to one never cull.
    void setCulling(bool on) { m_culling = on; }
    /// Draws filled circles of one opaque colour as one union through the line raster where the
    /// painter allows: many discs, fast, the same up to anti-aliasing.
    void setRasterDiscs(bool on) { m_rasterDiscs = on; }

    /// Starts nodes of a new look whose device rectangle is `device`; returns how they are drawn.
    Shape startStyle(const DiagramNodeStyle &style, const QRectF &device);
    void addDot(const QPoint &pixel);
    void addSquare(const QRectF &device);
    void addFull(const QRectF &device);

    /// Draws and forgets what was added; returns how many nodes it left out. A raster `behind`
    /// (a line just behind the nodes) is painted first, in `behindColor`; where discs that go
    /// to the raster right in front of it cover pixels fully, it is spared working them out.
    /// `finishBehind` is called with the raster of the discs in front (or null) before `behind`
    /// is painted.
    int draw(DiagramLineRaster *behind = nullptr, const QColor &behindColor = {},
             const std::function<void(DiagramLineRaster *front)> &finishBehind = {});

private:
    struct Look {
        DiagramNodeStyle style;
        Shape shape;
        double penPixels;
        DiagramNodeCover cover;
    };
    struct Batch {
        int look;
        Shape shape;
        int first, count;
    };

    void add(Shape shape);
    void applyLook(const Look &look);
    bool cullingWorks() const;
    bool rasterable(const Look &look) const;
    bool rasterCheaperThanCulling() const;
    bool rasterDiscs(const Batch &b) const;
    std::unique_ptr<DiagramLineRaster> discRaster(const Batch &b) const;
    int cull();

    QPainter &m_painter;
    QRect m_clip;
    double m_scale;
    bool m_culling = true;
    bool m_rasterDiscs = false;
    std::vector<Look> m_looks;
    std::vector<Batch> m_batches;
    std::vector<QPoint> m_dots;
    std::vector<QRectF> m_rects; // squares and full nodes
    std::vector<char> m_hidden;  // for full nodes
    DiagramOpaqueMask m_opaque;
};

} // namespace diagram
