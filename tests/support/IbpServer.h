#pragma once

// A stand-in for the IBPindex service on 127.0.0.1: records what it is sent and answers the
// way each test asks.

#include <httplib.h>

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class IbpServer {
public:
    enum class Mode {
        Reply,    ///< answers the post with replyBody
        Redirect, ///< answers the post with a redirect to a page that gives replyBody
        Error500, ///< answers the post with an HTTP 500
        Silent,   ///< accepts the post and never answers
    };

    struct Part {
        std::string name, filename, contentType, content;
    };
    struct Post {
        std::vector<Part> parts;
        std::string contentType;
    };

    IbpServer() {
        m_server.Post("/prebabel_e.asp", [this](const httplib::Request &req,
                                                httplib::Response &res) { post(req, res); });
        m_server.Get("/resultado.asp", [this](const httplib::Request &req, httplib::Response &res) {
            record(req);
            res.set_content(reply(), "text/html");
        });
        m_server.Get(".*", [this](const httplib::Request &req, httplib::Response &res) {
            record(req);
            res.set_content("<html><body>" + req.path + "</body></html>", "text/html");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~IbpServer() {
        m_release = true;
        m_server.stop();
        m_thread.join();
    }
    IbpServer(const IbpServer &) = delete;
    IbpServer &operator=(const IbpServer &) = delete;

    int port() const { return m_port; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }

    void setMode(Mode mode) { m_mode = mode; }
    void setReply(const QByteArray &body) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reply = body.toStdString();
    }
    /// Answers the next posts only after the given time.
    void setDelay(std::chrono::milliseconds delay) { m_delayMs = int(delay.count()); }
    /// The next post not answered yet from this queue gets this body after this time (in
    /// Reply mode); once the queue is used up, posts get the reply and delay set above.
    void queueAnswer(std::chrono::milliseconds delay, const QByteArray &body) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back({int(delay.count()), body.toStdString()});
    }
    /// Holds every answer until this many posts have arrived; their delays count from then.
    void holdAnswersUntilPosts(int count) { m_holdUntilPosts = count; }
    /// Lets every silent answer go.
    void release() { m_release = true; }

    std::vector<Post> posts() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_posts;
    }
    /// Paths with queries of every GET, in order.
    std::vector<std::string> gets() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_gets;
    }

private:
    std::string reply() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_reply;
    }

    void record(const httplib::Request &req) {
        std::string target = req.path;
        std::string separator = "?";
        for (const auto &[key, value] : req.params) {
            target += separator + key + "=" + value;
            separator = "&";
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_gets.push_back(target);
    }

    void post(const httplib::Request &req, httplib::Response &res) {
        Post received;
        received.contentType = req.get_header_value("Content-Type");
        for (const auto &[key, file] : req.files)
            received.parts.push_back({file.name, file.filename, file.content_type, file.content});
        Answer answer{m_delayMs, reply()};
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_posts.push_back(received);
            if (!m_queue.empty()) {
                answer = m_queue.front();
                m_queue.erase(m_queue.begin());
            }
        }
        while (!m_release && int(posts().size()) < m_holdUntilPosts)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(answer.delayMs);
        while (!m_release && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        switch (m_mode.load()) {
        case Mode::Reply:
            res.set_content(answer.body, "text/html");
            break;
        case Mode::Redirect:
            res.set_redirect("/resultado.asp");
            break;
        case Mode::Error500:
            res.status = 500;
            res.set_content("<html>Internal error</html>", "text/html");
            break;
        case Mode::Silent:
            while (!m_release)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            break;
        }
    }

    struct Answer {
        int delayMs;
        std::string body;
    };

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::atomic<Mode> m_mode{Mode::Reply};
    std::atomic<int> m_delayMs{0};
    std::atomic<int> m_holdUntilPosts{0};
    std::atomic<bool> m_release{false};
    mutable std::mutex m_mutex;
    std::string m_reply;
    std::vector<Answer> m_queue;
    std::vector<Post> m_posts;
    std::vector<std::string> m_gets;
};

} // namespace testsupport
