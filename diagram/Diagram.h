#pragma once

#include "diagram/DiagramModel.h"
#include "diagram/DiagramObjects.h"
#include "diagram/DiagramOrderChunks.h"
#include "diagram/DiagramPixelMask.h"
#include "diagram/DiagramTypes.h"

#include <QColor>
#include <QPointF>
#include <QRect>
#include <QWidget>

class QPainter;

namespace diagram {

/// A zoomable diagram of links (polylines) and elliptic or rectangular nodes, built for a
/// million objects: their data live in arrays, drawing skips what does not reach pixels, and
/// the node under the pointer is found through a grid index.
///
/// Diagram coordinates are integers; x grows to the right and y downwards. A point p of the
/// diagram appears at (p - viewOrigin) * zoom / 100 in the widget. Rectangles are QRects in
/// diagram units whose far edges are x() + width() and y() + height() (one past
/// QRect::right() and QRect::bottom()).
class Diagram : public QWidget, private DiagramModelObserver {
    Q_OBJECT

public:
    static constexpr int MinZoom = 1;
    static constexpr int MaxZoom = 10000;

    explicit Diagram(QWidget *parent = nullptr);
    ~Diagram() override;

    /// Creates an object of class T (DiagramLink, EllipticNode, RectangularNode or a subclass
    /// with a constructor taking `const DiagramObjectInit &` first) in front of all others.
    template <class T, class... Args> T *create(Args &&...args) {
        return m_model.create<T>(std::forward<Args>(args)...);
    }
    /// Makes room for this many objects at once (a track knows its point count).
    void reserve(int objects);
    /// Room for `count` more objects of class T, made ready while they are created.
    template <class T> void reserveObjects(int count) { m_model.reserveObjects<T>(count); }
    /// What the objects of a class share, one T per diagram (DiagramModel::shared).
    template <class T> T &shared() { return m_model.shared<T>(); }
    /// Frees every object. Zoom, view, grid and mode stay.
    void clear();

    int objectCount() const;
    /// The objects by position in drawing order, back (0) to front; a new object comes last.
    DiagramObject *object(int index) const;
    /// The front-most visible object under a widget position, or none.
    DiagramObject *objectAt(const QPointF &pos) const;

    /// Nestable; changes inside repaint once, when the outermost endUpdate() runs.
    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return m_updateCount > 0; }

    /// Percent, 100 = one pixel per diagram unit, within lowestZoom() ... MaxZoom. Setting it
    /// keeps the centre of the view in place.
    double zoom() const { return m_zoom; }
    void setZoom(double percent);
    /// zoom() + delta about the pointer or the centre of the view.
    void changeZoomBy(int delta, DiagramZoomOrigin origin);
    /// Sets the zoom keeping the diagram point under the widget position `fixed` in place.
    void setZoomAt(double percent, const QPointF &fixed);
    /// MinZoom, or less for a graph that MinZoom cannot show whole: then the zoom that shows
    /// it at half the view's size.
    double lowestZoom() const;
    /// The largest whole percent that shows graphBounds() whole, with the graph centred in the
    /// view; a graph too large for MinZoom gets the fraction of a percent that fits it.
    void zoomGraph();
    /// Scrolls the view, at its zoom, so that this diagram point sits at the top-left corner.
    void scrollTo(const QPointF &diagramPoint);
    /// Scrolls the view, at its zoom, so that this diagram point sits at its centre.
    void centerOn(const QPointF &diagramPoint);

    /// The rectangle that holds every object, visible or not; (0, 0, 0, 0) when empty.
    QRect graphBounds() const;
    /// The part of the diagram the widget shows.
    QRect visibleBounds() const;
    QPointF mapToDiagram(const QPointF &widgetPos) const;
    QPointF mapFromDiagram(const QPointF &diagramPos) const;

