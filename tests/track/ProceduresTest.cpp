/*
 * Tests the free helper procedures of the track code: colour to HTML text, distance between two
 * coordinates, XML date-times read into local time, the program and cache folders, deleting files
 * by extension, removing a folder, and running a program and waiting for it. The date-time cases
 * switch the process time zone through TZ, and a fixture puts the saved zone back after each test.
 * The file-deleting cases build real trees in temporary folders, including symbolic links that
 * point out of the folder being cleaned.
 */
#include "track/Procedures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// TColor keeps red in its lowest byte, so 255 prints as #FF0000 and 0xFF0000 as pure blue; the top
// byte of 0xFF0000FF is ignored and only its low byte, red, shows.
TEST(ColorToHTML, ReadsRedFromTheLowestByte) {
    const struct {
        TColor color;
        const char *html;
    } cases[] = {
        {255, "#FF0000"},        {0xFF0000, "#0000FF"},   {0, "#000000"},
        {0xFF0000FF, "#FF0000"}, {0x00C2D8F1, "#F1D8C2"}, {0x0A0B0C, "#0C0B0A"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ColorToHTML(c.color), QString::fromLatin1(c.html)) << c.color;
}

TEST(CalcularDistancia, LawOfCosinesOnTheWgs84Radius) {
    EXPECT_EQ(CalcularDistancia(1.5, 40.2, 1.5, 40.2), 0.0);
    // One degree along the equator on the 6378137 m radius is 6378137 × π / 180, about 111319.49
    // m.
    EXPECT_NEAR(CalcularDistancia(0, 0, 1, 0), 111319.49, 0.01);
    EXPECT_EQ(CalcularDistancia(2.1, 41.3, 2.2, 41.4), CalcularDistancia(2.2, 41.4, 2.1, 41.3));
    // Points closer than about a decimetre come out as exactly zero.
    EXPECT_EQ(CalcularDistancia(2.0, 41.0, 2.0000001, 41.0), 0.0);
}

// Sets TZ for the process and calls tzset so the C library picks it up; TearDown restores the zone
// saved at construction, or removes TZ when the saved value is empty.
class LocalZone : public ::testing::Test {
protected:
    void setZone(const char *tz) {
        setenv("TZ", tz, 1);
        tzset();
    }
    void TearDown() override {
        if (m_saved.isEmpty())
            unsetenv("TZ");
        else
            setenv("TZ", m_saved.constData(), 1);
        tzset();
    }
    // Read when the fixture is built, before any test calls setZone.
    QByteArray m_saved = qgetenv("TZ");
};

TEST_F(LocalZone, XmlDateTimeBecomesLocalTimeWithTheOffsetInForceNow) {
    const TDateTime day = track::encodeDate(2010, 12, 5);
    const struct {
        const char *zone;
        const char *text;
        TDateTime expected;
    } cases[] = {
        {"UTC-1", "2010-12-05T10:00:00Z", day + 11.0 / 24},
        {"UTC-2", "2010-12-05T10:00:00Z", day + 12.0 / 24},
        {"UTC-1", "2010-12-05T10:00:00+01:00", day + 10.0 / 24},
        {"UTC-1", "2010-12-05T10:00:00.75Z", day + 11.0 / 24},
        // Files written through a 20-character field hold a fraction cut down to its dot.
        {"UTC", "2010-12-05T10:00:00.", day + 10.0 / 24},
        {"UTC-1", "2010-12-05T10:00:00.5+01:00", day + 10.0 / 24},
        {"UTC", "2010-12-05T10:00:00.123456789-01:00", day + 11.0 / 24},
        {"UTC", "2010-12-05T24:00:00Z", day + 1},
        {"UTC", "2010-12-05T24:00:00.5Z", 0},
        {"UTC", "2010-12-05T10:00:00+14:00", day - 4.0 / 24},
        {"UTC", "2010-12-05T10:00:00+14:30", 0},
        {"UTC", "2010-12-05T10:00:00-05:30", day + 15.5 / 24},
        {"UTC", "2010-12-05", day},
        {"UTC+3", "2010-12-05T10:00:00", day + 7.0 / 24},
        {"UTC", "", 0},
        {"UTC", "abc", 0},
        {"UTC", "2010-02-30T10:00:00Z", 0},
        {"UTC", "2010-12-05T25:00:00Z", 0},
        {"UTC", "2010-12-05T10:00:00+15:00", 0},
        {"UTC", "2010-12-05T10:00:00Zjunk", 0},
    };
    // POSIX zone names count hours west of UTC, so UTC-1 is one hour ahead: 10:00Z reads as 11:00
    // local, while 10:00+01:00 is already that local time and stays 10:00. A time without a zone
    // is taken as UTC and moved to local, so in UTC+3 it becomes 07:00. The table also pins the
    // limits: 24:00:00 is the next midnight but 24:00:00.5 gives 0, +14:00 is read but +14:30 and
    // +15:00 give 0, and a bad date, hour or trailing text gives 0.
    for (const auto &c : cases) {
        setZone(c.zone);
        EXPECT_NEAR(XMLToFechaHora(QString::fromLatin1(c.text)), c.expected, 1e-9)
            << c.zone << " " << c.text;
        // The diagram reads the stored UTF-8 bytes: the same instant, to the bit.
        EXPECT_EQ(XMLToFechaHora(std::string_view(c.text), DiferenciaHoraria()),
                  XMLToFechaHora(QString::fromLatin1(c.text)))
            << c.zone << " " << c.text;
    }
    // Non-ASCII where a digit or a separator belongs is refused in both forms.
    for (const char *text : {"2010-12-05T10:00:00\xc2\xa0", "2010-12-05T1\xd9\xa0:00:00Z"}) {
        // Here the std::string_view form takes 0 as its second argument and the QString form reads
        // the text after UTF-8 decoding; both must give 0.
        EXPECT_EQ(XMLToFechaHora(std::string_view(text), 0), 0) << text;
        EXPECT_EQ(XMLToFechaHora(QString::fromUtf8(text), 0), 0) << text;
    }
}

TEST(Folders, CacheFolderLiesInTheProgramFolder) {
    // Both folders end with a slash so file names can be appended directly; the cache folder is
    // the program folder plus cache/, and asking twice gives the same path.
    EXPECT_TRUE(DirAplicacion().endsWith(QLatin1Char('/')));
    EXPECT_TRUE(DirCache().endsWith(QStringLiteral("cache/")));
    EXPECT_EQ(DirCache(), DirAplicacion() + QStringLiteral("cache/"));
    EXPECT_EQ(DirCache(), DirCache());
}

// Writes one byte so the file exists with content; an ASSERT_TRUE failure in a void helper returns
// from this helper only, not from the calling test.
void touch(const QString &path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

TEST(BorrarFicheros, DeletesByExtensionInTheFirstLevelOfSubfoldersOnly) {
    QTemporaryDir tmp;
    const QString root = tmp.path();
    QDir(root).mkpath(QStringLiteral("sub/deep"));
    for (const char *name : {"a.kml", "b.KML", "c.txt", "sub/d.kml", "sub/deep/e.kml"})
        touch(root + QLatin1Char('/') + QLatin1String(name));

    // The extension matches without regard to case, so b.KML goes along with a.kml; files one
    // folder down go too, while sub/deep/e.kml, two levels down, stays.
    EXPECT_TRUE(BorrarFicheros(root, QStringLiteral("kml"), true, false));
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/a.kml")));
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/b.KML")));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/c.txt")));
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("/sub/d.kml")));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/sub/deep/e.kml")));
}

