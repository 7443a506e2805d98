/*
 * Checks the KML and PLT writers, GenerarKML and GenerarPLT, which walk a TrackDataSet of points
 * to its end and write a document as a list of lines. It also checks pltAltitude and
 * DateTimeSeparators::fromLocale. The Writers fixture opens a set of fixed-width text fields and
 * pins the time zone to UTC. Whole documents, joined with CRLF, are compared against golden files;
 * smaller cases check the header line, escaping, line breaks, altitude conversion and the
 * separators each locale gives.
 */
#include "track/KmlWriter.h"
#include "track/PltWriter.h"

#include "Golden.h"
#include "ScopedTimeZone.h"
#include "platform/Errors.h"

#include <QLocale>

#include <pugixml.hpp>

#include <gtest/gtest.h>

namespace {

// Field names handed to the writers; the fixture's set defines fields under the same names.
const QString kLat = QStringLiteral("lat"), kLon = QStringLiteral("lon"),
              kEle = QStringLiteral("ele"), kTime = QStringLiteral("time");

struct Point {
    const char *lat, *lon, *ele, *time;
};

// Points as a GPX file writes them, with the odd values the writers must survive.
const Point kPoints[] = {
    {"41.38510000", "2.17340000", "1234.5", "2010-05-12T13:01:00Z"},
    {"-33.123456789", "-70.6543210987", "100", "2010-05-12T13:01:10Z"},
    {"41.3861", "2.1744", "-12.5", "2010-05-12T23:59:59Z"},
    {"41.3871", "2.1754", "", ""},
    {"41.3881", "2.1764", "-777", "2010-05-13T00:00:00+02:00"},
    {"41.3891", "2.1774", "abc", "garbage"},
    {"41.3901", "2.1784", "8848.86", "1999-12-31T23:59:59.999Z"},
};

// The writers read local time; every case here runs in UTC.
class Writers : public ::testing::Test {
protected:
    // A member, so the zone is set when the fixture is built, before SetUp and any writer run.
    testsupport::ScopedTimeZone m_utc{"UTC0"};

