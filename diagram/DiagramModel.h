#pragma once

#include "diagram/DiagramIndex.h"
#include "diagram/DiagramLooks.h"
#include "diagram/DiagramObjectRuns.h"
#include "diagram/DiagramObjects.h"
#include "diagram/DiagramPool.h"
#include "diagram/DiagramTypes.h"
#include "platform/BackgroundPrefault.h"
#include "platform/LargeAllocator.h"

#include <array>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace diagram {

/// Told of every change, so that the view can repaint what changed.
class DiagramModelObserver {
public:
    enum class Change { Style, Geometry, Points, Order, Created, Cleared };
    /// `before` is a node's box before a geometry change, else its current box.
    virtual void diagramChanged(quint32 id, Change change, const DiagramBox &before) = 0;

protected:
    ~DiagramModelObserver() = default;
};

/// The objects of one diagram: their data in arrays indexed by object id (creation order),
/// their drawing order, the graph bounds and the spatial index. No widgets.
class DiagramModel {
public:
    struct OrderEntry {
        quint32 id;
    };

    DiagramModel(Diagram *owner, DiagramModelObserver *observer);
    ~DiagramModel();
    DiagramModel(const DiagramModel &) = delete;
    DiagramModel &operator=(const DiagramModel &) = delete;

    template <class T, class... Args> T *create(Args &&...args);
    void reserve(int objects);
    /// Room for `count` more objects of class T, backed by memory on another thread while
    /// the caller creates them: for a build of a million nodes.
    template <class T> void reserveObjects(int count);
    /// One T for the objects of a class to share (what they need of their diagram beyond
    /// their records): made on first use, freed with the objects in clear().
    template <class T> T &shared();
    void clear();

    Diagram *owner() const { return m_owner; }
    int count() const { return static_cast<int>(m_records.size()); }
    const DiagramRecord &record(quint32 id) const { return m_records[id]; }
    /// How an object is drawn: its pen and brush.
    const DiagramLook &look(const DiagramRecord &r) const { return m_looks[r.look]; }
    const DiagramLook &look(quint32 id) const { return look(m_records[id]); }
    DiagramObject *object(quint32 id) const { return m_objects.at(id); }
    /// The object at a position of the drawing order, back to front.
    DiagramObject *objectInOrder(int position) const;
    /// Drawing order with stale entries; skip those for which isCurrent() is false.
    const platform::LargeVector<OrderEntry> &order() const {
        settleFrontRun();
        return m_order;
    }
    /// For an entry of order(): an object's entry is current when it stands where its record
    /// says.
    bool isCurrent(const OrderEntry &e) const {
        return m_records[e.id].z == static_cast<quint32>(&e - m_order.data());
    }
    const std::vector<quint32> &links() const { return m_links; }
    const std::vector<quint32> &selection() const { return m_selection; }
    const DiagramPolyline &polyline(quint32 linkId) const;

    /// The box that holds every object, visible or not; (0, 0, 0, 0) when there is none.
    DiagramBox graphBounds() const;

    /// The front-most visible object at (x, y). `pixel` is the size of one device pixel in
    /// diagram units: a link counts within half its drawn width plus one pixel of its line.
    DiagramObject *hitTest(double x, double y, double pixel) const;

    int minNodeSize() const { return m_minNodeSize; }
    void setMinNodeSize(int size) { m_minNodeSize = std::max(0, size); }

    // Changes, made by the objects.
    void setFlag(quint32 id, quint8 flag, bool on);
    void setOptions(quint32 id, DiagramOptions options);
    void setTag(quint32 id, int tag) { m_records[id].tag = tag; }
    void setPenColor(quint32 id, QRgb color);
    void setPenWidth(quint32 id, int width);
    void setPenStyle(quint32 id, Qt::PenStyle style);
    void setBrushColor(quint32 id, QRgb color);
    void setBrushStyle(quint32 id, Qt::BrushStyle style);
    void setLook(quint32 id, const DiagramLook &look);
    void setBox(quint32 id, DiagramBox box);
    void bringToFront(quint32 id);
    void pointsChanged(quint32 linkId);
    void initRecord(quint32 id, DiagramKind kind);

private:
    template <class T> DiagramPool<T> &pool();
    quint32 addRecord();
    void dropRecord(quint32 id);
    void registerObject(quint32 id, DiagramObject *object, std::size_t size);
    void compactOrder() const;
    void moveToFront(quint32 id);
    std::size_t currentFrom(std::size_t position) const;
    void settleFrontRun() const {
        if (m_frontRun)
            applyFrontRun();
    }
    void applyFrontRun() const;
    void styleChanged(quint32 id);
    enum class LookPart { PenColor, PenWidth, PenStyle, BrushColor, BrushStyle, Count };
    /// Gives the object the look that `change` (setting `part` to `value`) makes of its look;
    /// false when that is the look it has.
    template <class Change>
    bool changeLook(quint32 id, LookPart part, quint32 value, Change change);
    void renumberLooks();
    bool nodeContains(const DiagramRecord &r, double x, double y) const;

