#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace platform {
class IniFile;
}

// Section "Misc" of the translator's template: the message constants declared in the Pascal
// unit sources ("*.pas") that lie in the program folder. Main thread only.

/// True when the line, trimmed, begins with the keyword (given in lower case; the line is
/// compared lower-cased) and the keyword is followed by the end of the line, " ", "{", "(*" or
/// "//".
bool EsPalabraClave(const QString &keyword, const QString &line);

namespace lang {

/// The lines of one source file that declare string constants, trimmed; continuation lines
/// (beginning with "'", "+" or "#") carry the prefix "bis".
QStringList collectConstantLines(const QStringList &sourceLines);

/// The constants of the collected lines of all files, as (name, value) in order; a name that
/// comes again carries the value of its first line. Quoted pieces joined with "'+" become
/// lines joined by "*|*".
QList<QPair<QString, QString>> miscConstants(QStringList collected);

} // namespace lang

/// Adds section "Misc" to the open template from the sources of the program folder (the
/// language unit "IniLang2.pas" itself is skipped). No sources, no section. Throws
/// platform::Exception when a source file cannot be read.
void FillMiscConstantes(platform::IniFile &ini);
