/*
 * Shows a diagram model that the widget owns, with zoom, panning, hover and node editing. The
 * model reports each change through diagramChanged, which turns it into a whole or partial
 * repaint. Repaints are merged: nested beginUpdate/endUpdate calls defer them, a pending full
 * repaint absorbs area repaints, and more than 64 area repaints before a paint become one full
 * repaint. The view is an origin, the diagram point at the widget's top-left, plus a zoom percent
 * whose scale() maps diagram units to pixels. paintEvent, drawGraph and saveAsBitmap all draw
 * through DiagramRenderer, sharing the order chunks that every model change invalidates.
 */
#include "diagram/Diagram.h"

#include "diagram/DiagramRenderer.h"
#include "platform/Errors.h"
#include "platform/TextFile.h"

#include <QBuffer>
#include <QCursor>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace diagram {

namespace {

// angleDelta units in one wheel notch.
constexpr int WheelNotch = 120;
constexpr int AreaRepaintLimit = 64; // beyond this many areas one full repaint is cheaper
constexpr int BitmapMaxSide = 8192;
// Limits for saveAsBitmap: each side at most 8192 px and at most 64 Mi pixels in all.
constexpr double BitmapMaxPixels = 64.0 * 1024 * 1024;
constexpr double FitTolerance = 1e-9; // percent: a fit this close to a whole percent is that one

} // namespace

Diagram::Diagram(QWidget *parent)
    : QWidget(parent), m_model(this, this), m_longLineLimit(DiagramRenderer::DefaultLongLineLimit) {
    // Opaque because paintEvent fills the whole clip with the background, so Qt need not erase it
    // first. Mouse tracking lets hover follow the pointer with no button held.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Diagram"));
}

Diagram::~Diagram() = default;

void Diagram::reserve(int objects) {
    m_model.reserve(objects);
}

void Diagram::clear() {
    m_model.clear();
}

int Diagram::objectCount() const {
    return m_model.count();
}

DiagramObject *Diagram::object(int index) const {
    return m_model.objectInOrder(index);
}

DiagramObject *Diagram::objectAt(const QPointF &pos) const {
    const QPointF d = mapToDiagram(pos);
    // The hit tolerance is 1/scale diagram units, which is one widget pixel at any zoom.
    return m_model.hitTest(d.x(), d.y(), 1.0 / scale());
}

// --- updates and repainting ----------------------------------------------------------------

void Diagram::beginUpdate() {
    ++m_updateCount;
}

void Diagram::endUpdate() {
    // An endUpdate with no matching begin is ignored. Only the outermost one repaints, and only if
    // something changed inside the batch.
    if (m_updateCount == 0 || --m_updateCount > 0)
        return;
    if (m_changedInUpdate) {
        m_changedInUpdate = false;
        repaintAll();
    }
}

void Diagram::repaintAll() {
    if (m_updateCount > 0) {
        m_changedInUpdate = true;
        return;
    }
    // The flag keeps repeated requests to a single update() call; paintEvent clears it.
    if (!m_fullRepaintPending) {
        m_fullRepaintPending = true;
        update();
    }
}

void Diagram::repaintArea(const QRect &area) {
    if (m_updateCount > 0) {
        m_changedInUpdate = true;
        return;
    }
    if (m_fullRepaintPending)
        return;
    // This count is reset by paintEvent, so the 65th area repaint between two paints turns into
    // one full repaint. Areas wholly outside the widget are dropped.
    if (++m_areaRepaints > AreaRepaintLimit) {
        repaintAll();
        return;
    }
    const QRect visible = area & rect();
    if (!visible.isEmpty())
        update(visible);
}

QRect Diagram::deviceRect(const DiagramRecord &r, const DiagramBox &box) const {
    // Room for the outline, the anti-aliased edge and the selection handles.
    const double margin = std::max(1.0, m_model.look(r).penWidth * scale()) / 2 + 5;
    const QRectF d = viewTransform().map(box).adjusted(-margin, -margin, margin, margin);
    // An empty rect means the object lies wholly off the widget, and repaintArea then does
    // nothing.
    if (d.right() < 0 || d.bottom() < 0 || d.left() > width() || d.top() > height())
        return {};
    return d.toAlignedRect();
}

