/*
 * Checks how version information is read. LeerLineasVersion reads '// KEY: value' lines into a
 * VersionInfo and logs each line it takes. versionFileLines turns a file's bytes into lines, and
 * LeerInfoVersionWeb downloads the program's version file from a local update server into the
 * cache and reads it. Dates follow the program-wide short date format, so every fixture sets that
 * format through ShortDateFormat.
 */
#include "platform/Errors.h"
#include "platform/FormatSettings.h"
#include "platform/ProgramFolder.h"
#include "services/VersionInfo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "LocalHttpServer.h"
#include "NoUpdateHost.h"

#include <gtest/gtest.h>

namespace {

QStringList lines(std::initializer_list<const char *> texts) {
    QStringList result;
    for (const char *t : texts)
        result << QString::fromUtf8(t);
    return result;
}

// Sets the program's short date format for as long as it lives.
class ShortDateFormat {
public:
    // Keeps a copy of all the program-wide settings, then changes only the date format and its
    // separator.
    ShortDateFormat(const char *format, char separator)
        : m_saved(platform::FormatSettings::programWide()) {
        platform::FormatSettings::programWide().shortDateFormat = QString::fromLatin1(format);
        platform::FormatSettings::programWide().dateSeparator = QLatin1Char(separator);
    }
    // Puts the whole saved copy back, so one test's date format never reaches the next test.
    ~ShortDateFormat() { platform::FormatSettings::programWide() = m_saved; }

private:
    platform::FormatSettings m_saved;
};

class VersionLines : public ::testing::Test {
protected:
    void read(const QStringList &text) {
        LeerLineasVersion(text, info, [this](const QString &line) { log << line; });
    }
    // Every VersionLines test starts with day-first dates.
    ShortDateFormat dayFirst{"dd/MM/yyyy", '/'};
    VersionInfo info;
    QStringList log;
};

TEST_F(VersionLines, ReadsTheSixPrefixesAndLogsEach) {
    read(lines({"// VERSION: 1.4.0.67", "// AUTHOR: Someone ", "// WEB: http://x.example/",
                "// DATE: 05/01/2011", "// AVISO: Read this 100%", "// AVISOWEB: http://n.example",
                "plain text", "// unknown: 1"}));
    EXPECT_EQ(VersionToStr(info.Version), QStringLiteral("1.4.0.67"));
    // 'Someone ' loses its trailing blank.
    EXPECT_EQ(info.Autor, QStringLiteral("Someone"));
    EXPECT_EQ(info.Web, QStringLiteral("http://x.example/"));
    EXPECT_EQ(shortDateText(info.Fecha), QStringLiteral("05/01/2011"));
    // AVISO and AVISOWEB keep the blank after the colon, and '%' comes through unchanged.
    EXPECT_EQ(info.Aviso, QStringLiteral(" Read this 100%"));
    EXPECT_EQ(info.AvisoWeb, QStringLiteral(" http://n.example"));
    // Log lines use their own labels: AUTOR, PAGINA WEB and FECHA. FECHA, AVISO and AVISOWEB show
    // two blanks before the value. Lines without a known prefix are neither read nor logged.
    EXPECT_EQ(log, lines({"   VERSION: 1.4.0.67", "   AUTOR: Someone",
                          "   PAGINA WEB: http://x.example/", "   FECHA:  05/01/2011",
                          "   AVISO:  Read this 100%", "   AVISOWEB:  http://n.example"}));
}

TEST_F(VersionLines, PrefixesIgnoreCaseAndBlanksAroundTheLine) {
    // The prefix ignores letter case and the blanks around the line, but it must start the line.
    // Extra blanks after the colon are dropped.
    const struct {
        const char *line;
        const char *version;
    } cases[] = {
        {"// version: 2.0.0.1", "2.0.0.1"},
        {"   \t// VERSION: 2.0.0.2  ", "2.0.0.2"},
        {"// VERSION:  2.0.0.3", "2.0.0.3"},
        {"// VERSION:2.0.0.4", "0.0.0.0"}, // no blank after the colon: not the prefix
        {"x// VERSION: 2.0.0.5", "0.0.0.0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // Reset for each case, because read() keeps a Version it does not find.
        info = VersionInfo();
        read(lines({c.line}));
        EXPECT_EQ(VersionToStr(info.Version), QString::fromLatin1(c.version));
    }
}

TEST_F(VersionLines, LaterLineWinsAndAvisoIsNotAvisoWeb) {
    // With two VERSION lines, the later one is kept.
    read(lines({"// VERSION: 1.0.0.1", "// AVISOWEB: http://only.example", "// VERSION: 1.0.0.2"}));
    EXPECT_EQ(VersionToStr(info.Version), QStringLiteral("1.0.0.2"));
    EXPECT_EQ(info.Aviso, QString());
    EXPECT_EQ(info.AvisoWeb, QStringLiteral(" http://only.example"));
}

TEST_F(VersionLines, FechaAndAutorStartAnewTheOthersKeepTheCallersValues) {
    info.Autor = QStringLiteral("old");
    // Autor and Fecha are cleared when read() starts; Web and Version keep what the caller set.
    info.Fecha = 400;
    info.Web = QStringLiteral("kept");
    info.Version = TVersion{1, 2, 3, 4};
    read({});
    EXPECT_EQ(info.Autor, QString());
    EXPECT_EQ(info.Fecha, 0);
    EXPECT_EQ(info.Web, QStringLiteral("kept"));
    EXPECT_EQ(VersionToStr(info.Version), QStringLiteral("1.2.3.4"));
    // Day number 0 shows as 30/12/1899 in the day-first format.
    EXPECT_EQ(shortDateText(info.Fecha), QStringLiteral("30/12/1899"));
}

TEST_F(VersionLines, DateFollowsTheOrderOfTheShortDateFormat) {
    {
        // Under the fixture's day-first format, 25/01/2011 is 25 January.
        read(lines({"// DATE: 25/01/2011"}));
        EXPECT_EQ(shortDateText(info.Fecha), QStringLiteral("25/01/2011"));
    }
    ShortDateFormat monthFirst("M/d/yyyy", '/');
    read(lines({"// DATE: 05/01/2011"}));
    EXPECT_EQ(shortDateText(info.Fecha), QStringLiteral("5/1/2011")); // 1 May 2011
    EXPECT_EQ(track::decodeDateTime(info.Fecha).month, 5);
    log.clear();
    // With month first, 25 is no month, so ConvertError is thrown and the line is not logged.
    EXPECT_THROW(read(lines({"// DATE: 25/01/2011"})), platform::ConvertError);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(VersionLines, ConversionErrorStopsAtItsLineWithoutItsLogLine) {
    // Reading stops at the failing VERSION line. AUTHOR before it is logged and kept, WEB after it
    // is never read, and the failing line logs nothing.
    EXPECT_THROW(read(lines({"// AUTHOR: A", "// VERSION: 1.x.0.0", "// WEB: w"})),
                 platform::ConvertError);
    EXPECT_EQ(log, lines({"   AUTOR: A"}));
    EXPECT_EQ(info.Web, QString());
}

TEST(VersionFileLines, EncodingsAndLineEnds) {
    // Three line ends in one text: CR LF, LF and a final lone CR. The lone CR leaves no empty last
    // line.
    const QString text = QStringLiteral("// VERSION: 1.0.0.9\r\n// AUTHOR: Núria\n// WEB: w\r");
    const QStringList expected = {QStringLiteral("// VERSION: 1.0.0.9"),
                                  QStringLiteral("// AUTHOR: Núria"), QStringLiteral("// WEB: w")};
    QByteArray utf16le("\xff\xfe");
    // UTF-16 built by hand after its byte order mark: low byte first for LE, high byte first for
    // BE.
    for (QChar c : text)
        utf16le.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    QByteArray utf16be("\xfe\xff");
    for (QChar c : text)
        utf16be.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"UTF-16 LE with BOM", utf16le},
        {"UTF-16 BE with BOM", utf16be},
        {"UTF-8 with BOM", "\xef\xbb\xbf" + text.toUtf8()},
        {"Windows-1252", text.toLatin1()},
    };
    // Bytes with no byte order mark are read as Windows-1252. 'ú' has the same code there as in
    // Latin-1, so toLatin1 can build that case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(versionFileLines(c.bytes), expected);
    }
}

