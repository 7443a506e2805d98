/*
 * Writes a track as PLT track point lines. GenerarPLT puts out the fixed header and the track
 * line, then one line per record built by pointLine. pointLine parses the record's XML time,
 * converts the elevation with pltAltitude, and joins the date and time with the separators that a
 * DateTimeSeparators supplies, by default from fromLocale.
 */
#include "track/PltWriter.h"

#include "platform/NumberText.h"
#include "track/PointFields_p.h"
#include "track/Procedures.h"

namespace track {
namespace {

constexpr double kMissingAltitude = -777;
constexpr double kMetresPerFoot = 0.3048;

// The first character of a date or time format that is neither a field letter nor quoted.
QChar firstSeparator(const QString &format, QChar fallback) {
    // Apostrophes toggle quoting, and letters and spaces are skipped: "dd/MM/yyyy" gives '/',
    // "d.M.yy" gives '.', and "yyyyMMdd" has none, so it gives the fallback.
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (!quoted && !c.isLetter() && !c.isSpace()) {
            return c;
        }
    }
    return fallback;
}

QString twoDigits(int value) {
    return QString::number(value).rightJustified(2, QLatin1Char('0'));
}

QString pointLine(const QString &lat, const QString &lon, bool first, const QString &ele,
                  const QString &time, const DateTimeSeparators &sep) {
    // The time is read in the machine's UTC offset at the moment of writing; the same value gives
    // both the day number and the date and time fields.
    const TDateTime when = XMLToFechaHora(time);
    const DateParts d = decodeDateTime(when);
    const QChar comma = QLatin1Char(',');
    // Order: lat, lon, segment flag ('1' only on the first point), altitude, day number, the date
    // as day, month and four-digit year, then the time as hours, minutes and seconds.
    return lat.left(10) + comma + lon.left(10) + comma +
           (first ? QLatin1Char('1') : QLatin1Char('0')) + comma + pltAltitude(ele) + comma +
           platform::formatGeneral(when) + comma + twoDigits(d.day) + sep.date +
           twoDigits(d.month) + sep.date +
           QString::number(d.year).rightJustified(4, QLatin1Char('0')) + comma + twoDigits(d.hour) +
           sep.time + twoDigits(d.minute) + sep.time + twoDigits(d.second);
}

} // namespace

DateTimeSeparators DateTimeSeparators::fromLocale(const QLocale &locale) {
    DateTimeSeparators s;
    s.date = firstSeparator(locale.dateFormat(QLocale::ShortFormat), s.date);
    s.time = firstSeparator(locale.timeFormat(QLocale::ShortFormat), s.time);
    return s;
}

QString pltAltitude(const QString &elevationText) {
    double altitude = kMissingAltitude;
    // Unparsable text keeps the -777 marker; any other value in metres is divided by
    // kMetresPerFoot, e.g. 100 m becomes 328.08… feet, and the text is cut to 10 characters. A
    // parsed value of exactly -777 is also left unconverted.
    if (!platform::parseDecimal(elevationText, altitude))
        altitude = kMissingAltitude;
    if (altitude != kMissingAltitude)
        altitude /= kMetresPerFoot;
    return platform::formatGeneral(altitude).left(10);
}

} // namespace track

void GenerarPLT(const QString &trackName, track::TrackDataSet &points, const QString &latField,
                const QString &lonField, const QString &eleField, const QString &timeField,
                QStringList &lines, TColor color, int width,
                const track::DateTimeSeparators &separators) {
    QString name = trackName;
    // The CR LF pair is replaced first, so it gives one blank, not two; lone CR and LF characters
    // follow.
    name.replace(QLatin1String("\r\n"), QLatin1String(" "));
    name.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));

    lines.clear();
    // The colour goes out as the signed 32-bit number the format's readers expect.
    lines << QStringLiteral("OziExplorer Track Point File Version 2.1") << QStringLiteral("WGS 84")
          << QStringLiteral("Altitude is in Feet") << QStringLiteral("Reserved 3")
          << QLatin1String("0,") + QString::number(width) + QLatin1Char(',') +
                 QString::number(static_cast<qint32>(color)) + QLatin1Char(',') + name +
                 QLatin1String(",1,0,2,8421376")
          << QStringLiteral("0");

    points.first();
    const int lat = track::detail::requiredField(points, latField);
    const int lon = track::detail::requiredField(points, lonField);
    const int ele = track::detail::requiredField(points, eleField);
    const int time = track::detail::requiredField(points, timeField);
    // first is true only on the first pass, since the increment clears it after each record.
    for (bool first = true; !points.eof(); points.next(), first = false) {
        lines << track::pointLine(points.fieldText(lat), points.fieldText(lon), first,
                                  points.fieldText(ele), points.fieldText(time), separators);
    }
}