void Diagram::diagramChanged(quint32 id, Change change, const DiagramBox &before) {
    // Every change invalidates the order chunks the renderer uses. Cleared also drops the hover
    // and drag pointers, because their objects are gone.
    m_chunks.invalidate();
    switch (change) {
    case Change::Cleared:
        m_hover = nullptr;
        m_dragNode = nullptr;
        m_drag = Drag::None;
        repaintAll();
        return;
    case Change::Points:
        repaintAll();
        return;
    default:
        break;
    }
    const DiagramRecord &r = m_model.record(id);
    if (r.isLink()) {
        repaintAll();
        return;
    }
    if (m_updateCount > 0 || m_fullRepaintPending) {
        // An empty area is enough here: inside a batch it only marks the change, and with a full
        // repaint pending it is ignored. This skips computing device rects.
        repaintArea({});
        return;
    }
    // The union of the old and new boxes redraws both the area the object left and the area it now
    // covers.
    repaintArea(deviceRect(r, r.box) | deviceRect(r, before));
}

void Diagram::paintEvent(QPaintEvent *event) {
    // Reset before drawing, so any repaint requested during the draw is queued again.
    m_fullRepaintPending = false;
    m_areaRepaints = 0;
    const QRect clip = event->rect();
    QPainter painter(this);
    painter.fillRect(clip, m_background);
    if (m_showGrid)
        DiagramRenderer::drawGrid(painter, viewTransform(), clip, m_background);
    DiagramRenderer renderer(m_model, viewTransform(), painter, clip, m_mask);
    renderer.setLongLineLimit(m_longLineLimit);
    renderer.setNodeCulling(m_nodeCulling);
    renderer.setOrderChunks(&m_chunks);
    // Rastered links are kept from a full paint and reused by partial paints; a full paint
    // replaces them.
    const bool whole = clip.contains(rect());
    if (!whole)
        renderer.keepRasteredLinks(m_rasteredLinks);
    renderer.draw();
    if (whole)
        m_rasteredLinks = renderer.rasteredLinks();
}

void Diagram::setLongLineLimit(int vertices) {
    // Zero or a negative count means no limit.
    m_longLineLimit = vertices > 0 ? vertices : std::numeric_limits<int>::max();
    repaintAll();
}

void Diagram::setNodeCulling(bool on) {
    m_nodeCulling = on;
    repaintAll();
}

// --- view ------------------------------------------------------------------------------------

DiagramTransform Diagram::viewTransform() const {
    DiagramTransform t;
    t.scale = scale();
    t.dx = -m_originX * t.scale;
    t.dy = -m_originY * t.scale;
    return t;
}

QPointF Diagram::mapToDiagram(const QPointF &widgetPos) const {
    return {m_originX + widgetPos.x() / scale(), m_originY + widgetPos.y() / scale()};
}

QPointF Diagram::mapFromDiagram(const QPointF &diagramPos) const {
    return {(diagramPos.x() - m_originX) * scale(), (diagramPos.y() - m_originY) * scale()};
}

// Keeps the diagram point under `fixed` at the same place on screen. Example: origin 0, scale
// going from 1 to 2, fixed x = 100 gives d = 100 and a new origin of 100 − 50 = 50; then (100 −
// 50)·2 = 100, so the point has not moved.
void Diagram::setZoomAt(double percent, const QPointF &fixed) {
    percent = std::clamp(percent, lowestZoom(), double(MaxZoom));
    if (percent == m_zoom)
        return;
    const QPointF d = mapToDiagram(fixed);
    m_zoom = percent;
    m_originX = d.x() - fixed.x() / scale();
    m_originY = d.y() - fixed.y() / scale();
    repaintAll();
}

void Diagram::setZoom(double percent) {
    setZoomAt(percent, QRectF(rect()).center());
}

QPointF Diagram::cursorPosition() const {
    // While wheel signals are being sent, zooming uses the event's position instead of the live
    // cursor.
    return m_inWheel ? m_wheelPos : QPointF(mapFromGlobal(QCursor::pos()));
}

void Diagram::changeZoomBy(int delta, DiagramZoomOrigin origin) {
    const QPointF fixed =
        origin == DiagramZoomOrigin::Cursor ? cursorPosition() : QRectF(rect()).center();
    // The delta is in percentage points, and setZoomAt clamps the result.
    setZoomAt(m_zoom + delta, fixed);
}

/// The zoom, in percent, at which graphBounds() just fills the view; infinite when any zoom
/// shows it whole (an empty graph or view).
double Diagram::fittingZoom() const {
    const DiagramBox b = m_model.graphBounds();
    double fit = std::numeric_limits<double>::infinity();
    if (width() <= 0 || height() <= 0)
        return fit;
    if (b.w > 0)
        fit = double(width()) / b.w;
    if (b.h > 0)
        fit = std::min(fit, double(height()) / b.h);
    return fit * 100;
}

double Diagram::lowestZoom() const {
    const double fit = fittingZoom();
    // When the graph only fits below MinZoom, the zoom may go as low as half that fit; otherwise
    // MinZoom is the floor.
    return fit + FitTolerance < MinZoom ? fit / 2 : double(MinZoom);
}

