/*
 * Tests CargarFormatosConversion, which reads the FormatDesc table, resolves the gpsbabel path and
 * builds the accepted types, the conversion list and the file dialog filter. It also tests
 * ComprobarConversion's checks before a conversion and the command builders fillBabelTemplate,
 * babelArguments and ConstruirComando, together with FormatDatabase::firstWhere. Tables come
 * either from a ProgramFolder's default database or from SQL written with writeDatabase. Results
 * are plain structs checked field by field, alongside the RecordingHost's log lines and
 * translations.
 */
#include "services/BabelCommand.h"
#include "services/ConversionFormats.h"
#include "services/FormatTable.h"

#include "ServicesFixture.h"
#include "platform/Errors.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using testsupport::ProgramFolder;
using testsupport::RecordingHost;

// The database's own reason text follows this prefix.
const QString kErrDataConv = QStringLiteral("Error al acceder a los datos de Conversión; \r\n");

// Accepted types are the upper-case codes joined by " ," in parentheses, and each conversion entry
// is "description=code" with the code in lower case, GPX first.
TEST(FormatTable, BuiltTableListsTracksFormatsWithGpxFirst) {
    ProgramFolder folder;
    RecordingHost host;
    const auto formats = services::CargarFormatosConversion(folder.settings(), host);

    ASSERT_TRUE(formats.error.isEmpty()) << formats.error.toStdString();
    EXPECT_EQ(formats.strAcceptTypes,
              QStringLiteral("(GPX ,KML ,PLT ,TCX ,GDB ,FIT ,NMEA ,IGC ,CSV ,GTM)"));
    EXPECT_EQ(formats.convertList.first(), QStringLiteral("GPS Exchange Format (*.GPX)=gpx"));
    EXPECT_EQ(formats.outputItems.size(), formats.convertList.size());
    for (const QString &entry : formats.convertList) {
        const QString code = entry.section(QLatin1Char('='), 1);
        EXPECT_EQ(code, code.toLower()) << entry.toStdString();
    }
    EXPECT_TRUE(formats.filterAssigned);
    EXPECT_TRUE(formats.filter.startsWith(
        QStringLiteral("Todos los ficheros (*.*)|*.*|GPS Exchange Format (*.GPX)|*.gpx|")));
    // One log line is written per entry, and the last one is the finished filter.
    ASSERT_EQ(host.logLines.size(), formats.convertList.size());
    EXPECT_EQ(host.logLines.last(), formats.filter);
}

TEST(FormatTable, AcceptedTypesAndFilterFollowTheRows) {
    const struct {
        const char *rows;
        const char *accept;
        const char *filter; // after the all-files pair; null: the dialog keeps its own
    } cases[] = {
        {"('gpx','G','gpx'),('kml','K','kml'),('PLT','P','ozi')", "(GPX ,KML ,PLT)",
         "|G|*.gpx|K|*.kml|P|*.plt"},
        {"('gpx','G','gpx')", "(GPX)", "|G|*.gpx"},
        {nullptr, "()", nullptr},
    };
    for (const auto &c : cases) {
        ProgramFolder folder;
        QByteArray sql = "CREATE TABLE FormatDesc (Codigo TEXT, Descripcion TEXT, Code TEXT);";
        if (c.rows)
            sql += QByteArray("INSERT INTO FormatDesc VALUES ") + c.rows + ";";
        testsupport::writeDatabase(folder.databasePath(), sql.constData());
        RecordingHost host;
        // The all-files pair comes from this translation key, so the filter begins with the
        // translated text.
        host.translations[QStringLiteral("_STR_FILTER_ALLFILES")] = QStringLiteral("All|*.*");
        const auto formats = services::CargarFormatosConversion(folder.settings(), host);

        EXPECT_TRUE(formats.error.isEmpty());
        EXPECT_EQ(formats.strAcceptTypes, QLatin1String(c.accept));
        EXPECT_EQ(formats.filterAssigned, c.filter != nullptr);
        if (c.filter) {
            EXPECT_EQ(formats.filter, QStringLiteral("All|*.*") + QLatin1String(c.filter));
        }
    }
}

