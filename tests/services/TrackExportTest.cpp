/*
 * Checks the track export. exportTrackLines turns the points into the lines of a KML or PLT file,
 * and saveExportFile writes them; both outputs are compared with golden files. exportProposedName
 * and exportFilter give the save dialog's file name and filter, and writeGoogleEarthFile writes a
 * KML into a cache folder. The fixture holds a two-point TrackDataSet, a UTC time zone and a
 * temporary program folder.
 */
#include "services/TrackExportFiles.h"

#include "Golden.h"
#include "ScopedTimeZone.h"
#include "ServicesFixture.h"
#include "platform/Codepage.h"
#include "platform/Errors.h"

#include <QStringDecoder>

#include <pugixml.hpp>

#include <gtest/gtest.h>

namespace {

using services::ExportFormat;

class TrackExport : public ::testing::Test {
protected:
    // UTC, so the points' times come out the same on any host, as the golden files need.
    testsupport::ScopedTimeZone m_utc{"UTC0"};

    void SetUp() override {
        m_points.setFields({{QStringLiteral("lat"), 20},
                            {QStringLiteral("lon"), 20},
                            {QStringLiteral("ele"), 20},
                            {QStringLiteral("time"), 40}});
        // The data set is opened after its fields are set and before any record is appended.
        m_points.open();
        m_points.appendRecord({QStringLiteral("41.7704000"), QStringLiteral("2.4371000"),
                               QStringLiteral("320.0"), QStringLiteral("2010-05-12T13:01:00Z")});
        m_points.appendRecord({QStringLiteral("41.7712000"), QStringLiteral("2.4383000"),
                               QStringLiteral("325.5"), QStringLiteral("2010-05-12T13:02:00Z")});
    }
    // True only for bytes that decode as UTF-8 without error, have no leading UTF-8 byte order
    // mark, parse as XML and are not empty. When name is given, it receives the text of
    // kml/Placemark/name.
    static bool wellFormedUtf8Xml(const QByteArray &bytes, QString *name = nullptr) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8.decode(bytes);
        if (utf8.hasError() || bytes.startsWith("\xEF\xBB\xBF"))
            return false;
        pugi::xml_document doc;
        if (!doc.load_buffer(bytes.constData(), bytes.size()))
            return false;
        if (name)
            *name = QString::fromUtf8(doc.child("kml").child("Placemark").child_value("name"));
        return !text.isEmpty();
    }

    testsupport::ProgramFolder m_folder;
    track::TrackDataSet m_points{QStringLiteral("cdsPoints")};
};

// The name mixes XML markup characters with non-ASCII letters. 'ő' has no Windows-1252 code and
// comes out as '?' in the PLT file.
const QString kName = QStringLiteral("Camí & <Aigüeta> 5€ ő");

TEST_F(TrackExport, KmlFileIsUtf8WithCrLfLines) {
    const QString file = m_folder.file(QStringLiteral("export.KML"));
    services::saveExportFile(ExportFormat::Kml, file,
                             services::exportTrackLines(ExportFormat::Kml, kName, m_points));
    const QByteArray bytes = testsupport::readBytes(file);
    EXPECT_TRUE(testsupport::matchesGolden(bytes, TEST_DATA_DIR "/export.kml"));
    QString name;
    EXPECT_TRUE(wellFormedUtf8Xml(bytes, &name));
    EXPECT_EQ(name, kName);
}

TEST_F(TrackExport, PltFileIsWindows1252WithCrLfLines) {
    const QString file = m_folder.file(QStringLiteral("export.PLT"));
    services::saveExportFile(ExportFormat::Plt, file,
                             services::exportTrackLines(ExportFormat::Plt, kName, m_points,
                                                        {QLatin1Char('/'), QLatin1Char(':')}));
    const QByteArray bytes = testsupport::readBytes(file);
    EXPECT_TRUE(testsupport::matchesGolden(bytes, TEST_DATA_DIR "/export.plt"));
    // The header line holds the name in Windows-1252 and ends in CR LF.
    EXPECT_TRUE(bytes.contains("0,2,255,Cam\xED & <Aig\xFC"
                               "eta> 5\x80 ?,1,0,2,8421376\r\n0\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
}

TEST_F(TrackExport, ProposedNamesCarryTheUpperCaseExtension) {
    // Only the last suffix is replaced, so 'ruta.tar.gpx' gives 'ruta.tar.PLT'. A dot in a folder
    // name is not a suffix, so '/t.d/ruta' just gets '.KML' added.
    const struct {
        ExportFormat format;
        const char *track, *proposed;
    } cases[] = {
        {ExportFormat::Kml, "/t/ruta.gpx", "/t/ruta.KML"},
        {ExportFormat::Plt, "/t/ruta.gpx", "/t/ruta.PLT"},
        {ExportFormat::Kml, "/t.d/ruta", "/t.d/ruta.KML"},
        {ExportFormat::Plt, "/t/ruta.tar.gpx", "/t/ruta.tar.PLT"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(services::exportProposedName(c.format, QLatin1String(c.track)),
                  QLatin1String(c.proposed));
    // Each filter has the form 'description|pattern'.
    EXPECT_EQ(services::exportFilter(ExportFormat::Kml),
              QStringLiteral("Google Earth (*.kml)|*.kml"));
    EXPECT_EQ(services::exportFilter(ExportFormat::Plt),
              QStringLiteral("Ozi Track File (*.plt)|*.plt"));
}

TEST_F(TrackExport, GoogleEarthFileIsNamedByTheTrackPathAndReplacedEachRun) {
    const QString trackPath = QStringLiteral("/home/ana/Rutas & Camí/Aigüeta <1>.gpx");
    const QString cache = m_folder.file(QStringLiteral("cache/"));
    const QString file = services::writeGoogleEarthFile(trackPath, m_points, cache);
    // The file name is fixed whatever the track path is; the path goes into the placemark name
    // instead.
    EXPECT_EQ(file, cache + QStringLiteral("~gm.kml"));
    QString name;
    const QByteArray first = testsupport::readBytes(file);
    EXPECT_TRUE(wellFormedUtf8Xml(first, &name));
    // The path holds '&' and '<', so reading it back from well-formed XML shows they were escaped.
    EXPECT_EQ(name, trackPath);
    EXPECT_TRUE(first.contains("<color>ff0000FF</color><width>2</width>"));

    // With no points left, the same file is written again and the old coordinate is gone.
    m_points.emptyDataSet();
    services::writeGoogleEarthFile(trackPath, m_points, cache);
    const QByteArray second = testsupport::readBytes(file);
    EXPECT_TRUE(wellFormedUtf8Xml(second));
    EXPECT_NE(first, second);
    EXPECT_FALSE(second.contains("2.4371000"));
}

TEST_F(TrackExport, UnwritableFileRaisesTheFileError) {
    // A path below the database file, which is a regular file, so nothing can be created there.
    const QString notAFolder = m_folder.databasePath() + QStringLiteral("/");
    for (ExportFormat format : {ExportFormat::Kml, ExportFormat::Plt}) {
        try {
            services::saveExportFile(format, notAFolder + QStringLiteral("x.kml"),
                                     {QStringLiteral("a")});
            // Reached only when saveExportFile did not throw.
            ADD_FAILURE() << "no error";
        } catch (const platform::Exception &e) {
            // Only the start of the message is checked.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot create file \"")))
                << e.message().toStdString();
        }
    }
    EXPECT_THROW(services::writeGoogleEarthFile(QStringLiteral("t.gpx"), m_points, notAFolder),
                 platform::Exception);
}

} // namespace