void Diagram::zoomGraph() {
    const DiagramBox b = m_model.graphBounds();
    const double fit = fittingZoom();
    // A fit below MinZoom is used exactly. Any other finite fit is rounded down to a whole
    // percent, so 149.9999999999 becomes 150, and capped at MaxZoom. An infinite fit leaves the
    // zoom as it is. The graph is then centred in the view.
    if (fit + FitTolerance < MinZoom)
        m_zoom = fit;
    else if (std::isfinite(fit))
        m_zoom = std::min(std::floor(fit + FitTolerance), double(MaxZoom));
    m_originX = b.x + b.w / 2.0 - width() / 2.0 / scale();
    m_originY = b.y + b.h / 2.0 - height() / 2.0 / scale();
    repaintAll();
}

void Diagram::scrollTo(const QPointF &diagramPoint) {
    m_originX = diagramPoint.x();
    m_originY = diagramPoint.y();
    repaintAll();
}

void Diagram::centerOn(const QPointF &diagramPoint) {
    scrollTo(diagramPoint - QPointF(width() / 2.0 / scale(), height() / 2.0 / scale()));
}

QRect Diagram::graphBounds() const {
    return m_model.graphBounds().toRect();
}

// Rounds outward, so every partly visible diagram unit is included.
QRect Diagram::visibleBounds() const {
    const int x1 = static_cast<int>(std::floor(m_originX));
    const int y1 = static_cast<int>(std::floor(m_originY));
    const int x2 = static_cast<int>(std::ceil(m_originX + width() / scale()));
    const int y2 = static_cast<int>(std::ceil(m_originY + height() / scale()));
    return QRect(x1, y1, x2 - x1, y2 - y1);
}

void Diagram::setShowGrid(bool show) {
    if (show != m_showGrid) {
        m_showGrid = show;
        repaintAll();
    }
}

void Diagram::setCommandMode(DiagramCommandMode mode) {
    m_mode = mode;
    // Changing the mode cancels any drag in progress.
    m_drag = Drag::None;
    if (mode == DiagramCommandMode::Pan)
        setCursor(Qt::OpenHandCursor);
    else
        unsetCursor();
}

void Diagram::setBackgroundColor(const QColor &color) {
    if (color != m_background) {
        m_background = color;
        repaintAll();
    }
}

// --- output ----------------------------------------------------------------------------------

void Diagram::drawGraph(QPainter &painter, const QRect &target) const {
    // Fits the whole graph into target, keeping its aspect and centring it. An empty graph is
    // drawn at scale 1. A fresh pixel mask is used, while the order chunks are shared with
    // paintEvent.
    const DiagramBox b = m_model.graphBounds();
    double s = std::numeric_limits<double>::infinity();
    if (b.w > 0)
        s = double(target.width()) / b.w;
    if (b.h > 0)
        s = std::min(s, double(target.height()) / b.h);
    if (!std::isfinite(s))
        s = 1;
    DiagramTransform t;
    t.scale = s;
    t.dx = target.x() + (target.width() - b.w * s) / 2 - b.x * s;
    t.dy = target.y() + (target.height() - b.h * s) / 2 - b.y * s;
    DiagramPixelMask mask;
    DiagramRenderer renderer(m_model, t, painter, target, mask);
    renderer.setLongLineLimit(m_longLineLimit);
    renderer.setNodeCulling(m_nodeCulling);
    renderer.setOrderChunks(&m_chunks);
    renderer.draw();
}

void Diagram::saveAsBitmap(const QString &fileName) const {
    const DiagramBox b = m_model.graphBounds();
    double w = std::max(1.0, std::ceil(b.w * scale())), h = std::max(1.0, std::ceil(b.h * scale()));
    // Example: a 20000×5000 graph gives min(1, 0.4096, 1.6384, 0.819), which is 0.4096, so the
    // image is 8192×2048.
    const double shrink =
        std::min({1.0, BitmapMaxSide / w, BitmapMaxSide / h, std::sqrt(BitmapMaxPixels / (w * h))});
    QImage image(std::max(1, int(w * shrink)), std::max(1, int(h * shrink)), QImage::Format_RGB32);
    image.fill(m_background);
    {
        QPainter painter(&image);
        drawGraph(painter, image.rect());
    }
    // Encoded in memory first: a picture that cannot be written whole leaves the old file.
    QBuffer encoded;
    encoded.open(QIODevice::WriteOnly);
    QString error;
    if (!image.save(&encoded, "BMP"))
        error = QStringLiteral("The picture cannot be encoded");
    else if (platform::saveBytes(fileName, encoded.data(), &error))
        return;
    // If encoding fails, or if saveBytes returns false, a platform::Exception is thrown that names
    // the file in native separators.
    throw platform::Exception(QStringLiteral("Cannot create file \"%1\". %2")
                                  .arg(QDir::toNativeSeparators(fileName), error));
}

