#include "track/TrackDataSet.h"

#include "platform/Errors.h"

namespace track {

TrackDataSet::TrackDataSet(QString name) : m_name(std::move(name)) {}

void TrackDataSet::setFields(QVector<FieldDef> fields)
{
    m_fields = std::move(fields);
    m_rows.clear();
    m_bytes.clear();
    m_recNo = 0;
}

int TrackDataSet::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TrackDataSet::open()
{
    m_active = true;
    m_recNo = 0;
}

void TrackDataSet::close()
{
    m_active = false;
    emptyDataSet();
}

void TrackDataSet::emptyDataSet()
{
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_bytes.clear();
    m_bytes.squeeze();
    m_recNo = 0;
}

QString TrackDataSet::fieldByName(const QString &name) const
{
    const int field = fieldIndex(name);
    if (field < 0)
        throw platform::Exception(QStringLiteral("%1: Field '%2' not found").arg(m_name, name));
    return fieldText(field);
}

QByteArray TrackDataSet::rawValue(int record, int field) const
{
    if (record < 0 || record >= recordCount() || field < 0 || field >= m_fields.size())
        return {};
    const Span &s = m_rows[static_cast<size_t>(record) * m_fields.size() + field];
    return QByteArray::fromRawData(m_bytes.constData() + s.offset, s.length);
}

QString TrackDataSet::value(int record, int field) const
{
    const QByteArray raw = rawValue(record, field);
    return QString::fromUtf8(raw.constData(), raw.size());
}

void TrackDataSet::reserve(int records, qsizetype bytes)
{
    m_rows.reserve(static_cast<size_t>(records) * fieldCountOrOne());
    m_bytes.reserve(bytes);
}

TrackDataSet::Span TrackDataSet::store(QByteArray utf8, int field)
{
    const int limit = m_fields[field].size;
    if (limit > 0 && utf8.size() > limit) {
        const QString text = QString::fromUtf8(utf8);
        if (text.size() > limit)
            utf8 = text.left(limit).toUtf8();
    }
    Span s;
    s.offset = static_cast<quint32>(m_bytes.size());
    s.length = static_cast<quint32>(utf8.size());
    m_bytes.append(utf8);
    return s;
}

void TrackDataSet::appendRecord(const QStringList &values)
{
    QVector<QByteArray> utf8;
    utf8.reserve(values.size());
    for (const QString &v : values)
        utf8 << v.toUtf8();
    appendRecordUtf8(utf8);
}

void TrackDataSet::appendRecordUtf8(const QVector<QByteArray> &values)
{
    for (int f = 0; f < m_fields.size(); ++f)
        m_rows.push_back(store(f < values.size() ? values[f] : QByteArray(), f));
}

} // namespace track
