#pragma once

#include "track/TrackDataSet.h"

#include <QObject>

namespace track {

/// Links a record set to the views bound to it: they follow its signals instead of the set.
class DataSource : public QObject, private DataSetObserver {
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);
    ~DataSource() override;

    void setDataSet(TrackDataSet *dataSet);
    TrackDataSet *dataSet() const { return m_dataSet; }

signals:
    /// The set was opened, closed, emptied or refilled: bound views read it anew.
    void dataSetChanged();
    /// The set's cursor moved: views of the current record show the new one.
    void recordChanged();

private:
    void onDataSetChanged(const TrackDataSet &) override { emit dataSetChanged(); }
    void onRecordChanged(const TrackDataSet &) override { emit recordChanged(); }

    TrackDataSet *m_dataSet = nullptr;
};

} // namespace track
