#pragma once

// A map tile server on 127.0.0.1: every map type's tiles are pictures of one colour that a
// test can find on screen, served up to the type's last zoom level like a real source.

#include "LocalHttpServer.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include <map>
#include <regex>
#include <string>
#include <vector>

namespace testsupport {

class TileServer {
public:
    struct Layer {
        std::string type; ///< the first path element: /<type>/{z}/{x}/{y}.png
        QColor colour;
        int lastZoom; ///< deeper tiles answer 404
    };

    /// `keepAliveSeconds` as LocalHttpServer takes it.
    explicit TileServer(const std::vector<Layer> &layers, int keepAliveSeconds = -1)
        : m_http(keepAliveSeconds) {
        for (const Layer &layer : layers)
            m_layers[layer.type] = {layer.lastZoom, tilePicture(layer.colour)};
        m_http.serveOthers([this](const std::string &path, LocalHttpServer::Answer &answer) {
            return tile(path, answer);
        });
    }

    /// The tile address template of one type, as the tile settings take it.
    QByteArray tiles(const char *type) const {
        return m_http.url(QStringLiteral("/%1/{z}/{x}/{y}.png").arg(QLatin1String(type))).toUtf8();
    }
    QString address(const char *path) const { return m_http.url(QLatin1String(path)); }
    /// How many requests asked for a path that begins with `prefix`.
    int count(const std::string &prefix) const {
        int n = 0;
        for (const std::string &path : m_http.paths())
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

    // Runs on the server's thread; the layers do not change once it runs.
    bool tile(const std::string &path, LocalHttpServer::Answer &answer) const {
        static const std::regex address("^/([a-z]+)/([0-9]+)/[0-9]+/[0-9]+\\.png$");
        std::smatch match;
        if (!std::regex_match(path, match, address))
            return false;
        const auto layer = m_layers.find(match[1].str());
        if (layer == m_layers.end() || std::stoi(match[2].str()) > layer->second.lastZoom)
            return false;
        answer.body = layer->second.png;
        answer.contentType = "image/png";
        return true;
    }

    std::map<std::string, Served> m_layers;
    LocalHttpServer m_http; // last: it stops before the layers go
};

} // namespace testsupport
