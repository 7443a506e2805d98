#pragma once

#include "widgets/Dialogs.h"

#include <QObject>
#include <QString>

namespace widgets {

/// A file dialog component: it keeps its title, filter, name and folder between uses, as the
/// dialogs of the window do, and shows itself through the dialogs seam.
class FileDialogSpec : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(QString filter READ filter WRITE setFilter)

public:
    enum class Kind { Open, Save, SavePicture };

    FileDialogSpec(const QString &name, Kind kind, QObject *parent = nullptr);

    QString title() const { return m_request.title; }
    void setTitle(const QString &title) { m_request.title = title; }
    QString filter() const { return m_request.filter; }
    void setFilter(const QString &filter) { m_request.filter = filter; }
    int filterIndex() const { return m_request.filterIndex; }
    void setFilterIndex(int index) { m_request.filterIndex = index; }
    QString fileName() const { return m_request.fileName; }
    void setFileName(const QString &name) { m_request.fileName = name; }
    QString initialDir() const { return m_request.initialDir; }
    void setInitialDir(const QString &dir) { m_request.initialDir = dir; }
    QString defaultExt() const { return m_request.defaultExt; }
    void setDefaultExt(const QString &ext) { m_request.defaultExt = ext; }

    /// Shows the dialog; true when the user confirmed it (fileName() then holds the choice).
    bool execute();

private:
    Kind m_kind;
    FileDialogRequest m_request;
};

} // namespace widgets
