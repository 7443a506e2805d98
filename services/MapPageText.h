#pragma once

#include "platform/Errors.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <string_view>

namespace track {
class TrackDataSet;
} // namespace track

/// Looks through the program's resource modules (its compiled-in resources) for a resource
/// of that name and type; on success `Module` is the module's resource root.
bool BuscarModuloRecurso(const QString &Name, const QString &ResType, QString &Module);

/// The map page template (UTF-8, CR LF lines) with the map script's address filled in.
/// Throws platform::Exception "Error no se encuentra el recurso." when it cannot be found or
/// read.
QByteArray CargarPlantillaMapa();

/// One script line per point of `DataSet` (fields "lat" and "lon", their first 12
/// characters): 10 blanks, "," from the second line written on, "new GLatLng(lat,lon)" and
/// CR LF. `Lines` gets the lines' text in one buffer. A point whose two texts are not both
/// decimal numbers is left out, so only numbers reach the page's script. The cursor is left
/// after the last record; the bound controls are not told of each move.
void PuntosToJS(track::TrackDataSet &DataSet, QByteArray &Lines);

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
/// after each step that writes it, then "~map.html"; gives the full path of "~dat.html".
QString writeMapPage(const QString &cacheFolder, PageLines lines, const QStringList &controls,
                     const QString &mapType, const QByteArray &points);

} // namespace services
