/*
 * Keeps every per-format choice of a track export in one place: the extension, the file dialog
 * filter, the proposed name, which writer makes the lines and which encoding saves them.
 * writeGoogleEarthFile chains exportTrackLines and saveExportFile into a fixed file in the cache
 * folder.
 */
#include "services/TrackExportFiles.h"

#include "platform/FileNames.h"
#include "platform/TextFile.h"
#include "track/KmlWriter.h"

namespace services {

QString exportExtension(ExportFormat format) {
    return format == ExportFormat::Kml ? QStringLiteral(".KML") : QStringLiteral(".PLT");
}

QString exportFilter(ExportFormat format) {
    // The text before "|" is the description and the text after it the file pattern.
    return format == ExportFormat::Kml ? QStringLiteral("Google Earth (*.kml)|*.kml")
                                       : QStringLiteral("Ozi Track File (*.plt)|*.plt");
}

QString exportProposedName(ExportFormat format, const QString &trackPath) {
    return platform::changeFileExt(trackPath, exportExtension(format));
}

QStringList exportTrackLines(ExportFormat format, const QString &trackName,
                             track::TrackDataSet &points,
                             const track::DateTimeSeparators &separators) {
    const QString lat = QStringLiteral("lat"), lon = QStringLiteral("lon"),
                  ele = QStringLiteral("ele"), time = QStringLiteral("time");
    QStringList lines;
    // KML takes no separators; only the PLT writer receives them.
    if (format == ExportFormat::Kml)
        GenerarKML(trackName, points, lat, lon, ele, time, lines, kKmlExportColour,
                   kExportLineWidth);
    else
        GenerarPLT(trackName, points, lat, lon, ele, time, lines, kPltExportColour,
                   kExportLineWidth, separators);
    return lines;
}

void saveExportFile(ExportFormat format, const QString &fileName, const QStringList &lines) {
    platform::saveLines(fileName, lines,
                        format == ExportFormat::Kml ? platform::TextEncoding::Utf8
                                                    : platform::TextEncoding::Windows1252);
}

QString writeGoogleEarthFile(const QString &trackPath, track::TrackDataSet &points,
                             const QString &cacheFolder) {
    // The folder is joined without a separator, so it must already end in one; each call
    // overwrites the same file.
    const QString fileName = cacheFolder + QStringLiteral("~gm.kml");
    // The full track path serves as the track's name in the KML.
    saveExportFile(ExportFormat::Kml, fileName,
                   exportTrackLines(ExportFormat::Kml, trackPath, points));
    return fileName;
}

} // namespace services
