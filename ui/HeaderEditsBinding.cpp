/*
 * Keeps a set of labeled edits showing the current record of a data source. Construction connects
 * the source's data-set, record and destroyed signals to refresh and fills the edits once. The
 * source and the edits are held through QPointer, so a destroyed edit is skipped.
 */
#include "ui/HeaderEditsBinding.h"

#include "widgets/LabeledEdit.h"
#include "track/DataSource.h"

HeaderEditsBinding::HeaderEditsBinding(track::DataSource &source,
                                       QList<widgets::LabeledEdit *> edits, QObject *parent)
    : QObject(parent), m_source(&source) {
    for (widgets::LabeledEdit *edit : edits)
        m_edits << edit;
    connect(&source, &track::DataSource::dataSetChanged, this, &HeaderEditsBinding::refresh);
    connect(&source, &track::DataSource::recordChanged, this, &HeaderEditsBinding::refresh);
    connect(&source, &QObject::destroyed, this, &HeaderEditsBinding::refresh);
    refresh();
}

void HeaderEditsBinding::refresh() {
    const track::TrackDataSet *set = m_source ? m_source->dataSet() : nullptr;
    const bool onRecord = set && set->active() && !set->eof();
    for (const QPointer<widgets::LabeledEdit> &edit : m_edits) {
        if (!edit)
            continue;
        // Not being on a record and a DataField that names no field both give -1, and so an empty
        // text.
        const int field = onRecord ? set->fieldIndex(edit->property("DataField").toString()) : -1;
        edit->setText(field >= 0 ? set->fieldText(field) : QString());
    }
}
