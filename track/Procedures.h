#pragma once

#include "platform/Color.h"
#include "track/DateTime.h"

#include <QString>

#include <string_view>

/// The program folder, ending with "/"; worked out anew on every call.
QString DirAplicacion();

/// The cache folder, ending with "/": DirAplicacion() + "cache/" while the program folder
/// can be written, else the user's XDG cache folder + "Vortelan/cache/". Not created here.
QString DirCache();

/// Runs the command line hidden and waits for it while the event loop runs. The first word
/// names the program (in double quotes when it holds blanks). Throws platform::OsError with
/// the system's text when the program cannot be started. The exit code is not passed back.
void EjecutarYEsperar(const QString &commandLine);

/// Deletes the files "*.<extension>" in the folder and, with subfolders, in each direct
/// subfolder. False, with nothing done, when the folder does not exist. Links inside the
/// folder are never followed: a matching link is removed itself, a link to a folder is no
/// subfolder.
bool BorrarFicheros(const QString &folder, const QString &extension, bool withSubfolders,
                    bool toRecycleBin);

/// Deletes the folder with everything in it; silent.
void BorrarDirectorio(const QString &folder);

/// "#RRGGBB" in upper case from a colour with red in the lowest byte.
QString ColorToHTML(TColor color);

/// Great-circle distance in metres by the spherical law of cosines (radius 6378137 m).
double CalcularDistancia(double lon1, double lat1, double lon2, double lat2);

/// The local time zone's offset from UTC now, in days (one hour is 1/24).
double DiferenciaHoraria();

/// An XML Schema date-time text as local time (the offset in force now); 0 when the text is
/// empty or cannot be read.
TDateTime XMLToFechaHora(const QString &text);
/// The same with the local offset given, in days, for reading many times at once.
TDateTime XMLToFechaHora(const QString &text, double zoneOffset);
/// The same read from UTF-8 bytes.
TDateTime XMLToFechaHora(std::string_view utf8, double zoneOffset);