    void SetUp() override {
        // Text fields 20 characters wide, time 40; every point value below fits, so appending cuts
        // nothing.
        m_points.setFields(
            {{QStringLiteral("name"), 20}, {kLat, 20}, {kLon, 20}, {kEle, 20}, {kTime, 40}});
        m_points.open();
    }
    // Appends the points in order; cases that never call this write an empty set.
    void addPoints() {
        for (const Point &p : kPoints)
            m_points.appendRecord({QStringLiteral("pt"), QString::fromLatin1(p.lat),
                                   QString::fromLatin1(p.lon), QString::fromLatin1(p.ele),
                                   QString::fromLatin1(p.time)});
    }
    // The list starts with a stray line. The bare documents below show no trace of it, so each
    // writer replaces the list's contents. The default colour 16711680 is 0xFF0000, which the KML
    // writes as ff0000FF.
    QStringList kml(const QString &name, TColor color = 16711680, int width = 2) {
        QStringList lines{QStringLiteral("left over")};
        GenerarKML(name, m_points, kLat, kLon, kEle, kTime, lines, color, width);
        return lines;
    }
    // Defaults of colour 255 and width 2 give the header entry that begins 0,2,255, seen in
    // several cases.
    QStringList plt(const QString &name, const track::DateTimeSeparators &sep = {},
                    TColor color = 255, int width = 2) {
        QStringList lines{QStringLiteral("left over")};
        GenerarPLT(name, m_points, kLat, kLon, kEle, kTime, lines, color, width, sep);
        return lines;
    }
    // Joins the lines with CRLF and adds a final CRLF, the form the golden files hold.
    static QByteArray asText(const QStringList &lines) {
        return (lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")).toUtf8();
    }

    track::TrackDataSet m_points{QStringLiteral("cdsPoints")};
};

TEST_F(Writers, KmlDocumentMatchesTheGoldenFile) {
    addPoints();
    const QStringList lines = kml(QStringLiteral("Ruta del Montseny"));
    // The writer leaves the points set at eof.
    EXPECT_TRUE(m_points.eof());
    EXPECT_TRUE(testsupport::matchesGolden(asText(lines), TEST_DATA_DIR "/points.kml"));
}

TEST_F(Writers, PltFileMatchesTheGoldenFile) {
    addPoints();
    const QStringList lines = plt(QStringLiteral("Ruta del Montseny"));
    EXPECT_TRUE(m_points.eof());
    EXPECT_TRUE(testsupport::matchesGolden(asText(lines), TEST_DATA_DIR "/points.plt"));
}

TEST_F(Writers, EmptyPointsGiveTheBareDocuments) {
    // With no points, each writer still writes its whole frame around an empty list of points.
    EXPECT_EQ(kml(QStringLiteral("x")).join(QLatin1Char('\n')),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<kml xmlns=\"http://earth.google.com/kml/2.1\">\n"
                             "<Placemark>\n<name>x</name>\n"
                             "<Style><LineStyle><color>ff0000FF</color><width>2</width>"
                             "</LineStyle></Style>\n"
                             "<LineString><coordinates>\n</coordinates></LineString>\n"
                             "</Placemark>\n</kml>"));
    EXPECT_EQ(plt(QStringLiteral("x")).join(QLatin1Char('\n')),
              QStringLiteral("OziExplorer Track Point File Version 2.1\nWGS 84\n"
                             "Altitude is in Feet\nReserved 3\n0,2,255,x,1,0,2,8421376\n0"));
}

TEST_F(Writers, ColourAndWidthGoIntoTheirPlaces) {
    // KML reads its colour as alpha, blue, green, red: our lowest byte (red) comes last.
    EXPECT_EQ(kml({}, 0x0A0B0C, 7).at(4),
              QStringLiteral("<Style><LineStyle><color>ff0C0B0A</color><width>7</width>"
                             "</LineStyle></Style>"));
    // The PLT writes the colour in decimal: 0x808000 is 8421376, and width 3 is the second field.
    EXPECT_EQ(plt(QStringLiteral("T"), {}, 0x808000, 3).at(4),
              QStringLiteral("0,3,8421376,T,1,0,2,8421376"));
}

TEST_F(Writers, AltitudeInFeetIsCutToTenCharacters) {
    // Metres become feet, divided by 0.3048 and cut to ten characters: 100 gives 328.0839895…, cut
    // to 328.083989, and 0.3048 gives exactly 1. Spaces around a number, a leading plus and
    // exponent form are accepted. Empty text, text that is not a number, a decimal comma, infinity
    // and -777 itself all give -777.
    const struct {
        const char *ele, *feet;
    } cases[] = {
        {"1234.5", "4050.19685"},
        {"100", "328.083989"},
        {"-12.5", "-41.010498"},
        {"", "-777"},
        {"-777", "-777"},
        {"-777.0", "-777"},
        {"abc", "-777"},
        {"12,5", "-777"},
        {"inf", "-777"},
        {"0", "0"},
        {"0.3048", "1"},
        {" 3.048 ", "10"},
        {"1e3", "3280.83989"},
        {"+30.48", "100"},
        {"0.000001", "3.28083989"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(track::pltAltitude(QString::fromLatin1(c.ele)), QString::fromLatin1(c.feet))
            << c.ele;
}

// Each writer throws only when it first reads the unknown field (lng for KML, when for PLT). By
// then the header is written: six lines in both cases, since each writer replaces the list it is
// given.
TEST_F(Writers, MissingFieldRaisesTheRecordSetErrorAfterTheHeader) {
    addPoints();
    QStringList lines;
    EXPECT_THROW(GenerarKML(QStringLiteral("x"), m_points, kLat, QStringLiteral("lng"), kEle, kTime,
                            lines, 0, 2),
                 platform::Exception);
    EXPECT_EQ(lines.size(), 6);
    EXPECT_THROW(GenerarPLT(QStringLiteral("x"), m_points, kLat, kLon, kEle, QStringLiteral("when"),
                            lines, 0, 2),
                 platform::Exception);
    EXPECT_EQ(lines.size(), 6);
    // The KML writer never reads the time field.
    EXPECT_NO_THROW(GenerarKML(QStringLiteral("x"), m_points, kLat, kLon, kEle,
                               QStringLiteral("when"), lines, 0, 2));
}

TEST_F(Writers, TrackNameStaysWellFormedInKmlAndUnchangedInPlt) {
    addPoints();
    // A name with XML markup characters, the CDATA end sequence, non-ASCII letters and a control
    // character.
    const QString name = QStringLiteral("R&B <sur> ]]> Ca\u00f1ada \u00e9\x01");
    const QByteArray doc = asText(kml(name));
    pugi::xml_document xml;
    ASSERT_TRUE(xml.load_buffer(doc.constData(), doc.size()));
    // Parsed back, the KML name matches except that the control character is gone; the PLT line
    // keeps the name exactly.
    EXPECT_EQ(QString::fromUtf8(xml.child("kml").child("Placemark").child_value("name")),
              QStringLiteral("R&B <sur> ]]> Ca\u00f1ada \u00e9"));
    EXPECT_EQ(plt(name).at(4),
              QStringLiteral("0,2,255,") + name + QStringLiteral(",1,0,2,8421376"));
}

TEST_F(Writers, LineBreaksInTheNameNeverSplitAnEntry) {
    const QString name = QStringLiteral("line one\r\nline two\nthree");
    for (const QString &line : kml(name) + plt(name))
        EXPECT_FALSE(line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
            << line.toStdString();
    // In PLT, each line break, CRLF or LF alike, becomes one space. In KML, each break character
    // becomes a character reference, so the name stays on one line.
    EXPECT_EQ(plt(name).at(4), QStringLiteral("0,2,255,line one line two three,1,0,2,8421376"));
    EXPECT_EQ(kml(name).at(3), QStringLiteral("<name>line one&#13;&#10;line two&#10;three</name>"));
}

TEST_F(Writers, CoordinatesThatAreNotNumbersCannotBreakTheKml) {
    // A record with an empty name, markup in the coordinate and altitude texts, and no time value.
    m_points.appendRecord(
        {{}, QStringLiteral("4<1&"), QStringLiteral("</c>"), QStringLiteral("1&")});
    const QByteArray doc = asText(kml(QStringLiteral("x")));
    pugi::xml_document xml;
    // Whatever the writer makes of such text, the document must still parse.
    EXPECT_TRUE(xml.load_buffer(doc.constData(), doc.size()));
}

TEST_F(Writers, SamePltTextWhateverTheDecimalSeparatorOfTheLocale) {
    addPoints();
    // The default locale is saved and restored below, so later cases run under the usual locale.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const track::DateTimeSeparators german = track::DateTimeSeparators::fromLocale(QLocale());
    QStringList commaLines;
    // Called without separators, GenerarPLT takes them from the default locale, as the German date
    // below shows.
    GenerarPLT(QStringLiteral("n"), m_points, kLat, kLon, kEle, kTime, commaLines, 255, 2);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const track::DateTimeSeparators english = track::DateTimeSeparators::fromLocale(QLocale());
    QStringList pointLines;
    GenerarPLT(QStringLiteral("n"), m_points, kLat, kLon, kEle, kTime, pointLines, 255, 2);
    QLocale::setDefault(saved);

    EXPECT_EQ(german.date, QLatin1Char('.'));
    EXPECT_EQ(german.time, QLatin1Char(':'));
    EXPECT_EQ(english.date, QLatin1Char('/'));
    EXPECT_EQ(english.time, QLatin1Char(':'));
    ASSERT_EQ(commaLines.size(), pointLines.size());
    // Latitude 41.38510000 is cut to ten characters, 41.3851000. Numbers keep their decimal points
    // under the German locale, and the date uses the locale's dot.
    EXPECT_EQ(commaLines.at(6),
              QStringLiteral("41.3851000,2.17340000,1,4050.19685,40310.5423611111,"
                             "12.05.2010,13:01:00"));
    // Point lines have seven fields. Turning the dots in their date field into slashes must make
    // them equal the English lines, so the date separator is the only part that depends on the
    // locale.
    for (QString &line : commaLines) {
        QStringList fields = line.split(QLatin1Char(','));
        if (fields.size() == 7)
            fields[5].replace(QLatin1Char('.'), QLatin1Char('/'));
        line = fields.join(QLatin1Char(','));
    }
    EXPECT_EQ(commaLines, pointLines);
}

TEST_F(Writers, SeparatorsComeFromTheLocaleFormats) {
    const struct {
        QLocale::Language language;
        QLocale::Country country;
        char date, time;
    } cases[] = {
        {QLocale::Finnish, QLocale::Finland, '.', '.'},
        {QLocale::Dutch, QLocale::Netherlands, '-', ':'},
        {QLocale::Spanish, QLocale::Spain, '/', ':'},
    };
    for (const auto &c : cases) {
        // Finnish shows a dot as the time separator as well as the date separator.
        const auto sep = track::DateTimeSeparators::fromLocale(QLocale(c.language, c.country));
        EXPECT_EQ(sep.date, QLatin1Char(c.date))
            << QLocale(c.language, c.country).name().toStdString();
        EXPECT_EQ(sep.time, QLatin1Char(c.time))
            << QLocale(c.language, c.country).name().toStdString();
    }
}

} // namespace
