#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace updater {

/// The two program files one run of the Updater handles.
struct UpdateRequest {
    QString target;  ///< the program file to replace
    QString newFile; ///< the file that takes its place
};

/// How a replacement ended. The Updater itself shows none of this; it is there for its callers.
enum class Outcome {
    NoTarget,     ///< the target does not exist: no file was touched, nothing was started
    RenameFailed, ///< the target could not become the backup: the old program is in place
    CopyFailed,   ///< the new file could not be copied: the old program was put back in place
    Replaced,     ///< the new program is at the target's path and was asked to start
};

/// Starts a program file detached, in the given working folder; true when it was started.
using ProgramStarter = std::function<bool(const QString &program, const QString &workingFolder)>;

/// Reads the command line (program name first, as QCoreApplication::arguments() gives it).
/// A missing or empty second argument names "_" + the target's file name in `updaterFolder`.
UpdateRequest parseArguments(const QStringList &arguments, const QString &updaterFolder);

/// The target's path with the extension of its file name (from the last ".") replaced by ".old";
/// a file name without "." gets ".old" appended.
QString backupPath(const QString &target);

/// Deletes a stale backup, renames the target to the backup and copies the new file in its
/// place. A failed copy renames the backup back, so the old program stays usable.
Outcome replaceProgram(const UpdateRequest &request);

/// Starts `program` detached with no arguments (no shell) in its own folder.
bool startProgram(const QString &program, const QString &workingFolder);

/// The whole replacement: replaceProgram(), then, when it replaced the target, starts the target
/// in the target's folder. The start's result is not checked.
Outcome runReplacement(const UpdateRequest &request, const ProgramStarter &start = startProgram);

} // namespace updater
