#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace track {

/// One field of a record set: its name and the most characters it holds.
struct FieldDef {
    QString name;
    int size = 0;
};

/// An in-memory record set of text fields, walked with a cursor from first to last record.
/// Values are stored as UTF-8 bytes in one buffer; a record keeps offsets into it, so a
/// million records cost a few allocations. Field names are compared without regard to case.
class TrackDataSet {
public:
    explicit TrackDataSet(QString name = {});

    const QString &name() const { return m_name; }

    void setFields(QVector<FieldDef> fields);
    const QVector<FieldDef> &fields() const { return m_fields; }
    /// -1 when the record set has no such field.
    int fieldIndex(const QString &name) const;

    bool active() const { return m_active; }
    void open();
    void close();          ///< inactive, records dropped
    void emptyDataSet();   ///< records dropped, stays open

    int recordCount() const { return static_cast<int>(m_rows.size() / fieldCountOrOne()); }
    bool isEmpty() const { return recordCount() == 0; }

    // Cursor
    void first() { m_recNo = 0; }
    void next() { if (m_recNo < recordCount()) ++m_recNo; }
    bool eof() const { return m_recNo >= recordCount(); }
    int recNo() const { return m_recNo; }   ///< 0-based position of the cursor
    void moveTo(int recNo) { m_recNo = recNo; }

    /// Text of a field in the current record; empty at eof.
    QString fieldText(int field) const { return value(m_recNo, field); }
    /// Text of a field by name in the current record; throws platform::Exception when the
    /// record set has no field of that name.
    QString fieldByName(const QString &name) const;
    /// Text of any record's field, without moving the cursor.
    QString value(int record, int field) const;
    /// The raw UTF-8 bytes of a value, without conversion (valid until the set changes).
    QByteArray rawValue(int record, int field) const;

    /// Reserves room for records before a bulk fill.
    void reserve(int records, qsizetype bytes);
    /// Appends a record; missing values are empty, values longer than a field are cut.
    void appendRecord(const QStringList &values);
    /// Appends a record from UTF-8 byte ranges (cut to the field sizes in characters).
    void appendRecordUtf8(const QVector<QByteArray> &values);

private:
    struct Span {
        quint32 offset = 0;
        quint32 length = 0;
    };
    int fieldCountOrOne() const { return m_fields.isEmpty() ? 1 : m_fields.size(); }
    Span store(QByteArray utf8, int field);

    QString m_name;
    QVector<FieldDef> m_fields;
    std::vector<Span> m_rows; // recordCount x fieldCount
    QByteArray m_bytes;
    bool m_active = false;
    int m_recNo = 0;
};

} // namespace track
