/*
 * Exercises the services that run gpsbabel, using a ProgramFolder fixture that provides settings,
 * a format database and copies of fixture tracks, and a RecordingHost that collects log lines and
 * warnings. Each test copies a fixture into the folder, calls ImportarTrack or ConvertirFichero,
 * and then checks the produced file, the returned command line and what the host recorded. The
 * cases cover imports written beside their source, refusal when the output is the input file, the
 * debug setting that writes cache/convert.cmd, and names full of shell characters. They also cover
 * failures reported through conversionWarning, errors raised as exceptions, and a round trip
 * through every row of the format table.
 */
#include "services/BabelConversion.h"
#include "services/FormatTable.h"

#include "Golden.h"
#include "ServicesFixture.h"
#include "platform/Errors.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using testsupport::ProgramFolder;
using testsupport::RecordingHost;

const QString kGpx = QStringLiteral("GPS Exchange Format (*.GPX)");
const QString kKml = QStringLiteral("Google Earth Keyhole Markup Language (*.KML)");
// conversionWarning puts this text in front of the reason, so the tests append the expected system
// text to it.
const QString kWarning =
    QStringLiteral("Parece que ha ocurrido un problema al realizar la conversión.\r\nError: ");

// Counts raw occurrences of the track point tag rather than parsing XML, so a GPX holding three
// track points gives 3.
int trackPoints(const QString &gpxFile) {
    return static_cast<int>(testsupport::readBytes(gpxFile).count("<trkpt"));
}

class Conversion : public ::testing::Test {
protected:
    ProgramFolder m_folder;
    RecordingHost m_host;
};

// Only the last suffix is replaced, and always by upper-case .GPX, so "sin extension.tar.plt"
// becomes "sin extension.tar.GPX" in the same folder.
TEST_F(Conversion, TrackFilesImportAsGpxBesideThem) {
    const struct {
        const char *fixture, *name, *gpx;
        int points;
    } cases[] = {
        {"ruta.kml", "Ruta.kml", "Ruta.GPX", 4},
        {"ruta.plt", "RUTA.PLT", "RUTA.GPX", 3},
        {"ruta.plt", "sin extension.tar.plt", "sin extension.tar.GPX", 3},
    };
    for (const auto &c : cases) {
        const QString source =
            m_folder.copyFixture(QLatin1String(c.fixture), QLatin1String(c.name));
        QString gpxName;
        EXPECT_TRUE(services::ImportarTrack(m_folder.settings(), m_host, source, gpxName))
            << c.name;
        EXPECT_EQ(gpxName, m_folder.file(QLatin1String(c.gpx)));
        EXPECT_EQ(trackPoints(gpxName), c.points) << c.name;
    }
    // The PLT import looks up its input format with the lower-case code 'plt', even for RUTA.PLT,
    // so the code lookup does not depend on the case of the file name.
    EXPECT_TRUE(m_host.warnings.isEmpty());
    EXPECT_TRUE(m_host.logLines.contains(
        QStringLiteral("SQL: Select * from FormatDesc where Codigo='plt'")));
}

TEST_F(Conversion, GpxConvertsToKmlAndLogsTheCommand) {
    const QString source =
        m_folder.copyFixture(QStringLiteral("ruta.gpx"), QStringLiteral("r.gpx"));
    const QString target = m_folder.file(QStringLiteral("r.KML"));
    const auto result =
        services::ConvertirFichero(m_folder.settings(), m_host, source, target, kKml);
    EXPECT_TRUE(result.converted);
    EXPECT_TRUE(testsupport::readBytes(target).contains("<coordinates>"));
    // The command quotes the program and both paths, gives the input type after -i and the output
    // type after -o, and drops waypoints and routes so only tracks pass through.
    EXPECT_EQ(
        result.commandLine,
        QStringLiteral("\"/usr/bin/gpsbabel\" -t -i gpx -f \"%1\" -x nuketypes,waypoints,routes "
                       "-o kml -F \"%2\"")
            .arg(source, target));
    EXPECT_EQ(m_host.logLines.last(),
              QStringLiteral("Comando de conversión: ") + result.commandLine);
    // Without the debug setting, no command file is written to the cache folder.
    EXPECT_FALSE(QFileInfo::exists(m_folder.file(QStringLiteral("cache/convert.cmd"))));
}

