#pragma once

#include "services/ConversionHost.h"

#include <QString>
#include <QStringList>

namespace services {

/// The command template; its placeholders are filled in the order "%ORIG%", "%DEST%",
/// "%BABEL%", "%ORIGTYPE%", "%DESTTYPE%".
inline constexpr char kBabelCommandTemplate[] =
    "%BABEL% -t -i %ORIGTYPE% -f \"%ORIG%\" -x nuketypes,waypoints,routes -o %DESTTYPE% "
    "-F \"%DEST%\"";

/// A GPSBabel run: the command line as the log shows and "convert.cmd" keeps it, and the same
/// command as a program with separate arguments, which is what actually runs.
struct BabelCommand {
    QString commandLine; ///< empty when a lookup found no row
    QString program;
    QStringList arguments;
};

/// The template with its placeholders replaced, each at every occurrence and in the fixed
/// order; `quotedBabel` is the program path already in double quotes.
QString fillBabelTemplate(const QString &input, const QString &output, const QString &quotedBabel,
                          const QString &inputType, const QString &outputType);

/// The arguments that the template stands for, each one whole.
QStringList babelArguments(const QString &inputType, const QString &input,
                           const QString &outputType, const QString &output);

/// Looks the output format up by its description and the input format by the input file's
/// extension (lower case, without "."), logging each statement and type, and builds the
/// command. An empty command line when either lookup finds no row. Errors of the table
/// throw platform::Exception.
BabelCommand ConstruirComando(const QString &databasePath, const QString &babelPath,
                              const QString &inputFile, const QString &outputDescription,
                              const QString &outputFile, ConversionHost &host);

} // namespace services