    bool showGrid() const { return m_showGrid; }
    void setShowGrid(bool show);
    /// Smallest width and height given to a node, in diagram units. Default 16; applies to
    /// later size changes.
    int minNodeSize() const { return m_model.minNodeSize(); }
    void setMinNodeSize(int size) { m_model.setMinNodeSize(size); }
    /// Default Edit: dragging moves selectable nodes; Pan: dragging moves the view.
    DiagramCommandMode commandMode() const { return m_mode; }
    void setCommandMode(DiagramCommandMode mode);
    /// Default white.
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);

    /// Draws the whole graph, at the current zoom, on the background colour into a BMP file.
    /// Large graphs are scaled down to at most 8192 pixels a side. Throws platform::Exception
    /// when the file cannot be written.
    void saveAsBitmap(const QString &fileName) const;
    /// Draws the whole graph into `target` (painter units), scaled to fit with its proportions
    /// kept and centred; paints no background.
    void drawGraph(QPainter &painter, const QRect &target) const;

    /// Lines with more vertices in view than this, or wide lines with fewer, are drawn through a
    /// coverage raster (stroked in pieces when printing), which is much faster and the same up
    /// to anti-aliasing; 0 or less strokes every line whole.
    int longLineLimit() const { return m_longLineLimit; }
    void setLongLineLimit(int vertices);
    /// Nodes that nodes in front of them paint over are left out; the picture is the same.
    bool nodeCulling() const { return m_nodeCulling; }
    void setNodeCulling(bool on);

    QSize sizeHint() const override { return {400, 300}; }

signals:
    /// The pointer came over an object / left it. Not sent while an update runs.
    void objectMouseEnter(diagram::Diagram *graph, diagram::DiagramObject *object);
    void objectMouseLeave(diagram::Diagram *graph, diagram::DiagramObject *object);
    /// The diagram lost the input focus to another control of the program.
    void focusExit();
    void clicked();
    void doubleClicked();
    /// One wheel notch; a handler sets *handled to keep the event from the parent widgets.
    /// During these signals changeZoomBy(..., Cursor) zooms about the wheel's position.
    void mouseWheelDown(const QPoint &globalPos, bool *handled);
    void mouseWheelUp(const QPoint &globalPos, bool *handled);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    enum class Drag { None, View, Node };

    void diagramChanged(quint32 id, Change change, const DiagramBox &before) override;
    void repaintAll();
    void repaintArea(const QRect &area);
    QRect deviceRect(const DiagramRecord &r, const DiagramBox &box) const;
    double scale() const { return m_zoom / 100.0; }
    double fittingZoom() const;
    DiagramTransform viewTransform() const;
    QPointF cursorPosition() const;
    void setHover(DiagramObject *object);
    void clearSelection();
    void startEditDrag(const QPointF &pos);

    DiagramModel m_model;
    double m_zoom = 100;
    double m_originX = 0, m_originY = 0; // diagram point at the widget's top-left corner
    bool m_showGrid = false;
    DiagramCommandMode m_mode = DiagramCommandMode::Edit;
    QColor m_background = Qt::white;

    int m_updateCount = 0;
    bool m_changedInUpdate = false;
    bool m_fullRepaintPending = false;
    int m_areaRepaints = 0;

    DiagramObject *m_hover = nullptr;
    int m_wheelDelta = 0;
    bool m_inWheel = false;
    QPointF m_wheelPos;

    Drag m_drag = Drag::None;
    QPointF m_dragStart;
    DiagramNode *m_dragNode = nullptr;
    QRect m_dragNodeStart;

    int m_longLineLimit;
    bool m_nodeCulling = true;
    std::vector<quint32> m_rasteredLinks; // at the last paint of the whole view
    mutable DiagramPixelMask m_mask;
    mutable DiagramOrderChunks m_chunks;
};

/// `zoom` lowered by its `divisor`-th part in whole percents (zoom - zoom div divisor); a zoom
/// under one percent, which whole percents cannot lower, loses its exact part.
double lowerZoom(double zoom, int divisor);

} // namespace diagram