// The whole fetch against a local update site, in a program folder of its own.
class VersionFetch : public ::testing::Test {
protected:
    void SetUp() override {
        // The program file is named Copia.exe, so the version file asked for is Copia.ver and the
        // cache lies in this folder.
        platform::setProgramFileOverride(m_dir.path() + QStringLiteral("/Copia.exe"));
        // Points update requests at the local server.
        qputenv("VORTELAN_UPDATE_HOST", server.host().toUtf8());
    }
    void TearDown() override {
        platform::setProgramFileOverride(QString());
        // Back to kNoUpdateHost, so later tests do not reach this server once it is gone.
        qputenv("VORTELAN_UPDATE_HOST", kNoUpdateHost);
    }
    bool fetch() {
        // Passes the info fields for LeerInfoVersionWeb to fill, and collects its log lines.
        return LeerInfoVersionWeb(info.Autor, info.Web, info.Fecha, info.Version, info.Aviso,
                                  info.AvisoWeb, [this](const QString &line) { log << line; });
    }
    QString cache() const { return m_dir.path() + QStringLiteral("/cache/"); }

    QTemporaryDir m_dir;
    testsupport::LocalHttpServer server;
    ShortDateFormat dayFirst{"dd/MM/yyyy", '/'};
    VersionInfo info;
    QStringList log;
};

