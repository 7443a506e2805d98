#pragma once

#include "platform/Color.h"
#include "track/DateTime.h"
#include "track/PltWriter.h"
#include "track/TrackDataSet.h"

#include <QLocale>
#include <QString>
#include <QStringList>

namespace services {

enum class ExportFormat { Kml, Plt };

inline constexpr TColor kKmlExportColour = 16711680; ///< FF0000: an opaque red KML line
inline constexpr TColor kPltExportColour = 255;      ///< red
inline constexpr int kExportLineWidth = 2;

/// ".KML" or ".PLT": the extension of the proposed export name.
QString exportExtension(ExportFormat format);

/// "Google Earth (*.kml)|*.kml" or "Ozi Track File (*.plt)|*.plt".
QString exportFilter(ExportFormat format);

/// The track file's path with its extension replaced by the export's.
QString exportProposedName(ExportFormat format, const QString &trackPath);

/// The export's lines: the writer run over the points' fields "lat", "lon", "ele" and "time"
/// with the export's colour and width 2. `separators` matter for PLT only.
QStringList exportTrackLines(
    ExportFormat format, const QString &trackName, track::TrackDataSet &points,
    const track::DateTimeSeparators &separators = track::DateTimeSeparators::fromLocale(QLocale()));

/// Saves the lines, replacing the file, each ended by CR LF: KML as UTF-8 without a
/// byte-order mark, PLT in Windows-1252. Throws platform::Exception when it cannot write.
void saveExportFile(ExportFormat format, const QString &fileName, const QStringList &lines);

/// Writes the points as "~gm.kml" in the cache folder, named by the track file's full path,
/// and returns the file's path for the shell to open. Throws as saveExportFile does.
QString writeGoogleEarthFile(const QString &trackPath, track::TrackDataSet &points,
                             const QString &cacheFolder);

} // namespace services
