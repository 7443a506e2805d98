#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

namespace widgets {
class LabeledEdit;
}
namespace track {
class DataSource;
}

/// Shows the current record of a data source in labeled edits: each edit shows the field its
/// "DataField" property names, and an empty text while the record set is closed or empty.
class HeaderEditsBinding : public QObject {
    Q_OBJECT
public:
    HeaderEditsBinding(track::DataSource &source, QList<widgets::LabeledEdit *> edits,
                       QObject *parent = nullptr);

    void refresh();

private:
    QPointer<track::DataSource> m_source;
    QList<QPointer<widgets::LabeledEdit>> m_edits;
};
