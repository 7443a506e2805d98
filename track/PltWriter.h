#pragma once

#include "platform/Color.h"
#include "track/DateTime.h"
#include "track/TrackDataSet.h"

#include <QChar>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace track {

/// The date and time separators of a locale, as the PLT point lines use them.
struct DateTimeSeparators {
    QChar date = QLatin1Char('/');
    QChar time = QLatin1Char(':');

    /// The first separator in the locale's short date and time formats.
    static DateTimeSeparators fromLocale(const QLocale &locale);
};

} // namespace track

/// Writes the points as an OziExplorer track point file, version 2.1: four header lines, the
/// track line, "0" and one line per point (latitude and longitude cut to 10 characters,
/// segment code, altitude in feet or -777, day number, date, time). Numbers never depend on
/// the locale; only the date and time separators do (`separators`, by default those of the
/// program's default locale). `lines` is emptied first; entries hold no line breaks (a line
/// break in the track name becomes a blank). Reads the points from the first record to the
/// last, leaving the cursor at the end. A field name the points lack throws the record set's
/// error, with the lines written so far kept.
void GenerarPLT(
    const QString &trackName, track::TrackDataSet &points, const QString &latField,
    const QString &lonField, const QString &eleField, const QString &timeField, QStringList &lines,
    TColor color, int width,
    const track::DateTimeSeparators &separators = track::DateTimeSeparators::fromLocale(QLocale()));

namespace track {

/// The altitude field of a PLT point line for an elevation text in metres.
QString pltAltitude(const QString &elevationText);

} // namespace track
