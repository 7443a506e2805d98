#pragma once

#include "diagram/DiagramPolyline.h"
#include "diagram/DiagramPool.h"
#include "diagram/DiagramTypes.h"

#include <QColor>
#include <QPoint>
#include <QRect>

namespace diagram {

class Diagram;
class DiagramModel;

/// Handed to object constructors by the diagram, which alone creates objects
/// (Diagram::create<T>()). A subclass passes it on to its base.
class DiagramObjectInit {
    friend class DiagramModel;
    DiagramObjectInit(DiagramModel *model, quint32 id) : m_model(model), m_id(id) {}

public:
    DiagramModel *model() const { return m_model; }
    quint32 id() const { return m_id; }

private:
    DiagramModel *m_model;
    quint32 m_id;
};

/// An object of a diagram. The diagram owns it and frees it in Diagram::clear(). Its drawing
/// data live in the diagram's arrays; the object itself is small, so subclasses can add
/// their own fields. Setters repaint the object (once per endUpdate() inside an update).
class DiagramObject {
public:
    virtual ~DiagramObject();
    DiagramObject(const DiagramObject &) = delete;
    DiagramObject &operator=(const DiagramObject &) = delete;

    Diagram *diagram() const;
    DiagramKind kind() const;
    bool isLink() const { return kind() == DiagramKind::Link; }
    bool isNode() const { return !isLink(); }

    /// Invisible objects are not drawn and not found under the pointer; they still count in
    /// the graph bounds. Default true.
    bool visible() const;
    void setVisible(bool visible);
    /// Selected nodes show eight handles. Default false.
    bool selected() const;
    void setSelected(bool selected);
    DiagramOptions options() const;
    void setOptions(DiagramOptions options);
    void setOption(DiagramOption option, bool on);
    /// Free for the program. Default 0.
    int tag() const;
    void setTag(int tag);

    /// The outline (of a node) or the line (of a link). Width in diagram units, drawn at
    /// least one device pixel wide. Default black, 1, Qt::SolidLine; Qt::NoPen draws none.
    QColor penColor() const;
    void setPenColor(const QColor &color);
    int penWidth() const;
    void setPenWidth(int width);
    Qt::PenStyle penStyle() const;
    void setPenStyle(Qt::PenStyle style);
    /// The fill of a node. Default white, Qt::SolidPattern; Qt::NoBrush fills nothing.
    /// A link keeps its brush but does not draw it.
    QColor brushColor() const;
    void setBrushColor(const QColor &color);
    Qt::BrushStyle brushStyle() const;
    void setBrushStyle(Qt::BrushStyle style);

    /// The pen and the brush at once, as the five setters above would leave them: for many
    /// objects given the same look.
    const DiagramLook &look() const;
    void setLook(const DiagramLook &look);

    /// Puts the object in front of all others (last in Diagram::object()).
    void bringToFront();

    /// In diagram units: a node's rectangle, the box of a link's points.
    QRect bounds() const;

protected:
    DiagramObject(const DiagramObjectInit &init, DiagramKind kind);
    DiagramModel *model() const { return DiagramSegment::modelOf(this); }
    quint32 id() const { return m_id; }

private:
    friend class DiagramModel;
    quint32 m_id;
};

/// A polyline through points in diagram units; plain line ends.
class DiagramLink : public DiagramObject {
public:
    explicit DiagramLink(const DiagramObjectInit &init);

    void reservePoints(int n);
    void addPoint(const QPoint &point);
    int pointCount() const;
    QPoint point(int index) const;
    void setPoint(int index, const QPoint &point);
    const DiagramPolyline &polyline() const { return m_line; }

private:
    DiagramPolyline m_line;
};

/// A node: a shape inside a rectangle in diagram units. A new node lies at (0, 0), 16 x 16.
/// Widths and heights below the diagram's minNodeSize() are raised to it.
class DiagramNode : public DiagramObject {
public:
    int left() const;
    int top() const;
    int width() const;
    int height() const;
    void setLeft(int left);
    void setTop(int top);
    void setWidth(int width);
    void setHeight(int height);
    void setBounds(int left, int top, int width, int height);

protected:
    DiagramNode(const DiagramObjectInit &init, DiagramKind kind);

private:
    void setBoxField(int DiagramBox::*field, int value);
};

/// A node drawn as the ellipse inside its rectangle; only the ellipse is found under the pointer.
class EllipticNode : public DiagramNode {
public:
    explicit EllipticNode(const DiagramObjectInit &init);
};

class RectangularNode : public DiagramNode {
public:
    explicit RectangularNode(const DiagramObjectInit &init);
};

} // namespace diagram
