/*
 * Checks how the map page is built from a track. CargarPlantillaMapa loads the compiled-in HTML
 * template with the configured script address already in it. splitLines cuts it into lines, the
 * Reemplazar steps swap each marker line for generated script, and writeMapPage writes the result
 * into the cache folder. Point records become GLatLng lines in two ways, as text from PuntosToJS
 * or streamed by PagePoints, and several tests require both ways to give the same bytes. The
 * fixture's record set is filled through add() and read back as lines through points().
 */
#include "services/MapPageText.h"

#include "Golden.h"
#include "ScopedEnv.h"
#include "ServicesFixture.h"
#include "platform/AppSettings.h"
#include "platform/ProgramFolder.h"
#include "track/TrackDataSet.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

// The test takes the compiled-in template away and gives it back.
static void dropTemplateResource() {
    Q_CLEANUP_RESOURCE(mappage);
}
static void restoreTemplateResource() {
    Q_INIT_RESOURCE(mappage);
}

namespace {

using testsupport::ScopedEnv;

// Two control names; the controls step writes their lines in the opposite order, as the marker
// test shows.
const QStringList kControls{QStringLiteral("GLargeMapControl"), QStringLiteral("GMapTypeControl")};

class MapPageText : public ::testing::Test {
protected:
    // Opens an empty record set. Tests add rows after this, and a test that needs a clean set
    // calls emptyDataSet.
    void SetUp() override {
        m_points.setFields({{QStringLiteral("lat"), 18},
                            {QStringLiteral("lon"), 17},
                            {QStringLiteral("ele"), 17},
                            {QStringLiteral("time"), 20}});
        m_points.open();
    }
    // Every row gets the same elevation and time; only lat and lon vary between tests.
    void add(const char *lat, const char *lon) {
        m_points.appendRecord({QString::fromUtf8(lat), QString::fromUtf8(lon), QStringLiteral("10"),
                               QStringLiteral("2011-03-01T09:00:00Z")});
    }
    // Runs the text path, which fills m_lines from all records.
    QByteArray points() {
        PuntosToJS(m_points, m_lines);
        return m_lines.text();
    }
    QString cache() const { return m_folder.file(QStringLiteral("cache/")); }

