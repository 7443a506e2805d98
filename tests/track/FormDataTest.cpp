/*
 * Tests that TFormData::OpenData, given a data file on XMLTransformProvider1, fills cdsTrack with
 * one header record and then cdsPoints with the first track's points, writing each step to the
 * host's log. The OpenDataTest fixture builds a program folder, a RecordingHost and a form bound
 * to that host, and its helpers read fields from the current track record or from a point record
 * picked by number. Tests that need a folder without the transformation file build their own
 * folder, host and form. Success is judged on the log lines, the error list, whether each record
 * set is active, and the field texts cut to the widths pinned in TFormDataShape. Every failure is
 * expected to leave both record sets closed and empty.
 */
#include "track/FormData.h"

#include "TrackTestSupport.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using tracktest::fixture;

// The message expected when the program folder has no transformation file. Two setup tests compare
// against it, so both check exactly the same text.
const QString kMissingLibrary = QStringLiteral(
    "Error; No existe la librería de importación <GpxDS.dd>, que debe estar junto con el "
    "fichero de la aplicación.");

// Members are built in declaration order, so folder and host already exist when form is
// constructed with host. Moving form above host would hand it an unbuilt host.
class OpenDataTest : public ::testing::Test {
protected:
    // Opening does not close the record sets or clear the host first, so any test that opens a
    // second time closes both sets and clears what it checks before doing so.
    void open(const QString &file) {
        form.XMLTransformProvider1.setXMLDataFile(file);
        form.OpenData();
    }
    QString track(const char *field) const {
        return form.cdsTrack.fieldByName(QString::fromLatin1(field));
    }
    // Reads by record number and field index rather than through the current record, so tests can
    // check any point without stepping cdsPoints.
    QString point(int record, const char *field) const {
        return form.cdsPoints.value(record, form.cdsPoints.fieldIndex(QString::fromLatin1(field)));
    }
    // Display text is what calculated fields are read through; their stored value stays empty, as
    // the calculated-fields test shows.
    QString display(int record, const char *field) const {
        return form.cdsPoints.displayText(record,
                                          form.cdsPoints.fieldIndex(QString::fromLatin1(field)));
    }
    // The single failure contract for a file that cannot be read. There is exactly one error
    // naming the whole path between angle brackets after a CRLF. The log stops after three lines,
    // the third an ERROR line, so the failure shows while cdsTrack opens and cdsPoints is never
    // begun. Both sets end closed with no records, stored ones included. The sizes are checked
    // absolutely, so callers must clear host.lines and host.errors before each open.
    void expectClosedAfterError(const QString &file) {
        ASSERT_EQ(host.errors.size(), 1) << file.toStdString();
        EXPECT_EQ(host.errors[0], QStringLiteral("Error al abrir el fichero de track.\r\n<") +
                                      file + QLatin1Char('>'));
        const QStringList log = host.logTexts();
        ASSERT_EQ(log.size(), 3) << log.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(log[0], QStringLiteral("Abrir Datasets"));
        EXPECT_EQ(log[1], QStringLiteral("+ cdsTrack.Open"));
        EXPECT_TRUE(log[2].startsWith(QStringLiteral("ERROR: "))) << log[2].toStdString();
        // The "ERROR: " prefix is 7 characters, so a length above 7 means some reason text follows
        // it.
        EXPECT_GT(log[2].size(), 7);
        EXPECT_FALSE(form.cdsTrack.active());
        EXPECT_FALSE(form.cdsPoints.active());
        EXPECT_EQ(form.cdsTrack.recordCount(), 0);
        EXPECT_EQ(form.cdsPoints.recordCount(), 0);
        EXPECT_EQ(form.cdsPoints.storedRecordCount(), 0);
    }

    tracktest::ProgramFolder folder;
    tracktest::RecordingHost host;
    TFormData form{host};
};