TEST(FormatTable, UnreadableTableGivesTheDataErrorAndStaysUsable) {
    const struct {
        const char *sql; // null: no file at all; "garbage": not a database
        const char *reason;
    } cases[] = {
        {nullptr, "unable to open database file"},
        {"CREATE TABLE Other (x TEXT);", "no such table: FormatDesc"},
        {"CREATE TABLE FormatDesc (Codigo TEXT, Descripcion TEXT);"
         "INSERT INTO FormatDesc VALUES ('gpx','G');",
         "Field 'Code' not found"},
        {"garbage", "file is not a database"},
    };
    for (const auto &c : cases) {
        ProgramFolder folder;
        QFile::remove(folder.databasePath());
        if (c.sql && QByteArray(c.sql) == "garbage") {
            QFile f(folder.databasePath());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // 4096 bytes of 'x' form a file that SQLite rejects as not a database.
            f.write(QByteArray(4096, 'x'));
        } else if (c.sql) {
            testsupport::writeDatabase(folder.databasePath(), c.sql);
        }
        RecordingHost host;
        const auto formats = services::CargarFormatosConversion(folder.settings(), host);
        EXPECT_EQ(formats.error, kErrDataConv + QLatin1String(c.reason));
        // On a read error the accepted types stop after the opening parenthesis, and gpsbabel is
        // still reported present.
        EXPECT_EQ(formats.strAcceptTypes, QStringLiteral("("));
        EXPECT_TRUE(formats.convertList.isEmpty());
        EXPECT_FALSE(formats.filterAssigned);
        EXPECT_TRUE(formats.babelExists);
        // Reading never creates or changes the file.
        EXPECT_EQ(QFile::exists(folder.databasePath()), c.sql != nullptr);
    }
}

TEST(FormatTable, TranslatedDataErrorKeepsTheReason) {
    ProgramFolder folder;
    QFile::remove(folder.databasePath());
    RecordingHost host;
    // Only the prefix is translated; the CRLF and the reason are still appended after it.
    host.translations[QStringLiteral("_STR_MI_ERRDATACONV")] = QStringLiteral("Data error; ");
    EXPECT_EQ(services::CargarFormatosConversion(folder.settings(), host).error,
              QStringLiteral("Data error; \r\nunable to open database file"));
}

// PATH is saved when the fixture is built and restored in TearDown because one test changes it.
class BabelPath : public ::testing::Test {
protected:
    void TearDown() override { qputenv("PATH", m_path); }
    QByteArray m_path = qgetenv("PATH");
};

// An empty setting finds /usr/bin/gpsbabel at first. An empty file named gpsbabel beside the
// program is then chosen instead. With that file removed and PATH holding only the folder, the
// folder path is still returned but reported missing.
TEST_F(BabelPath, EmptyPathDefaultsToTheProgramFolderThenToThePath) {
    ProgramFolder folder;
    RecordingHost host;
    auto formats = services::CargarFormatosConversion(folder.settings(QString()), host);
    EXPECT_EQ(formats.babelPath, QStringLiteral("/usr/bin/gpsbabel"));
    EXPECT_TRUE(formats.babelExists);

    QFile beside(folder.file(QStringLiteral("gpsbabel")));
    ASSERT_TRUE(beside.open(QIODevice::WriteOnly));
    beside.close();
    formats = services::CargarFormatosConversion(folder.settings(QString()), host);
    EXPECT_EQ(formats.babelPath, folder.file(QStringLiteral("gpsbabel")));
    EXPECT_TRUE(formats.babelExists);

    QFile::remove(folder.file(QStringLiteral("gpsbabel")));
    qputenv("PATH", folder.path().toUtf8());
    formats = services::CargarFormatosConversion(folder.settings(QString()), host);
    EXPECT_EQ(formats.babelPath, folder.file(QStringLiteral("gpsbabel")));
    EXPECT_FALSE(formats.babelExists);
}