    ScopedEnv m_endpoint{"VORTELAN_MAP_VENDOR_URL", "http://127.0.0.1:9/vendor"};
    testsupport::ProgramFolder m_folder;
    track::TrackDataSet m_points{QStringLiteral("cdsPoints")};
    services::PointLines m_lines;
};

TEST_F(MapPageText, GoldenPageFromASmallTrack) {
    add("-22.9068467000123", "-43.1728965"); // cut to 12 characters
    add("-22.9300000", "-43.1900000");
    add("-22.9500000", "-43.2300000");
    // Returns the working file's path. The built page goes to ~map.html, and the working file gets
    // the same bytes.
    const QString working =
        services::writeMapPage(cache(), services::splitLines(CargarPlantillaMapa()), kControls,
                               QStringLiteral("G_PHYSICAL_MAP"), points());
    EXPECT_EQ(working, QDir(cache()).absoluteFilePath(QStringLiteral("~dat.html")));
    const QByteArray page = testsupport::readBytes(cache() + QStringLiteral("~map.html"));
    EXPECT_TRUE(testsupport::matchesGolden(page, TEST_DATA_DIR "/map-page.html"));
    EXPECT_EQ(testsupport::readBytes(working), page);

    // The load writes the point lines straight from the records: the same files.
    ASSERT_TRUE(QFile::remove(working) && QFile::remove(cache() + QStringLiteral("~map.html")));
    // PagePoints passes the records themselves instead of prebuilt text.
    services::writeMapPage(cache(), services::splitLines(CargarPlantillaMapa()), kControls,
                           QStringLiteral("G_PHYSICAL_MAP"), services::PagePoints(m_points));
    EXPECT_EQ(testsupport::readBytes(cache() + QStringLiteral("~map.html")), page);
    EXPECT_EQ(testsupport::readBytes(working), page);
}

TEST_F(MapPageText, TemplateHasItsLinesAndMarkersInPlace) {
    const QByteArray text = CargarPlantillaMapa();
    EXPECT_TRUE(text.endsWith("\r\n\r\n\r\n\r\n\r\n"));
    EXPECT_EQ(text.count("\r\n"), 97);
    // Equal counts of CRLF, LF and CR mean no line ends in a lone CR or LF.
    EXPECT_EQ(text.count('\n'), 97);
    EXPECT_EQ(text.count('\r'), 97);
    const services::PageLines lines = services::splitLines(text);
    // 97 line ends give 97 lines, since splitLines starts no empty line after the final one.
    ASSERT_EQ(lines.size(), 97);
    const struct {
        int line;
        const char *text;
    } expected[] = {
        {1, "<html>"},
        {5, "<script src=\"http://127.0.0.1:9/vendor/maps?file=api&amp;v=2.x&amp;key=qerat\""},
        {13, "map = new GMap2(document.getElementById(\"map\"));"},
        {14, "//##CONTROLS##"},
        {15, "//##MAPTYPE##"},
        {20, "//##SETCENTER##"},
        {28, "//##MARCA##"},
        {30, "//##TRACK##"},
        {33, "var polylineBounds = polyline.getBounds();"},
        {37, "//##VENTANA##"},
        {39, "//##OTROS##"},
        {42, "map.enableScrollWheelZoom();"},
        {44, "// No añadimos la marca"},
        {63, "point = map.getCenter();"},
        {73, "geocoder = new GClientGeocoder();"},
        {77, "window.onload=load"},
        {83, "//##TAMANYO##"},
        {85, "<form action=\"#\" id=\"posicion\" name=\"posicion\">"},
        {93, "</html>"},
    };
    // Lines are checked by number, counting from 1, and by contents, so text added to the template
    // moves markers off these numbers and fails here.
    for (const auto &e : expected)
        EXPECT_TRUE(lines.at(e.line - 1).contains(e.text))
            << e.line << ": " << lines.at(e.line - 1).toStdString();
    for (int line = 94; line <= 97; ++line)
        EXPECT_TRUE(lines.at(line - 1).isEmpty()) << line;
    int outsideAscii = 0;
    for (const QChar c : QString::fromUtf8(text))
        outsideAscii += c.unicode() > 127 ? 1 : 0;
    EXPECT_EQ(outsideAscii, 1); // the "ñ"
}

TEST_F(MapPageText, ScriptAddressIsTheEndpointSettingWithTheKey) {
    const struct {
        const char *endpoint;
        const char *key;
        const char *address;
    } cases[] = {
        {"http://127.0.0.1:9/vendor", "qerat",
         "http://127.0.0.1:9/vendor/maps?file=api&amp;v=2.x&amp;key=qerat"},
        {"http://127.0.0.1:9/", "qerat",
         "http://127.0.0.1:9/maps?file=api&amp;v=2.x&amp;key=qerat"},
        {"http://127.0.0.1:9/a?b=1&c=\"x\"", "k&\"<",
         "http://127.0.0.1:9/a?b=1&amp;c=&quot;x&quot;/maps?file=api&amp;v=2.x&amp;key=k%26%22%3C"},
    };
    for (const auto &c : cases) {
        ScopedEnv endpoint("VORTELAN_MAP_VENDOR_URL", c.endpoint);
        ScopedEnv key("VORTELAN_MAP_KEY", c.key);
        // The address is the endpoint, without a doubled slash, then
        // /maps?file=api&amp;v=2.x&amp;key= and the key. The endpoint is HTML-escaped and the key
        // percent-encoded: in the third row, & becomes &amp; and " becomes &quot; in the endpoint,
        // while the key k&"< becomes k%26%22%3C.
        EXPECT_EQ(services::mapScriptAddress(), QByteArray(c.address)) << c.endpoint;
    }
}

TEST_F(MapPageText, DefaultEndpointIsTheMapScriptFolderBesideTheProgram) {
    // An empty variable leaves the setting to its default.
    ScopedEnv endpoint("VORTELAN_MAP_VENDOR_URL", "");
    platform::setProgramFileOverride(QStringLiteral("/opt/Vortelan 1/Vortelan"));
    const QString value = platform::AppSettings::value(platform::AppSettings::Key::MapVendorUrl);
    // The override is cleared before any check, so later tests see the real program path.
    platform::setProgramFileOverride(QString());
    // The default is the mapapi folder beside the program file, as a file URL with the space
    // escaped as %20.
    EXPECT_EQ(value, QStringLiteral("file:///opt/Vortelan%201/mapapi"));
    EXPECT_EQ(platform::AppSettings::defaultValue(platform::AppSettings::Key::MapKey),
              QStringLiteral("qerat"));
}

TEST_F(MapPageText, MissingTemplateRaisesItsError) {
    CargarPlantillaMapa(); // registers the resource
    dropTemplateResource();
    QString module;
    // Looked up while the resource is dropped; the lookup after the restore must find it again.
    const bool found =
        BuscarModuloRecurso(QStringLiteral("RES_HTML_PAGEMAP"), QStringLiteral("RCDATA"), module);
    QString error;
    try {
        // Without the resource the load throws platform::Exception, whose message is kept for the
        // checks after the restore.
        CargarPlantillaMapa();
    } catch (const platform::Exception &e) {
        error = e.message();
    }
    // Registered again before any check, so later tests still find the template.
    restoreTemplateResource();
    EXPECT_FALSE(found);
    EXPECT_EQ(error, QStringLiteral("Error no se encuentra el recurso."));
    EXPECT_TRUE(
        BuscarModuloRecurso(QStringLiteral("RES_HTML_PAGEMAP"), QStringLiteral("RCDATA"), module));
    // Once registered, the resource is found in the module ":", the prefix Qt uses for compiled-in
    // resources.
    EXPECT_EQ(module, QStringLiteral(":"));
}

// A point line is ten spaces, new GLatLng(lat,lon) and CRLF, with a leading comma on every line
// after the first one written. Each value is trimmed of blanks, cut to 12 characters and cleared
// of extra leading zeros ("-002.0" gives "-2.0", "00" gives "0"). If either value is then not a
// decimal number with an optional sign, point and exponent, the row is skipped. For example,
// "1.23456789e-05" cut to 12 is "1.23456789e-", so that row writes nothing.
TEST_F(MapPageText, PointLinesAndWhatTheyLeaveOut) {
    const struct {
        std::vector<std::pair<const char *, const char *>> points;
        const char *text;
    } cases[] = {
        {{}, ""},
        {{{"41.5", "2.25"}}, "          new GLatLng(41.5,2.25)\r\n"},
        {{{"41.1234567890123", "-2.123456789012"}, {"-0.5", "179.999999999"}},
         "          new GLatLng(41.123456789,-2.123456789)\r\n"
         "          ,new GLatLng(-0.5,179.99999999)\r\n"},
        // Only numbers reach the script; the first written line has no comma.
        {{{"41.5abc", "2"},
          {"", "2"},
          {"41", "alert(1)"},
          {"1e", "2"},
          {"41,5", "2"},
          {"--1", "2"},
          {".", "2"},
          {"4 1", "2"},
          {"-.5", "+2.5"},
          {"1E-3", "7."}},
         "          new GLatLng(-.5,+2.5)\r\n          ,new GLatLng(1E-3,7.)\r\n"},
        // Leading zeros would read as an octal prefix.
        {{{"041.5", "-002.0"}, {"00", "0.5"}},
         "          new GLatLng(41.5,-2.0)\r\n"
         "          ,new GLatLng(0,0.5)\r\n"},
        // A text cut inside its exponent is no number.
        {{{"1.23456789e-05", "2"}}, ""},
        // Blanks around the number, as an attribute may hold them, are not part of it.
        {{{" 40.4318000", "\t-3.6883 "}, {"\n41.1234567890123  ", " 2"}},
         "          new GLatLng(40.4318000,-3.6883)\r\n"
         "          ,new GLatLng(41.123456789,2)\r\n"},
    };
    // Each row runs both paths on the same records: the PuntosToJS text, and a PagePoints written
    // into a buffer.
    for (const auto &c : cases) {
        m_points.emptyDataSet();
        for (const auto &[lat, lon] : c.points)
            add(lat, lon);
        EXPECT_EQ(points(), QByteArray(c.text)) << c.text;
        // Making the lines leaves the record cursor at the end and the controls enabled again.
        EXPECT_TRUE(m_points.eof());
        EXPECT_FALSE(m_points.controlsDisabled());
        const services::PagePoints fromRecords(m_points);
        QBuffer written;
        written.open(QIODevice::WriteOnly);
        fromRecords.write(written);
        EXPECT_EQ(written.data(), QByteArray(c.text)) << c.text;
        // hasLines and isEmpty differ: a row set whose values are all skipped, such as the
        // 1.23456789e-05 case, has records but no lines.
        EXPECT_EQ(fromRecords.hasLines(), !QByteArray(c.text).isEmpty()) << c.text;
        EXPECT_EQ(fromRecords.isEmpty(), c.points.empty()) << c.text;
    }
}

// Lines made while the file is written pass through a buffer of their own: past its size
// nothing may be lost or doubled where it is emptied.
TEST_F(MapPageText, PointLinesFromTheRecordsMatchTheTextBeyondOneBuffer) {
    // 60000 lines of about 45 bytes give some 2.7 MB, past the 2 MiB (2 << 20) that the assert
    // asks for.
    for (int i = 0; i < 60000; ++i) {
        const QByteArray lat = QByteArray::number(40 + i / 100000.0, 'f', 6);
        const QByteArray lon = QByteArray::number(-3 - i / 70000.0, 'f', 6);
        add(lat.constData(), lon.constData());
    }
    const QByteArray text = points();
    ASSERT_GT(text.size(), 2 << 20);
    QBuffer written;
    written.open(QIODevice::WriteOnly);
    services::PagePoints(m_points).write(written);
    // A plain comparison keeps a failure from printing both texts.
    EXPECT_TRUE(written.data() == text);
}

TEST_F(MapPageText, PointsWithoutALatitudeFieldRaiseTheRecordSetError) {
    track::TrackDataSet other{QStringLiteral("cdsOther")};
    // Only a lon field is defined, so reading lat fails.
    other.setFields({{QStringLiteral("lon"), 17}});
    other.open();
    other.appendRecord({QStringLiteral("2")});
    EXPECT_THROW(PuntosToJS(other, m_lines), platform::Exception);
    // Controls are enabled again after the throw as well.
    EXPECT_FALSE(other.controlsDisabled());
}

TEST_F(MapPageText, MarkerStepsReplaceTheFirstLineHoldingTheirMarker) {
    services::PageLines lines{"a", "  x //##CONTROLS## y", "//##CONTROLS##", "//##MAPTYPE##"};
    // Trace: the first line holding the marker is the second one, even with text around the
    // marker. It becomes one addControl line per name, in reverse order of kControls, and the
    // later plain marker line stays.
    EXPECT_TRUE(services::ReemplazarControles(lines, kControls));
    EXPECT_EQ(lines, (services::PageLines{"a", "        map.addControl(new GMapTypeControl());",
                                          "        map.addControl(new GLargeMapControl());",
                                          "//##CONTROLS##", "//##MAPTYPE##"}));
    // An empty list removes the marker line it finds and still reports success, so 5 lines become
    // 4.
    EXPECT_TRUE(services::ReemplazarControles(lines, {}));
    EXPECT_EQ(lines.size(), 4);
    // No marker is left, so the step returns false and the lines stay as they are; the steps whose
    // markers are absent do the same.
    EXPECT_FALSE(services::ReemplazarControles(lines, kControls));
    EXPECT_FALSE(services::ReemplazarTamanyo(lines));
    EXPECT_FALSE(services::ReemplazarTrack(lines, "x"));
    EXPECT_FALSE(services::ReemplazarVentana(lines));
    EXPECT_EQ(lines.size(), 4);
    // The map type marker becomes a setMapType line followed by four fixed addMapType lines, each
    // ending in a space.
    EXPECT_TRUE(services::ReemplazarTipoMapa(lines, QStringLiteral("G_NORMAL_MAP")));
    EXPECT_EQ(lines.mid(3), (services::PageLines{"        map.setMapType(G_NORMAL_MAP);",
                                                 "        map.addMapType(G_NORMAL_MAP); ",
                                                 "        map.addMapType(G_PHYSICAL_MAP); ",
                                                 "        map.addMapType(G_SATELLITE_MAP); ",
                                                 "        map.addMapType(G_HYBRID_MAP); "}));
}

TEST_F(MapPageText, MissingTemplateMarkersWriteNoWorkingFileForTheirStep) {
    // The TRACK marker becomes the polyline block with the point text inside it. The point text's
    // own CRLF plus the block's line end leave a blank line after the last point.
    services::writeMapPage(cache(), {"<html>", "//##TRACK##", "</html>"}, kControls,
                           QStringLiteral("G_PHYSICAL_MAP"), "          new GLatLng(1,2)\r\n");
    // The other steps find no marker in this template, and then no working file is written,
    // although ~map.html is.
    EXPECT_FALSE(QFile::exists(cache() + QStringLiteral("~dat.html")));
    EXPECT_EQ(testsupport::readBytes(cache() + QStringLiteral("~map.html")),
              QByteArray("<html>\r\n        // Puntos de la ruta\r\n"
                         "        var polyline = new GPolyline([\r\n"
                         "          new GLatLng(1,2)\r\n\r\n"
                         "        ], \"#ff0000\", 5);\r\n"
                         "        map.addOverlay(polyline);\r\n"
                         "        // map.setZoom(map.getBoundsZoomLevel(polyline.getBounds()));"
                         "\r\n</html>\r\n"));
}

TEST_F(MapPageText, MissingCacheFolderIsAFileThatCannotBeCreated) {
    ASSERT_TRUE(QDir(cache()).removeRecursively());
    try {
        services::writeMapPage(cache(), services::splitLines(CargarPlantillaMapa()), kControls,
                               QStringLiteral("G_PHYSICAL_MAP"), "          new GLatLng(1,2)\r\n");
        ADD_FAILURE() << "no error";
    } catch (const services::PageFileError &error) {
        // A missing folder shows up as the file-open error text, thrown as PageFileError.
        EXPECT_EQ(error.message(), QStringLiteral("No such file or directory"));
    }
}

TEST(SplitLines, BreaksAtEveryKindOfLineEnd) {
    EXPECT_EQ(services::splitLines("a\r\nb\nc\rd"), (services::PageLines{"a", "b", "c", "d"}));
    // A final line end starts no empty line, but an empty line before it is kept.
    EXPECT_EQ(services::splitLines("a\r\n\r\n"), (services::PageLines{"a", ""}));
    EXPECT_EQ(services::splitLines(""), services::PageLines{});
}

} // namespace
