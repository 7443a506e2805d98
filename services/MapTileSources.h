#pragma once

#include <QRegularExpression>
#include <QString>
#include <QUrl>

#include <vector>

namespace services {

/// One map type's tiles as the settings give them: a tile address template with {z}, {x} and
/// {y} (and optionally {s}, a subdomain letter "a", "b" or "c"), a blank, the attribution.
struct TileSource {
    QString type; ///< "normal", "physical", "satellite" or "hybrid"
    QString url;  ///< empty: the type has no tiles and is not offered
    QString attribution;
};

/// The four map types' tile sources from the settings, in the order above.
std::vector<TileSource> mapTileSources();

/// The remote addresses the map page may load: the tiles of its sources (whole numbers for
/// {z}, {x} and {y}, one letter of "abc" for {s}), and, when the map script's endpoint is an
/// http or https address, the files below it.
class MapRemoteAddresses {
public:
    MapRemoteAddresses(const std::vector<TileSource> &sources, const QString &endpoint);
    /// From the settings in force.
    static MapRemoteAddresses fromSettings();

    bool accepts(const QUrl &address) const;

private:
    std::vector<QRegularExpression> m_tilePatterns; // over the encoded address
    QString m_endpoint;                             // encoded, ending in "/"; empty when local
};

} // namespace services
