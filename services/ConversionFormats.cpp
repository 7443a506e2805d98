/*
 * Loads the format table into the lists the main window shows, then checks a user's conversion
 * choices against them. CargarFormatosConversion resolves the GPSBabel path and reads every row
 * once. From the rows it builds the output list, the "description=code" convertList, the open
 * dialog's filter and the accepted-types text. ComprobarConversion later passes that convertList
 * to convertListValue to turn the selected description into a code, which it compares with the
 * input extension.
 */
#include "services/ConversionFormats.h"

#include "platform/Errors.h"
#include "platform/FileNames.h"
#include "services/FormatTable.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace services {

QString defaultBabelPath(const QString &programFolder) {
    const QString beside = programFolder + QStringLiteral("gpsbabel");
    if (QFileInfo(beside).isFile())
        return beside;
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("gpsbabel"));
    // With no match on the PATH the folder path is still returned, so babelExists later comes out
    // false.
    return onPath.isEmpty() ? beside : onPath;
}

ConversionFormats CargarFormatosConversion(const ConversionSettings &settings,
                                           ConversionHost &host) {
    ConversionFormats result;
    QString filter = messages::FilterAllFiles.text(host);
    result.strAcceptTypes = QStringLiteral("(");
    result.babelPath = settings.babelPath.isEmpty() ? defaultBabelPath(settings.programFolder)
                                                    : settings.babelPath;
    result.babelExists = QFileInfo(result.babelPath).isFile();

    try {
        FormatDatabase db(settings.databasePath());
        const std::vector<FormatRow> rows = db.allRows();
        for (size_t i = 0; i < rows.size(); ++i) {
            const FormatRow &row = rows[i];
            result.strAcceptTypes += row.codigo.toUpper();
            // The separator goes only between rows: codes gpx and kml give "(GPX ,KML)".
            if (i + 1 < rows.size())
                result.strAcceptTypes += QLatin1String(" ,");
            result.outputItems << row.descripcion;
            result.convertList << row.descripcion + QLatin1Char('=') + row.codigo;
            filter +=
                QLatin1Char('|') + row.descripcion + QLatin1String("|*.") + row.codigo.toLower();
            // Assigned per row, so an empty table leaves filter empty and filterAssigned false.
            host.log(filter);
            result.filter = filter;
            result.filterAssigned = true;
        }
        result.strAcceptTypes += QLatin1Char(')');
    } catch (const platform::Exception &e) {
        // A failure part way keeps the rows already added, and strAcceptTypes is left without its
        // closing ")".
        result.error = messages::ErrDataConv.text(host) + QLatin1String("\r\n") + e.message();
    }
    return result;
}

QString convertListValue(const QStringList &list, const QString &name) {
    for (const QString &entry : list) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        // Only the first "=" splits an entry, so a value may itself hold "="; the first matching
        // name wins.
        if (eq >= 0 && entry.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return entry.mid(eq + 1);
    }
    return {};
}

ConversionCheck ComprobarConversion(const ConversionHost &host, const QString &inputFile,
                                    int selectedIndex, const QString &selectedText,
                                    const QStringList &convertList, QString &strIn,
                                    QString &strOut) {
    if (!QFileInfo(inputFile).isFile())
        return {messages::FileNotExist.text(host)};
    if (selectedIndex < 0)
        return {messages::NotOutFormat.text(host), true};
    // strIn is set before the selected-text test, so the caller has it even when that test fails.
    strIn = platform::extractFileExt(inputFile).remove(QLatin1Char('.'));
    if (selectedText.isEmpty())
        return {messages::OutElemIncorrect.text(host)};
    strOut = convertListValue(convertList, selectedText);
    strIn = strIn.toUpper().trimmed();
    strOut = strOut.toUpper().trimmed();
    // Both sides are upper-cased and trimmed: "track.gpx" with a description mapped to "gpx" gives
    // "GPX" twice and is refused.
    if (strIn == strOut)
        return {messages::SameFormat.text(host)};
    return {};
}

} // namespace services