// A given path is only checked for existence, not searched for, and a folder does not count as a
// program.
TEST_F(BabelPath, AGivenPathIsOnlyTested) {
    ProgramFolder folder;
    RecordingHost host;
    const QString missing = folder.file(QStringLiteral("nowhere/gpsbabel"));
    const auto formats = services::CargarFormatosConversion(folder.settings(missing), host);
    EXPECT_EQ(formats.babelPath, missing);
    EXPECT_FALSE(formats.babelExists);
    EXPECT_TRUE(formats.error.isEmpty());
    EXPECT_FALSE(services::CargarFormatosConversion(folder.settings(folder.path()), host)
                     .babelExists); // a folder is no program
}

TEST(ComprobarConversion, FirstFailingTestReportsAndSetsWhatItReached) {
    ProgramFolder folder;
    const QString input =
        folder.copyFixture(QStringLiteral("ruta.plt"), QStringLiteral("RUTA.PLT"));
    const QStringList list{QStringLiteral("GPS Exchange Format (*.GPX)=gpx"),
                           QStringLiteral("OziExplorer Track (*.PLT)=plt")};
    const struct {
        QString file;
        int index;
        QString item;
        const char *error;
        bool focus;
        const char *strIn, *strOut;
    } cases[] = {
        {folder.file(QStringLiteral("none.plt")), 0, QStringLiteral("x"),
         "El fichero de ruta no existe.", false, "old in", "old out"},
        {input, -1, QString(), "No se ha seleccionado un formato de salida.", true, "old in",
         "old out"},
        {input, 0, QString(), "Error; El elemento seleccionado en la salida no es correcto.", false,
         "PLT", "old out"},
        {input, 1, QStringLiteral("ozIEXPLORER track (*.plt)"),
         "Error; El formato de entrada y de salida parecen ser el mismo.", false, "PLT", "PLT"},
        {input, 0, QStringLiteral("GPS Exchange Format (*.GPX)"), "", false, "PLT", "GPX"},
        {input, 0, QStringLiteral("typed text"), "", false, "PLT", ""},
    };
    for (const auto &c : cases) {
        RecordingHost host;
        // strIn and strOut are in-out arguments, reset each case so untouched values stay visible.
        QString strIn = QStringLiteral("old in"), strOut = QStringLiteral("old out");
        const auto check =
            services::ComprobarConversion(host, c.file, c.index, c.item, list, strIn, strOut);
        EXPECT_EQ(check.error, QString::fromUtf8(c.error)) << c.item.toStdString();
        EXPECT_EQ(check.focusOutputList, c.focus);
        EXPECT_EQ(strIn, QLatin1String(c.strIn));
        EXPECT_EQ(strOut, QLatin1String(c.strOut));
    }
}

TEST(BabelCommand, PlaceholdersAreReplacedInTheirFixedOrder) {
    // A placeholder inside the input name is replaced in turn: "%DEST%" as input becomes the
    // output name in the text.
    EXPECT_EQ(services::fillBabelTemplate(QStringLiteral("/t/a.plt"), QStringLiteral("/t/a.GPX"),
                                          QStringLiteral("\"/usr/bin/gpsbabel\""),
                                          QStringLiteral("ozi"), QStringLiteral("gpx")),
              QStringLiteral("\"/usr/bin/gpsbabel\" -t -i ozi -f \"/t/a.plt\" -x "
                             "nuketypes,waypoints,routes -o gpx -F \"/t/a.GPX\""));
    // The input name is put in first, so a placeholder inside it is replaced in turn; the
    // text shows it, the arguments that run keep the name whole.
    EXPECT_EQ(services::fillBabelTemplate(QStringLiteral("%DEST%"), QStringLiteral("o"),
                                          QStringLiteral("b"), QStringLiteral("i"),
                                          QStringLiteral("d")),
              QStringLiteral("b -t -i i -f \"o\" -x nuketypes,waypoints,routes -o d -F \"o\""));
    // The argument list keeps the input name whole, quotes and placeholder included.
    EXPECT_EQ(services::babelArguments(QStringLiteral("i"), QStringLiteral("%DEST% \"x\""),
                                       QStringLiteral("d"), QStringLiteral("o"))
                  .at(4),
              QStringLiteral("%DEST% \"x\""));
}

