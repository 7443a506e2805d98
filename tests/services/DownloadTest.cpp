/*
 * Tests DescargarURL and DescargarFichero against a LocalHttpServer that serves fixed bodies,
 * redirects, error pages, generated bodies and trickled bodies. DescargarURL leaves a file only
 * when it succeeds, keeping any earlier file otherwise. DescargarFichero writes what arrives
 * straight into the target, so an error page or an empty file can remain. SetUp sets
 * VORTELAN_DOWNLOAD_TIMEOUT and registers the paths, and TearDown removes the variable again.
 * Later tests add size bounds, time and speed bounds, and a wait function that the downloads call
 * while they work.
 */
#include "services/Download.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "FullDisk.h"
#include "LocalHttpServer.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using testsupport::LocalHttpServer;

using Download = std::function<bool(const QString &, const QString &)>;

// Returns a marker for a file that cannot be opened, so a missing file compares differently from
// an empty one.
QByteArray readAll(const QString &fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A body long enough to come in several reads, with no two reads alike.
QByteArray longBody() {
    // Builds "0,1,2,..." until the body holds at least 150000 bytes.
    QByteArray body;
    for (int i = 0; body.size() < 150000; ++i)
        body += QByteArray::number(i) + ',';
    return body;
}

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("VORTELAN_DOWNLOAD_TIMEOUT", "1");
        server.serve("/small.ver", "// VERSION: 1.2.3.4\r\n");
        server.serve("/long.ex", longBody());
        server.redirect("/moved.ex", "/long.ex");
        // A redirect to a file: URL must be refused by both functions and leave no body.
        server.redirect("/local.ex", "file:///etc/hostname");
    }
    void TearDown() override { qunsetenv("VORTELAN_DOWNLOAD_TIMEOUT"); }

    QString target(const QString &name = QStringLiteral("out.bin")) const {
        return dir.path() + QLatin1Char('/') + name;
    }

    QTemporaryDir dir;
    LocalHttpServer server;
};

struct Case {
    const char *name;
    const char *path;
    bool urlResult;  // DescargarURL
    bool fileResult; // DescargarFichero
    // For the error page this is the server's 404 body, which DescargarFichero keeps and reports
    // as success.
    QByteArray body; // what DescargarFichero leaves in the file
};

