/*
 * Implements the program's dialogs on Qt and lets them be swapped. dialogs() returns the instance
 * held in a function-local static, which is a QtDialogs on first use. setDialogs replaces that
 * instance, and a null replacement brings back QtDialogs. File dialogs take filters as
 * '|'-separated pairs with a 1-based index; toQtFilter turns them into Qt's ';;' list, and
 * runFileDialog writes the chosen file and index back into the request.
 */
#include "widgets/Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace widgets {
namespace {

std::unique_ptr<Dialogs> &current() {
    // The default is made on the first call, so it never depends on the order of static
    // initialisation.
    static std::unique_ptr<Dialogs> dialogs = std::make_unique<QtDialogs>();
    return dialogs;
}

QMessageBox::Icon iconFor(MessageType type) {
    switch (type) {
    case MessageType::Information:
        return QMessageBox::Information;
    case MessageType::Warning:
        return QMessageBox::Warning;
    case MessageType::Error:
        return QMessageBox::Critical;
    case MessageType::Confirmation:
        return QMessageBox::Question;
    }
    // This is reached only for a value outside the enum.
    return QMessageBox::NoIcon;
}

QString selectedQtFilter(const FileDialogRequest &request) {
    const QStringList filters = toQtFilter(request.filter).split(QStringLiteral(";;"));
    // filterIndex is 1-based; 0 or an index out of range selects nothing and leaves Qt's default
    // filter.
    const int index = request.filterIndex - 1;
    return index >= 0 && index < filters.size() ? filters.at(index) : QString();
}

QString startPath(const FileDialogRequest &request) {
    if (request.fileName.isEmpty())
        return request.initialDir;
    // With dir "/data" and file "a.kml" the path is "/data/a.kml". An empty dir or an absolute
    // file name uses the file name as it is.
    if (request.initialDir.isEmpty() || QFileInfo(request.fileName).isAbsolute())
        return request.fileName;
    return QDir(request.initialDir).filePath(request.fileName);
}

bool runFileDialog(FileDialogRequest &request, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(QApplication::activeWindow(), request.title, startPath(request),
                       toQtFilter(request.filter));
    dialog.setObjectName(request.objectName);
    dialog.setAcceptMode(mode);
    // Opening needs an existing file, while saving also takes a new name.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    if (!request.defaultExt.isEmpty())
        dialog.setDefaultSuffix(request.defaultExt);
    const QString selected = selectedQtFilter(request);
    if (!selected.isEmpty())
        dialog.selectNameFilter(selected);
    // Choosing a filter gives a proposed save name the filter's extension in the filter's
    // letter case ("a.KML" would become "a.kml"): the proposed name is kept as it is.
    if (mode == QFileDialog::AcceptSave && !request.fileName.isEmpty())
        dialog.selectFile(startPath(request));
    // When the dialog is cancelled, the request is left unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    request.fileName = dialog.selectedFiles().constFirst();
    const int chosen =
        toQtFilter(request.filter).split(QStringLiteral(";;")).indexOf(dialog.selectedNameFilter());
    if (chosen >= 0)
        request.filterIndex = chosen + 1;
    return true;
}

} // namespace

Dialogs &dialogs() {
    return *current();
}

std::unique_ptr<Dialogs> setDialogs(std::unique_ptr<Dialogs> replacement) {
    // The caller gets the replaced dialogs back and can restore them later.
    std::unique_ptr<Dialogs> previous = std::move(current());
    current() = replacement ? std::move(replacement) : std::make_unique<QtDialogs>();
    return previous;
}

QString toQtFilter(const QString &filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    // Parts are read as description|patterns pairs, and a trailing part without a partner is
    // dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Most descriptions already end in their patterns, as "Bitmaps (*.bmp)" does.
        const QString shown = QStringLiteral("(%1)").arg(patterns);
        const QString description = parts.at(i).trimmed();
        // "Tracks|*.gpx;*.kml" becomes "Tracks (*.gpx *.kml)", while "Bitmaps (*.bmp)|*.bmp" stays
        // "Bitmaps (*.bmp)".
        result << (description.endsWith(shown, Qt::CaseInsensitive)
                       ? description
                       : QStringLiteral("%1 %2").arg(description, shown));
    }
    return result.join(QStringLiteral(";;"));
}

unsigned QtDialogs::messageBox(const QString &text, MessageType type, unsigned buttons) {
    // The title is the trimmed application name, so the "Vortelan " set in ui/main.cpp shows
    // without its trailing space.
    QMessageBox box(iconFor(type), QApplication::applicationName().trimmed(), text,
                    QMessageBox::NoButton, QApplication::activeWindow());
    const struct {
        unsigned ours;
        QMessageBox::StandardButton qt;
    } map[] = {{Yes, QMessageBox::Yes},
               {No, QMessageBox::No},
               {Ok, QMessageBox::Ok},
               {Cancel, QMessageBox::Cancel}};
    for (const auto &m : map)
        if (buttons & m.ours)
            box.addButton(m.qt);
    // When no buttons are asked for, the box still gets Ok so it can be closed.
    if (buttons == None)
        box.addButton(QMessageBox::Ok);
    box.exec();
    // A box closed without one of the mapped buttons matches no entry and returns None.
    const auto clicked = box.standardButton(box.clickedButton());
    for (const auto &m : map)
        if (m.qt == clicked)
            return m.ours;
    return None;
}

bool QtDialogs::openFile(FileDialogRequest &request) {
    return runFileDialog(request, QFileDialog::AcceptOpen);
}

bool QtDialogs::saveFile(FileDialogRequest &request) {
    return runFileDialog(request, QFileDialog::AcceptSave);
}

bool QtDialogs::savePicture(FileDialogRequest &request) {
    return runFileDialog(request, QFileDialog::AcceptSave);
}

bool QtDialogs::printerSetup(QPrinter &printer) {
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    // The result is true only when the user accepts the dialog.
    return dialog.exec() == QDialog::Accepted;
}

} // namespace widgets
