#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QPrinter;
class QWidget;

namespace widgets {

enum class MessageType { Information, Warning, Error, Confirmation };

/// Buttons of a message box; a set is an OR of these. The answer is one of them, or None
/// when the box was closed without choosing.
enum MessageButton : unsigned {
    None = 0,
    Ok = 1u << 0,
    Cancel = 1u << 1,
    Yes = 1u << 2,
    No = 1u << 3,
};

/// What a file dialog is asked for, and where the answer comes back.
struct FileDialogRequest {
    QString objectName; ///< the dialog component's name, e.g. "odTrack"
    QString title;
    QString filter;      ///< "Description|pattern;pattern|Description|pattern"
    int filterIndex = 1; ///< 1-based, as the filter lists them
    QString defaultExt;
    QString initialDir;
    QString fileName; ///< proposed name in, chosen name out
};

/// Every modal interaction of the program goes through this seam, so tests can answer them
/// without a window ever blocking.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual unsigned messageBox(const QString &text, MessageType type, unsigned buttons) = 0;
    /// True when the user chose a file; request.fileName then holds it.
    virtual bool openFile(FileDialogRequest &request) = 0;
    virtual bool saveFile(FileDialogRequest &request) = 0;
    virtual bool savePicture(FileDialogRequest &request) = 0;
    /// The printer set-up dialog on the given printer; true when accepted.
    virtual bool printerSetup(QPrinter &printer) = 0;
};

/// The dialogs in force (the real Qt ones unless a test installed others).
Dialogs &dialogs();
/// Installs other dialogs; returns the previous ones. Passing null restores the Qt dialogs.
std::unique_ptr<Dialogs> setDialogs(std::unique_ptr<Dialogs> replacement);

/// Real Qt dialogs, parented to the active window.
class QtDialogs : public Dialogs {
public:
    unsigned messageBox(const QString &text, MessageType type, unsigned buttons) override;
    bool openFile(FileDialogRequest &request) override;
    bool saveFile(FileDialogRequest &request) override;
    bool savePicture(FileDialogRequest &request) override;
    bool printerSetup(QPrinter &printer) override;
};

/// Turns "Text files|*.txt;*.log|All|*.*" into Qt's "Text files (*.txt *.log);;All (*.*)".
QString toQtFilter(const QString &filter);

} // namespace widgets