TEST_F(Conversion, AnOutputThatIsTheInputFileIsRefusedAndNothingRuns) {
    const QString source =
        m_folder.copyFixture(QStringLiteral("ruta.gpx"), QStringLiteral("r.GPX"));
    const QByteArray before = testsupport::readBytes(source);
    // QFile::link makes a symbolic link here, so the third output reaches the input only through
    // the link.
    ASSERT_TRUE(QFile::link(source, m_folder.file(QStringLiteral("link.GPX"))));
    // These are three spellings of one file: the path itself, a path through "cache/..", and a
    // symlink. Each must be refused.
    for (const QString &output : {source, m_folder.file(QStringLiteral("cache/../r.GPX")),
                                  m_folder.file(QStringLiteral("link.GPX"))}) {
        SCOPED_TRACE(output.toStdString());
        m_host.logLines.clear();
        const auto result =
            services::ConvertirFichero(m_folder.settings(), m_host, source, output, kGpx);
        EXPECT_TRUE(result.refused);
        EXPECT_FALSE(result.converted);
        EXPECT_EQ(result.reason, QStringLiteral("Error; El fichero de salida es el mismo que el de "
                                                "entrada: un fichero no se convierte sobre sí "
                                                "mismo."));
        EXPECT_TRUE(result.commandLine.isEmpty());
        EXPECT_EQ(m_host.logLines, QStringList{result.reason});
        EXPECT_EQ(testsupport::readBytes(source), before);
    }
    EXPECT_TRUE(services::isSameFile(source, source));
    // A name that differs only in case is not the same file on this filesystem.
    EXPECT_FALSE(services::isSameFile(source, m_folder.file(QStringLiteral("r.gpx"))));
}

TEST_F(Conversion, DebugModeSavesTheCommandAsConvertCmd) {
    const QString source =
        m_folder.copyFixture(QStringLiteral("ruta.gpx"), QStringLiteral("r.gpx"));
    // A second run must overwrite convert.cmd, so the file holds exactly one command followed by
    // CRLF and never accumulates commands.
    for (int run = 0; run < 2; ++run) {
        // The second settings argument turns on the debug mode that saves the command.
        const auto result = services::ConvertirFichero(
            m_folder.settings(QStringLiteral("/usr/bin/gpsbabel"), true), m_host, source,
            m_folder.file(QStringLiteral("r%1.kml").arg(run)), kKml);
        ASSERT_TRUE(result.converted);
        EXPECT_EQ(testsupport::readBytes(m_folder.file(QStringLiteral("cache/convert.cmd"))),
                  result.commandLine.toUtf8() + "\r\n");
    }
}

TEST_F(Conversion, NamesWithQuotesBlanksAndShellCharactersReachGpsBabelWhole) {
    // The first name mixes quotes, a command substitution, shell separators and the %DEST%
    // placeholder, and the last looks like a gpsbabel option. Each must reach gpsbabel as a single
    // argument.
    const QString names[] = {
        QStringLiteral("r \"u\" t'a $(touch x) ; | %DEST%.plt"),
        QStringLiteral("Camí de l'Aigüeta ñ.plt"),
        QStringLiteral("-F.plt"),
    };
    for (const QString &name : names) {
        const QString source = m_folder.copyFixture(QStringLiteral("ruta.plt"), name);
        QString gpxName;
        EXPECT_TRUE(services::ImportarTrack(m_folder.settings(), m_host, source, gpxName))
            << name.toStdString();
        EXPECT_EQ(trackPoints(gpxName), 3) << name.toStdString();
        EXPECT_TRUE(QFileInfo(gpxName).fileName().endsWith(QStringLiteral(".GPX")));
    }
    // No file "x" exists afterwards, so the $(touch x) in the first name was never run by a shell.
    EXPECT_FALSE(QFileInfo::exists(m_folder.file(QStringLiteral("x"))));
    // The logged command carries the accented name as it stands.
    EXPECT_TRUE(m_host.logLines.filter(QStringLiteral("Camí de l'Aigüeta ñ.GPX")).size() > 0);
}

