/*
 * Gathers program-wide helpers: folders, running commands, deleting files, colour text, distances
 * between coordinates, and reading XML date-times into TDateTime values. The date-time reader is
 * one template used for both UTF-16 QString and UTF-8 byte views. Its small readers move a shared
 * position forward and return false at the first mismatch, which makes the whole text read as 0.
 */
#include "track/Procedures.h"

#include "platform/Process.h"
#include "platform/ProgramFolder.h"
#include "platform/ShellDelete.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cmath>

QString DirAplicacion() {
    QString folder = QFileInfo(platform::programFilePath()).absolutePath();
    // The trailing '/' lets callers append a file name directly.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString DirCache() {
    return platform::writeFolders().cache;
}

void EjecutarYEsperar(const QString &commandLine) {
    platform::runHiddenAndWait(commandLine);
}

bool BorrarFicheros(const QString &folder, const QString &extension, bool withSubfolders,
                    bool toRecycleBin) {
    const QFileInfo info(folder);
    if (!info.isDir())
        return false;
    const QString mask = QStringLiteral("/*.") + extension;
    QStringList patterns{folder + mask};
    if (withSubfolders) {
        const QDir dir(folder);
        // A link to a folder is not a subfolder: what it points at lies outside this folder.
        const auto subfolders = dir.entryList(QDir::Dirs | QDir::Hidden | QDir::System |
                                              QDir::NoDotAndDotDot | QDir::NoSymLinks);
        for (const QString &name : subfolders)
            patterns << folder + QLatin1Char('/') + name + mask;
    }
    return platform::shellDelete(patterns, toRecycleBin);
}

void BorrarDirectorio(const QString &folder) {
    platform::shellDeleteFolder(folder);
}

