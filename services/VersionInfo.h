#pragma once

#include "services/Download.h"
#include "services/Version.h"
#include "track/DateTime.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

/// A progress line of the update check (written to the log page without time).
using VersionLog = std::function<void(const QString &line)>;

/// What a version information file names. `Fecha` is 0 and `Autor` empty until a line sets
/// them; the other values keep what the caller put in.
struct VersionInfo {
    QString Autor;
    QString Web;
    TDateTime Fecha = 0;
    TVersion Version;
    QString Aviso;
    QString AvisoWeb;
};

/// "http://" + the setting UPDATE_HOST + "/AppUpdates/".
QString updateBaseAddress();

/// The running program's file name without its folder, with the extension changed to
/// `extension` (".ver", ".ex").
QString updateFileName(const QString &extension);

/// The text of a version information file: a UTF-8 or UTF-16 byte-order mark selects that
/// encoding, otherwise the bytes are Windows-1252; CR, LF and CR LF end a line.
QStringList versionFileLines(const QByteArray &bytes);

/// Reads the lines as the update check does: each trimmed line is tested, letter case
/// ignored, against "// VERSION: ", "// AUTHOR:", "// WEB: ", "// DATE:", "// AVISO:" and
/// "// AVISOWEB:" in this order, a later line overwriting an earlier value, and a log line is
/// written for each match. A VERSION value that StrToVersion refuses or a DATE that the
/// program's short date format cannot read throws platform::ConvertError at that line (its
/// log line is not written).
void LeerLineasVersion(const QStringList &lines, VersionInfo &info, const VersionLog &log);

/// The largest version information file the check reads, in bytes: the six keys need far less.
inline constexpr qint64 kVersionFileMaxBytes = 64 * 1024;

/// How long fetching the version information file may take: a few seconds carry far more
/// than kVersionFileMaxBytes on any working line.
inline constexpr DownloadBounds kVersionFileBounds{8, 1, 0};

/// Fetches the version information file into the cache folder with DescargarURL and reads
/// it. The result is the success of the download: True also when no file is there afterwards
/// (nothing read). A file larger than kVersionFileMaxBytes, or one that does not come within
/// kVersionFileBounds, fails as a download that failed, after no more than that has been
/// fetched. `wait` runs while the download waits. Conversion errors of the reading reach the
/// caller.
bool LeerInfoVersionWeb(QString &Autor, QString &Web, TDateTime &Fecha, TVersion &Version,
                        QString &Aviso, QString &AvisoWeb, const VersionLog &log,
                        const DownloadWait &wait = {});

/// A date as the program's short date format shows it.
QString shortDateText(TDateTime value);