TEST(BorrarFicheros, StarDotStarTakesEverythingWithOrWithoutADot) {
    QTemporaryDir tmp;
    const QString root = tmp.path();
    QDir(root).mkpath(QStringLiteral("sub"));
    for (const char *name : {"noext", "~map.html", "sub/ibp.html"})
        touch(root + QLatin1Char('/') + QLatin1String(name));
    // *.* also takes files without a dot, such as noext; afterwards the root holds no entries at
    // all, so the subfolder is gone as well.
    EXPECT_TRUE(BorrarFicheros(root, QStringLiteral("*.*"), true, false));
    EXPECT_TRUE(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST(BorrarFicheros, LinksOutOfTheFolderAreNeverFollowed) {
    QTemporaryDir tmp;
    const QString cache = tmp.path() + QStringLiteral("/cache");
    const QString outside = tmp.path() + QStringLiteral("/home");
    QDir().mkpath(cache + QStringLiteral("/sub"));
    QDir().mkpath(outside + QStringLiteral("/docs"));
    for (const char *name : {"/keep.kml", "/notes.txt", "/docs/thesis.kml"})
        touch(outside + QLatin1String(name));
    touch(cache + QStringLiteral("/sub/old.kml"));
    // cache/home links to the whole outside folder and cache/k.kml to one file in it; a cleaner
    // that followed either link would delete files outside the cache.
    ASSERT_TRUE(QFile::link(outside, cache + QStringLiteral("/home")));
    ASSERT_TRUE(
        QFile::link(outside + QStringLiteral("/keep.kml"), cache + QStringLiteral("/k.kml")));

    // Both an extension and *.* are run over the same tree; on the second pass old.kml is already
    // gone, and the outside files must still be untouched.
    for (const char *extension : {"kml", "*.*"}) {
        SCOPED_TRACE(extension);
        EXPECT_TRUE(BorrarFicheros(cache, QString::fromLatin1(extension), true, false));
        EXPECT_FALSE(QFile::exists(cache + QStringLiteral("/sub/old.kml")));
        for (const char *name : {"/keep.kml", "/notes.txt", "/docs/thesis.kml"})
            EXPECT_TRUE(QFile::exists(outside + QLatin1String(name))) << name;
    }
    // The links themselves were cleaned away with the rest.
    EXPECT_FALSE(QFileInfo(cache + QStringLiteral("/k.kml")).isSymLink());
    EXPECT_FALSE(QFileInfo(cache + QStringLiteral("/home")).isSymLink());
}

TEST(BorrarFicheros, MissingFolderGivesFalseAndTouchesNothing) {
    QTemporaryDir tmp;
    EXPECT_FALSE(
        BorrarFicheros(tmp.path() + QStringLiteral("/none"), QStringLiteral("*.*"), true, false));
}

TEST(BorrarDirectorio, RemovesTheFolderWithItsContentsSilently) {
    QTemporaryDir tmp;
    const QString folder = tmp.path() + QStringLiteral("/cache");
    QDir().mkpath(folder + QStringLiteral("/x"));
    touch(folder + QStringLiteral("/x/f.txt"));
    // Removes the folder together with the nested x/f.txt and returns nothing.
    BorrarDirectorio(folder);
    EXPECT_FALSE(QFileInfo::exists(folder));
    BorrarDirectorio(folder); // already gone: nothing happens
}

TEST(EjecutarYEsperar, RunsWithoutAShellAndWaits) {
    QTemporaryDir tmp;
    const QString out = tmp.path() + QStringLiteral("/a b;$(echo x).txt");
    // The output name holds a space, a semicolon and $(...); a shell would split or expand it, so
    // the file exists under this exact name only if the command line is split at its quotes and
    // run directly.
    EjecutarYEsperar(QStringLiteral("\"/usr/bin/touch\" \"%1\"").arg(out));
    EXPECT_TRUE(QFile::exists(out));
}

TEST(EjecutarYEsperar, MissingProgramRaisesTheSystemError) {
    // A program path that does not exist makes the call throw a std::exception instead of
    // returning.
    EXPECT_THROW(EjecutarYEsperar(QStringLiteral("\"/nonexistent/gpsbabel\" -t")), std::exception);
}

} // namespace