// The three cases are an input gpsbabel cannot read, an input that does not exist, and an output
// below DataCnv.s3db, which is a file, so the system reports "Not a directory".
TEST_F(Conversion, MissingOutputIsReportedWithTheSystemText) {
    QFile bad(m_folder.file(QStringLiteral("bad.kml")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a kml file");
    bad.close();
    const struct {
        QString input, output;
        const char *reason;
    } cases[] = {
        {m_folder.file(QStringLiteral("bad.kml")), m_folder.file(QStringLiteral("bad.GPX")),
         "No such file or directory"},
        {m_folder.file(QStringLiteral("vanished.plt")), m_folder.file(QStringLiteral("v.GPX")),
         "No such file or directory"},
        {m_folder.copyFixture(QStringLiteral("ruta.plt"), QStringLiteral("ok.plt")),
         m_folder.file(QStringLiteral("DataCnv.s3db/out.GPX")), "Not a directory"},
    };
    for (const auto &c : cases) {
        const auto result =
            services::ConvertirFichero(m_folder.settings(), m_host, c.input, c.output, kGpx);
        EXPECT_FALSE(result.converted) << c.input.toStdString();
        // When the output file is missing, the warning is kWarning followed by the system text for
        // the failure.
        EXPECT_EQ(services::conversionWarning(m_host, result), kWarning + QLatin1String(c.reason));
    }

    // A failed import still fills gpxName and passes its warning to the host.
    QString gpxName;
    EXPECT_FALSE(services::ImportarTrack(m_folder.settings(), m_host,
                                         m_folder.file(QStringLiteral("bad.kml")), gpxName));
    EXPECT_EQ(gpxName, m_folder.file(QStringLiteral("bad.GPX")));
    EXPECT_EQ(m_host.warnings, QStringList{kWarning + QStringLiteral("No such file or directory")});
}

// A GPX file already sits where the import will write, so success cannot be judged by that file
// existing.
TEST_F(Conversion, StaleGpxTwinDoesNotTurnAFailedImportIntoSuccess) {
    QFile bad(m_folder.file(QStringLiteral("twin.kml")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a kml file");
    bad.close();
    const QString twin =
        m_folder.copyFixture(QStringLiteral("ruta.gpx"), QStringLiteral("twin.GPX"));
    const QByteArray before = testsupport::readBytes(twin);

    QString gpxName;
    EXPECT_FALSE(services::ImportarTrack(m_folder.settings(), m_host,
                                         m_folder.file(QStringLiteral("twin.kml")), gpxName));
    EXPECT_EQ(gpxName, twin);
    // Here the reason is gpsbabel's exit code rather than a missing file, because the output
    // already exists.
    EXPECT_EQ(m_host.warnings,
              QStringList{kWarning + QStringLiteral("GPSBabel ended with exit code 1")});
    EXPECT_EQ(testsupport::readBytes(twin), before); // the user's file is left alone
}

// These four cases cannot start a conversion: an extension absent from the table, a description
// absent from it, a program path that does not exist, and an empty program path.
TEST_F(Conversion, FailuresToStartEndWithTheRunError) {
    const QString source =
        m_folder.copyFixture(QStringLiteral("ruta.plt"), QStringLiteral("r.plt"));
    const QString unlisted =
        m_folder.copyFixture(QStringLiteral("ruta.plt"), QStringLiteral("r.xyz"));
    const struct {
        QString input, babel, description;
    } cases[] = {
        {unlisted, QStringLiteral("/usr/bin/gpsbabel"), kGpx},
        {source, QStringLiteral("/usr/bin/gpsbabel"), QStringLiteral("typed text")},
        {source, m_folder.file(QStringLiteral("no/gpsbabel")), kGpx},
        {source, QString(), kGpx},
    };
    for (const auto &c : cases) {
        RecordingHost host;
        EXPECT_THROW(services::ConvertirFichero(m_folder.settings(c.babel), host, c.input,
                                                m_folder.file(QStringLiteral("out.GPX")),
                                                c.description),
                     platform::OsError)
            << c.input.toStdString() << " " << c.babel.toStdString();
        EXPECT_TRUE(host.warnings.isEmpty());
    }
    // An import that cannot run still names its GPX file for the caller.
    QString gpxName;
    EXPECT_THROW(services::ImportarTrack(m_folder.settings(), m_host, unlisted, gpxName),
                 platform::OsError);
    EXPECT_EQ(gpxName, m_folder.file(QStringLiteral("r.GPX")));
}

// The database is removed after the fixture built it, so the first lookup fails with SQLite's own
// message.
TEST_F(Conversion, TableThatGoesAwayBeforeAConversionRaisesItsError) {
    const QString source =
        m_folder.copyFixture(QStringLiteral("ruta.plt"), QStringLiteral("r.plt"));
    QFile::remove(m_folder.databasePath());
    try {
        services::ConvertirFichero(m_folder.settings(), m_host, source,
                                   m_folder.file(QStringLiteral("r.GPX")), kGpx);
        ADD_FAILURE() << "no error";
    } catch (const platform::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("unable to open database file"));
    }
    // Only the output format lookup is logged, so it runs before the input lookup and is the one
    // that raises the error.
    EXPECT_EQ(
        m_host.logLines,
        QStringList{QStringLiteral(
            "SQL: Select * from FormatDesc where Descripcion='GPS Exchange Format (*.GPX)'")});
}

// Every row is converted from the GPX fixture to its own format and back, and three track points
// must survive each round trip.
TEST_F(Conversion, EveryListedFormatCarriesATrackThereAndBack) {
    services::FormatDatabase db(m_folder.databasePath());
    const QString source =
        m_folder.copyFixture(QStringLiteral("ruta.gpx"), QStringLiteral("source.gpx"));
    for (const services::FormatRow &row : db.allRows()) {
        const QString there = m_folder.file(QStringLiteral("there.") + row.codigo);
        const QString back =
            m_folder.file(QStringLiteral("back_") + row.codigo + QStringLiteral(".gpx"));
        EXPECT_TRUE(
            services::ConvertirFichero(m_folder.settings(), m_host, source, there, row.descripcion)
                .converted)
            << row.codigo.toStdString();
        EXPECT_TRUE(
            services::ConvertirFichero(m_folder.settings(), m_host, there, back, kGpx).converted)
            << row.codigo.toStdString();
        EXPECT_EQ(trackPoints(back), 3) << row.codigo.toStdString();
    }
}

} // namespace
