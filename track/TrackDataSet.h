#pragma once

#include "platform/BackgroundPrefault.h"
#include "platform/BulkArray.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace track {

enum class FieldKind { String, Date, Time, Float, DataSet };

/// One field of a record set: its name and the most characters (UTF-16 units) it holds.
/// Calculated fields store nothing; they only have a display text (see setGetText).
/// A DataSet field holds, per record, the records of a nested record set.
struct FieldDef {
    QString name;
    int size = 0; ///< 0: no limit
    FieldKind kind = FieldKind::String;
    bool calculated = false;
    bool readOnly = false;
};

class TrackDataSet;

/// Told when a record set changes; what data sources and views hang on.
class DataSetObserver {
public:
    virtual ~DataSetObserver() = default;
    /// Opened, closed, emptied, filled, or (nested) the master moved to another record.
    virtual void onDataSetChanged(const TrackDataSet &dataSet) = 0;
    /// The cursor moved to another record.
    virtual void onRecordChanged(const TrackDataSet &dataSet) = 0;
};

/// Fills a record set (and the record sets nested in it) when it is opened.
class RecordProvider {
public:
    virtual ~RecordProvider() = default;
    /// Throws on failure; the record set is then left closed and empty.
    virtual void provide(TrackDataSet &dataSet) = 0;
};

/// An in-memory record set of text fields, walked with a cursor from first to last record.
/// Values are stored as UTF-8 bytes in one buffer; a record keeps offsets into it, so a
/// million records cost a few allocations. Field names are compared without regard to case.
///
/// A nested record set (setDataSetField) shows the records that belong to the current record
/// of its master; moving the master puts it back on its first record. Reading the cursor of a
/// closed record set (first, next, moveTo, fieldText, fieldByName) throws platform::Exception.
/// Copies take the data only: no master, details, provider or observers.
class TrackDataSet {
public:
    using GetTextHandler = std::function<QString(const TrackDataSet &, int record)>;

    explicit TrackDataSet(QString name = {});
    ~TrackDataSet();
    TrackDataSet(const TrackDataSet &other);
    TrackDataSet &operator=(const TrackDataSet &other);

    const QString &name() const { return m_name; }

    void setFields(QVector<FieldDef> fields);
    const QVector<FieldDef> &fields() const { return m_fields; }
    /// -1 when the record set has no such field.
    int fieldIndex(const QString &name) const;

    bool active() const { return m_active; }
    /// Does nothing when already open. With a provider, the provider fills the set first; a
    /// nested set needs an open master.
    void open();
    /// Inactive, records dropped (for a nested set the records stay with the master's data).
    /// Closing a master closes its nested sets.
    void close();
    /// Records dropped, stays open. A nested set drops the records of the current master
    /// record; a master drops its nested sets' records too.
    void emptyDataSet();

    int recordCount() const { return m_viewCount; }
    bool isEmpty() const { return recordCount() == 0; }

    // Cursor
    void first();
    void next();
    bool eof() const { return !m_active || m_recNo >= recordCount(); }
    int recNo() const { return m_recNo; } ///< 0-based position of the cursor
    void moveTo(int recNo);

    /// Text of a field in the current record; empty at eof.
    QString fieldText(int field) const;
    /// Text of a field by name in the current record; throws platform::Exception when the
    /// record set has no field of that name.
    QString fieldByName(const QString &name) const;
    /// Text of any record's field, without moving the cursor (empty for calculated fields).
    QString value(int record, int field) const;
    /// The raw UTF-8 bytes of a value, without conversion (valid until the set changes).
    QByteArray rawValue(int record, int field) const;
    /// The same bytes as a view (valid until the set changes).
    std::string_view valueView(int record, int field) const;

    /// The display text of a field: its text handler's result, or its value.
    QString displayText(int record, int field) const;
    QString fieldDisplayText(int field) const { return displayText(m_recNo, field); }
    void setGetText(int field, GetTextHandler handler);

