/*
 * Drives TWebThread, which uploads a GPX track as a multipart form to the base in
 * VORTELAN_IBPINDEX_BASE, keeps the reply and its links, and writes it to cache/ibp.html. The
 * program file is redirected into a temporary folder in SetUp, and the base is pointed at a local
 * IbpServer before any worker starts. A raw socket capture is used where the exact bytes matter.
 * The tests cover the posted form, redirects, failures, missing files, interruption and two
 * concurrent workers. The last test checks how the base and time-outs are read from the
 * environment.
 */
#include "services/WebThread.h"

#include "Golden.h"
#include "IbpServer.h"
#include "LocalHttpServer.h"
#include "QtPrinters.h"
#include "ScopedEnv.h"
#include "platform/ProgramFolder.h"
#include "platform/TextFile.h"
#include "services/IbpSettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using testsupport::IbpServer;
using testsupport::readBytes;
using testsupport::writeBytes;
using namespace std::chrono_literals;

namespace {

using testsupport::ScopedEnv;

// Polls every 5 ms; gives up with false after 10 seconds so a stuck condition fails the test
// rather than hanging it.
template <class Predicate> bool waitFor(Predicate done) {
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

/// Takes one request on a loopback port, keeps its bytes as they came over the wire and
/// answers with a fixed page.
class RawCapture {
public:
    // Binds port 0 on loopback so the system picks a free port, read back with getsockname; the
    // serving thread starts last, once m_port is set.
    RawCapture() : m_socket(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), size);
        ::listen(m_socket, 1);
        ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &size);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serveOne(); });
    }
    // Shutting the listening socket down first makes a thread still blocked in accept() return, so
    // the join completes even if no client came.
    ~RawCapture() {
        ::shutdown(m_socket, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_socket);
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }
    /// Waits until the request has been answered.
    void finish() { m_thread.join(); }
    /// The request's headers and body, once finished.
    QByteArray headers, body;

private:
    // Reads until the blank line ending the headers, then until Content-Length body bytes follow
    // it; a closed or failed recv stops early. Example: "...\r\n\r\nabc" with Content-Length: 3
    // stops once the buffer holds end + 4 + 3 bytes.
    void serveOne() {
        const int peer = ::accept(m_socket, nullptr, nullptr);
        if (peer < 0)
            return;
        QByteArray data;
        char buffer[4096];
        qsizetype end = -1;
        qsizetype length = 0;
        for (;;) {
            // The header end is searched after each read until found, then kept; headers keep the
            // CR LF of the last header line but not the blank line.
            if (end < 0 && (end = data.indexOf("\r\n\r\n")) >= 0) {
                headers = data.left(end + 2);
                const QByteArray lower = headers.toLower();
                const qsizetype at = lower.indexOf("content-length:");
                // 15 is the length of "content-length:"; the value runs to the next CR and is
                // trimmed, and no such header means no body.
                length = at < 0 ? 0
                                : lower.mid(at + 15, lower.indexOf('\r', at) - at - 15)
                                      .trimmed()
                                      .toLongLong();
            }
            if (end >= 0 && data.size() >= end + 4 + length)
                break;
            const ssize_t got = ::recv(peer, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            data.append(buffer, got);
        }
        body = data.mid(end + 4, length);
        const QByteArray answer =
            "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
        ::send(peer, answer.constData(), size_t(answer.size()), 0);
        ::close(peer);
    }

    int m_socket;
    int m_port = 0;
    std::thread m_thread;
};

