/*
 * Swaps a program file for a new one and restarts it. parseArguments reads the two paths, and
 * backupPath names where the old file goes. replaceProgram renames the target to that backup and
 * copies the new file in, putting the backup back when the copy fails. runReplacement starts the
 * target only when the swap succeeded. Paths are split at '/' only.
 */
#include "updater/Replacement.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace updater {

namespace {

QString fileNameOf(const QString &path) {
    // A path with no '/' makes lastIndexOf return -1, so mid(0) returns the whole path.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString withTrailingSlash(const QString &folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

bool copyOver(const QString &from, const QString &to) {
    // QFile::copy does not overwrite an existing file, so the destination is removed first; a
    // failed removal counts as a failed copy.
    if (QFileInfo::exists(to) && !QFile::remove(to))
        return false;
    return QFile::copy(from, to);
}

} // namespace

UpdateRequest parseArguments(const QStringList &arguments, const QString &updaterFolder) {
    UpdateRequest request;
    // value() gives an empty string for a missing argument, so a short command line needs no
    // bounds check.
    request.target = arguments.value(1);
    request.newFile = arguments.value(2);
    if (request.newFile.isEmpty())
        request.newFile =
            withTrailingSlash(updaterFolder) + QLatin1Char('_') + fileNameOf(request.target);
    return request;
}

QString backupPath(const QString &target) {
    const int nameStart = target.lastIndexOf(QLatin1Char('/')) + 1;
    const int dot = target.lastIndexOf(QLatin1Char('.'));
    // A dot counts only inside the file name: "/a/prog.exe" gives "/a/prog.old", while "/a.b/prog"
    // has nameStart 5 and dot 3, so it gives "/a.b/prog.old".
    const QString stem = dot >= nameStart ? target.left(dot) : target;
    return stem + QStringLiteral(".old");
}

Outcome replaceProgram(const UpdateRequest &request) {
    // Only a regular file counts: a folder of that name is no program to replace.
    if (request.target.isEmpty() || !QFileInfo(request.target).isFile())
        return Outcome::NoTarget;

    // A downloaded file comes without the executable bits: the new program takes the old one's.
    const QFileDevice::Permissions permissions = QFile::permissions(request.target);
    const QString backup = backupPath(request.target);
    if (QFileInfo::exists(backup))
        QFile::remove(backup); // a failure shows as a failed rename below
    if (!QFile::rename(request.target, backup))
        return Outcome::RenameFailed;

    if (!copyOver(request.newFile, request.target)) {
        // Whatever a partial copy left at the target is removed so the backup can be renamed back.
        QFile::remove(request.target);
        QFile::rename(backup, request.target);
        return Outcome::CopyFailed;
    }
    QFile::setPermissions(request.target, permissions);
    return Outcome::Replaced;
}

bool startProgram(const QString &program, const QString &workingFolder) {
    return QProcess::startDetached(program, {}, workingFolder);
}

Outcome runReplacement(const UpdateRequest &request, const ProgramStarter &start) {
    const Outcome outcome = replaceProgram(request);
    if (outcome == Outcome::Replaced)
        start(request.target, withTrailingSlash(QFileInfo(request.target).absolutePath()));
    return outcome;
}

} // namespace updater