// --- pointer -----------------------------------------------------------------------------------

void Diagram::setHover(DiagramObject *object) {
    if (object == m_hover)
        return;
    DiagramObject *old = m_hover;
    m_hover = object;
    if (old)
        emit objectMouseLeave(this, old);
    // Enter is sent only if no objectMouseLeave handler has changed the hover in the meantime.
    if (object && object == m_hover)
        emit objectMouseEnter(this, object);
}

void Diagram::clearSelection() {
    // Works on a copy, because setSelected changes the model's selection while this loop runs.
    const std::vector<quint32> selected = m_model.selection();
    for (quint32 id : selected)
        m_model.object(id)->setSelected(false);
}

void Diagram::startEditDrag(const QPointF &pos) {
    DiagramObject *hit = objectAt(pos);
    // Pressing empty space or an object that cannot be selected clears the selection. Pressing an
    // unselected object makes it the only selected one. Pressing an already selected object keeps
    // the current selection.
    if (!hit || !hit->options().testFlag(DiagramOption::Selectable)) {
        clearSelection();
        return;
    }
    if (!hit->selected()) {
        clearSelection();
        hit->setSelected(true);
    }
    if (hit->isNode()) {
        m_drag = Drag::Node;
        m_dragNode = static_cast<DiagramNode *>(hit);
        // A node drag is measured from the node's bounds at the press.
        m_dragNodeStart = hit->bounds();
    }
}

void Diagram::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    m_dragStart = event->position();
    if (m_mode == DiagramCommandMode::Pan) {
        m_drag = Drag::View;
        setCursor(Qt::ClosedHandCursor);
    } else if (m_mode == DiagramCommandMode::Edit) {
        startEditDrag(event->position());
    }
}

void Diagram::mouseMoveEvent(QMouseEvent *event) {
    const QPointF pos = event->position();
    if (m_drag == Drag::View) {
        // The view moves against the pointer. The start point is reset on each move, so each delta
        // counts only the latest movement.
        m_originX -= (pos.x() - m_dragStart.x()) / scale();
        m_originY -= (pos.y() - m_dragStart.y()) / scale();
        m_dragStart = pos;
        repaintAll();
    } else if (m_drag == Drag::Node && m_dragNode) {
        // Offsets are measured from the press point and rounded to whole diagram units, so
        // rounding does not build up over many moves.
        const int dx = static_cast<int>(std::lround((pos.x() - m_dragStart.x()) / scale()));
        const int dy = static_cast<int>(std::lround((pos.y() - m_dragStart.y()) / scale()));
        m_dragNode->setBounds(m_dragNodeStart.x() + dx, m_dragNodeStart.y() + dy,
                              m_dragNodeStart.width(), m_dragNodeStart.height());
    }
    // Hover is not updated during an update batch.
    if (m_updateCount == 0)
        setHover(objectAt(pos));
}

void Diagram::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (m_drag == Drag::View)
        setCursor(Qt::OpenHandCursor);
    m_drag = Drag::None;
    m_dragNode = nullptr;
    // Emitted for any left release inside the widget, including the end of a drag.
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

void Diagram::mouseDoubleClickEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

void Diagram::wheelEvent(QWheelEvent *event) {
    // Fine-grained wheels and touchpads send parts of a notch; a notch is 120.
    m_wheelDelta += event->angleDelta().y();
    bool handled = false;
    m_inWheel = true;
    m_wheelPos = event->position();
    const QPoint global = event->globalPosition().toPoint();
    for (; m_wheelDelta >= WheelNotch; m_wheelDelta -= WheelNotch)
        emit mouseWheelUp(global, &handled);
    for (; m_wheelDelta <= -WheelNotch; m_wheelDelta += WheelNotch)
        emit mouseWheelDown(global, &handled);
    m_inWheel = false;
    // Accepted only if a handler set handled, so otherwise the event goes on to the parent.
    event->setAccepted(handled);
}

void Diagram::leaveEvent(QEvent *event) {
    setHover(nullptr);
    QWidget::leaveEvent(event);
}

void Diagram::focusOutEvent(QFocusEvent *event) {
    // Switching to another program or opening a menu keeps the focus here.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        emit focusExit();
    QWidget::focusOutEvent(event);
}

double lowerZoom(double zoom, int divisor) {
    // At zoom 1 or more it subtracts the whole part of zoom/divisor, so 150 with divisor 4 gives
    // 113. Below 1 it subtracts the exact fraction, so 0.5 with divisor 4 gives 0.375.
    return zoom >= 1 ? zoom - std::floor(zoom / divisor) : zoom - zoom / divisor;
}

} // namespace diagram