class WebThreadTest : public ::testing::Test {
protected:
    // The program file is placed inside the temporary folder so the worker's cache/ibp.html lands
    // there; the cache folder must exist first. The track is copied under a name with blanks to
    // check it is posted as is.
    void SetUp() override {
        ASSERT_TRUE(QDir(m_folder.path()).mkpath(QStringLiteral("cache")));
        platform::setProgramFileOverride(m_folder.filePath(QStringLiteral("Vortelan")));
        pointAt(m_server.base());
        m_server.setReply(fixture());
        m_track = m_folder.filePath(QStringLiteral("ruta de prueba.gpx"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/ruta.gpx"), m_track));
    }
    // Clears the override so later tests see the real program file.
    void TearDown() override { platform::setProgramFileOverride(QString()); }

    // The old ScopedEnv is destroyed first so its restore runs before the new value is set;
    // assigning directly would restore the old value after the new one and undo it.
    void pointAt(const QString &base) {
        m_base.reset();
        m_base = std::make_unique<ScopedEnv>("VORTELAN_IBPINDEX_BASE", base.toUtf8());
    }
    static QByteArray fixture() {
        return readBytes(QStringLiteral(TEST_DATA_DIR "/ibp_reply.html"));
    }
    QString ibpHtml() const { return m_folder.filePath(QStringLiteral("cache/ibp.html")); }

    // Short time-outs, 1 s to connect and 2 s in all, keep the failure cases quick.
    std::unique_ptr<TWebThread> startWorker(const QString &file) {
        auto worker = std::make_unique<TWebThread>(file, nullptr);
        worker->setTimeouts({1000ms, 2000ms});
        worker->start();
        return worker;
    }
    std::unique_ptr<TWebThread> runWorker(const QString &file) {
        auto worker = startWorker(file);
        // A hang is recorded as a failure, but the worker is still returned so the test can
        // inspect it.
        EXPECT_TRUE(worker->wait(10000)) << "the worker did not end";
        return worker;
    }

    std::unique_ptr<ScopedEnv> m_base;
    QTemporaryDir m_folder;
    IbpServer m_server;
    QString m_track;
};

TEST_F(WebThreadTest, PostsTheTrackAsOneFilePartAndKeepsTheReply) {
    // Blanks and control characters around the name do not count.
    const auto worker = runWorker(QStringLiteral(" \t") + m_track + QStringLiteral("\r\n"));

    const auto posts = m_server.posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].contentType.rfind("multipart/form-data; boundary=", 0), 0u)
        << posts[0].contentType;
    ASSERT_EQ(posts[0].parts.size(), 1u);
    const IbpServer::Part &part = posts[0].parts[0];
    EXPECT_EQ(part.name, "fichero");
    EXPECT_EQ(part.filename, "ruta de prueba.gpx");
    EXPECT_EQ(part.contentType, "file");
    EXPECT_EQ(QByteArray::fromStdString(part.content), readBytes(m_track));

    const QString base = m_server.base();
    // The links must be absolute against the server base, and the reply kept in Response must have
    // its relative "../" references rewritten, as the stylesheet link shows.
    EXPECT_EQ(worker->UrlPDF(), base + QStringLiteral("analizado_pdf.asp?id=7"));
    EXPECT_EQ(worker->URLNavigate(), base + QStringLiteral("analizado_ifr.asp?id=7&amp;lang=es"));
    EXPECT_TRUE(worker->Response().contains("href=\"" + base.toUtf8() + "iestilos.css\""));
    EXPECT_FALSE(worker->Response().contains("../"));
    // "ibp.html" is the reply as received, every line ended by CR LF.
    EXPECT_EQ(readBytes(ibpHtml()), fixture() + "\r\n");
    EXPECT_TRUE(worker->errorText().isEmpty());
}

// RawCapture sees the request before any server parsing, so the form is compared byte for byte:
// the boundary is taken from the Content-Type header, and the body must be one part, the track
// bytes, then the closing boundary with its trailing --.
TEST_F(WebThreadTest, OnTheWireTheFormHoldsOneBinaryFilePart) {
    RawCapture server;
    pointAt(server.base());
    runWorker(m_track);
    // Joins the capture thread so headers and body are complete before they are read.
    server.finish();
    EXPECT_TRUE(server.headers.startsWith("POST /prebabel_e.asp HTTP/1.1\r\n"));
    const QByteArray type = "Content-Type: multipart/form-data; boundary=";
    const qsizetype at = server.headers.indexOf(type);
    ASSERT_GE(at, 0) << server.headers.toStdString();
    const QByteArray boundary =
        "--" +
        server.headers.mid(at + type.size(), server.headers.indexOf('\r', at) - at - type.size());
    const QByteArray expected = boundary +
                                "\r\nContent-Disposition: form-data; name=\"fichero\"; "
                                "filename=\"ruta de prueba.gpx\"\r\n"
                                "Content-Type: file\r\n"
                                "Content-Transfer-Encoding: binary\r\n\r\n" +
                                readBytes(m_track) + "\r\n" + boundary + "--\r\n";
    EXPECT_EQ(server.body, expected);
}

