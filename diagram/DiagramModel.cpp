/*
 * Holds a diagram's objects as records indexed by id, plus an append-only drawing order. An entry
 * in that order counts only while its record's z equals its index. Bringing an object forward
 * appends a fresh entry and leaves the old one stale. Consecutive bringToFront calls along the
 * existing order are held as a pending run, which readers settle before they use z or the order.
 * Pen and brush changes go through the deduplicated looks table, with a per-part memo of the last
 * step. Bounds and the spatial index are rebuilt lazily through dirty flags, and each change is
 * reported to the observer.
 */
#include "diagram/DiagramModel.h"

#include <algorithm>
#include <stdexcept>

namespace diagram {

using Change = DiagramModelObserver::Change;

DiagramModel::DiagramModel(Diagram *owner, DiagramModelObserver *observer)
    : m_owner(owner), m_observer(observer) {}

DiagramModel::~DiagramModel() = default;

void DiagramModel::reserve(int objects) {
    // This waits for the background prefault first, because reserving can reallocate the arrays it
    // writes into.
    m_prefault.wait();
    const auto n = static_cast<std::size_t>(std::max(0, objects));
    m_records.reserve(n);
    m_order.reserve(n);
}

void DiagramModel::clear() {
    // The prefault is waited for before the arrays it may be touching are freed. The observer is
    // told once, with id 0 and an empty box.
    m_prefault.wait();
    m_pools.clear(); // frees the objects
    m_shared.clear();
    m_records.clear();
    m_looks.clear();
    m_lookSteps.fill(LookStep{});
    m_objects.clear();
    m_order.clear();
    m_staleEntries = 0;
    m_frontRun = false;
    m_links.clear();
    m_selection.clear();
    m_bounds = {};
    m_boundsDirty = false;
    m_index.clear();
    m_indexDirty = false;
    m_observer->diagramChanged(0, Change::Cleared, {});
}

quint32 DiagramModel::addRecord() {
    m_records.emplace_back();
    return static_cast<quint32>(m_records.size() - 1);
}

// This undoes addRecord when the object's construction threw. Only the last record is popped, so
// ids stay dense.
void DiagramModel::dropRecord(quint32 id) {
    if (id + 1 == m_records.size())
        m_records.pop_back();
}

void DiagramModel::initRecord(quint32 id, DiagramKind kind) {
    DiagramRecord &r = m_records[id];
    r.kind = kind;
    // A link's extent comes from its polyline, so its box stays empty. A node starts as 16 by 16
    // at the origin.
    if (kind == DiagramKind::Link)
        r.box = {};
    else
        r.box = {0, 0, 16, 16};
}

void DiagramModel::registerObject(quint32 id, DiagramObject *object, std::size_t size) {
    // A pending run is settled first, because the run is judged against the order's end and this
    // appends to it. The new object goes in front of all others.
    settleFrontRun();
    m_objects.append(id, object, size);
    DiagramRecord &r = m_records[id];
    r.z = static_cast<quint32>(m_order.size());
    m_order.push_back({id});
    if (r.isLink())
        m_links.push_back(id);
    else
        m_indexDirty = true;
    m_boundsDirty = true;
    m_observer->diagramChanged(id, Change::Created, r.box);
}

DiagramObject *DiagramModel::objectInOrder(int position) const {
    settleFrontRun();
    // Compacting makes a position count only current entries.
    if (m_staleEntries > 0)
        compactOrder();
    return m_objects.at(m_order[static_cast<std::size_t>(position)].id);
}

// An object's stale entries stand before its current one, so the records of the entries kept
// so far can take their new places as the walk goes.
void DiagramModel::compactOrder() const {
    auto &records = const_cast<platform::LargeVector<DiagramRecord> &>(m_records);
    std::size_t kept = 0;
    // Example: order [a, b, a, c] with a.z = 2. The first a is skipped, b gets z 0, a gets z 1 and
    // c gets z 2, giving [b, a, c].
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        if (!isCurrent(m_order[i]))
            continue;
        records[m_order[i].id].z = static_cast<quint32>(kept);
        m_order[kept++] = m_order[i];
    }
    m_order.resize(kept);
    m_staleEntries = 0;
}