TEST_F(VersionFetch, FetchesTheProgramsVersionFileIntoTheCache) {
    QByteArray utf16("\xff\xfe");
    for (QChar c : QStringLiteral("// VERSION: 3.1.0.0\r\n// DATE: 01/02/2013\r\n"))
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    // The served file is UTF-16 LE with CR LF lines.
    server.serve("/AppUpdates/Copia.ver", utf16);
    EXPECT_TRUE(fetch());
    // Exactly one request, for that path.
    EXPECT_EQ(server.paths(), std::vector<std::string>{"/AppUpdates/Copia.ver"});
    EXPECT_TRUE(QFile::exists(cache() + QStringLiteral("Copia.ver")));
    EXPECT_EQ(VersionToStr(info.Version), QStringLiteral("3.1.0.0"));
    // The log names the file and the cache target, then lists the lines read.
    EXPECT_EQ(log, QStringList({QStringLiteral("SourceFile: Copia.ver"),
                                QStringLiteral("Fichero de version: Copia.ver"),
                                QStringLiteral("Fichero de destino(temporal): ") + cache() +
                                    QStringLiteral("Copia.ver"),
                                QStringLiteral("Extraer info de version (fichero descargado)..."),
                                QStringLiteral("   VERSION: 3.1.0.0"),
                                QStringLiteral("   FECHA:  01/02/2013")}));
}

TEST_F(VersionFetch, NoVersionFileGivesFalse) {
    EXPECT_FALSE(fetch());
    EXPECT_EQ(log.last(), QStringLiteral("No se ha descargdado el fichero."));
    // A host where nothing answers also gives false, with the same last log line.
    qputenv("VORTELAN_UPDATE_HOST", testsupport::closedHost().toUtf8());
    log.clear();
    EXPECT_FALSE(fetch());
    EXPECT_EQ(log.last(), QStringLiteral("No se ha descargdado el fichero."));
}

TEST_F(VersionFetch, ConversionErrorReachesTheCallerWithTheValuesReadBefore) {
    server.serve("/AppUpdates/Copia.ver", "// AUTHOR: A\r\n// VERSION: 1.x.0.0\r\n// WEB: w\r\n");
    EXPECT_THROW(fetch(), platform::ConvertError);
    // Values read before the failing line reach the caller's fields; WEB after it stays empty.
    EXPECT_EQ(info.Autor, QStringLiteral("A"));
    EXPECT_EQ(info.Web, QString());
}

} // namespace
