#pragma once

#include "platform/Errors.h"
#include "platform/BulkArray.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <string_view>

class QIODevice;

namespace track {
class TrackDataSet;
} // namespace track

namespace services {

/// The point lines of the map page as one text: a list of lines kept in one buffer (in huge
/// pages), since a track may hold millions of points.
class PointLines {
public:
    void clear() { m_bytes.clear(); }
    void reserve(size_t bytes) { m_bytes.reserve(bytes); }
    void append(const char *line, size_t size) { m_bytes.append(line, size); }
    /// The text, every line ending in CR LF; it refers to this object's buffer and is valid
    /// until the lines change.
    QByteArray text() const {
        return QByteArray::fromRawData(m_bytes.data(), static_cast<qsizetype>(m_bytes.size()));
    }
    bool isEmpty() const { return m_bytes.empty(); }

private:
    platform::BulkArray<char> m_bytes;
};

/// The point lines a page file gets: a text made by PuntosToJS, or the record set itself,
/// whose lines are then made while the file is written. A track of millions of points makes
/// tens of megabytes of lines, which need not be held whole on their way to the file.
class PagePoints {
public:
    PagePoints(const QByteArray &text) : m_text(text) {} // NOLINT: a text converts
    PagePoints(const char *text) : m_text(text) {}       // NOLINT
    /// The records' "lat" and "lon" fields must exist (PuntosToJS checks them); the records
    /// must not change while the page is written.
    explicit PagePoints(const track::TrackDataSet &records) : m_records(&records) {}

    /// True when there is no point: an empty text, or no records.
    bool isEmpty() const;
    /// True when at least one point line would be written.
    bool hasLines() const;
    /// Writes the lines; throws platform::Exception when the device fails.
    void write(QIODevice &out) const;

private:
    QByteArray m_text;
    const track::TrackDataSet *m_records = nullptr;
};

} // namespace services

/// Looks through the program's resource modules (its compiled-in resources) for a resource
/// of that name and type; on success `Module` is the module's resource root.
bool BuscarModuloRecurso(const QString &Name, const QString &ResType, QString &Module);

/// The map page template (UTF-8, CR LF lines) with the map script's address filled in.
/// Throws platform::Exception "Error no se encuentra el recurso." when it cannot be found or
/// read.
QByteArray CargarPlantillaMapa();

/// One script line per point of `DataSet` (fields "lat" and "lon", their first 12
/// characters): 10 blanks, "," from the second line written on, "new GLatLng(lat,lon)" and
/// CR LF. A point whose two texts are not both decimal numbers is left out, so only numbers
/// reach the page's script; leading zeros, which the script would read as octal, are dropped.
/// The cursor is left after the last record; the bound controls are not told of each move.
void PuntosToJS(track::TrackDataSet &DataSet, services::PointLines &Lines);

namespace services {
/// What PuntosToJS does to the record set without making the text: checks its fields
/// (throwing the record set's error) and leaves the cursor after the last record without
/// telling the bound controls of each move.
void walkPointRecords(track::TrackDataSet &DataSet);
} // namespace services

namespace services {

/// The page as a list of lines without their line breaks; one entry may hold many lines
/// (the point text).
using PageLines = QList<QByteArray>;

/// The map script's address as written in the page's HTML attribute: the endpoint setting,
/// "/maps" and the query "file=api&amp;v=2.x&amp;key=" with the map key.
QByteArray mapScriptAddress();

/// Splits text at CR LF, LF or CR; a final line break ends the last line.
PageLines splitLines(const QByteArray &text);

/// A JavaScript decimal number: optional sign, digits with an optional fraction (or a
/// fraction alone), an optional exponent.
bool isDecimalNumber(std::string_view text);

// The marker steps. Each acts on the first line holding its marker and tells whether it
// found one.
bool ReemplazarTamanyo(PageLines &lines);
bool ReemplazarControles(PageLines &lines, const QStringList &controls);
bool ReemplazarTipoMapa(PageLines &lines, const QString &mapType);
bool ReemplazarTrack(PageLines &lines, const QByteArray &points);
bool ReemplazarVentana(PageLines &lines);

/// A page file that cannot be created; the message is the system's reason.
class PageFileError : public platform::Exception {
public:
    using Exception::Exception;
};

/// Writes the lines, each followed by CR LF. Throws PageFileError when the file cannot be
/// created, platform::Exception when it cannot be written.
void writePageFile(const QString &fileName, const PageLines &lines);

/// Runs the marker steps on the template lines, writing "~dat.html" in the cache folder
/// after each step that writes it, then "~map.html" (copied by the system when "~dat.html"
/// already holds the finished page); gives the full path of "~dat.html".
QString writeMapPage(const QString &cacheFolder, PageLines lines, const QStringList &controls,
                     const QString &mapType, const PagePoints &points);

} // namespace services
