#pragma once

#include <QFlags>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QRgb>
#include <QtGlobal>

#include <algorithm>

namespace diagram {

/// What the pointer does in the diagram: nothing, move the view, or select and move
/// selectable nodes (the initial mode).
enum class DiagramCommandMode { ViewOnly, Pan, Edit };

/// The point that stays in place when the zoom changes.
enum class DiagramZoomOrigin { Cursor, Center };

/// Per-object options; a new object has all three.
enum class DiagramOption : unsigned { Linkable = 0x1, Selectable = 0x2, ShowCaption = 0x4 };
Q_DECLARE_FLAGS(DiagramOptions, DiagramOption)

enum class DiagramKind : quint8 { Link, EllipticNode, RectangularNode };

/// Rectangle in diagram units; right() and bottom() are exclusive edges (x + w, y + h).
struct DiagramBox {
    int x = 0, y = 0, w = 0, h = 0;

    int right() const { return x + w; }
    int bottom() const { return y + h; }
    QRect toRect() const { return QRect(x, y, w, h); }
    bool operator==(const DiagramBox &o) const {
        return x == o.x && y == o.y && w == o.w && h == o.h;
    }
    bool operator!=(const DiagramBox &o) const { return !(*this == o); }
};

/// Accumulates the smallest box that holds every added box or point.
class DiagramBoxUnion {
public:
    void add(const DiagramBox &b) {
        if (m_empty) {
            m_x1 = b.x, m_y1 = b.y, m_x2 = b.right(), m_y2 = b.bottom();
            m_empty = false;
            return;
        }
        m_x1 = std::min(m_x1, b.x);
        m_y1 = std::min(m_y1, b.y);
        m_x2 = std::max(m_x2, b.right());
        m_y2 = std::max(m_y2, b.bottom());
    }
    bool isEmpty() const { return m_empty; }
    /// (0, 0, 0, 0) when nothing was added.
    DiagramBox box() const {
        return m_empty ? DiagramBox{} : DiagramBox{m_x1, m_y1, m_x2 - m_x1, m_y2 - m_y1};
    }

private:
    bool m_empty = true;
    int m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
};

/// How an object is drawn: its pen and brush. Colours are ARGB. The objects of a diagram share
/// a few looks, kept once in the diagram's table of looks.
struct DiagramLook {
    QRgb penColor = 0xff000000;
    QRgb brushColor = 0xffffffff;
    quint16 penWidth = 1;
    quint8 penStyle = Qt::SolidLine;
    quint8 brushStyle = Qt::SolidPattern;

    bool hasPen() const { return penStyle != Qt::NoPen; }
    bool hasBrush() const { return brushStyle != Qt::NoBrush; }
    bool operator==(const DiagramLook &o) const {
        return penColor == o.penColor && brushColor == o.brushColor && penWidth == o.penWidth &&
               penStyle == o.penStyle && brushStyle == o.brushStyle;
    }
    bool operator!=(const DiagramLook &o) const { return !(*this == o); }
};

/// The per-object data the diagram keeps in one array: what drawing, hit-testing and bounds
/// need. The look is a position in the diagram's table of looks (DiagramModel::look).
struct DiagramRecord {
    enum Flag : quint8 {
        Visible = 0x01,
        Selected = 0x02,
        Linkable = 0x04,
        Selectable = 0x08,
        ShowCaption = 0x10,
    };
    static constexpr int OptionShift = 2; // DiagramOption bits sit above Visible and Selected

    DiagramBox box; // nodes only; a link's box comes from its points
    int tag = 0;
    quint32 z = 0;    // larger is nearer the front
    quint16 look = 0; // 0 is the default look
    DiagramKind kind = DiagramKind::EllipticNode;
    quint8 flags = Visible | Linkable | Selectable | ShowCaption;

    bool isLink() const { return kind == DiagramKind::Link; }
    bool visible() const { return flags & Visible; }
};
static_assert(sizeof(DiagramRecord) == 28, "a track has a record per point: keep it small");

/// Diagram units to device units: device = diagram * scale + offset.
struct DiagramTransform {
    double scale = 1;
    double dx = 0, dy = 0;

    QPointF map(double x, double y) const { return {x * scale + dx, y * scale + dy}; }
    QPointF unmap(const QPointF &p) const { return {(p.x() - dx) / scale, (p.y() - dy) / scale}; }
    QRectF map(const DiagramBox &b) const {
        return {b.x * scale + dx, b.y * scale + dy, b.w * scale, b.h * scale};
    }
};

} // namespace diagram

Q_DECLARE_OPERATORS_FOR_FLAGS(diagram::DiagramOptions)