QString ColorToHTML(TColor color) {
    // Red sits in the lowest byte: 0x00FF8000 gives red 00, green 80 and blue FF, so "#0080FF".
    const unsigned red = color & 0xFFu;
    const unsigned green = (color >> 8) & 0xFFu;
    const unsigned blue = (color >> 16) & 0xFFu;
    return QStringLiteral("#%1%2%3")
        .arg(red, 2, 16, QLatin1Char('0'))
        .arg(green, 2, 16, QLatin1Char('0'))
        .arg(blue, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Uses the spherical law of cosines on degrees scaled by kRad; the central angle times the sphere
// radius gives the distance in that radius's units.
double CalcularDistancia(double lon1, double lat1, double lon2, double lat2) {
    constexpr double kRad = 0.017453292519943295;
    const double rLon1 = lon1 * kRad;
    const double rLat1 = lat1 * kRad;
    const double rLon2 = lon2 * kRad;
    const double rLat2 = lat2 * kRad;
    // Identical points return 0 at once, without calling acos.
    if (rLon1 == rLon2 && rLat1 == rLat2)
        return 0.0;
    const double a = std::sin(rLat1) * std::sin(rLat2);
    const double b = std::cos(rLat1) * std::cos(rLat2) * std::cos(rLon2 - rLon1);
    const double c = a + b;
    if (c >= 1.0) // points a few centimetres apart can round above 1
        return 0.0;
    return std::acos(c) * 6378137.0;
}

double DiferenciaHoraria() {
    // Seconds of the current UTC offset are dropped, and minutes over 1440 give a day fraction,
    // e.g. UTC+2 gives 120 / 1440 = 0.0833.
    const int minutes = QDateTime::currentDateTime().offsetFromUtc() / 60;
    return minutes / 1440.0;
}

namespace {

// The parser reads UTF-16 or UTF-8 text alike: everything it accepts is ASCII.
char16_t charAt(const QString &text, int pos) {
    return text.at(pos).unicode();
}
char16_t charAt(std::string_view text, int pos) {
    // The byte is widened as unsigned, so bytes of 0x80 and above never compare equal to the ASCII
    // digits or signs.
    return static_cast<unsigned char>(text[static_cast<size_t>(pos)]);
}
int sizeOf(const QString &text) {
    return int(text.size());
}
int sizeOf(std::string_view text) {
    return int(text.size());
}

// Reads exactly `count` digits at `pos`; false when they are not there.
template <class Text> bool readDigits(const Text &text, int &pos, int count, int &value) {
    // value is meaningful only on true; pos moves only after all the digits have been read.
    if (pos + count > sizeOf(text))
        return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = charAt(text, pos + i);
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    pos += count;
    return true;
}

template <class Text> bool expect(const Text &text, int &pos, char c) {
    if (pos >= sizeOf(text) || charAt(text, pos) != char16_t(c))
        return false;
    ++pos;
    return true;
}

// Minutes east of UTC written in the text, or false when the zone is malformed.
template <class Text> bool readZone(const Text &text, int &pos, int &zoneMinutes) {
    zoneMinutes = 0;
    // No zone at the end of the text reads as offset 0, the same as 'Z'.
    if (pos == sizeOf(text))
        return true;
    if (charAt(text, pos) == 'Z') {
        ++pos;
        return true;
    }
    const char16_t sign = charAt(text, pos);
    if (sign != '+' && sign != '-')
        return false;
    ++pos;
    int hours = 0, minutes = 0;
    // Offsets reach ±14:00 at most: "+05:30" gives 330 and "-03:00" gives -180.
    if (!readDigits(text, pos, 2, hours) || !expect(text, pos, ':') ||
        !readDigits(text, pos, 2, minutes) || hours > 14 || minutes > 59 ||
        (hours == 14 && minutes > 0))
        return false;
    zoneMinutes = (hours * 60 + minutes) * (sign == '-' ? -1 : 1);
    return true;
}

// Accepts "YYYY-MM-DD", optionally followed by "Thh:mm:ss" with a fraction, then an optional zone,
// and nothing after; a date without a time keeps hour, minute and second at 0. Any mismatch or
// out-of-range part returns 0.
template <class Text> TDateTime readXmlDateTime(const Text &text, double zoneOffset) {
    const int size = sizeOf(text);
    if (size == 0)
        return 0;
    int pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, zone = 0;
    bool fraction = false;
    if (!readDigits(text, pos, 4, year) || !expect(text, pos, '-') ||
        !readDigits(text, pos, 2, month) || !expect(text, pos, '-') ||
        !readDigits(text, pos, 2, day))
        return 0;
    if (pos < size && charAt(text, pos) == 'T') {
        ++pos;
        if (!readDigits(text, pos, 2, hour) || !expect(text, pos, ':') ||
            !readDigits(text, pos, 2, minute) || !expect(text, pos, ':') ||
            !readDigits(text, pos, 2, second))
            return 0;
        // Fraction digits only mark whether any of them is non-zero, which matters for 24:00:00;
        // they never add to the seconds.
        if (pos < size && charAt(text, pos) == '.') {
            ++pos;
            // A fraction cut to its dot (as files written by a narrower field hold it) still
            // reads as whole seconds.
            while (pos < size && charAt(text, pos) >= '0' && charAt(text, pos) <= '9')
                fraction |= charAt(text, pos++) != '0';
        }
    }
    if (!readZone(text, pos, zone) || pos != size)
        return 0;
    // 24:00:00 is the end of the day, the instant the next day begins.
    const bool endOfDay = hour == 24 && minute == 0 && second == 0 && !fraction;
    if (!track::isValidDate(year, month, day) || (hour > 23 && !endOfDay) || minute > 59 ||
        second > 59)
        return 0;
    // The written time minus its zone gives UTC, then zoneOffset moves it to the caller's zone:
    // T10:00:00+02:00 read with an offset of 1/24 becomes 08:00 UTC and then 09:00.
    const TDateTime utc = track::encodeDate(year, month, day) +
                          track::encodeTime(hour, minute, second) - zone / 1440.0;
    return utc + zoneOffset;
}

} // namespace

// Uses the machine's current UTC offset, not the offset in force at the date being read.
TDateTime XMLToFechaHora(const QString &text) {
    return XMLToFechaHora(text, DiferenciaHoraria());
}

TDateTime XMLToFechaHora(const QString &text, double zoneOffset) {
    return readXmlDateTime(text, zoneOffset);
}

TDateTime XMLToFechaHora(std::string_view utf8, double zoneOffset) {
    return readXmlDateTime(utf8, zoneOffset);
}