void DiagramModel::moveToFront(quint32 id) {
    if (m_order.back().id == id)
        return; // the last entry is always current
    // The old entry becomes stale. Compacting once stale entries exceed the records keeps the
    // order at most about twice the object count.
    m_records[id].z = static_cast<quint32>(m_order.size());
    m_order.push_back({id});
    // Stale entries never outnumber the objects.
    if (++m_staleEntries > m_records.size())
        compactOrder();
}

std::size_t DiagramModel::currentFrom(std::size_t position) const {
    // Returns the first current entry at or after position, or the order's size if there is none.
    while (position < m_order.size() && !isCurrent(m_order[position]))
        ++position;
    return position;
}

// The run reached the front: every object in it is already in front of all others, in the
// order it was brought forward. Otherwise the order becomes what moving each at once would
// have given: a short run gets new entries at the end; for a long one what lies in front of
// it goes behind it instead, so the order does not grow by the run.
void DiagramModel::applyFrontRun() const {
    m_frontRun = false;
    // If only stale entries follow the run, it already ends the order and nothing moves.
    if (currentFrom(m_runNext) == m_order.size())
        return;
    auto *self = const_cast<DiagramModel *>(this);
    // Moving entries costs the run's length, while rotating costs the tail's. Example: in [a, b,
    // c, d, e], a run of a and b (tail of 3) is re-appended one by one.
    if (m_runNext - m_runFirst <= m_order.size() - m_runNext) {
        std::vector<quint32> run;
        for (std::size_t i = m_runFirst; i < m_runNext; ++i)
            if (isCurrent(m_order[i]))
                run.push_back(m_order[i].id);
        for (quint32 id : run)
            self->moveToFront(id);
        return;
    }
    std::size_t kept = m_runFirst, runEnd = m_runFirst;
    // A run of a to d with tail e goes the other way: stale entries are squeezed out, and the
    // rotation gives [e, a, b, c, d]. z is only rewritten after the walk, so isCurrent still
    // judges each entry by its old index here.
    for (std::size_t i = m_runFirst; i < m_order.size(); ++i) {
        if (i == m_runNext)
            runEnd = kept;
        if (isCurrent(m_order[i]))
            m_order[kept++] = m_order[i];
    }
    // Every entry dropped in the walk was stale. Entries before m_runFirst keep their z.
    m_staleEntries -= m_order.size() - kept;
    m_order.resize(kept);
    std::rotate(m_order.begin() + static_cast<std::ptrdiff_t>(m_runFirst),
                m_order.begin() + static_cast<std::ptrdiff_t>(runEnd), m_order.end());
    for (std::size_t i = m_runFirst; i < m_order.size(); ++i)
        self->m_records[m_order[i].id].z = static_cast<quint32>(i);
}

void DiagramModel::bringToFront(quint32 id) {
    if (m_frontRun) {
        const std::size_t next = currentFrom(m_runNext);
        // The object whose entry comes right after the run only extends it. The order and z stay
        // as they are until the run is settled.
        if (next < m_order.size() && m_order[next].id == id) {
            m_runNext = next + 1;
            m_observer->diagramChanged(id, Change::Order, m_records[id].box);
            return;
        }
        // Any other object ends the run, which is applied before a new one starts here.
        applyFrontRun();
    }
    if (m_order.back().id == id)
        return; // the last entry is always current
    // The object's record says where its entry stands: a run starts there.
    m_frontRun = true;
    m_runFirst = m_records[id].z;
    m_runNext = m_runFirst + 1;
    m_observer->diagramChanged(id, Change::Order, m_records[id].box);
}

const DiagramPolyline &DiagramModel::polyline(quint32 linkId) const {
    // This assumes linkId is a link's id; the cast is unchecked.
    return static_cast<const DiagramLink *>(m_objects.at(linkId))->polyline();
}

void DiagramModel::styleChanged(quint32 id) {
    m_observer->diagramChanged(id, Change::Style, m_records[id].box);
}

