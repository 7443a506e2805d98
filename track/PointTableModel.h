#pragma once

#include "track/DataSource.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <array>

namespace track {

/// The read-only point table: one row per record of the bound record set (cdsPoints) with the
/// columns lat, lon, ele, time, CalcDate and CalcTime, each showing its field's display text.
/// Every call is constant time, so a view stays quick with a million rows. The row count is
/// taken when the data source reports a change and kept until the next one.
class PointTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 6;

    explicit PointTableModel(DataSource *source, QObject *parent = nullptr);

    /// The field shown in a column.
    static QString columnField(int column);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    /// Column titles can be replaced (the language file does).
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void reload();

    DataSource *m_source;
    std::array<int, kColumns> m_fields{};
    QStringList m_titles;
    int m_rows = 0;
};

} // namespace track