// The output format is looked up by description before the input format by lower-case extension,
// and each lookup and result is logged before the command.
TEST(BabelCommand, LooksUpBothFormatsAndLogsEachStep) {
    ProgramFolder folder;
    RecordingHost host;
    const auto command = services::ConstruirComando(
        folder.databasePath(), QStringLiteral("/usr/bin/gpsbabel"), QStringLiteral("/t/RUTA.PLT"),
        QStringLiteral("Google Earth Keyhole Markup Language (*.KML)"), QStringLiteral("/t/r.KML"),
        host);
    const QString line = QStringLiteral("\"/usr/bin/gpsbabel\" -t -i ozi -f \"/t/RUTA.PLT\" -x "
                                        "nuketypes,waypoints,routes -o kml -F \"/t/r.KML\"");
    EXPECT_EQ(command.commandLine, line);
    EXPECT_EQ(command.program, QStringLiteral("/usr/bin/gpsbabel"));
    EXPECT_EQ(
        host.logLines,
        QStringList({QStringLiteral("SQL: Select * from FormatDesc where "
                                    "Descripcion='Google Earth Keyhole Markup Language (*.KML)'"),
                     QStringLiteral("Tipo destino: kml"),
                     QStringLiteral("SQL: Select * from FormatDesc where Codigo='plt'"),
                     QStringLiteral("Tipo origen: ozi"), QStringLiteral("Comando:  ") + line}));
}

TEST(BabelCommand, NoRowGivesAnEmptyCommand) {
    ProgramFolder folder;
    const struct {
        const char *input, *description;
        int logLines;
    } cases[] = {
        {"/t/a.gpx", "O'Brien's format", 1},
        {"/t/a.xyz", "GPS Exchange Format (*.GPX)", 3},
        {"/t/noextension", "GPS Exchange Format (*.GPX)", 3},
    };
    for (const auto &c : cases) {
        RecordingHost host;
        const auto command = services::ConstruirComando(
            folder.databasePath(), QStringLiteral("gpsbabel"), QLatin1String(c.input),
            QLatin1String(c.description), QStringLiteral("/t/o"), host);
        EXPECT_TRUE(command.commandLine.isEmpty()) << c.input;
        EXPECT_EQ(host.logLines.size(), c.logLines) << c.input;
    }
    RecordingHost host;
    services::ConstruirComando(folder.databasePath(), QString(), QStringLiteral("a.gpx"),
                               QStringLiteral("O'Brien's"), QString(), host);
    // The logged SQL doubles single quotes inside the value.
    EXPECT_EQ(host.logLines.first(),
              QStringLiteral("SQL: Select * from FormatDesc where Descripcion='O''Brien''s'"));
}

TEST(BabelCommand, LookupValueIsBoundNotSpliced) {
    ProgramFolder folder;
    services::FormatDatabase db(folder.databasePath());
    // This value finds no row, so it was bound as a parameter rather than spliced into the SQL
    // text.
    EXPECT_FALSE(db.firstWhere(services::FormatColumn::Codigo, QStringLiteral("x' or '1'='1")));
    EXPECT_EQ(db.firstWhere(services::FormatColumn::Codigo, QStringLiteral("plt"))->code,
              QStringLiteral("ozi"));
}

} // namespace