TEST_F(DownloadTest, AnswersOfTheServer) {
    const Case cases[] = {
        {"short body", "/small.ver", true, true, "// VERSION: 1.2.3.4\r\n"},
        {"body of many reads", "/long.ex", true, true, longBody()},
        {"redirect followed", "/moved.ex", true, true, longBody()},
        {"error page", "/absent.ex", false, true, "<html><body>Not Found</body></html>"},
        {"redirect to a local file", "/local.ex", false, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString url = server.url(QString::fromLatin1(c.path));
        // The target is removed before each call so a file left by the previous call cannot hide
        // the result.
        QFile::remove(target());
        EXPECT_EQ(DescargarURL(url, target()), c.urlResult);
        if (c.urlResult)
            EXPECT_EQ(readAll(target()), c.body);
        else
            EXPECT_FALSE(QFile::exists(target()));
        QFile::remove(target());
        EXPECT_EQ(DescargarFichero(url, target()), c.fileResult);
        EXPECT_EQ(readAll(target()), c.body);
    }
}

// A failed DescargarURL keeps the earlier content, and a later success replaces it.
TEST_F(DownloadTest, FailedUrlDownloadLeavesTheEarlierFile) {
    QFile old(target());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier");
    old.close();
    EXPECT_FALSE(DescargarURL(server.url(QStringLiteral("/absent.ver")), target()));
    EXPECT_EQ(readAll(target()), "earlier");
    EXPECT_TRUE(DescargarURL(server.url(QStringLiteral("/small.ver")), target()));
    EXPECT_EQ(readAll(target()), "// VERSION: 1.2.3.4\r\n");
}

TEST_F(DownloadTest, UrlDownloadOnAFullDiskKeepsTheEarlierFile) {
    const QString folder = dir.path() + QStringLiteral("/small");
    ASSERT_TRUE(QDir().mkpath(folder));
    // This mounts a small filesystem on the folder, which needs root, so the test is skipped
    // elsewhere.
    SmallFilesystem disk(folder, 256);
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small filesystem here (needs root)";
    const QString file = folder + QStringLiteral("/report.pdf");
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier");
    old.close();
    // The disk is filled only after the earlier file is written, so both downloads below run out
    // of space.
    ASSERT_TRUE(disk.fill());
    // Under and over the size a buffered write keeps back until the end.
    for (const char *path : {"/small.ver", "/long.ex"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(DescargarURL(server.url(QString::fromLatin1(path)), file));
        EXPECT_EQ(readAll(file), "earlier");
    }
}

// A short body must truncate the longer file, not overwrite only its beginning.
TEST_F(DownloadTest, StreamedDownloadEmptiesALongerFileFirst) {
    QFile old(target());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(longBody());
    old.close();
    EXPECT_TRUE(DescargarFichero(server.url(QStringLiteral("/small.ver")), target()));
    EXPECT_EQ(readAll(target()), "// VERSION: 1.2.3.4\r\n");
}

// The single request must carry the User-Agent "agent" and Cache-Control "no-cache".
TEST_F(DownloadTest, StreamedDownloadAsksTheServerForAFreshCopy) {
    ASSERT_TRUE(DescargarFichero(server.url(QStringLiteral("/small.ver")), target()));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const httplib::Headers &headers = requests.front().headers;
    EXPECT_EQ(headers.find("User-Agent")->second, "agent");
    EXPECT_EQ(headers.find("Cache-Control")->second, "no-cache");
}

TEST_F(DownloadTest, NoServerGivesFalseAndAnEmptyStreamedFile) {
    // closedHost names a host with nothing listening, so the connection fails.
    const QString url = QStringLiteral("http://") + testsupport::closedHost() + "/a.ex";
    EXPECT_FALSE(DescargarURL(url, target()));
    EXPECT_FALSE(QFile::exists(target()));
    EXPECT_FALSE(DescargarFichero(url, target()));
    // DescargarFichero creates the file before connecting, so an empty file remains and readAll
    // does not return its missing-file marker.
    EXPECT_EQ(readAll(target()), QByteArray());
}

TEST_F(DownloadTest, FileThatCannotBeCreatedGivesFalse) {
    const QString inMissingFolder = target(QStringLiteral("missing/out.bin"));
    EXPECT_FALSE(DescargarURL(server.url(QStringLiteral("/small.ver")), inMissingFolder));
    EXPECT_FALSE(DescargarFichero(server.url(QStringLiteral("/small.ver")), inMissingFolder));
    // Neither function sends a request when it cannot create the target file.
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(DownloadTest, BoundedDownloadsStopAtTheBound) {
    // Both a Content-Length body and a chunked body must pass at exactly 100000 bytes and fail at
    // 100001.
    constexpr qint64 kBound = 100000;
    const struct {
        const char *name;
        qint64 size;
        bool announced; // a Content-Length, or chunked without one
        bool passes;
    } cases[] = {
        {"exactly the bound", kBound, true, true},
        {"exactly the bound, chunked", kBound, false, true},
        {"one byte more", kBound + 1, true, false},
        {"one byte more, chunked", kBound + 1, false, false},
        {"far more, chunked", 50 * kBound, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server.serveGenerated("/big.ex", c.size, "0123456789", c.announced);
        const QString url = server.url(QStringLiteral("/big.ex"));

        QFile::remove(target());
        EXPECT_EQ(DescargarURL(url, target(), kBound), c.passes);
        // QFileInfo reports size 0 for a file that does not exist, so a refused DescargarURL
        // leaves no file at all.
        EXPECT_EQ(QFileInfo(target()).size(), c.passes ? c.size : 0);
        // Hidden files are counted too, so a leftover temporary file would fail the check.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), c.passes ? 1 : 0)
            << "a refused body leaves no temporary file";

        QFile::remove(target());
        EXPECT_EQ(DescargarFichero(url, target(), kBound), c.passes);
        // A refused streamed download may leave a partial file, but never more than the bound.
        EXPECT_LE(QFileInfo(target()).size(), kBound);
        if (c.passes) {
            EXPECT_EQ(QFileInfo(target()).size(), c.size);
        }
    }
}

TEST_F(DownloadTest, SilentServerEndsWithinTheTimeOut) {
    // The silent server accepts the connection but never answers. Each download must give up in
    // under 10 s.
    testsupport::SilentServer silent;
    const Download downloads[] = {
        [](const QString &url, const QString &file) { return DescargarURL(url, file); },
        [](const QString &url, const QString &file) { return DescargarFichero(url, file); }};
    for (const Download &download : downloads) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(download(silent.url(QStringLiteral("/a.ex")), target()));
        EXPECT_LT(timer.elapsed(), 10000);
    }
}

} // namespace

namespace {

// A download with bounds and a wait function, as the update check makes them.
using BoundedDownload = std::function<bool(const QString &, const QString &, const DownloadBounds &,
                                           const DownloadWait &)>;

TEST_F(DownloadTest, BoundsCutATricklingServerAndTheCallerGetsOnWithItsWaitMeanwhile) {
    // Removing the variable makes the bounds, not the silence timeout, end these downloads.
    qunsetenv("VORTELAN_DOWNLOAD_TIMEOUT"); // not the silence setting: the bounds end them
    // One byte every 0.4 s of the 60,000 it announces: it would take more than six hours.
    server.serveTrickle("/slow.ex", 60000, "abc", 400);
    const struct {
        const char *name;
        DownloadBounds bounds;
        qint64 cutAfterMs;
    } bounds[] = {
        {"total time", {2, 1, 0}, 2000},
        {"lowest speed", {600, 1024, 2}, 2000},
    };
    const struct {
        const char *name;
        BoundedDownload download;
    } downloads[] = {
        {"DescargarURL",
         [](const QString &url, const QString &file, const DownloadBounds &b,
            const DownloadWait &wait) { return DescargarURL(url, file, kNoSizeLimit, b, wait); }},
        {"DescargarFichero",
         [](const QString &url, const QString &file, const DownloadBounds &b,
            const DownloadWait &wait) {
             return DescargarFichero(url, file, kNoSizeLimit, b, wait);
         }},
    };
    for (const auto &b : bounds)
        for (const auto &d : downloads) {
            SCOPED_TRACE(std::string(b.name) + ", " + d.name);
            QElapsedTimer clock;
            clock.start();
            qint64 longestGap = 0;
            qint64 last = 0;
            int waits = 0;
            // Counts the calls and records the longest gap between them, so the caller is shown to
            // keep getting control while the server trickles.
            const auto wait = [&] {
                ++waits;
                longestGap = std::max(longestGap, clock.elapsed() - last);
                last = clock.elapsed();
            };
            EXPECT_FALSE(
                d.download(server.url(QStringLiteral("/slow.ex")), target(), b.bounds, wait));
            // The cut must fall within the window from 100 ms before the bound to 2000 ms after
            // it.
            EXPECT_GE(clock.elapsed(), b.cutAfterMs - 100);
            EXPECT_LT(clock.elapsed(), b.cutAfterMs + 2000);
            EXPECT_GT(waits, 10);
            EXPECT_LT(longestGap, 500) << "ms without a call of the wait function";
        }

    // A wait function changes nothing for a download that completes.
    int waits = 0;
    // Empty bounds with a wait function still give the full body for both functions.
    EXPECT_TRUE(DescargarFichero(server.url(QStringLiteral("/long.ex")), target(), kNoSizeLimit, {},
                                 [&] { ++waits; }));
    EXPECT_EQ(readAll(target()), longBody());
    EXPECT_TRUE(DescargarURL(server.url(QStringLiteral("/small.ver")), target(), kNoSizeLimit, {},
                             [&] { ++waits; }));
    EXPECT_EQ(readAll(target()), QByteArray("// VERSION: 1.2.3.4\r\n"));
}

} // namespace
