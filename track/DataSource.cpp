/*
 * Makes a DataSource the observer of at most one TrackDataSet; setDataSet moves registration from
 * the old set to the new one and emits dataSetChanged, and destruction unregisters.
 */
#include "track/DataSource.h"

namespace track {

DataSource::DataSource(QObject *parent) : QObject(parent) {}

DataSource::~DataSource() {
    if (m_dataSet)
        m_dataSet->removeObserver(this);
}

void DataSource::setDataSet(TrackDataSet *dataSet) {
    if (m_dataSet == dataSet)
        return;
    if (m_dataSet)
        m_dataSet->removeObserver(this);
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->addObserver(this);
    emit dataSetChanged();
}

} // namespace track
