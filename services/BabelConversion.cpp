#include "services/BabelConversion.h"

#include "platform/FileNames.h"
#include "platform/Process.h"
#include "platform/TextFile.h"
#include "services/BabelCommand.h"
#include "track/Procedures.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace services {
namespace {

// The system's text for why the file is not there, as a failed look-up of it reports.
QString missingFileReason(const QString &fileName) {
    struct stat info {};
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return QString::fromLocal8Bit(std::strerror(S_ISDIR(info.st_mode) ? EISDIR : ENOENT));
}

bool isFile(const QString &fileName) {
    struct stat info {};
    return ::stat(QFile::encodeName(fileName).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

bool isSameFile(const QString &a, const QString &b) {
    struct stat first {};
    struct stat second {};
    if (::stat(QFile::encodeName(a).constData(), &first) == 0 &&
        ::stat(QFile::encodeName(b).constData(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

ConversionResult ConvertirFichero(const ConversionSettings &settings, ConversionHost &host,
                                  const QString &inputFile, const QString &outputFile,
                                  const QString &outputDescription) {
    if (isSameFile(inputFile, outputFile)) {
        ConversionResult refused;
        refused.refused = true;
        refused.reason = messages::SameFile.text(host);
        host.log(refused.reason);
        return refused;
    }
    const BabelCommand command = ConstruirComando(settings.databasePath(), settings.babelPath,
                                                  inputFile, outputDescription, outputFile, host);
    host.log(QStringLiteral("Comando de conversión: ") + command.commandLine);

    ConversionResult result;
    result.commandLine = command.commandLine;
    if (command.commandLine.isEmpty())
        EjecutarYEsperar(command.commandLine); // starts nothing: throws the run error
    // The arguments go apart, so a file name with quotes, blanks or "%DEST%" in it reaches
    // GPSBabel whole; the text above is what the log and "convert.cmd" show.
    const int exitCode = platform::runHiddenAndWait(command.program, command.arguments);

    // A file left from an earlier run does not make a failed run a success.
    if (!isFile(outputFile))
        result.reason = missingFileReason(outputFile);
    else if (exitCode != 0)
        result.reason = QStringLiteral("GPSBabel ended with exit code %1").arg(exitCode);
    result.converted = result.reason.isEmpty();

    if (settings.debugMode)
        platform::saveLines(settings.cacheFolder + QStringLiteral("convert.cmd"),
                            {command.commandLine}, platform::TextEncoding::Utf8);
    return result;
}

QString conversionWarning(const ConversionHost &host, const ConversionResult &result) {
    return messages::ErrConvert.text(host) + result.reason;
}

bool ImportarTrack(const ConversionSettings &settings, ConversionHost &host,
                   const QString &fileName, QString &gpxName) {
    gpxName = platform::changeFileExt(fileName, QStringLiteral(".GPX"));
    const ConversionResult result =
        ConvertirFichero(settings, host, fileName, gpxName, QString::fromUtf8(kGpxDescription));
    if (!result.converted)
        host.showWarning(conversionWarning(host, result));
    return result.converted;
}

} // namespace services
