// Documents read a piece at a time through a small buffer give what the whole document gives:
// the same tokens, the same records, the same errors at the same line and column.
#include "track/FileBytes.h"
#include "track/FormData.h"
#include "track/GpxReader.h"
#include "track/GpxTransform.h"
#include "track/XmlScanner.h"

#include "TrackTestSupport.h"
#include "XmlTokenLog.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using testsupport::streamedTokens;
using testsupport::wholeTokens;
using track::XmlScanner;
using tracktest::fixture;
using tracktest::trackOf;

// From one byte upward: the small sizes make every token, reference and line break straddle
// refills, and the default size reads as the program does.
const size_t kBufferSizes[] = {1, 2, 3, 7, 64, XmlScanner::kDefaultBufferBytes};

// Builds inputs long enough to outgrow every buffer size.
std::string repeated(const char *piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Reads the whole file as bytes; a failed open is reported and gives an empty string.
std::string fileText(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll().toStdString();
}

// The token log of each document read whole is the reference, and every buffer size must give the
// same log, error text with its line and column included. The cases cover byte-order marks,
// prologue parts, references, namespace prefixes, tokens longer than any buffer, errors after long
// lines, many lines and multi-byte or invalid UTF-8 characters, and documents cut inside each kind
// of markup.
TEST(StreamedScanner, GivesTheTokensAndErrorsOfTheWholeDocument) {
    const std::string gpx = "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\">";
    const struct {
        const char *what;
        std::string document;
    } cases[] = {
        {"byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF<a/>"},
        {"declaration, comment, PI and document type",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [<!ENTITY x \"y\">]>\n<!-- c -->"
         "<?pi data?>\n" +
             gpx + "<!-- inside --></gpx>\n<!-- after -->"},
        {"references and CDATA",
         gpx + "<name a=\"x&amp;y&#x41;\t&#66;\">a &lt; b &#233;</name><![CDATA[<raw>]]></gpx>"},
        {"prefixes bound, rebound and unbound",
         "<g:gpx xmlns:g=\"http://www.topografix.com/GPX/1/1\"><g:a xmlns:g=\"other\" "
         "g:at=\"1\"><g:b/></g:a><g:c/><h:d xmlns:h=\"\"/></g:gpx>"},
        {"tokens far longer than the buffer", gpx + "<name>" + repeated("long text ", 3000) +
                                                  "</name><!--" + repeated("comment ", 2000) +
                                                  "--><![CDATA[" + repeated("cdata ", 2000) +
                                                  "]]><trkpt lat=\"" + repeated("4", 20000) + "\"" +
                                                  repeated(" a=\"1\"", 3000) + "/></gpx>"},
        {"error late on a long line", gpx + repeated("<a>x</a>", 2000) + "<b></c></gpx>"},
        {"error after many lines", gpx + repeated("<a>\r\nx</a>\n", 2000) + "  <b x=1/></gpx>"},
        {"error after characters of two and four bytes on its line",
         gpx + "\n<a>\xC3\xB1\xF0\x9F\x98\x80</a>" + repeated("<a>\xE2\x82\xAC</a>", 300) +
             "<a>&bad;</a></gpx>"},
        {"error after bytes that are no UTF-8 on its line",
         gpx + "\n<a>\xFF\xC3</a><a>\xE2\x82</a>" + repeated("<b>\x80</b>", 100) + "<</gpx>"},
        {"error on a line that starts with a byte-order mark",
         gpx + "<a>x\n\xEF\xBB\xBF</a>\xEF\xBB\xBF" + repeated("<b/>", 50) + "<c></d></gpx>"},
        {"unknown reference in an attribute", gpx + "<a b=\"&nope;\"/></gpx>"},
        {"'<' in an attribute", gpx + "<a b=\"<\"/></gpx>"},
        {"text outside the root", "<a/>\n  x"},
        {"two roots", "<a/><b/>"},
        {"no root", "<!-- only -->  "},
        {"end tag without start", "</a>"},
        {"malformed markup", gpx + "<!x></gpx>"},
        {"document type after the root", "<a/><!DOCTYPE a>"},
        {"CDATA outside the root", "<![CDATA[x]]><a/>"},
        {"attribute without a value", "<a b></a>"},
        {"malformed attribute", "<a b=\"1\"c=\"2\"/>"},
        {"malformed element name", "<1a/>"},
        {"malformed tag", "<a /x>"},
        {"malformed end tag", "<a></a x>"},
        {"cut in an element", "<a><b>text"},
        {"cut in a start tag", "<a><b c=\"1\" "},
        {"cut in an attribute value", "<a b=\"12"},
        {"cut after an attribute name", "<a b"},
        {"cut in an end tag", "<a></a"},
        {"cut after '<'", "<a><"},
        {"cut in a comment", "<a><!-- no end"},
        {"cut in CDATA", "<a><![CDATA[ no end"},
        {"cut in a PI", "<a><?pi"},
        {"cut in markup that could be CDATA", "<a><![CDA"},
        {"cut in a document type", "<!DOCTYPE a [ <!ELEMENT a ANY>"},
        {"cut self-closing tag", "<a/"},
        {"empty", ""},
        {"texts far longer than a piece, references across piece ends",
         gpx + "<a>" + repeated(" ", 200000) + "x</a><b>" + repeated("y &amp; ", 30000) + "</b>" +
             repeated("\n", 100000) + "</gpx>" + repeated(" ", 70000)},
    };
    // ASSERT_EQ ends the test at the first buffer size that differs, so only one mismatch is
    // reported.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string expected = wholeTokens(c.document);
        for (size_t bytes : kBufferSizes)
            ASSERT_EQ(streamedTokens(c.document, bytes), expected) << "buffer " << bytes;
    }
}

TEST(StreamedScanner, StopsAtTheFirstNulWhereverItStands) {
    const std::string gpx = "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
    const std::string nul(1, '\0');
    const std::string hole(300000, '\0'); // what a file that was never written to holds
    const struct {
        const char *what;
        std::string document;
        const char *at; // line and column of the NUL
    } cases[] = {
        {"a hole after the start of a point", gpx + "<trkpt lat=\"1\" lon=\"2\"><ele>1" + hole,
         "line 2, column 30"},
        {"in a long text", gpx + "<a>" + repeated(" ", 100000) + nul + "</a></gpx>",
         "line 2, column 100004"},
        {"in an attribute value", gpx + "<a b=\"1" + nul + "2\"/></gpx>", "line 2, column 8"},
        {"in a tag", gpx + "<a" + nul + "/></gpx>", "line 2, column 3"},
        {"in a comment", gpx + "<!-- " + nul + " --></gpx>", "line 2, column 6"},
        {"in CDATA", gpx + "<a><![CDATA[" + nul + "]]></a></gpx>", "line 2, column 13"},
        {"before the root", "<?xml version=\"1.0\"?>" + hole, "line 1, column 22"},
        {"after the document", gpx + "</gpx>\n" + hole, "line 3, column 1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string expected = std::string("error: XML error at ") + c.at +
                                     ": a NUL character, which XML does not admit";
        // Keeps the log from the word error onward: find gives the position of the space before it
        // and +1 skips that space; with no error in the log, npos + 1 wraps to 0 and the whole log
        // is compared.
        const auto error = [](const std::string &log) {
            return log.substr(log.find(" error: ") + 1);
        };
        EXPECT_EQ(error(wholeTokens(c.document)), expected);
        // A long text before it may have come in pieces or not at all.
        for (size_t bytes : kBufferSizes)
            ASSERT_EQ(error(streamedTokens(c.document, bytes)), expected) << "buffer " << bytes;
    }
}

TEST(StreamedScanner, GivesTheTokensAndErrorsOfEveryTrackFixture) {
    const QStringList files = QDir(QStringLiteral(TEST_DATA_DIR)).entryList(QDir::Files);
    // At least ten fixtures, so an empty or wrong data folder cannot let the loop pass without
    // checking anything.
    ASSERT_GE(files.size(), 10);
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        const std::string document = fileText(fixture(name.toUtf8().constData()));
        const std::string expected = wholeTokens(document);
        for (size_t bytes : kBufferSizes)
            ASSERT_EQ(streamedTokens(document, bytes), expected) << "buffer " << bytes;
    }
}

// Feeds a GPX file into a data set through the GPX transform: with a buffer size of 0 the whole
// file is loaded first and read as one document; otherwise it is read in pieces of that size, with
// progress reported.
class ReadProvider : public track::RecordProvider {
public:
    ReadProvider(const QString &path, size_t bufferBytes, track::ReadProgress progress = {})
        : m_path(path), m_bufferBytes(bufferBytes), m_progress(std::move(progress)) {}
    void provide(track::TrackDataSet &top) override {
        // Loaded once, on first use, and shared by every provider after it.
        static const track::GpxTransform transform =
            track::GpxTransform::load(QStringLiteral(VORTELAN_BIN_DIR "/GpxDS.dll"));
        if (m_bufferBytes == 0) {
            const track::FileBytes bytes(m_path);
            track::readGpxDocument(bytes.bytes(), transform, top);
        } else {
            track::readGpxFile(m_path, transform, top, m_progress, m_bufferBytes);
        }
    }

private:
    QString m_path;
    size_t m_bufferBytes;
    track::ReadProgress m_progress;
};

// The track's and the points' records as text, or the error that ended the read.
QString recordsOf(const QString &path, size_t bufferBytes, track::ReadProgress progress = {}) {
    // A fresh host and form on each call keep runs apart. The provider is set on cdsTrack, then
    // the track and the points are opened; a platform::Exception from either open gives error:
    // plus its message. Otherwise each record, the track's first, becomes one line of field
    // values, each followed by |.
    tracktest::RecordingHost host;
    TFormData form(host);
    ReadProvider provider(path, bufferBytes, std::move(progress));
    form.cdsTrack.setProvider(&provider);
    QString out;
    try {
        form.cdsTrack.open();
        form.cdsPoints.open();
    } catch (const platform::Exception &e) {
        return QStringLiteral("error: ") + e.message();
    }
    for (track::TrackDataSet *set : {&form.cdsTrack, &form.cdsPoints})
        for (int r = 0; r < set->recordCount(); ++r) {
            for (int f = 0; f < set->fields().size(); ++f)
                out += set->value(r, f) + QLatin1Char('|');
            out += QLatin1Char('\n');
        }
    return out;
}

class StreamedRead : public ::testing::Test {
protected:
    QString write(const char *name, const QByteArray &content) {
        return tracktest::writeFile(folder, name, content);
    }

    tracktest::ProgramFolder folder;
};

TEST_F(StreamedRead, GivesTheRecordsAndErrorsOfTheWholeFile) {
    QStringList paths;
    for (const QString &name : QDir(QStringLiteral(TEST_DATA_DIR)).entryList(QDir::Files))
        paths << fixture(name.toUtf8().constData());
    // Besides the fixtures: a byte-order mark, CRLF line ends, text that is not XML at all, and a
    // 5000-character name longer than the small buffers.
    paths << write("marked.gpx", "\xEF\xBB\xBF" + trackOf(3))
          << write("crlf.gpx", trackOf(40).replace("\n", "\r\n"))
          << write("noxml.gpx", "plain text")
          << write("longname.gpx", trackOf(2).replace("<name>n", "<name>" + QByteArray(5000, 'n')));
    for (const QString &path : paths) {
        SCOPED_TRACE(path.toStdString());
        // The whole-file read, buffer size 0, is the reference for every streamed size.
        const QString expected = recordsOf(path, 0);
        for (size_t bytes : kBufferSizes)
            ASSERT_EQ(recordsOf(path, bytes), expected) << "buffer " << bytes;
    }
}

TEST_F(StreamedRead, BlanksAroundValuesAreNotStoredAndTakeNoRoomOfTheField) {
    const QByteArray blanks(14, ' ');
    // 200000 blanks, longer than every buffer, so trimming must work across refills.
    const QByteArray layout = "\n" + QByteArray(200000, ' ') + "\t\r\n";
    const QByteArray doc =
        "<?xml version=\"1.0\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" "
        "version=\"1.1\" creator=\" t \"><trk><name>\n  Ruta  \n</name><trkseg>\n"
        "<trkpt lat=\"" +
        blanks + "-22.9068800\" lon=\"\t-43.1728900" + blanks + "\"><ele>" + layout + "12.5" +
        layout +
        "</ele><time> 2010-12-05T10:00:00Z </time></trkpt>\n"
        "<trkpt lat=\"1\" lon=\"2\"><ele> &#49;2 </ele><time>" +
        layout +
        "</time></trkpt>\n"
        "</trkseg></trk></gpx>\n";
    const QString path = write("blanks.gpx", doc);
    // creator, name, then the points' lat, lon, ele and time
    const QString expected = recordsOf(path, 0);
    // The creator " t " is stored as t, ahead of the version.
    EXPECT_TRUE(expected.startsWith(QStringLiteral("t|1.1|"))) << expected.toStdString();
    // Trimmed lat, lon, elevation and time; in the second point, the reference with blanks around
    // it reads as 12, and a time of blanks only is stored empty.
    for (const char *value :
         {"|Ruta|", "\n-22.9068800|-43.1728900|12.5|2010-12-05T10:00:00Z|", "\n1|2|12||"})
        EXPECT_TRUE(expected.contains(QString::fromLatin1(value))) << value << "\n"
                                                                   << expected.toStdString();
    for (size_t bytes : kBufferSizes)
        ASSERT_EQ(recordsOf(path, bytes), expected) << "buffer " << bytes;
}

TEST_F(StreamedRead, AFileThatShrinksWhileReadEndsWhereItEnds) {
    const QByteArray content = trackOf(20000);
    const QString path = write("shrinking.gpx", content);
    const int cut = 1 << 20;
    // The read of the first 1 MiB on its own, which must end in an XML error, is what the
    // shrinking file has to give.
    const QString expected = recordsOf(write("cut.gpx", content.left(cut)), 0);
    ASSERT_TRUE(expected.startsWith(QStringLiteral("error: XML error at line")));
    bool truncated = false;
    // The first progress call truncates the file to 1 MiB while it is read in 64 KiB pieces; the
    // read must then end with the same error, at the same line and column, as the cut copy.
    const QString got = recordsOf(path, 64 * 1024, [&](size_t, size_t) {
        if (!truncated)
            truncated = ::truncate(QFile::encodeName(path).constData(), cut) == 0;
    });
    EXPECT_TRUE(truncated);
    EXPECT_EQ(got, expected);
}

TEST_F(StreamedRead, AFileThatGrowsWhileReadEndsAtItsSizeWhenOpened) {
    const QByteArray content = trackOf(20000);
    const QString path = write("growing.gpx", content);
    const QString expected = recordsOf(path, 0);
    std::vector<std::pair<size_t, size_t>> heard;
    // The first progress call appends to the file; the read must ignore that and give exactly the
    // records of the file as it was when opened.
    const QString got = recordsOf(path, 64 * 1024, [&](size_t done, size_t total) {
        if (heard.empty()) {
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::Append));
            file.write("<!-- more -->" + trackOf(10));
        }
        heard.emplace_back(done, total);
    });
    EXPECT_EQ(got, expected);
    // Told all along: every few thousand points, of the size the file had.
    ASSERT_GE(heard.size(), 20000u * 3 / 4096);
    for (size_t i = 0; i < heard.size(); ++i) {
        // The total stays the size at opening; the count done never exceeds it and rises strictly
        // from one call to the next.
        EXPECT_EQ(heard[i].second, size_t(content.size()));
        EXPECT_LE(heard[i].first, heard[i].second);
        if (i > 0) {
            EXPECT_GT(heard[i].first, heard[i - 1].first);
        }
    }
}

} // namespace
