#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace platform {
class IniFile;
}

// Section "Misc" of the translator's template: the entries of the message tables in the C++
// sources ("*.cpp", UTF-8) that lie in the program folder. A table opens at a line that begins
// with the keyword "const" and ends with "{", and closes at a line that begins with "};"; an
// entry line begins {"key", "text"; a line that begins with '"' goes on with the text of the
// entry before it. Main thread only.

/// True when the line, trimmed, begins with the keyword (given in lower case; the line is
/// compared lower-cased) and the keyword is followed by the end of the line, " ", "{", "(*" or
/// "//".
bool EsPalabraClave(const QString &keyword, const QString &line);

namespace lang {

/// The entry lines of the message tables of one source file, trimmed; continuation lines
/// (beginning with '"') carry the prefix "bis".
QStringList collectConstantLines(const QStringList &sourceLines);

/// The entries of the collected lines of all files, as (key, text) in order; a key that comes
/// again (letter case ignored) carries the text of its first line. The string literals of an
/// entry after its key make one text, escapes resolved and each line break ("\r\n", "\n")
/// written as "*|*"; anything between the literals that is not one is left out.
QList<QPair<QString, QString>> miscConstants(QStringList collected);

} // namespace lang

/// Adds section "Misc" to the open template from the sources of the program folder, in the
/// order of the folder listing (the language unit "IniLang2.cpp" itself is skipped). No sources, no
/// section. Throws platform::Exception when a source file cannot be read.
void FillMiscConstantes(platform::IniFile &ini);
