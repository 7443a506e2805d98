/*
 * Keeps each record as a row of 32-bit cells in m_rows. A cell points either at a length-prefixed
 * UTF-8 value in m_bytes or, for a DataSet field, at a Span in m_ranges that names a run of the
 * nested set's stored records. A nested set keeps all its records in one store and shows only the
 * run of the master's current record, as m_viewBase and m_viewCount; refreshView() works these out
 * again whenever the master moves or changes. Master and details point at each other through raw
 * pointers, which setDataSetField() and the destructor keep matched. Bulk fills call reserve(),
 * then appendEmptyRecord() and setValueUtf8() with backAhead(), then endBackingAhead(); any step
 * that may move or shrink a buffer first waits for the background prefault.
 */
#include "track/TrackDataSet.h"

#include "platform/Errors.h"
#include "track/Utf8.h"

#include <algorithm>
#include <limits>

namespace track {

TrackDataSet::TrackDataSet(QString name) : m_name(std::move(name)) {}

TrackDataSet::~TrackDataSet() {
    // Leaves its master's detail list, then unlinks every detail so that none points at this set
    // once it is gone. The details keep their stored records.
    setDataSetField(nullptr, -1);
    for (TrackDataSet *detail : m_details) {
        detail->m_master = nullptr;
        detail->m_masterField = -1;
    }
}

TrackDataSet::TrackDataSet(const TrackDataSet &other)
    : m_name(other.m_name), m_fields(other.m_fields), m_column(other.m_column),
      m_getText(other.m_getText), m_columnCount(other.m_columnCount), m_rows(other.m_rows),
      m_stored(other.m_stored), m_bytes(other.m_bytes), m_ranges(other.m_ranges),
      m_active(other.m_active), m_recNo(other.m_recNo), m_viewBase(other.m_viewBase),
      m_viewCount(other.m_viewCount) {
    // The copied view fields are replaced at once: a copy is standalone, so its view becomes all
    // m_stored records from 0. No prefault is copied, and the backed counters start at 0.
    refreshView();
}

TrackDataSet &TrackDataSet::operator=(const TrackDataSet &other) {
    if (this == &other)
        return *this;
    // The prefault thread may still touch the old blocks, so it must finish before they are
    // overwritten. The new contents are not backed, so the counters are reset.
    waitForBacking();
    m_rowsBacked = 0;
    m_bytesBacked = 0;
    m_name = other.m_name;
    m_fields = other.m_fields;
    m_column = other.m_column;
    m_getText = other.m_getText;
    m_columnCount = other.m_columnCount;
    m_rows = other.m_rows;
    m_stored = other.m_stored;
    m_bytes = other.m_bytes;
    m_ranges = other.m_ranges;
    m_active = other.m_active;
    m_recNo = other.m_recNo;
    refreshView();
    notifyChanged();
    return *this;
}

void TrackDataSet::setFields(QVector<FieldDef> fields) {
    m_fields = std::move(fields);
    // Example: fields name, a calculated field and ele give columns 0, -1 and 1 and a row width of
    // 2. A new row width makes every stored record unreadable, so records and handlers are
    // dropped.
    m_column.assign(m_fields.size(), -1);
    m_getText.assign(m_fields.size(), GetTextHandler());
    m_columnCount = 0;
    for (int i = 0; i < m_fields.size(); ++i)
        if (!m_fields[i].calculated)
            m_column[i] = m_columnCount++;
    clearStorage();
    refreshView();
    notifyChanged();
}

int TrackDataSet::fieldIndex(const QString &name) const {
    // A linear scan; among names that differ only in case, the first one wins.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TrackDataSet::requireActive() const {
    if (!m_active)
        throw platform::Exception(
            QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(m_name));
}

void TrackDataSet::open() {
    if (m_active)
        return;
    // A closed master makes requireActive() throw with the master's name.
    if (m_master && !m_master->m_active)
        m_master->requireActive();
    if (m_provider) {
        // Records are dropped before and after a failed fill, and m_active is only set on success,
        // so a throwing provider leaves the set closed and empty.
        dropRecords();
        try {
            m_provider->provide(*this);
        } catch (...) {
            dropRecords();
            throw;
        }
    }
    m_active = true;
    m_recNo = 0;
    refreshView();
    // Each detail picks the run of the new current record.
    for (TrackDataSet *detail : m_details)
        detail->masterMoved();
    notifyChanged();
}

void TrackDataSet::close() {
    // Details are closed first. A nested set keeps its stored records, because the master's spans
    // still index them; only a standalone set drops its records.
    for (TrackDataSet *detail : m_details)
        detail->close();
    const bool wasActive = m_active;
    m_active = false;
    if (!m_master)
        dropRecords();
    m_recNo = 0;
    refreshView();
    if (wasActive)
        notifyChanged();
}

void TrackDataSet::clearStorage() {
    // Does not refresh the view or notify; callers do that.
    waitForBacking();
    m_rowsBacked = 0;
    m_bytesBacked = 0;
    m_rows.clear();
    m_stored = 0;
    m_bytes.clear();
    m_ranges.clear();
    m_recNo = 0;
}

// Drops this set's records and those of every set nested in it.
void TrackDataSet::dropRecords() {
    clearStorage();
    refreshView();
    for (TrackDataSet *detail : m_details)
        detail->dropRecords();
}

void TrackDataSet::emptyDataSet() {
    if (!m_master) {
        // A standalone set drops everything, details included, and tells the details' observers as
        // well.
        dropRecords();
        for (TrackDataSet *detail : m_details)
            detail->notifyChanged();
    } else if (m_viewCount > 0) {
        // Only the rows of the current view are erased from the shared store; their bytes stay in
        // m_bytes until the storage is cleared.
        const size_t width = static_cast<size_t>(m_columnCount);
        m_rows.erase(static_cast<size_t>(m_viewBase) * width,
                     static_cast<size_t>(m_viewCount) * width);
        m_stored -= m_viewCount;
        const int column = m_master->m_column[m_masterField];
        const int removed = m_viewCount;
        // Every master record's span is adjusted. Example: spans {0,3}, {3,2} and {5,4}; emptying
        // the run at 3 of length 2 leaves {0,3}, {3,0} and {3,4}.
        for (size_t r = 0; r < m_master->m_rows.size(); r += m_master->m_columnCount) {
            const Cell at = m_master->m_rows[r + column];
            if (!at)
                continue;
            Span &s = m_master->m_ranges[at - 1];
            if (static_cast<int>(s.offset) == m_viewBase && s.length > 0)
                s.length = 0;
            else if (static_cast<int>(s.offset) > m_viewBase)
                s.offset -= removed;
        }
        if (m_rows.empty())
            clearStorage();
        m_recNo = 0;
        refreshView();
    }
    notifyChanged();
}

int TrackDataSet::storedRecordCount() const {
    return m_stored;
}

void TrackDataSet::storedRangeOf(int masterRecord, int &begin, int &count) const {
    begin = 0;
    count = 0;
    // A master record past the stored ones gives a null cell, and a zero cell gives an empty Span,
    // so both yield an empty range.
    const Cell *at = m_master->cell(masterRecord, m_masterField);
    if (at) {
        const Span s = m_master->range(*at);
        begin = static_cast<int>(s.offset);
        count = static_cast<int>(s.length);
    }
}

void TrackDataSet::refreshView() {
    if (!m_master) {
        m_viewBase = 0;
        m_viewCount = storedRecordCount();
        return;
    }
    // A stored index in the master: the master's own view base plus its cursor, so nesting over
    // several levels works.
    const int masterRecord = m_master->m_viewBase + m_master->m_recNo;
    // With the master at eof or empty, the view is empty.
    if (m_master->m_recNo >= m_master->m_viewCount) {
        m_viewBase = 0;
        m_viewCount = 0;
        return;
    }
    storedRangeOf(masterRecord, m_viewBase, m_viewCount);
}

// Goes down the whole chain of nested sets; only open sets notify.
void TrackDataSet::masterMoved() {
    m_recNo = 0;
    refreshView();
    for (TrackDataSet *detail : m_details)
        detail->masterMoved();
    if (m_active)
        notifyChanged();
}

void TrackDataSet::first() {
    requireActive();
    m_recNo = 0;
    for (TrackDataSet *detail : m_details)
        detail->masterMoved();
    notifyRecord();
}

void TrackDataSet::next() {
    requireActive();
    // At eof nothing happens. The cursor can reach recordCount(), which is eof.
    if (m_recNo >= recordCount())
        return;
    ++m_recNo;
    if (!m_details.empty())
        for (TrackDataSet *detail : m_details)
            detail->masterMoved();
    if (!m_observers.empty())
        notifyRecord();
}

void TrackDataSet::moveTo(int recNo) {
    requireActive();
    // Example: with 5 records, moveTo(9) puts the cursor at 5, which is eof.
    m_recNo = std::clamp(recNo, 0, recordCount());
    for (TrackDataSet *detail : m_details)
        detail->masterMoved();
    notifyRecord();
}

const TrackDataSet::Cell *TrackDataSet::cell(int record, int field) const {
    // record is a stored index here, not a position in the view. Calculated fields have column -1
    // and give nullptr.
    if (record < 0 || field < 0 || field >= m_fields.size())
        return nullptr;
    const int column = m_column[field];
    if (column < 0 || record >= storedRecordCount())
        return nullptr;
    return &m_rows[static_cast<size_t>(record) * m_columnCount + column];
}

std::string_view TrackDataSet::valueView(int record, int field) const {
    // record is a position in the view, shifted by m_viewBase. DataSet cells index spans, not
    // bytes, so they read as empty.
    if (record < 0 || record >= m_viewCount || field < 0 || field >= m_fields.size() ||
        m_fields[field].kind == FieldKind::DataSet)
        return {};
    const Cell *at = cell(m_viewBase + record, field);
    return at ? bytesAt(*at) : std::string_view();
}

std::string_view TrackDataSet::bytesAt(Cell at) const {
    if (!at)
        return {};
    const auto *p = reinterpret_cast<const unsigned char *>(m_bytes.data()) + at;
    size_t length = 0;
    // Reads the length 7 bits at a time, low bits first. Example: bytes 0xAC 0x02 give 44 + 2 ×
    // 128 = 300.
    for (int shift = 0;; shift += 7) {
        length |= size_t(*p & 0x7f) << shift;
        if (!(*p++ & 0x80))
            break;
    }
    return std::string_view(reinterpret_cast<const char *>(p), length);
}

TrackDataSet::Span &TrackDataSet::rangeOf(Cell &at) {
    // A zero cell gets a new span, and the cell becomes its 1-based place. The returned reference
    // stays valid only until the next span is appended.
    if (!at) {
        m_ranges.emplace_back();
        at = static_cast<Cell>(m_ranges.size());
    }
    return m_ranges[at - 1];
}

QByteArray TrackDataSet::rawValue(int record, int field) const {
    const std::string_view v = valueView(record, field);
    return QByteArray::fromRawData(v.data(), static_cast<qsizetype>(v.size()));
}

QString TrackDataSet::value(int record, int field) const {
    const std::string_view v = valueView(record, field);
    return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
}

QString TrackDataSet::fieldText(int field) const {
    requireActive();
    return value(m_recNo, field);
}

QString TrackDataSet::fieldByName(const QString &name) const {
    const int field = fieldIndex(name);
    if (field < 0)
        throw platform::Exception(QStringLiteral("%1: Field '%2' not found").arg(m_name, name));
    return fieldText(field);
}

QString TrackDataSet::displayText(int record, int field) const {
    // A handler is called only for a record inside the view. A calculated field without a handler
    // gives empty text, since it has no column.
    if (field >= 0 && field < m_fields.size() && m_getText[field]) {
        if (record < 0 || record >= m_viewCount)
            return {};
        return m_getText[field](*this, record);
    }
    return value(record, field);
}

void TrackDataSet::setGetText(int field, GetTextHandler handler) {
    if (field >= 0 && field < m_fields.size())
        m_getText[field] = std::move(handler);
}

void TrackDataSet::reserve(int records, qsizetype bytes) {
    // Reserving may move the blocks, so the prefault has to finish first.
    waitForBacking();
    m_rows.reserve(static_cast<size_t>(records) * m_columnCount);
    m_bytes.reserve(static_cast<size_t>(bytes));
}

void TrackDataSet::backAhead(size_t bytes) {
    std::vector<platform::BackgroundPrefault::Range> ranges;
    const auto plan = [&ranges, bytes](char *data, size_t used, size_t room, size_t &backed) {
        // Example with bytes = 1 MiB: after backing up to 10.6 MiB, nothing more is backed while
        // used + 0.5 MiB stays at or below that. At 10.2 MiB used, the range from 10.6 MiB to
        // min(room, 11.2 MiB) is backed next.
        if (backed >= used + bytes / 2)
            return; // still well ahead of the fill
        const size_t from = std::max(backed, used);
        const size_t to = std::min(room, used + bytes);
        if (to <= from)
            return;
        ranges.push_back({data + from, to - from});
        backed = to;
    };
    plan(reinterpret_cast<char *>(m_rows.data()), m_rows.size() * sizeof(Cell),
         m_rows.capacity() * sizeof(Cell), m_rowsBacked);
    plan(m_bytes.data(), m_bytes.size(), m_bytes.capacity(), m_bytesBacked);
    if (ranges.empty())
        return;
    // One prefault object is made on first need and reused for each later batch.
    if (!m_backing)
        m_backing = std::make_unique<platform::BackgroundPrefault>();
    m_backing->start(std::move(ranges));
}

void TrackDataSet::endBackingAhead() {
    if (!m_backing)
        return;
    // Waits before shrinking, since the thread works inside the room being given back.
    m_backing->wait();
    m_rows.releaseUnusedRoom();
    m_bytes.releaseUnusedRoom();
    m_rowsBacked = 0;
    m_bytesBacked = 0;
}

TrackDataSet::Cell TrackDataSet::store(std::string_view utf8, int field) {
    QByteArray repaired;
    // Invalid UTF-8 goes through a QString round trip, which replaces the bad sequences.
    if (!isValidUtf8(utf8)) {
        repaired = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toUtf8();
        utf8 = std::string_view(repaired.constData(), static_cast<size_t>(repaired.size()));
    }
    const int limit = m_fields[field].size;
    // UTF-8 never has fewer bytes than UTF-16 units, so a text within the limit in bytes cannot
    // exceed it in units; only longer texts are cut.
    if (limit > 0 && utf8.size() > static_cast<size_t>(limit))
        utf8 = cutUtf8ToUnits(utf8, limit);
    if (utf8.empty())
        return 0;
    char length[8];
    size_t lengthBytes = 0;
    // Example: a length of 300 is written as 0xAC 0x02.
    for (size_t rest = utf8.size();; rest >>= 7) {
        length[lengthBytes++] = static_cast<char>((rest & 0x7f) | (rest > 0x7f ? 0x80 : 0));
        if (rest <= 0x7f)
            break;
    }
    // The first value gets a leading pad byte, so that no value starts at 0.
    const size_t start = m_bytes.empty() ? 1 : m_bytes.size(); // 0 stays the empty value
    // Cells are 32-bit, so the end of the value must fit in a quint32.
    if (static_cast<quint64>(start) + lengthBytes + utf8.size() >
        std::numeric_limits<quint32>::max())
        throw platform::Exception(QStringLiteral("%1: too much data").arg(m_name));
    // The + 1 covers the pad byte. Growing may move the block, so the prefault has to finish
    // first.
    if (m_bytes.size() + 1 + lengthBytes + utf8.size() > m_bytes.capacity())
        waitForBacking(); // the block may move
    if (m_bytes.empty())
        m_bytes.append("", 1);
    m_bytes.append(length, lengthBytes);
    m_bytes.append(utf8.data(), utf8.size());
    return static_cast<Cell>(start);
}

int TrackDataSet::appendEmptyRecord() {
    const int stored = storedRecordCount();
    if (m_master) {
        // A nested record joins the master's last stored record. Span offsets assume that each
        // master record's nested records are appended together, in master order.
        const int last = m_master->storedRecordCount() - 1;
        if (last < 0)
            throw platform::Exception(
                QStringLiteral("%1: the master record set has no record").arg(m_name));
        Span &s =
            m_master->rangeOf(m_master->m_rows[static_cast<size_t>(last) * m_master->m_columnCount +
                                               m_master->m_column[m_masterField]]);
        if (s.length == 0)
            s.offset = static_cast<quint32>(stored);
        ++s.length;
    }
    if (m_columnCount == 0)
        throw platform::Exception(QStringLiteral("%1: no stored fields").arg(m_name));
    if (m_rows.size() + m_columnCount > m_rows.capacity())
        waitForBacking(); // the block may move
    // The new row is appended at the end; the returned value is its index among all stored
    // records.
    m_rows.resize(m_rows.size() + m_columnCount);
    ++m_stored;
    refreshView();
    for (TrackDataSet *detail : m_details)
        detail->refreshView();
    return stored;
}

void TrackDataSet::setValueUtf8(int storedRecord, int field, std::string_view utf8) {
    // Bad positions, calculated fields and DataSet fields are ignored without error. An
    // overwritten value's old bytes stay in m_bytes.
    if (storedRecord < 0 || storedRecord >= storedRecordCount() || field < 0 ||
        field >= m_fields.size() || m_column[field] < 0 ||
        m_fields[field].kind == FieldKind::DataSet)
        return;
    m_rows[static_cast<size_t>(storedRecord) * m_columnCount + m_column[field]] =
        store(utf8, field);
}

void TrackDataSet::setValueUtf8IfEmpty(int storedRecord, int field, std::string_view utf8) {
    if (storedRecord < 0 || storedRecord >= storedRecordCount() || field < 0 ||
        field >= m_fields.size() || m_column[field] < 0 ||
        m_fields[field].kind == FieldKind::DataSet)
        return;
    Cell &at = m_rows[static_cast<size_t>(storedRecord) * m_columnCount + m_column[field]];
    if (!at)
        at = store(utf8, field);
}

bool TrackDataSet::hasValue(int storedRecord, int field) const {
    const Cell *at = cell(storedRecord, field);
    if (!at)
        return false;
    // For a DataSet field this tells whether its span holds any records.
    return m_fields[field].kind == FieldKind::DataSet ? range(*at).length > 0 : *at != 0;
}

void TrackDataSet::appendRecord(const QStringList &values) {
    QVector<QByteArray> utf8;
    utf8.reserve(values.size());
    for (const QString &v : values)
        utf8 << v.toUtf8();
    appendRecordUtf8(utf8);
}

void TrackDataSet::appendRecordUtf8(const QVector<QByteArray> &values) {
    const int record = appendEmptyRecord();
    // Values beyond the fields are ignored, and fields without a value keep their empty cells.
    // Each record notifies once.
    for (int f = 0; f < m_fields.size() && f < values.size(); ++f)
        setValueUtf8(
            record, f,
            std::string_view(values[f].constData(), static_cast<size_t>(values[f].size())));
    notifyChanged();
}

void TrackDataSet::setDataSetField(TrackDataSet *master, int field) {
    // Leaves the old master's detail list. Only a DataSet field of the new master links the set;
    // anything else leaves it standalone. Either way the stored records are dropped.
    if (m_master)
        m_master->m_details.erase(
            std::remove(m_master->m_details.begin(), m_master->m_details.end(), this),
            m_master->m_details.end());
    m_master = nullptr;
    m_masterField = -1;
    if (master && field >= 0 && field < master->m_fields.size() &&
        master->m_fields[field].kind == FieldKind::DataSet) {
        m_master = master;
        m_masterField = field;
        master->m_details.push_back(this);
    }
    clearStorage();
    refreshView();
}

TrackDataSet *TrackDataSet::nestedDataSet(int field) const {
    // Gives the first detail attached to that field.
    for (TrackDataSet *detail : m_details)
        if (detail->m_masterField == field)
            return detail;
    return nullptr;
}

void TrackDataSet::addObserver(DataSetObserver *observer) {
    // A null observer or one already added is ignored.
    if (observer &&
        std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void TrackDataSet::removeObserver(DataSetObserver *observer) {
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer),
                      m_observers.end());
}

void TrackDataSet::disableControls() {
    ++m_disabled;
}

void TrackDataSet::enableControls() {
    // An enableControls() without a matching disableControls() is ignored. On reaching 0,
    // observers are told once, whether or not anything changed meanwhile.
    if (m_disabled == 0)
        return;
    if (--m_disabled == 0)
        notifyChanged();
}

void TrackDataSet::notifyChanged() {
    if (m_disabled > 0)
        return;
    // Iterating over a copy keeps the loop valid when an observer detaches itself during the call.
    const auto observers = m_observers; // an observer may detach itself
    for (DataSetObserver *o : observers)
        o->onDataSetChanged(*this);
}

void TrackDataSet::notifyRecord() {
    if (m_disabled > 0)
        return;
    const auto observers = m_observers;
    for (DataSetObserver *o : observers)
        o->onRecordChanged(*this);
}

} // namespace track
