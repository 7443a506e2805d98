#pragma once

#include "platform/FileVersionNote.h"

#include <QChar>
#include <QString>

#include <cstdint>

/// A four-part version. Read from a program file each part is 0 to 65535; read from text it
/// may hold any 32-bit value. The empty version is 0.0.0.0.
struct TVersion {
    std::int32_t Mayor = 0;
    std::int32_t Menor = 0;
    std::int32_t Revision = 0;
    std::int32_t Compilacion = 0;

    friend bool operator==(const TVersion &a, const TVersion &b) {
        return a.Mayor == b.Mayor && a.Menor == b.Menor && a.Revision == b.Revision &&
               a.Compilacion == b.Compilacion;
    }
};

/// The version that the program file carries (platform/FileVersionNote.h); 0.0.0.0 when it
/// carries none or cannot be read.
void GetVersionFichero(const QString &fileName, TVersion &version);

/// The two halves of a fixed file version, each part cut to its 16 bits.
platform::FileVersion fileVersionOf(const TVersion &version);

/// The four parts in decimal joined by "." (for example "1.4.0.67").
QString VersionToStr(const TVersion &version);

/// VersionToStr of the running program's own file: "0.0.0.0" when it carries no version.
QString GetVersionAplicacion();

/// Reads up to four parts separated by `separator`: each part is ended by a separator, and
/// the fourth also by the end of the text. So "1.4" gives 1.0.0.0, "1.4.0" gives 1.4.0.0,
/// "1.4.0.67.9" gives 1.4.0.67 and a text without separator 0.0.0.0. A part that is empty or
/// no 32-bit integer throws platform::ConvertError; `version` then holds 0.0.0.0 and the parts
/// read before.
void StrToVersion(const QString &text, TVersion &version, QChar separator);

/// 0 when equal, 1 when `Remota` is older than `Actual`, 2 when it is newer; the parts are
/// compared in order as signed numbers.
int CompararVersiones(const TVersion &Actual, const TVersion &Remota);

/// The 1-based position of the first occurrence of `subText` in `text` at or after `start`
/// (a start below 1 counts as 1). False with position 0 when there is none, when the text is
/// empty or when the start lies beyond its end.
bool BuscarTexto(const QString &subText, const QString &text, int &position, int start);

/// BuscarTexto with the character as a one-character sub-text.
bool BuscarCaracter(const QString &text, QChar character, int &position, int start);