    Diagram *m_owner;
    DiagramModelObserver *m_observer;
    platform::LargeVector<DiagramRecord> m_records;
    DiagramLooks m_looks;
    // The last change of each part of a look: a million nodes change their looks alike.
    struct LookStep {
        bool valid = false;
        quint16 from = 0, to = 0;
        quint32 value = 0;
    };
    std::array<LookStep, std::size_t(LookPart::Count)> m_lookSteps{};
    DiagramObjectRuns m_objects;
    std::vector<std::pair<std::type_index, std::unique_ptr<DiagramPoolBase>>> m_pools;
    std::vector<std::pair<std::type_index, std::unique_ptr<DiagramPoolBase>>> m_shared;
    mutable platform::LargeVector<OrderEntry> m_order;
    mutable std::size_t m_staleEntries = 0;
    // Objects brought to the front one after the other in the order they already have there
    // (a repaint of the track brings every node forward): the entries from m_runFirst up to
    // m_runNext. The order changes only when the run stops short of the front.
    mutable bool m_frontRun = false;
    mutable std::size_t m_runFirst = 0;
    mutable std::size_t m_runNext = 0;
    std::vector<quint32> m_links;
    std::vector<quint32> m_selection;
    int m_minNodeSize = 16;

    mutable DiagramBox m_bounds;
    mutable bool m_boundsDirty = false;
    mutable DiagramIndex m_index;
    mutable bool m_indexDirty = false;
    platform::BackgroundPrefault m_prefault; // last: it ends before the arrays it fills go
};

template <class T> DiagramPool<T> &DiagramModel::pool() {
    const std::type_index type(typeid(T));
    for (auto &entry : m_pools)
        if (entry.first == type)
            return static_cast<DiagramPool<T> &>(*entry.second);
    m_pools.emplace_back(type, std::make_unique<DiagramPool<T>>(this));
    return static_cast<DiagramPool<T> &>(*m_pools.back().second);
}

template <class T> T &DiagramModel::shared() {
    struct Holder final : DiagramPoolBase {
        T value;
    };
    const std::type_index type(typeid(T));
    for (auto &entry : m_shared)
        if (entry.first == type)
            return static_cast<Holder &>(*entry.second).value;
    m_shared.emplace_back(type, std::make_unique<Holder>());
    return static_cast<Holder &>(*m_shared.back().second).value;
}

template <class T> void DiagramModel::reserveObjects(int count) {
    m_prefault.wait();
    const auto n = static_cast<std::size_t>(std::max(0, count));
    m_records.reserve(m_records.size() + n);
    m_order.reserve(m_order.size() + n);
    std::vector<platform::BackgroundPrefault::Range> ranges{
        {m_records.data() + m_records.size(), n * sizeof(DiagramRecord)},
        {m_order.data() + m_order.size(), n * sizeof(OrderEntry)}};
    const auto objects = pool<T>().reserve(n);
    if (objects.first)
        ranges.push_back({objects.first, objects.second});
    m_prefault.start(std::move(ranges));
}

template <class T, class... Args> T *DiagramModel::create(Args &&...args) {
    static_assert(std::is_base_of_v<DiagramObject, T>, "diagram objects derive from DiagramObject");
    const quint32 id = addRecord();
    try {
        T *object = pool<T>().emplace(DiagramObjectInit(this, id), std::forward<Args>(args)...);
        registerObject(id, object, sizeof(T));
        return object;
    } catch (...) {
        dropRecord(id);
        throw;
    }
}

} // namespace diagram
