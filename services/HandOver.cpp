#include "services/HandOver.h"

#include "platform/FileNames.h"
#include "platform/ProgramFolder.h"
#include "platform/Signature.h"
#include "track/Procedures.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

bool ProgramaFirmadoPorElMismoFirmante(const QString &fileName) {
    const auto signer = platform::signerOfFile(platform::programFilePath());
    if (!signer)
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    return bytes.startsWith("\x7f"
                            "ELF") &&
           platform::verifySignedBytes(bytes, *signer);
}

void LanzarActualizador(const QString &newProgram) {
    const QString program = platform::programFilePath();
    const QString backup = platform::changeFileExt(program, QStringLiteral(".old"));
    if (QFileInfo::exists(backup))
        QFile::remove(backup);
    const QString folder = DirAplicacion();
    QProcess::startDetached(folder + QStringLiteral("Updater"), {program, newProgram}, folder);
    // exit() rather than quit(): quit() would close the windows, and so ask the close question.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}
