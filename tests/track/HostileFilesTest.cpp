// Track files made to break the reader: files that change while they are read, documents
// built to cost time, values out of range.
#include "track/FileBytes.h"
#include "track/FormData.h"
#include "track/Procedures.h"
#include "track/TrackFile.h"

#include "FifoRescue.h"
#include "TrackTestSupport.h"
#include "platform/Errors.h"

#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

using tracktest::fixture;

// Unlike OpenDataTest, open closes both sets and clears the errors first, so calls in a loop each
// start from closed sets and an empty error list. write puts a file into the program folder and
// returns its path.
class HostileFilesTest : public ::testing::Test {
protected:
    void open(const QString &file) {
        form.cdsPoints.close();
        form.cdsTrack.close();
        host.errors.clear();
        form.XMLTransformProvider1.setXMLDataFile(file);
        form.OpenData();
    }
    QString point(int record, const char *field) const {
        return form.cdsPoints.value(record, form.cdsPoints.fieldIndex(QString::fromLatin1(field)));
    }
    QString write(const char *name, const QByteArray &content) {
        return tracktest::writeFile(folder, name, content);
    }
    static QByteArray trackOf(int points) { return tracktest::trackOf(points); }

    tracktest::ProgramFolder folder;
    tracktest::RecordingHost host;
    TFormData form{host};
};

// The truncation comes after FileBytes is built. The bytes it holds must still equal the full
// content, so they cannot depend on the file staying as it was.
TEST_F(HostileFilesTest, TheBytesReadStayWhenTheFileIsTruncatedAfterwards) {
    const QByteArray content = trackOf(2000);
    const QString path = write("cut.gpx", content);
    const track::FileBytes bytes(path);
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 0), 0);
    // A mapping of the file would lose these pages to the truncation (SIGBUS on reading them).
    EXPECT_EQ(QByteArray(bytes.bytes().data(), int(bytes.bytes().size())), content);
}

// A second thread keeps the file changing for the whole loop. It alternately truncates it to 0 or
// 100 bytes, then rewrites it whole, halved or cut to a third. Each of the 60 opens must end one
// of exactly two ways: open with no error, or closed with one open error. The atomic flag stops
// the writer, and join waits for it before the counts are checked.
TEST_F(HostileFilesTest, AFileRewrittenWhileItLoadsOpensOrFailsWithTheOpenError) {
    const QByteArray whole = trackOf(20000);
    const QString path = write("moving.gpx", whole);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        const QByteArray file = QFile::encodeName(path);
        for (int i = 0; !stop; ++i) {
            ::truncate(file.constData(), i % 2 ? 100 : 0);
            QFile f(path);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                f.write(whole.left(whole.size() / (1 + i % 3)));
        }
    });
    int opened = 0, failed = 0;
    for (int i = 0; i < 60; ++i) {
        open(path);
        if (form.cdsPoints.active()) {
            ++opened;
            EXPECT_TRUE(host.errors.isEmpty());
        } else {
            ++failed;
            ASSERT_EQ(host.errors.size(), 1);
            EXPECT_TRUE(host.errors[0].startsWith(QStringLiteral("Error al abrir el fichero")));
        }
    }
    stop = true;
    writer.join();
    EXPECT_EQ(opened + failed, 60);
}

TEST_F(HostileFilesTest, PrefixesRebindInTheirElementAndComeBackAtItsEnd) {
    open(fixture("rebound.gpx"));
    ASSERT_TRUE(host.errors.isEmpty()) << host.logTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form.cdsTrack.fieldByName(QStringLiteral("name")), QStringLiteral("Prefijos"));
    // The x:trkpt after x's element ended is in no known namespace: not a point.
    ASSERT_EQ(form.cdsPoints.recordCount(), 3);
    EXPECT_EQ(point(0, "ele"), QStringLiteral("5"));
    EXPECT_EQ(point(0, "time"), QString()); // g stood for another namespace there
    EXPECT_EQ(point(1, "ele"), QString());  // x is unbound again
    EXPECT_EQ(point(1, "time"), QStringLiteral("2011-01-01T00:00:00Z"));
    EXPECT_EQ(point(2, "lat"), QStringLiteral("7"));
    EXPECT_EQ(point(2, "ele"), QStringLiteral("9"));
}