void DiagramModel::setFlag(quint32 id, quint8 flag, bool on) {
    DiagramRecord &r = m_records[id];
    // Returning when the bit already matches keeps m_selection free of duplicates, and ensures the
    // erase below finds the id.
    if (bool(r.flags & flag) == on)
        return;
    r.flags = on ? quint8(r.flags | flag) : quint8(r.flags & ~flag);
    if (flag == DiagramRecord::Selected) {
        if (on)
            m_selection.push_back(id);
        else
            m_selection.erase(std::find(m_selection.begin(), m_selection.end(), id));
    }
    if (flag == DiagramRecord::Visible || flag == DiagramRecord::Selected)
        styleChanged(id);
}

void DiagramModel::setOptions(quint32 id, DiagramOptions options) {
    DiagramRecord &r = m_records[id];
    // The option bits are shifted into the flag byte, and only the three masked bits are taken
    // from them; other flags are kept. No repaint is requested.
    const quint8 bits = static_cast<quint8>(options.toInt() << DiagramRecord::OptionShift);
    const quint8 mask =
        DiagramRecord::Linkable | DiagramRecord::Selectable | DiagramRecord::ShowCaption;
    r.flags = static_cast<quint8>((r.flags & ~mask) | (bits & mask));
}

template <class Change>
bool DiagramModel::changeLook(quint32 id, LookPart part, quint32 value, Change change) {
    DiagramRecord &r = m_records[id];
    LookStep &step = m_lookSteps[std::size_t(part)];
    // A repeat of the last step for this part skips the copy and hashing. Example: a million nodes
    // with look 3 all set to red each take the remembered position.
    if (step.valid && step.from == r.look && step.value == value) {
        const bool changed = step.to != r.look;
        r.look = step.to;
        return changed;
    }
    const quint16 from = r.look;
    DiagramLook look = m_looks[from];
    change(look);
    if (look == m_looks[from]) {
        // A change that yields the same look is remembered as a step to itself.
        step = {true, from, from, value};
        return false;
    }
    if (m_looks.full()) {
        // Unused looks are dropped to make room, and the step memo stays cleared.
        renumberLooks(); // the positions change: no step is remembered
        r.look = m_looks.positionOf(look);
        return true;
    }
    r.look = m_looks.positionOf(look);
    step = {true, from, r.look, value};
    return true;
}

// Drops the looks no object has any more. A diagram whose objects really show more looks than
// the table holds is refused.
void DiagramModel::renumberLooks() {
    std::vector<bool> used(m_looks.size(), false);
    // Every look a record holds is marked. The default look survives in any case, since renumber
    // always keeps position 0.
    for (const DiagramRecord &r : m_records)
        used[r.look] = true;
    const std::vector<quint16> moved = m_looks.renumber(used);
    for (DiagramRecord &r : m_records)
        r.look = moved[r.look];
    m_lookSteps.fill(LookStep{});
    // Still full after dropping means all 65536 looks are in use.
    if (m_looks.full())
        throw std::length_error("a diagram shows at most 65536 different pens and brushes");
}

void DiagramModel::setPenColor(quint32 id, QRgb color) {
    if (changeLook(id, LookPart::PenColor, color, [color](DiagramLook &l) { l.penColor = color; }))
        styleChanged(id);
}

void DiagramModel::setPenWidth(quint32 id, int width) {
    // The width is clamped to fit the look's 16-bit field. Because old differs from w here,
    // changeLook always reports a change.
    const auto w = static_cast<quint16>(std::clamp(width, 0, 0xffff));
    const quint16 old = look(id).penWidth;
    if (old == w)
        return;
    // A wider pen reaches further: the repaint is told while the record has the wider of the two.
    if (old > w)
        styleChanged(id);
    changeLook(id, LookPart::PenWidth, w, [w](DiagramLook &l) { l.penWidth = w; });
    if (w > old)
        styleChanged(id);
}

void DiagramModel::setPenStyle(quint32 id, Qt::PenStyle style) {
    if (changeLook(id, LookPart::PenStyle, quint32(style),
                   [style](DiagramLook &l) { l.penStyle = static_cast<quint8>(style); }))
        styleChanged(id);
}

void DiagramModel::setBrushColor(quint32 id, QRgb color) {
    if (changeLook(id, LookPart::BrushColor, color,
                   [color](DiagramLook &l) { l.brushColor = color; }))
        styleChanged(id);
}

