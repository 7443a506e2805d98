#pragma once

#include "services/ConversionHost.h"
#include "services/ConversionSettings.h"

#include <QString>

namespace services {

/// The description of the format that every import converts to.
inline constexpr char kGpxDescription[] = "GPS Exchange Format (*.GPX)";

/// The outcome of one GPSBabel run.
struct ConversionResult {
    bool converted = false; ///< GPSBabel ended without error and the output file exists
    QString commandLine;    ///< as logged; empty when a lookup found no row
    QString reason;         ///< why it failed, for the warning box
    bool refused = false;   ///< nothing ran: the output is the input file (`reason` says so)
};

/// True when the two names reach the same file (the same file on disk through links or other
/// spellings of the path, or the same absolute path when they name no file yet).
bool isSameFile(const QString &a, const QString &b);

/// Refuses an output that is the input file: GPSBabel would read what it is overwriting.
/// Otherwise builds the command, runs GPSBabel hidden (its arguments apart, no shell) and waits for
/// it, then tests the output file. In debug mode the command line is saved as "convert.cmd" in the
/// cache folder. Throws platform::OsError when GPSBabel cannot be started, which is also the end of
/// a conversion whose formats the table does not list, and platform::Exception when the table
/// cannot be read.
ConversionResult ConvertirFichero(const ConversionSettings &settings, ConversionHost &host,
                                  const QString &inputFile, const QString &outputFile,
                                  const QString &outputDescription);

/// The warning box's text for a failed conversion: "_STR_MI_ERRCONVERT" and the reason.
QString conversionWarning(const ConversionHost &host, const ConversionResult &result);

/// Converts a track file that is not GPX into the file of the same name with the extension
/// ".GPX" beside it. `gpxName` is set before the conversion runs, so the caller has it also
/// when the conversion throws. A failure shows the warning box and gives false.
bool ImportarTrack(const ConversionSettings &settings, ConversionHost &host,
                   const QString &fileName, QString &gpxName);

} // namespace services
