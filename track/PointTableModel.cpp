/*
 * Presents the data source's current record set as a fixed six-column table. reload() runs at
 * construction, on each dataSetChanged, and when the source is destroyed; it caches the row count
 * and each column's field index. data() then reads the display text through those cached indices.
 */
#include "track/PointTableModel.h"

namespace track {
namespace {

struct Column {
    const char *field;
    const char *title;
};
constexpr Column kColumnDefs[PointTableModel::kColumns] = {
    {"lat", "Latitud"},   {"lon", "Longitud"},   {"ele", "Elevación"},
    {"time", "DateTime"}, {"CalcDate", "Fecha"}, {"CalcTime", "Hora"},
};

} // namespace

PointTableModel::PointTableModel(DataSource *source, QObject *parent)
    : QAbstractTableModel(parent), m_source(source) {
    // Titles are decoded as UTF-8 because some of them contain non-ASCII letters.
    for (const Column &c : kColumnDefs)
        m_titles << QString::fromUtf8(c.title);
    if (m_source) {
        connect(m_source, &DataSource::dataSetChanged, this, &PointTableModel::reload);
        // A destroyed source is forgotten before reload(), which then yields no rows and no
        // fields.
        connect(m_source, &QObject::destroyed, this, [this] {
            m_source = nullptr;
            reload();
        });
    }
    reload();
}

QString PointTableModel::columnField(int column) {
    if (column < 0 || column >= kColumns)
        return {};
    return QString::fromLatin1(kColumnDefs[column].field);
}

void PointTableModel::reload() {
    beginResetModel();
    const TrackDataSet *set = m_source ? m_source->dataSet() : nullptr;
    // An inactive set shows no rows, though its field indices are still looked up.
    m_rows = set && set->active() ? set->recordCount() : 0;
    for (int c = 0; c < kColumns; ++c)
        m_fields[c] = set ? set->fieldIndex(columnField(c)) : -1;
    endResetModel();
}

int PointTableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int PointTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant PointTableModel::data(const QModelIndex &index, int role) const {
    // Rows beyond the cached count and a vanished source both read as empty.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_rows || !m_source)
        return {};
    const TrackDataSet *set = m_source->dataSet();
    const int field = m_fields[index.column()];
    if (!set || field < 0)
        return {};
    // The set may have shrunk while its views were detached: such rows read as empty.
    return set->displayText(index.row(), field);
}

QVariant PointTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < kColumns)
        return m_titles[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool PointTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                                    int role) {
    // Only horizontal titles in the edit or display role can be replaced; views are told of the
    // change through headerDataChanged.
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns ||
        (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    m_titles[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

// There is no editable flag: cells can be selected but never edited.
Qt::ItemFlags PointTableModel::flags(const QModelIndex &index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace track