// XMLToFechaHora gives the UTC instant as a day number. 10:00 at -03:30 is 13:30 UTC, so the day
// plus 13.5/24, and 10:00 at +01:00 is 09:00 UTC. The tolerance of 1e-9 day is under 0.1 ms, yet
// .250, .5 and .123456789 seconds are all expected to vanish. The fractional seconds therefore do
// not reach the instant, though the stored text keeps them.
TEST_F(HostileFilesTest, TimesWithAZoneOffsetKeepTheirWholeTextAndInstant) {
    open(fixture("zoned.gpx"));
    ASSERT_TRUE(host.errors.isEmpty());
    const QString header = form.cdsTrack.fieldByName(QStringLiteral("time"));
    EXPECT_EQ(header, QStringLiteral("2010-12-05T10:00:00.250-03:30"));
    const TDateTime day = track::encodeDate(2010, 12, 5);
    EXPECT_NEAR(XMLToFechaHora(header, 0), day + 13.5 / 24, 1e-9);
    const struct {
        const char *text;
        TDateTime utc;
    } points[] = {{"2010-12-05T10:00:00+01:00", day + 9.0 / 24},
                  {"2010-12-05T10:00:00.5+01:00", day + 9.0 / 24},
                  {"2010-12-05T10:00:01.123456789Z", day + (10 * 3600 + 1) / 86400.0}};
    ASSERT_EQ(form.cdsPoints.recordCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(point(i, "time"), QString::fromLatin1(points[i].text));
        EXPECT_NEAR(XMLToFechaHora(point(i, "time"), 0), points[i].utc, 1e-9) << i;
    }
}

TEST_F(HostileFilesTest, EveryEncodingTheSystemKnowsIsRead) {
    const struct {
        const char *encoding;
        QByteArray name; // the track name in that encoding
        const char *utf8;
    } cases[] = {
        {"ISO-8859-15", "Precio \xA4", "Precio €"},
        {"windows-1250",
         "\xA3\xF3"
         "d\x9F",
         "Łódź"},
        {"KOI8-R", "\xE4\xCF\xD2\xCF\xC7\xC1", "Дорога"},
        {"iso-8859-7", "\xE4\xF1\xFC\xEC\xEF\xF2", "δρόμος"},
    };
    // Each document declares its encoding and carries the name in those bytes. The name must read
    // back as the same UTF-8 text, with the single point still loaded.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.encoding);
        const QByteArray doc = QByteArray("<?xml version=\"1.0\" encoding=\"") + c.encoding +
                               "\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" "
                               "version=\"1.1\" creator=\"e\"><trk><name>" +
                               c.name +
                               "</name><trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg></trk></gpx>\n";
        open(write("encoded.gpx", doc));
        ASSERT_TRUE(host.errors.isEmpty()) << host.logTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(form.cdsTrack.fieldByName(QStringLiteral("name")), QString::fromUtf8(c.utf8));
        EXPECT_EQ(form.cdsPoints.recordCount(), 1);
    }
    // An encoding no one knows, and bytes that are no text in the one declared.
    for (const char *bad : {"x-no-such-encoding\"?><gpx", "EUC-JP\"?><gpx>\x8E\xFF"}) {
        // Each bad string closes the encoding attribute and starts the root itself, and the
        // appended text finishes that root. The first, for example, gives <?xml version="1.0"
        // encoding="x-no-such-encoding"?><gpx version="1.1"/>.
        open(write("encoded.gpx",
                   QByteArray("<?xml version=\"1.0\" encoding=\"") + bad + " version=\"1.1\"/>\n"));
        EXPECT_FALSE(form.cdsPoints.active()) << bad;
        EXPECT_EQ(host.errors.size(), 1);
    }
}