// A clean open logs six lines, with each record set's open bracketed by a "+" line and a "-" line
// between the opening and closing lines. The second member of every logged entry must be false.
TEST_F(OpenDataTest, OpensTrackThenPointsAndLogsEachStepWithoutTime) {
    open(fixture("gpx11.gpx"));
    const QStringList expected{
        QStringLiteral("Abrir Datasets"),   QStringLiteral("+ cdsTrack.Open"),
        QStringLiteral("- cdsTrack.Open"),  QStringLiteral("+ cdsPoints.Open"),
        QStringLiteral("- cdsPoints.Open"), QStringLiteral("DataSets Abiertos")};
    EXPECT_EQ(host.logTexts(), expected);
    for (const auto &line : host.lines)
        EXPECT_FALSE(line.second);
    EXPECT_TRUE(host.errors.isEmpty());
    EXPECT_TRUE(form.cdsTrack.active());
    EXPECT_TRUE(form.cdsPoints.active());
    // After opening, the track's cursor rests on its first record, which is numbered 0.
    EXPECT_EQ(form.cdsTrack.recNo(), 0);
}

// The marked values are cut to the xsi and href widths of 41 and 21 listed in TFormDataShape. The
// other values are short enough to arrive whole.
TEST_F(OpenDataTest, ReadsTheHeaderOfGpx11) {
    open(fixture("gpx11.gpx"));
    ASSERT_EQ(form.cdsTrack.recordCount(), 1);
    const struct {
        const char *field, *value;
    } cases[] = {
        {"creator", "Garmin Connect"},
        {"version", "1.1"},
        {"xsi", "http://www.topografix.com/GPX/1/1 http://"}, // cut to 41
        {"href", "http://connect.garmin"},                    // cut to 21
        {"text", "Garmin Connect"},
        {"time", "2010-12-05T09:58:11Z"},
        {"maxlat", "41.3901234"},
        {"maxlon", "2.1801234"},
        {"minlat", "41.3851230"},
        {"minlon", "2.1734035"},
        {"name", "Montseny & C"},
        {"DisplayColor", "Red"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(track(c.field), QString::fromUtf8(c.value)) << c.field;
}

// Walks cdsPoints with first/eof/next, the way a user of the record set would. The count assertion
// guards the indexing of expected. The final check proves the walk visited all 4 records, and not
// only that recordCount reports 4.
TEST_F(OpenDataTest, ReadsTheFirstTracksPointsAcrossSegmentsInFileOrder) {
    open(fixture("gpx11.gpx"));
    ASSERT_EQ(form.cdsPoints.recordCount(), 4);
    const struct {
        const char *lat, *lon, *ele, *time;
    } expected[] = {
        {"41.385123", "2.173403", "1234.56", "2010-12-05T10:00:00Z"},
        {"41.3852", "2.1735", "12.345", "2010-12-05T10:00:05Z"}, // a foreign <x:ele> is not it
        {"41.3853", "2.1736", "", ""},
        {"41.3854", "2.1737", "1300", "2010-12-05T10:01:00Z"}, // CDATA
    };
    int record = 0;
    for (form.cdsPoints.first(); !form.cdsPoints.eof(); form.cdsPoints.next(), ++record) {
        const auto &e = expected[record];
        EXPECT_EQ(form.cdsPoints.fieldByName(QStringLiteral("lat")), QString::fromLatin1(e.lat));
        EXPECT_EQ(form.cdsPoints.fieldByName(QStringLiteral("lon")), QString::fromLatin1(e.lon));
        EXPECT_EQ(form.cdsPoints.fieldByName(QStringLiteral("ele")), QString::fromLatin1(e.ele));
        EXPECT_EQ(form.cdsPoints.fieldByName(QStringLiteral("time")), QString::fromLatin1(e.time));
    }
    EXPECT_EQ(record, 4);
}

// The fixture's open closes nothing, so each case closes both sets and clears the errors itself.
// Creator is compared after left(16) because its field is 16 characters wide. The first case's
// 17-character creator therefore reads back with its last character dropped. Expected texts are
// written as UTF-8, so non-ASCII letters must come out as the same characters whatever encoding
// the file uses.
TEST_F(OpenDataTest, ReadsGpx10AndDocumentsWithOtherNamespaceForms) {
    const struct {
        const char *file;
        const char *creator, *version, *time, *href, *text, *minlat, *name;
        int points;
        const char *firstLat, *lastEle;
    } cases[] = {
        {"gpx10.gpx", "GPSBabel - http:/", "1.0", "2009-06-01T08:00:00Z", "http://www.gpsbabel.o",
         "GPSBabel", "42.1", "Ruta 1.0", 2, "42.123456789", "851.5"},
        {"prefixed.gpx", "prefixed", "1.1", "", "", "", "", "Prefijo", 1, "40.1", "650"},
        {"nonamespace.gpx", "bare", "1.1", "", "", "", "", "Sin espacio", 2, "43.5", "6"},
        {"latin1.gpx", "Señal", "1.1", "", "", "", "", "Camí", 1, "1", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        form.cdsPoints.close();
        form.cdsTrack.close();
        host.errors.clear();
        open(fixture(c.file));
        ASSERT_TRUE(host.errors.isEmpty()) << host.logTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(track("creator"), QString::fromUtf8(c.creator).left(16));
        EXPECT_EQ(track("version"), QString::fromUtf8(c.version));
        EXPECT_EQ(track("time"), QString::fromUtf8(c.time));
        EXPECT_EQ(track("href"), QString::fromUtf8(c.href));
        EXPECT_EQ(track("text"), QString::fromUtf8(c.text));
        EXPECT_EQ(track("minlat"), QString::fromUtf8(c.minlat));
        EXPECT_EQ(track("name"), QString::fromUtf8(c.name));
        ASSERT_EQ(form.cdsPoints.recordCount(), c.points);
        EXPECT_EQ(point(0, "lat"), QString::fromLatin1(c.firstLat));
        // c.points - 1 is the last point record. It needs points >= 1, which every case has.
        EXPECT_EQ(point(c.points - 1, "ele"), QString::fromLatin1(c.lastEle));
    }
}

// Each expected text is exactly its field's width in characters. Creator holds 16, name 14 (the
// trailing space is kept, and í counts as one character), DisplayColor 4, lat 18, and lon and ele
// 17. Time has width 0 and keeps all 29 characters, so a width of 0 cuts nothing.
TEST_F(OpenDataTest, ValuesLongerThanTheirFieldsAreCut) {
    open(fixture("long.gpx"));
    ASSERT_TRUE(host.errors.isEmpty());
    EXPECT_EQ(track("creator"), QStringLiteral("A program with a"));
    EXPECT_EQ(track("name"), QStringLiteral("Camí de ronda "));
    EXPECT_EQ(track("DisplayColor"), QStringLiteral("Dark"));
    EXPECT_EQ(point(0, "lat"), QStringLiteral("41.123456789012345"));
    EXPECT_EQ(point(0, "lon"), QStringLiteral("2.123456789012345"));
    EXPECT_EQ(point(0, "ele"), QStringLiteral("123.4567890123456"));
    EXPECT_EQ(point(0, "time"), QStringLiteral("2010-12-05T10:00:00.123+01:00"));
}

// With no track or no points in the file, the header record still exists and cdsPoints opens
// active but empty. Calling first() on it lands straight on eof.
TEST_F(OpenDataTest, TrackWithoutPointsOpensEmpty) {
    const struct {
        const char *file, *creator, *name;
    } cases[] = {{"notrack.gpx", "Waypoints only", ""}, {"nopoints.gpx", "Empty track", "Vacía"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        form.cdsPoints.close();
        form.cdsTrack.close();
        open(fixture(c.file));
        EXPECT_TRUE(host.errors.isEmpty());
        EXPECT_TRUE(form.cdsPoints.active());
        EXPECT_EQ(form.cdsTrack.recordCount(), 1);
        EXPECT_EQ(track("creator"), QString::fromUtf8(c.creator));
        EXPECT_EQ(track("name"), QString::fromUtf8(c.name));
        EXPECT_EQ(form.cdsPoints.recordCount(), 0);
        form.cdsPoints.first();
        EXPECT_TRUE(form.cdsPoints.eof());
    }
}

// Each path fails a different way: it does not exist, is a directory, is empty, is not XML, is
// another format, is cut short, or breaks XML rules. The outcome must be the same contract every
// time. The directory is created under a .gpx name, so the path exists but is no file.
TEST_F(OpenDataTest, UnreadableFilesLeaveBothRecordSetsClosed) {
    QDir().mkpath(folder.path(QStringLiteral("folder.gpx")));
    const QString cases[] = {
        folder.path(QStringLiteral("missing.gpx")),
        folder.path(QStringLiteral("folder.gpx")),
        fixture("empty.gpx"),
        fixture("text.txt"),
        fixture("kml.kml"),
        fixture("truncated.gpx"),
        fixture("truncated_points.gpx"),
        fixture("truncated_elements.gpx"),
        fixture("mismatched.gpx"),
        fixture("badentity.gpx"),
        fixture("foreignroot.gpx"),
        fixture("tworoots.gpx"),
        fixture("unquoted.gpx"),
    };
    for (const QString &file : cases) {
        SCOPED_TRACE(file.toStdString());
        // expectClosedAfterError counts lines and errors absolutely, so both are cleared before
        // every case.
        host.lines.clear();
        host.errors.clear();
        open(file);
        expectClosedAfterError(file);
    }
}

// Non-ASCII letters appear in both the folder and the file name. The file must open, and a missing
// file there must be named in the error exactly as given, since expectClosedAfterError compares
// the whole path.
TEST_F(OpenDataTest, PathWithNonAsciiLettersOpensAndIsShownWhole) {
    const QString dir = folder.path(QStringLiteral("Rutas ñandú Àvila"));
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/Camí del Montseny.gpx");
    ASSERT_TRUE(QFile::copy(fixture("gpx11.gpx"), file));
    open(file);
    EXPECT_TRUE(host.errors.isEmpty());
    EXPECT_EQ(form.cdsPoints.recordCount(), 4);

    form.cdsPoints.close();
    form.cdsTrack.close();
    // Errors need no clearing, because the first open reported none.
    host.lines.clear();
    const QString missing = dir + QStringLiteral("/Perdido ç.gpx");
    open(missing);
    expectClosedAfterError(missing);
}

// The file is deleted between the two calls, and the sets stay open. A second OpenData still
// reports success with the same 4 points, so a call made while the sets are active does not read
// the file again.
TEST_F(OpenDataTest, OpeningTwiceReadsTheFileOnce) {
    const QString file = folder.path(QStringLiteral("once.gpx"));
    ASSERT_TRUE(QFile::copy(fixture("gpx11.gpx"), file));
    open(file);
    ASSERT_TRUE(QFile::remove(file));
    host.lines.clear();
    form.OpenData();
    EXPECT_TRUE(host.errors.isEmpty());
    EXPECT_EQ(host.logTexts().last(), QStringLiteral("DataSets Abiertos"));
    EXPECT_EQ(form.cdsPoints.recordCount(), 4);
}

// Emptying, closing and clearing the data file leave the points set unusable, so first() throws. A
// later open of another file must then succeed with that file's header and 2 points.
TEST_F(OpenDataTest, ClosingTheRouteAndOpeningAnotherFile) {
    open(fixture("gpx11.gpx"));
    form.cdsPoints.emptyDataSet();
    form.cdsTrack.emptyDataSet();
    form.cdsPoints.close();
    form.cdsTrack.close();
    form.XMLTransformProvider1.setXMLDataFile({});
    EXPECT_FALSE(form.cdsTrack.active());
    EXPECT_EQ(form.cdsPoints.storedRecordCount(), 0);
    EXPECT_THROW(form.cdsPoints.first(), platform::Exception);

    open(fixture("gpx10.gpx"));
    EXPECT_TRUE(host.errors.isEmpty());
    EXPECT_EQ(track("name"), QStringLiteral("Ruta 1.0"));
    EXPECT_EQ(form.cdsPoints.recordCount(), 2);
}

// Each case needs its own program folder, built with or without the transformation file, so the
// test builds its folder, host and form per case instead of using the fixture. Without the
// transformation file, or with no data file set, the only log line is the message itself. That
// line equals the one error, and nothing is opened.
TEST(OpenDataSetup, MissingTransformationOrDataFileIsReportedAndNothingOpens) {
    const struct {
        bool withTransformation;
        const char *dataFile;
        QString message;
    } cases[] = {
        {false, "gpx11.gpx", kMissingLibrary},
        {true, nullptr, QStringLiteral("No está configurado el fichero da track (.GPX)")},
    };
    for (const auto &c : cases) {
        tracktest::ProgramFolder folder(c.withTransformation);
        tracktest::RecordingHost host;
        TFormData form(host);
        if (c.dataFile)
            form.XMLTransformProvider1.setXMLDataFile(fixture(c.dataFile));
        form.OpenData();
        EXPECT_EQ(host.logTexts(), QStringList{c.message});
        EXPECT_FALSE(host.lines.at(0).second);
        EXPECT_EQ(host.errors, QStringList{c.message});
        EXPECT_FALSE(form.cdsTrack.active());
        EXPECT_FALSE(form.cdsPoints.active());
    }
}

// A directory at the transformation file's path counts as missing. The check needs a file there,
// not just a name.
TEST(OpenDataSetup, AFolderNamedLikeTheTransformationDoesNotCount) {
    tracktest::ProgramFolder folder(false);
    QDir().mkpath(folder.transformation());
    tracktest::RecordingHost host;
    TFormData form(host);
    form.XMLTransformProvider1.setXMLDataFile(fixture("gpx11.gpx"));
    form.OpenData();
    EXPECT_EQ(host.errors, QStringList{kMissingLibrary});
}

// A transformation file naming a field cdsTrack lacks is not caught before opening. It fails as an
// open error, with one error and an ERROR log line naming the field.
TEST(OpenDataSetup, FaultyTransformationFileIsAnOpenError) {
    tracktest::ProgramFolder folder(false);
    QFile file(folder.transformation());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("recordset cdsTrack /gpx\nfield nosuchfield @creator\n");
    file.close();
    tracktest::RecordingHost host;
    TFormData form(host);
    form.XMLTransformProvider1.setXMLDataFile(fixture("gpx11.gpx"));
    form.OpenData();
    ASSERT_EQ(host.errors.size(), 1);
    EXPECT_TRUE(host.logTexts().last().startsWith(QStringLiteral("ERROR: ")));
    EXPECT_TRUE(host.logTexts().last().contains(QStringLiteral("nosuchfield")));
    EXPECT_FALSE(form.cdsTrack.active());
}

TEST_F(OpenDataTest, CalculatedFieldsShowPartsOfThePointTexts) {
    open(fixture("gpx11.gpx"));
    const struct {
        int record;
        const char *field, *text;
    } cases[] = {
        {0, "CalcDate", "2010-12-05"},
        {0, "CalcTime", "10:00:00"},
        {0, "AlturaPoint", "1234,"},
        {1, "AlturaPoint", "12,34"},
        {2, "CalcDate", ""},
        {2, "CalcTime", ""},
        {2, "AlturaPoint", ""},
        {3, "AlturaPoint", "1300"},
        {0, "latPointStr", "41.385123"},
        {0, "lonPointStr", "2.173403"},
        {1, "latPoint", "41.3852"},
        {1, "lonPoint", "2.1735"},
        {0, "lat", "41.385123"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(display(c.record, c.field), QString::fromUtf8(c.text))
            << c.record << " " << c.field;
    // Calculated fields hold no value of their own.
    EXPECT_EQ(point(0, "CalcDate"), QString());
    // Reading through the current record after first() must give the same text as display(0, ...)
    // does by record number.
    form.cdsPoints.first();
    EXPECT_EQ(
        form.cdsPoints.fieldDisplayText(form.cdsPoints.fieldIndex(QStringLiteral("CalcTime"))),
        QStringLiteral("10:00:00"));
}

// Pins both data sources, the points set's master, and each set's field order and widths, with "c"
// marking a calculated field. The cutting tests rely on these widths.
TEST(TFormDataShape, ComponentsAndFieldWidths) {
    tracktest::RecordingHost host;
    TFormData form(host);
    EXPECT_EQ(form.dsTrack.dataSet(), &form.cdsTrack);
    EXPECT_EQ(form.dsPoints.dataSet(), &form.cdsPoints);
    EXPECT_EQ(form.cdsPoints.master(), &form.cdsTrack);
    QStringList track, points;
    for (const auto &f : form.cdsTrack.fields())
        track << QStringLiteral("%1:%2").arg(f.name).arg(f.size);
    for (const auto &f : form.cdsPoints.fields())
        points << QStringLiteral("%1:%2%3").arg(f.name).arg(f.size).arg(f.calculated ? "c" : "");
    EXPECT_EQ(track.join(QLatin1Char(' ')),
              QStringLiteral("creator:16 version:3 xsi:41 href:21 text:20 time:0 maxlat:18 "
                             "maxlon:17 minlat:18 minlon:17 name:14 DisplayColor:4 trkpt:0"));
    EXPECT_EQ(points.join(QLatin1Char(' ')),
              QStringLiteral("lat:18 lon:17 ele:17 time:0 CalcDate:0c CalcTime:0c "
                             "latPointStr:15c lonPointStr:15c latPoint:0c lonPoint:0c "
                             "AlturaPoint:0c"));
}

} // namespace
