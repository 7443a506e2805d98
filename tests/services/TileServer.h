#pragma once

// A map tile server on 127.0.0.1: every map type's tiles are pictures of one colour that a
// test can find on screen, served up to the type's last zoom level like a real source.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class TileServer {
public:
    struct Layer {
        std::string type; ///< the first path element: /<type>/{z}/{x}/{y}.png
        QColor colour;
        int lastZoom; ///< deeper tiles answer 404
    };

    explicit TileServer(const std::vector<Layer> &layers) {
        for (const Layer &layer : layers)
            m_layers[layer.type] = {layer.lastZoom, tilePicture(layer.colour)};
        m_server.Get(".*", [this](const httplib::Request &request, httplib::Response &response) {
            answer(request, response);
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        for (int i = 0; i < 500 && !m_server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ~TileServer() {
        m_server.stop();
        m_thread.join();
    }
    TileServer(const TileServer &) = delete;
    TileServer &operator=(const TileServer &) = delete;

    /// The tile address template of one type, as the tile settings take it.
    QByteArray tiles(const char *type) const {
        return QStringLiteral("http://127.0.0.1:%1/%2/{z}/{x}/{y}.png")
            .arg(m_port)
            .arg(QLatin1String(type))
            .toUtf8();
    }
    QString address(const char *path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QLatin1String(path));
    }
    std::vector<std::string> paths() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_paths;
    }
    /// How many requests asked for a path that begins with `prefix`.
    int count(const std::string &prefix) const {
        int n = 0;
        for (const std::string &path : paths())
            n += path.rfind(prefix, 0) == 0;
        return n;
    }

    /// A tile: the colour with a thin darker edge, so that the grid shows on screen.
    static QByteArray tilePicture(const QColor &colour) {
        QImage tile(256, 256, QImage::Format_RGB32);
        tile.fill(colour.darker(140));
        QPainter(&tile).fillRect(2, 2, 252, 252, colour);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        tile.save(&buffer, "PNG");
        return png;
    }

private:
    struct Served {
        int lastZoom;
        QByteArray png;
    };

    void answer(const httplib::Request &request, httplib::Response &response) {
        static const std::regex tile("^/([a-z]+)/([0-9]+)/[0-9]+/[0-9]+\\.png$");
        std::lock_guard<std::mutex> lock(m_mutex);
        m_paths.push_back(request.path);
        std::smatch match;
        if (!std::regex_match(request.path, match, tile)) {
            response.status = 404;
            return;
        }
        const auto layer = m_layers.find(match[1].str());
        if (layer == m_layers.end() || std::stoi(match[2].str()) > layer->second.lastZoom) {
            response.status = 404;
            return;
        }
        const QByteArray &png = layer->second.png;
        response.set_content(std::string(png.constData(), size_t(png.size())), "image/png");
    }

    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
    std::map<std::string, Served> m_layers;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_paths;
};

} // namespace testsupport
