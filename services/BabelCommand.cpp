/*
 * Builds the GPSBabel command for one conversion from the table of formats. ConstruirComando looks
 * up the output row by its description first, then the input row by the input file's extension,
 * each through lookUp, which logs its statement and opens its own FormatDatabase. The first lookup
 * that finds no row ends the build with an empty command. With both codes found, it fills the text
 * template for the log and builds the same command as separate arguments for the actual run.
 */
#include "services/BabelCommand.h"

#include "platform/FileNames.h"
#include "services/FormatTable.h"

#include <optional>

namespace services {
namespace {

// One lookup with a fresh connection, as every conversion reads the table anew.
std::optional<FormatRow> lookUp(const QString &databasePath, FormatColumn column,
                                const QString &value, ConversionHost &host) {
    host.log(QLatin1String("SQL: ") + lookupStatementText(column, value));
    FormatDatabase db(databasePath);
    return db.firstWhere(column, value);
}

} // namespace

QString fillBabelTemplate(const QString &input, const QString &output, const QString &quotedBabel,
                          const QString &inputType, const QString &outputType) {
    QString command = QString::fromLatin1(kBabelCommandTemplate);
    // Each replace covers every occurrence and is case sensitive, so a lower-case "%orig%" would
    // stay in the text unchanged.
    command.replace(QLatin1String("%ORIG%"), input, Qt::CaseSensitive);
    command.replace(QLatin1String("%DEST%"), output, Qt::CaseSensitive);
    command.replace(QLatin1String("%BABEL%"), quotedBabel, Qt::CaseSensitive);
    command.replace(QLatin1String("%ORIGTYPE%"), inputType, Qt::CaseSensitive);
    command.replace(QLatin1String("%DESTTYPE%"), outputType, Qt::CaseSensitive);
    return command;
}

QStringList babelArguments(const QString &inputType, const QString &input,
                           const QString &outputType, const QString &output) {
    // These mirror the template token by token, without the quotes, so a file name with blanks
    // still arrives as a single argument.
    return {QStringLiteral("-t"),
            QStringLiteral("-i"),
            inputType,
            QStringLiteral("-f"),
            input,
            QStringLiteral("-x"),
            QStringLiteral("nuketypes,waypoints,routes"),
            QStringLiteral("-o"),
            outputType,
            QStringLiteral("-F"),
            output};
}

BabelCommand ConstruirComando(const QString &databasePath, const QString &babelPath,
                              const QString &inputFile, const QString &outputDescription,
                              const QString &outputFile, ConversionHost &host) {
    BabelCommand command;
    // The output is looked up first; when it has no row the input lookup never runs, so the log
    // shows only one statement.
    const auto output = lookUp(databasePath, FormatColumn::Descripcion, outputDescription, host);
    if (!output)
        return command;
    host.log(QLatin1String("Tipo destino: ") + output->code);

    // An extension such as ".GPX" becomes "gpx", the form in which the table's code column is
    // searched.
    const QString inputCode =
        platform::extractFileExt(inputFile).toLower().remove(QLatin1Char('.'));
    const auto input = lookUp(databasePath, FormatColumn::Codigo, inputCode, host);
    if (!input)
        return command;
    host.log(QLatin1String("Tipo origen: ") + input->code);

    // Only the logged text quotes the path; the program field below keeps the bare path, since it
    // is not parsed by a shell.
    const QString quotedBabel = QLatin1Char('"') + babelPath + QLatin1Char('"');
    command.commandLine =
        fillBabelTemplate(inputFile, outputFile, quotedBabel, input->code, output->code);
    command.program = babelPath;
    command.arguments = babelArguments(input->code, inputFile, output->code, outputFile);
    host.log(QLatin1String("Comando:  ") + command.commandLine);
    return command;
}

} // namespace services
