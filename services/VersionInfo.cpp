/*
 * Handles the version file of the update check. It builds the download address from the
 * UPDATE_HOST setting and the program's file name, fetches the file into the cache folder, decodes
 * it into lines and matches each line against a fixed set of prefixes whose values fill a
 * VersionInfo. LeerInfoVersionWeb copies the caller's values into that VersionInfo first and hands
 * them back afterwards, also when reading throws.
 */
#include "services/VersionInfo.h"

#include "lang/LanguageFile.h"
#include "platform/AppSettings.h"
#include "platform/FileNames.h"
#include "platform/FormatSettings.h"
#include "platform/ProgramFolder.h"
#include "platform/ShortDate.h"
#include "services/Download.h"
#include "track/Procedures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

enum class Prefix { Version, Author, Web, Date, Aviso, AvisoWeb };

struct PrefixRule {
    Prefix kind;
    const char *text;
};

// Every line is tested against every prefix. The trailing blanks in the VERSION and WEB prefixes
// make a blank after the colon part of the match, while the others match without one.
constexpr PrefixRule kPrefixes[] = {
    {Prefix::Version, "// VERSION: "}, {Prefix::Author, "// AUTHOR:"},
    {Prefix::Web, "// WEB: "},         {Prefix::Date, "// DATE:"},
    {Prefix::Aviso, "// AVISO:"},      {Prefix::AvisoWeb, "// AVISOWEB:"},
};

TDateTime readDate(const QString &text) {
    const QDate date = platform::readShortDate(text, platform::FormatSettings::programWide());
    return track::encodeDate(date.year(), date.month(), date.day());
}

void apply(Prefix kind, const QString &value, VersionInfo &info, const VersionLog &log) {
    using lang::trimBlanks;
    switch (kind) {
    case Prefix::Version:
        // The value is trimmed for the conversion but logged as it was read; AUTHOR and WEB log
        // their trimmed values.
        StrToVersion(trimBlanks(value), info.Version, QLatin1Char('.'));
        log(QStringLiteral("   VERSION: ") + value);
        break;
    case Prefix::Author:
        info.Autor = trimBlanks(value);
        log(QStringLiteral("   AUTOR: ") + info.Autor);
        break;
    case Prefix::Web:
        info.Web = trimBlanks(value);
        log(QStringLiteral("   PAGINA WEB: ") + info.Web);
        break;
    case Prefix::Date:
        info.Fecha = readDate(trimBlanks(value));
        log(QStringLiteral("   FECHA: ") + value);
        break;
    case Prefix::Aviso:
        // AVISO and AVISOWEB keep their text untrimmed, blanks after the colon included.
        info.Aviso = value;
        log(QStringLiteral("   AVISO: ") + info.Aviso);
        break;
    case Prefix::AvisoWeb:
        info.AvisoWeb = value;
        log(QStringLiteral("   AVISOWEB: ") + info.AvisoWeb);
        break;
    }
}

} // namespace

QString updateBaseAddress() {
    return QStringLiteral("http://") +
           platform::AppSettings::value(platform::AppSettings::Key::UpdateHost) +
           QStringLiteral("/AppUpdates/");
}

QString updateFileName(const QString &extension) {
    return platform::changeFileExt(QFileInfo(platform::programFilePath()).fileName(), extension);
}

QStringList versionFileLines(const QByteArray &bytes) {
    QStringList lines =
        lang::decodeLanguageText(bytes).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast(); // the end of the last line, not an empty line after it
    return lines;
}

void LeerLineasVersion(const QStringList &lines, VersionInfo &info, const VersionLog &log) {
    info.Fecha = 0;
    info.Autor.clear();
    for (const QString &line : lines) {
        const QString trimmed = lang::trimBlanks(line);
        for (const PrefixRule &rule : kPrefixes) {
            const QString prefix = QString::fromLatin1(rule.text);
            // The value is the rest of the trimmed line after the prefix, whose letter case is
            // ignored.
            if (trimmed.startsWith(prefix, Qt::CaseInsensitive))
                apply(rule.kind, trimmed.mid(prefix.size()), info, log);
        }
    }
}

bool LeerInfoVersionWeb(QString &Autor, QString &Web, TDateTime &Fecha, TVersion &Version,
                        QString &Aviso, QString &AvisoWeb, const VersionLog &log,
                        const DownloadWait &wait) {
    Fecha = 0;
    Autor.clear();
    const QString name = updateFileName(QStringLiteral(".ver"));
    log(QStringLiteral("SourceFile: ") + name);
    const QString address = updateBaseAddress() + name;
    log(QStringLiteral("Fichero de version: ") + name);
    const QString destination = DirCache() + name;
    log(QStringLiteral("Fichero de destino(temporal): ") + destination);
    // The download's destination folder is created first, in case it does not exist yet.
    QDir().mkpath(QFileInfo(destination).absolutePath());

    if (!DescargarURL(address, destination, kVersionFileMaxBytes, kVersionFileBounds, wait)) {
        log(QStringLiteral("No se ha descargdado el fichero."));
        return false;
    }
    QFile file(destination);
    if (!file.exists()) {
        log(QStringLiteral("No existe el fichero: ") + destination);
        // A missing file counts as success with nothing read; only Fecha and Autor have been
        // cleared.
        return true;
    }
    log(QStringLiteral("Extraer info de version (fichero descargado)..."));
    VersionInfo info{Autor, Web, Fecha, Version, Aviso, AvisoWeb};
    // At most kVersionFileMaxBytes are read. A file that cannot be opened gives no lines, so the
    // caller's values come back with only Fecha and Autor cleared.
    const QStringList lines = versionFileLines(
        file.open(QIODevice::ReadOnly) ? file.read(kVersionFileMaxBytes) : QByteArray());
    // Values read before a conversion error still reach the caller, as they would line by line.
    const auto handBack = [&] {
        Autor = info.Autor;
        Web = info.Web;
        Fecha = info.Fecha;
        Version = info.Version;
        Aviso = info.Aviso;
        AvisoWeb = info.AvisoWeb;
    };
    try {
        LeerLineasVersion(lines, info, log);
    } catch (...) {
        handBack();
        throw;
    }
    handBack();
    return true;
}

QString shortDateText(TDateTime value) {
    const track::DateParts parts = track::decodeDateTime(value);
    // The value is split into year, month and day only, so any time of day is not shown.
    return QDate(parts.year, parts.month, parts.day)
        .toString(platform::FormatSettings::programWide().shortDateFormat);
}