void DiagramModel::setBrushStyle(quint32 id, Qt::BrushStyle style) {
    if (changeLook(id, LookPart::BrushStyle, quint32(style),
                   [style](DiagramLook &l) { l.brushStyle = static_cast<quint8>(style); }))
        styleChanged(id);
}

// Told before and after: the repaint covers the object as it was and as it is.
void DiagramModel::setLook(quint32 id, const DiagramLook &look) {
    // Looks are compared by value, not by position.
    if (m_looks[m_records[id].look] == look)
        return;
    styleChanged(id);
    // Renumbering first leaves room for positionOf to add the look.
    if (m_looks.full())
        renumberLooks();
    m_records[id].look = m_looks.positionOf(look);
    styleChanged(id);
}

void DiagramModel::setBox(quint32 id, DiagramBox box) {
    // The box is clamped before the comparison, so a box that clamps to the current one sends
    // nothing. The observer gets the old box so that both places repaint.
    box.w = std::max(box.w, m_minNodeSize);
    box.h = std::max(box.h, m_minNodeSize);
    DiagramRecord &r = m_records[id];
    if (r.box == box)
        return;
    const DiagramBox before = r.box;
    r.box = box;
    m_boundsDirty = true;
    m_indexDirty = true;
    m_observer->diagramChanged(id, Change::Geometry, before);
}

void DiagramModel::pointsChanged(quint32 linkId) {
    // Links are not in the spatial index, so only the bounds go stale.
    m_boundsDirty = true;
    m_observer->diagramChanged(linkId, Change::Points, {});
}

DiagramBox DiagramModel::graphBounds() const {
    if (m_boundsDirty) {
        DiagramBoxUnion u;
        // Nodes add their boxes, visible or not. Links add their polyline bounds instead, skipping
        // empty polylines, since a link's record box is empty.
        for (const DiagramRecord &r : m_records)
            if (!r.isLink())
                u.add(r.box);
        for (quint32 id : m_links)
            if (!polyline(id).isEmpty())
                u.add(polyline(id).bounds());
        m_bounds = u.box();
        m_boundsDirty = false;
    }
    return m_bounds;
}

bool DiagramModel::nodeContains(const DiagramRecord &r, double x, double y) const {
    const DiagramBox &b = r.box;
    // The box is half-open. A zero width or height returns here, so the divisions below never see
    // zero.
    if (x < b.x || y < b.y || x >= b.right() || y >= b.bottom())
        return false;
    if (r.kind == DiagramKind::RectangularNode)
        return true;
    // Other nodes are the ellipse inscribed in the box. Box (0, 0, 20, 10): point (18, 5) gives
    // 0.64, inside; (19, 9) gives 0.81 + 0.64, outside.
    const double rx = b.w / 2.0, ry = b.h / 2.0;
    const double dx = (x - (b.x + rx)) / rx, dy = (y - (b.y + ry)) / ry;
    return dx * dx + dy * dy <= 1.0;
}

DiagramObject *DiagramModel::hitTest(double x, double y, double pixel) const {
    // The run is settled so that z values are final before they are compared.
    settleFrontRun();
    if (m_indexDirty) {
        m_index.build(m_records);
        m_indexDirty = false;
    }
    const DiagramRecord *best = nullptr;
    quint32 bestId = 0;
    m_index.forCandidates(x, y, [&](quint32 id) {
        const DiagramRecord &r = m_records[id];
        if (r.visible() && (!best || r.z > best->z) && nodeContains(r, x, y)) {
            best = &r;
            bestId = id;
        }
    });
    // Links are tested one by one after the nodes. A link wins when it stands in front of the best
    // so far; z values are unique, so there are no ties.
    for (quint32 id : m_links) {
        const DiagramRecord &r = m_records[id];
        if (!r.visible() || (best && r.z < best->z))
            continue;
        // Within the drawn line's half width plus one pixel.
        const double tolerance = std::max(double(look(r).penWidth), pixel) / 2 + pixel;
        if (polyline(id).passesNear(x, y, tolerance)) {
            best = &r;
            bestId = id;
        }
    }
    return best ? m_objects.at(bestId) : nullptr;
}

} // namespace diagram