    /// Reserves room for records before a bulk fill.
    void reserve(int records, qsizetype bytes);
    /// During a bulk fill: has the kernel back, on a thread of its own, the reserved room for
    /// the next `bytes` bytes of records and as many of values, once the fill has used half of
    /// what it backed before. Call it every few thousand records.
    void backAhead(size_t bytes);
    /// After the fill: gives back what was backed ahead and not filled.
    void endBackingAhead();
    /// Appends a record; missing values are empty, values longer than a field are cut.
    /// A nested set appends to the master's last record (which must exist).
    void appendRecord(const QStringList &values);
    /// Appends a record from UTF-8 byte ranges (cut to the field sizes in characters).
    void appendRecordUtf8(const QVector<QByteArray> &values);
    /// Appends a record with every value empty; gives its position among all stored records.
    int appendEmptyRecord();
    /// Sets one value of a stored record (position as given by appendEmptyRecord), cut to the
    /// field's size. Invalid UTF-8 is replaced.
    void setValueUtf8(int storedRecord, int field, std::string_view utf8);
    /// The same, only while the field holds no value: a reader keeps the first it meets.
    void setValueUtf8IfEmpty(int storedRecord, int field, std::string_view utf8);
    /// True when the stored record's field holds a non-empty value.
    bool hasValue(int storedRecord, int field) const;
    /// All records stored, of every master record.
    int storedRecordCount() const;

    // Nesting
    /// Makes this set show the records nested in `field` of `master` (nullptr: standalone).
    void setDataSetField(TrackDataSet *master, int field);
    TrackDataSet *master() const { return m_master; }
    /// The set nested in a DataSet field, or nullptr.
    TrackDataSet *nestedDataSet(int field) const;

    void setProvider(RecordProvider *provider) { m_provider = provider; }

    // Observers
    void addObserver(DataSetObserver *observer);
    void removeObserver(DataSetObserver *observer);
    /// Nested calls count; the observers hear one dataSetChanged when the count is back at 0.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

private:
    // A stored value's cell is where its bytes start in m_bytes, after their length (7 bits a
    // byte, low bits first); 0 is the empty value. A DataSet field's cell is 1 + the place of
    // its nested records' range in m_ranges, or 0 for none.
    using Cell = quint32;
    struct Span {
        quint32 offset = 0;
        quint32 length = 0;
    };
    void requireActive() const;
    void waitForBacking() {
        if (m_backing)
            m_backing->wait();
    }
    void clearStorage();
    void dropRecords();
    const Cell *cell(int record, int field) const;
    Cell store(std::string_view utf8, int field);
    std::string_view bytesAt(Cell at) const;
    Span range(Cell at) const { return at ? m_ranges[at - 1] : Span{}; }
    Span &rangeOf(Cell &at);
    void refreshView();
    void masterMoved();
    void notifyChanged();
    void notifyRecord();
    void storedRangeOf(int masterRecord, int &begin, int &count) const;

    QString m_name;
    QVector<FieldDef> m_fields;
    std::vector<int> m_column; // field -> stored column, -1 for calculated fields
    std::vector<GetTextHandler> m_getText;
    int m_columnCount = 0;
    platform::BulkArray<Cell> m_rows; // stored records x stored columns
    int m_stored = 0;                 // stored records: m_rows.size() / m_columnCount
    platform::BulkArray<char> m_bytes;
    // Backs the room after m_rows and m_bytes (up to these offsets in bytes) while they are
    // filled; it ends before they are given back or moved.
    std::unique_ptr<platform::BackgroundPrefault> m_backing;
    size_t m_rowsBacked = 0;
    size_t m_bytesBacked = 0;
    std::vector<Span> m_ranges;
    bool m_active = false;
    int m_recNo = 0;
    int m_viewBase = 0; // first stored record of the current view
    int m_viewCount = 0;

    TrackDataSet *m_master = nullptr;
    int m_masterField = -1;
    std::vector<TrackDataSet *> m_details;
    RecordProvider *m_provider = nullptr;
    std::vector<DataSetObserver *> m_observers;
    int m_disabled = 0;
};

} // namespace track
