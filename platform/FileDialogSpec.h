#pragma once

#include <QObject>
#include <QString>

namespace platform {

/// A file dialog as a component of a form: what the dialog shows when the program runs it.
/// `filter` is in the form "description|pattern|description|pattern...".
class FileDialogSpec : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString filter READ filter WRITE setFilter)
    Q_PROPERTY(QString title READ title WRITE setTitle)

public:
    using QObject::QObject;

    QString filter() const { return m_filter; }
    void setFilter(const QString &filter) { m_filter = filter; }
    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }

private:
    QString m_filter;
    QString m_title;
};

} // namespace platform
