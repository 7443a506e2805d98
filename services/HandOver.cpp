/*
 * Hands the program over to a downloaded update. It checks that the download is an ELF program
 * from the running program's signer and carries the advertised newer version. It also sizes the
 * download, then starts the Updater and asks the application to end. The end request goes through
 * a handler held in a function-local static, which setApplicationEndHandler can swap.
 */
#include "services/HandOver.h"

#include "platform/FileNames.h"
#include "platform/ProgramFolder.h"
#include "platform/Signature.h"
#include "track/Procedures.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

ApplicationEndHandler &endHandler() {
    static ApplicationEndHandler handler;
    return handler;
}

} // namespace

ApplicationEndHandler setApplicationEndHandler(ApplicationEndHandler handler) {
    ApplicationEndHandler previous = std::move(endHandler());
    endHandler() = std::move(handler);
    return previous;
}

// The four-byte ELF magic is checked before the fuller signature verification, so other files are
// rejected early.
bool ProgramaFirmadoPorElMismoFirmante(const QString &fileName) {
    const auto signer = platform::signerOfFile(platform::programFilePath());
    if (!signer)
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.read(4) != QByteArrayLiteral("\x7f"
                                                                             "ELF"))
        return false;
    return platform::verifySignedFile(fileName, *signer);
}

bool runningProgramIsSigned() {
    return platform::signerOfFile(platform::programFilePath()).has_value();
}

bool isTheAdvertisedNewerRelease(const QString &fileName, const TVersion &advertised,
                                 const TVersion &running) {
    TVersion carried;
    GetVersionFichero(fileName, carried);
    return carried == advertised && CompararVersiones(running, carried) == 2;
}

qint64 largestProgramDownload() {
    constexpr qint64 kTimesTheRunningProgram = 8;
    // For example, a 5 MB program file allows a download of up to 40 MB.
    return kTimesTheRunningProgram * QFileInfo(platform::programFilePath()).size();
}

bool programFileCanBeReplaced() {
    return platform::writeFolders().besideProgram;
}

void LanzarActualizador(const QString &newProgram) {
    const QString program = platform::programFilePath();
    const QString backup = platform::changeFileExt(program, QStringLiteral(".old"));
    // Any old backup is deleted before the Updater starts.
    if (QFileInfo::exists(backup))
        QFile::remove(backup);
    const QString folder = DirAplicacion();
    QProcess::startDetached(folder + QStringLiteral("Updater"), {program, newProgram}, folder);
    // A handler set by setApplicationEndHandler is called in place of the real exit.
    if (endHandler())
        endHandler()();
    else // exit(), not quit(): quit() would close the windows and so ask the close question
        QCoreApplication::exit(0);
}
