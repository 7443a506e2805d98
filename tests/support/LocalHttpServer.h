#pragma once

// HTTP servers on 127.0.0.1 for the download tests: one that answers from a table of paths,
// one that takes connections and never answers, and a port where nothing listens.

#include <QByteArray>
#include <QString>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

/// Serves fixed answers on a free port of 127.0.0.1 from a thread of its own; records every
/// request it receives.
class LocalHttpServer {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        std::string location;      ///< for a redirect
        qint64 generatedSize = -1; ///< a body made on the fly of this size, `body` its pattern
        bool announceLength = true;
        std::string contentType = "application/octet-stream";
        int trickleMs = 0; ///< with a generated body: one byte, then this pause, and so on
    };
    /// Answers a path that has no fixed answer; false leaves it to the 404.
    using Answerer = std::function<bool(const std::string &path, Answer &answer)>;
    struct Request {
        std::string path;
        httplib::Headers headers;
    };

    /// `keepAliveSeconds`: how long an idle connection is kept open (the server watches each
    /// such connection meanwhile, at a cost of the process's CPU time); -1 keeps the default.
    explicit LocalHttpServer(int keepAliveSeconds = -1) {
        if (keepAliveSeconds >= 0)
            m_server.set_keep_alive_timeout(keepAliveSeconds);
        m_server.Get(".*", [this](const httplib::Request &request, httplib::Response &response) {
            answer(request, response);
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        for (int i = 0; i < 500 && !m_server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~LocalHttpServer() {
        *m_stopping = true;
        m_server.stop();
        m_thread.join();
    }
    LocalHttpServer(const LocalHttpServer &) = delete;
    LocalHttpServer &operator=(const LocalHttpServer &) = delete;

    void serve(const std::string &path, QByteArray body, int status = 200) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers[path] = Answer{status, std::move(body), {}};
    }
    /// Answers with `size` bytes of `pattern` repeated, made as they are sent (none of it is
    /// kept): with a Content-Length, or chunked and without one.
    void serveGenerated(const std::string &path, qint64 size, QByteArray pattern,
                        bool announceLength = true) {
        std::lock_guard<std::mutex> lock(m_mutex);
        Answer answer{200, std::move(pattern), {}, size, announceLength};
        m_answers[path] = std::move(answer);
    }
    /// Announces `size` bytes of `pattern` repeated and sends them one at a time, pausing
    /// `pauseMs` after each: a server that trickles.
    void serveTrickle(const std::string &path, qint64 size, QByteArray pattern, int pauseMs) {
        std::lock_guard<std::mutex> lock(m_mutex);
        Answer answer{200, std::move(pattern), {}, size, true};
        answer.trickleMs = pauseMs;
        m_answers[path] = std::move(answer);
    }
    void serveOthers(Answerer answerer) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_others = std::move(answerer);
    }
    void redirect(const std::string &path, const std::string &target) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_answers[path] = Answer{302, {}, target};
    }

    /// "127.0.0.1:PORT", a host as the update site setting takes it.
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QString url(const QString &path) const { return QStringLiteral("http://") + host() + path; }
    std::vector<Request> requests() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    std::vector<std::string> paths() const {
        std::vector<std::string> result;
        for (const Request &r : requests())
            result.push_back(r.path);
        return result;
    }

private:
    void answer(const httplib::Request &request, httplib::Response &response) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back({request.path, request.headers});
        const auto found = m_answers.find(request.path);
        Answer other;
        if (found == m_answers.end() && !(m_others && m_others(request.path, other))) {
            response.status = 404;
            response.set_content("<html><body>Not Found</body></html>", "text/html");
            return;
        }
        const Answer &given = found == m_answers.end() ? other : found->second;
        response.status = given.status;
        if (given.generatedSize >= 0 && given.trickleMs > 0) {
            trickle(given, response, m_stopping);
            return;
        }
        if (given.generatedSize >= 0) {
            generate(given, response);
            return;
        }
        if (!given.location.empty())
            response.set_header("Location", given.location);
        response.set_content(std::string(given.body.constData(), size_t(given.body.size())),
                             given.contentType);
    }

    static void trickle(const Answer &answer, httplib::Response &response,
                        std::shared_ptr<std::atomic<bool>> stopping) {
        const std::string pattern = answer.body.toStdString();
        const int pause = answer.trickleMs;
        response.set_content_provider(
            size_t(answer.generatedSize), "application/octet-stream",
            [pattern, pause, stopping](size_t offset, size_t, httplib::DataSink &sink) {
                if (!sink.write(&pattern[offset % pattern.size()], 1))
                    return false;
                const auto until =
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(pause);
                while (std::chrono::steady_clock::now() < until)
                    if (*stopping)
                        return false;
                    else
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                return true;
            });
    }

    static void generate(const Answer &answer, httplib::Response &response) {
        // One block of whole patterns, sent again and again: every piece starts a pattern.
        auto block = std::make_shared<std::string>();
        const std::string pattern = answer.body.toStdString();
        while (block->size() < 65536)
            *block += pattern;
        const auto size = size_t(answer.generatedSize);
        const auto piece = [block, size](size_t offset, size_t wanted, httplib::DataSink &sink) {
            const size_t length = std::min({wanted, block->size(), size - offset});
            return sink.write(block->data(), length);
        };
        if (answer.announceLength) {
            response.set_content_provider(size, "application/octet-stream", piece);
            return;
        }
        response.set_chunked_content_provider(
            "application/octet-stream", [piece, size](size_t offset, httplib::DataSink &sink) {
                if (offset >= size) {
                    sink.done();
                    return true;
                }
                return piece(offset, size - offset, sink);
            });
    }

    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::map<std::string, Answer> m_answers;
    Answerer m_others;
    std::vector<Request> m_requests;
    std::shared_ptr<std::atomic<bool>> m_stopping = std::make_shared<std::atomic<bool>>(false);
};

/// A socket on 127.0.0.1 that listens but never accepts: the connection is made by the
/// kernel, and then no byte ever comes back.
class SilentServer {
public:
    SilentServer() {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_socket, 8);
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer() { ::close(m_socket); }
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QString url(const QString &path) const { return QStringLiteral("http://") + host() + path; }

private:
    int m_socket = -1;
    int m_port = 0;
};

/// A port of 127.0.0.1 where nothing listens (it was free a moment ago).
inline QString closedHost() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(s);
    return QStringLiteral("127.0.0.1:%1").arg(ntohs(address.sin_port));
}

} // namespace testsupport