TEST_F(HostileFilesTest, WhatIsNoTrackFileIsRefusedWithTheOpenErrorAtOnce) {
    const QString fifo = folder.path(QStringLiteral("pipe.gpx"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A sparse file holds no bytes on the disk, whatever its size.
    const auto sparse = [this](const char *name, qint64 size, const QByteArray &start) {
        const QString path = write(name, start);
        EXPECT_EQ(::truncate(QFile::encodeName(path).constData(), size), 0) << name;
        return path;
    };
    // 2^40 bytes. The 3 GB case is likewise 3 << 30 bytes.
    const qint64 terabyte = qint64(1) << 40;
    const struct {
        const char *what;
        QString path;
        const char *reason; // in the log
    } cases[] = {
        {"FIFO", fifo, "no regular file"},
        {"device", QStringLiteral("/dev/zero"), "no regular file"},
        {"3 GB of zeros", sparse("zeros.gpx", qint64(3) << 30, {}), "not an XML document"},
        {"text", write("notes.gpx", "Ruta del domingo\n<gpx/>"), "not an XML document"},
        {"1 TB that starts as XML", sparse("huge.gpx", terabyte, trackOf(1)), "memory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QElapsedTimer clock;
        clock.start();
        {
            // The rescue object lives only for the length of the open call.
            const FifoRescue rescue(fifo);
            open(c.path);
        }
        const qint64 elapsed = clock.elapsed();
        // Every case, even the 1 TB file, must be refused within a second, so none of them may be
        // read through to its end.
        EXPECT_LT(elapsed, 1000);
        EXPECT_FALSE(form.cdsPoints.active());
        ASSERT_EQ(host.errors.size(), 1);
        EXPECT_EQ(host.errors[0],
                  QStringLiteral("Error al abrir el fichero de track.\r\n<%1>").arg(c.path));
        EXPECT_TRUE(host.logTexts().join(u'|').contains(QLatin1String(c.reason)))
            << host.logTexts().join(u'|').toStdString();
    }
}

// What a logger that sets its file's size first and then dies leaves behind: a GPX start and
// gigabytes of zeros (a hole, on a filesystem that has them). Read as far as the first zero.
TEST_F(HostileFilesTest, AHoleBehindAGpxStartIsRefusedAtItsFirstZero) {
    const QByteArray start = "<trkpt lat=\"42.1\" lon=\"1.5\"><ele>1";
    const QByteArray head = "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" "
                            "creator=\"logger\"><trk><trkseg>\n";
    // Prefixes the UTF-16 little-endian byte-order mark and puts a zero byte after each byte. This
    // makes ASCII text little-endian UTF-16.
    const auto utf16 = [](const QByteArray &text) {
        QByteArray out("\xFF\xFE");
        for (char c : text)
            out.append(c).append('\0');
        return out;
    };
    const struct {
        const char *what;
        QByteArray start;
        // With StopAtNul::Byte one zero byte is kept after the start, and with Utf16Unit one
        // two-byte zero unit. The expected sizes are therefore start + 1 and start + 2, where the
        // UTF-16 start counts its mark.
        qint64 read; // bytes that the whole-file read keeps; 0 for a scanned file
    } cases[] = {
        {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + head + start, 0},
        {"Latin-1, read whole", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + head + start,
         1},
        {"UTF-16, read whole", utf16("<?xml version=\"1.0\"?>\n" + head + start), 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = write("logger.gpx", c.start);
        // Extends the file to 3 << 30 bytes. Everything after the written start reads as zeros.
        ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), qint64(3) << 30), 0);
        open(path);
        EXPECT_FALSE(form.cdsPoints.active());
        ASSERT_EQ(host.errors.size(), 1);
        EXPECT_EQ(host.errors[0],
                  QStringLiteral("Error al abrir el fichero de track.\r\n<%1>").arg(path));
        EXPECT_TRUE(host.logTexts().join(u'|').contains(
            QStringLiteral("line 3, column 35: a NUL character, which XML does not admit")))
            << host.logTexts().join(u'|').toStdString();
        if (c.read > 0) {
            track::TrackFile file(path);
            const track::FileBytes bytes(file, {},
                                         c.read == 1 ? track::FileBytes::StopAtNul::Byte
                                                     : track::FileBytes::StopAtNul::Utf16Unit);
            EXPECT_EQ(qint64(bytes.bytes().size()), c.start.size() + c.read);
        }
    }
}

// Every case writes the same file name, so each open reads the file just written. A UTF-8 mark
// must go with no declared encoding or with UTF-8, where the name decodes from its UTF-8 bytes.
// Any other declared encoding is refused, with a log line about the byte-order mark.
TEST_F(HostileFilesTest, AUtf8MarkBeforeAnotherDeclaredEncodingIsRefused) {
    const QByteArray body = "?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" "
                            "creator=\"e\"><trk><name>Ca\xC3\xB1\xC3\xB3n</name><trkseg>"
                            "<trkpt lat=\"1\" lon=\"2\"/></trkseg></trk></gpx>\n";
    const struct {
        const char *declaration;
        bool opens;
    } cases[] = {
        {"<?xml version=\"1.0\"", true},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"", true},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"", false},
        {"<?xml version=\"1.0\" encoding=\"windows-1252\"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.declaration);
        open(write("marked.gpx", "\xEF\xBB\xBF" + QByteArray(c.declaration) + body));
        if (c.opens) {
            ASSERT_TRUE(host.errors.isEmpty()) << host.logTexts().join(u'|').toStdString();
            EXPECT_EQ(form.cdsTrack.fieldByName(QStringLiteral("name")),
                      QString::fromUtf8("Cañón"));
        } else {
            EXPECT_FALSE(form.cdsPoints.active());
            EXPECT_EQ(host.errors.size(), 1);
            EXPECT_TRUE(host.logTexts().join(u'|').contains(QLatin1String("byte-order mark")));
        }
    }
}

} // namespace
