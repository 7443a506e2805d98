/*
 * Gives each diagram object a handle whose state lives in the model rather than in the object: an
 * object keeps only its id. Each getter reads the record or look stored for that id, and each
 * setter hands the new value to a model call that stores it. Links are the exception: they keep
 * their points in their own polyline and report each change through pointsChanged().
 */
#include "diagram/DiagramObjects.h"

#include "diagram/DiagramModel.h"

namespace diagram {

// model() is worked out from where this object lies in memory, and the assert checks that it
// matches the model that handed out the id. initRecord() then stores the kind in the record, which
// is where kind() reads it back.
DiagramObject::DiagramObject(const DiagramObjectInit &init, DiagramKind kind) : m_id(init.id()) {
    Q_ASSERT(model() == init.model());
    model()->initRecord(m_id, kind);
}

DiagramObject::~DiagramObject() = default;

Diagram *DiagramObject::diagram() const {
    return model()->owner();
}
DiagramKind DiagramObject::kind() const {
    return model()->record(m_id).kind;
}

bool DiagramObject::visible() const {
    return model()->record(m_id).visible();
}
void DiagramObject::setVisible(bool visible) {
    model()->setFlag(m_id, DiagramRecord::Visible, visible);
}

bool DiagramObject::selected() const {
    return model()->record(m_id).flags & DiagramRecord::Selected;
}
void DiagramObject::setSelected(bool selected) {
    model()->setFlag(m_id, DiagramRecord::Selected, selected);
}

DiagramOptions DiagramObject::options() const {
    // Options are stored in the record's flags above OptionShift and are shifted down to read
    // them.
    return DiagramOptions::fromInt(model()->record(m_id).flags >> DiagramRecord::OptionShift);
}
void DiagramObject::setOptions(DiagramOptions options) {
    model()->setOptions(m_id, options);
}
void DiagramObject::setOption(DiagramOption option, bool on) {
    // Reads all options, changes one flag and writes the whole set back, so the other options stay
    // as they were.
    setOptions(options().setFlag(option, on));
}

int DiagramObject::tag() const {
    return model()->record(m_id).tag;
}
void DiagramObject::setTag(int tag) {
    model()->setTag(m_id, tag);
}

QColor DiagramObject::penColor() const {
    return QColor::fromRgba(model()->look(m_id).penColor);
}
void DiagramObject::setPenColor(const QColor &color) {
    model()->setPenColor(m_id, color.rgba());
}
int DiagramObject::penWidth() const {
    return model()->look(m_id).penWidth;
}
void DiagramObject::setPenWidth(int width) {
    model()->setPenWidth(m_id, width);
}
Qt::PenStyle DiagramObject::penStyle() const {
    return static_cast<Qt::PenStyle>(model()->look(m_id).penStyle);
}
void DiagramObject::setPenStyle(Qt::PenStyle style) {
    model()->setPenStyle(m_id, style);
}

QColor DiagramObject::brushColor() const {
    return QColor::fromRgba(model()->look(m_id).brushColor);
}
void DiagramObject::setBrushColor(const QColor &color) {
    model()->setBrushColor(m_id, color.rgba());
}
Qt::BrushStyle DiagramObject::brushStyle() const {
    return static_cast<Qt::BrushStyle>(model()->look(m_id).brushStyle);
}
void DiagramObject::setBrushStyle(Qt::BrushStyle style) {
    model()->setBrushStyle(m_id, style);
}

const DiagramLook &DiagramObject::look() const {
    return model()->look(m_id);
}
void DiagramObject::setLook(const DiagramLook &look) {
    model()->setLook(m_id, look);
}

void DiagramObject::bringToFront() {
    model()->bringToFront(m_id);
}

QRect DiagramObject::bounds() const {
    // A link's bounds come from the box of its polyline points, and a node's bounds from its
    // record's box.
    if (isLink())
        return static_cast<const DiagramLink *>(this)->polyline().bounds().toRect();
    return model()->record(m_id).box.toRect();
}

DiagramLink::DiagramLink(const DiagramObjectInit &init) : DiagramObject(init, DiagramKind::Link) {}

void DiagramLink::reservePoints(int n) {
    m_line.reserve(n);
}

// Each added point notifies the model separately, whereas reservePoints() sends no notification.
void DiagramLink::addPoint(const QPoint &point) {
    m_line.append(point);
    model()->pointsChanged(id());
}

int DiagramLink::pointCount() const {
    return m_line.size();
}
QPoint DiagramLink::point(int index) const {
    return m_line.at(index);
}

void DiagramLink::setPoint(int index, const QPoint &point) {
    // An unchanged point returns early, so the model is not told of a change.
    if (m_line.at(index) == point)
        return;
    m_line.set(index, point);
    model()->pointsChanged(id());
}

DiagramNode::DiagramNode(const DiagramObjectInit &init, DiagramKind kind)
    : DiagramObject(init, kind) {}

int DiagramNode::left() const {
    return model()->record(id()).box.x;
}
int DiagramNode::top() const {
    return model()->record(id()).box.y;
}
int DiagramNode::width() const {
    return model()->record(id()).box.w;
}
int DiagramNode::height() const {
    return model()->record(id()).box.h;
}

void DiagramNode::setLeft(int left) {
    setBoxField(&DiagramBox::x, left);
}
void DiagramNode::setTop(int top) {
    setBoxField(&DiagramBox::y, top);
}
void DiagramNode::setWidth(int width) {
    setBoxField(&DiagramBox::w, width);
}
void DiagramNode::setHeight(int height) {
    setBoxField(&DiagramBox::h, height);
}

// Copies the whole box, changes one field through the member pointer and writes the box back with
// setBox(). For example, setWidth(30) on a box of (0, 0, 16, 16) calls setBox with (0, 0, 30, 16).
void DiagramNode::setBoxField(int DiagramBox::*field, int value) {
    DiagramBox b = model()->record(id()).box;
    b.*field = value;
    model()->setBox(id(), b);
}

// Sets all four fields in one setBox() call, where four single setters would make four calls.
void DiagramNode::setBounds(int left, int top, int width, int height) {
    model()->setBox(id(), {left, top, width, height});
}

// The kind passed here is the one the record keeps, and drawing uses it to choose between an
// ellipse and a rectangle.
EllipticNode::EllipticNode(const DiagramObjectInit &init)
    : DiagramNode(init, DiagramKind::EllipticNode) {}

RectangularNode::RectangularNode(const DiagramObjectInit &init)
    : DiagramNode(init, DiagramKind::RectangularNode) {}

} // namespace diagram