TEST_F(WebThreadTest, FollowsARedirectOfThePost) {
    m_server.setMode(IbpServer::Mode::Redirect);
    const auto worker = runWorker(m_track);
    EXPECT_EQ(m_server.posts().size(), 1u);
    // After the redirect exactly one GET must follow, and the links and ibp.html come from that
    // second reply.
    EXPECT_EQ(m_server.gets(), std::vector<std::string>{"/resultado.asp"});
    EXPECT_EQ(worker->UrlPDF(), m_server.base() + QStringLiteral("analizado_pdf.asp?id=7"));
    EXPECT_EQ(readBytes(ibpHtml()), fixture() + "\r\n");
}

// Each failure must leave both links empty and set errorText. A reply without links is the one
// case kept in Response and written to ibp.html, yet it reports no error. The other cases must
// leave the old ibp.html untouched.
TEST_F(WebThreadTest, FailuresLeaveEverythingEmpty) {
    const QString closed = QStringLiteral("http://") + testsupport::closedHost() + "/";
    enum Server { Refused, Error500, Silent, NoLinks, Huge };
    const struct {
        const char *what;
        Server server;
        QByteArray ibpHtml; ///< what "ibp.html" holds afterwards; it held "old" before
        QByteArray response;
    } cases[] = {
        {"connection refused", Refused, "old", ""},
        {"HTTP 500", Error500, "old", ""},
        {"a server that never answers", Silent, "old", ""},
        {"a reply without links", NoLinks, "<p>busy</p>\r\n", "<p>busy</p>"},
        {"a reply over 16 MiB", Huge, "old", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Reset to "old" before each case so an untouched file can be told from a rewritten one.
        ASSERT_TRUE(writeBytes(ibpHtml(), "old"));
        m_server.setMode(c.server == Error500 ? IbpServer::Mode::Error500
                         : c.server == Silent ? IbpServer::Mode::Silent
                                              : IbpServer::Mode::Reply);
        m_server.setReply(c.server == NoLinks ? QByteArray("<p>busy</p>")
                          : c.server == Huge  ? QByteArray(16 * 1024 * 1024 + 1, 'x')
                                              : fixture());
        pointAt(c.server == Refused ? closed : m_server.base());
        QElapsedTimer clock;
        clock.start();
        const auto worker = runWorker(m_track);
        // With the 2 s total time-out from runWorker, even the silent server must end the worker
        // well under 5 s.
        EXPECT_LT(clock.elapsed(), 5000) << "the total time-out holds";
        EXPECT_TRUE(worker->UrlPDF().isEmpty());
        EXPECT_TRUE(worker->URLNavigate().isEmpty());
        EXPECT_EQ(worker->Response(), c.response);
        EXPECT_EQ(readBytes(ibpHtml()), c.ibpHtml);
        EXPECT_EQ(worker->errorText().isEmpty(), c.server == NoLinks)
            << worker->errorText().toStdString();
    }
    m_server.release();
}

TEST_F(WebThreadTest, NoFileNoPost) {
    const QString deleted = m_folder.filePath(QStringLiteral("borrada.gpx"));
    // A null name, only blanks, a path that does not exist and a folder all mean no upload:
    // nothing is posted and ibp.html is truncated to empty rather than left as "old".
    const QString cases[] = {QString(), QStringLiteral("  \t "), deleted, m_folder.path()};
    for (const QString &name : cases) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(writeBytes(ibpHtml(), "old"));
        const auto worker = runWorker(name);
        EXPECT_TRUE(worker->UrlPDF().isEmpty());
        EXPECT_TRUE(worker->URLNavigate().isEmpty());
        EXPECT_TRUE(worker->Response().isEmpty());
        EXPECT_TRUE(QFileInfo::exists(ibpHtml()));
        EXPECT_EQ(readBytes(ibpHtml()), QByteArray()) << "written empty";
    }
    EXPECT_TRUE(m_server.posts().empty());
}

TEST_F(WebThreadTest, AStoppedRequestEndsAtOnce) {
    m_server.setMode(IbpServer::Mode::Silent);
    auto worker = std::make_unique<TWebThread>(m_track, nullptr); // the 120 s default
    worker->start();
    // Waiting for the POST to reach the server makes the interruption hit a request in flight;
    // with the long default only the stop can end it in time.
    ASSERT_TRUE(waitFor([&] { return !m_server.posts().empty(); }));
    QElapsedTimer clock;
    clock.start();
    worker->requestInterruption();
    EXPECT_TRUE(worker->wait(3000));
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(worker->URLNavigate().isEmpty());
    // Destroying a worker that still runs stops it as well.
    auto second = std::make_unique<TWebThread>(m_track, nullptr);
    second->start();
    // Two posts now: the first worker's and this one's.
    ASSERT_TRUE(waitFor([&] { return m_server.posts().size() == 2; }));
    clock.restart();
    // Destroying the worker while its request hangs must return within 3 s.
    second.reset();
    EXPECT_LT(clock.elapsed(), 3000);
    m_server.release();
}

TEST_F(WebThreadTest, TwoWorkersAtOnce) {
    // A 300 ms server delay makes the two requests overlap; each worker must get its own links,
    // and ibp.html must end as one whole copy of the reply.
    m_server.setDelay(300ms);
    auto first = startWorker(m_track);
    auto second = startWorker(m_track);
    ASSERT_TRUE(first->wait(10000));
    ASSERT_TRUE(second->wait(10000));
    EXPECT_EQ(m_server.posts().size(), 2u);
    for (const TWebThread *worker : {first.get(), second.get()})
        EXPECT_EQ(worker->UrlPDF(), m_server.base() + QStringLiteral("analizado_pdf.asp?id=7"));
    // Each write replaces the file whole.
    EXPECT_EQ(readBytes(ibpHtml()), fixture() + "\r\n");
}

} // namespace

namespace {

// An empty base counts as unset and gives the default, and a set base gains a trailing slash. The
// time-out setting is in seconds and may be fractional: "1.5" gives 1500 ms for both values, so
// connect never exceeds total; "30" gives 30000 ms total with the 15000 ms connect default; empty,
// non-numeric or negative settings keep 15000/120000.
TEST(IbpSettings, BaseEndsInASlashAndTimeOutsAreBounded) {
    {
        const ScopedEnv unset("VORTELAN_IBPINDEX_BASE", ""); // empty counts as not set
        EXPECT_EQ(ibpIndexBase(), QStringLiteral("https://www.ibpindex.com/"));
    }
    {
        const ScopedEnv base("VORTELAN_IBPINDEX_BASE", "http://127.0.0.1:9");
        EXPECT_EQ(ibpIndexBase(), QStringLiteral("http://127.0.0.1:9/"));
    }

    const struct {
        const char *setting;
        std::chrono::milliseconds connect, total;
    } cases[] = {
        {"", 15000ms, 120000ms},    {"1.5", 1500ms, 1500ms},   {"30", 15000ms, 30000ms},
        {"abc", 15000ms, 120000ms}, {"-3", 15000ms, 120000ms},
    };
    for (const auto &c : cases) {
        const ScopedEnv timeout("VORTELAN_IBPINDEX_TIMEOUT", c.setting);
        const platform::HttpTimeouts timeouts = ibpIndexTimeouts();
        EXPECT_EQ(timeouts.connect, c.connect) << c.setting;
        EXPECT_EQ(timeouts.total, c.total) << c.setting;
    }
}

} // namespace
