/*
 * Checks the map tile settings in two steps. mapTileSources builds one TileSource per map type
 * from environment settings, which are set through ScopedEnv. MapRemoteAddresses is built from
 * such sources plus an endpoint address, and its accepts() decides which addresses the map page
 * may open. The second test runs a table of endpoint, address and expected answer, building a
 * fresh MapRemoteAddresses for each row.
 */
#include "ScopedEnv.h"
#include "services/MapTileSources.h"

#include <gtest/gtest.h>

namespace {

using services::MapRemoteAddresses;
using services::TileSource;

TEST(MapTileSources, SettingsGiveEachTypeItsAddressAndAttribution) {
    // The value is trimmed and then split at its first blank. The url ends at '.png', and the
    // rest, ' (c) Someone else', keeps the one blank left after the split, while the trailing
    // blank is dropped.
    testsupport::ScopedEnv normal{"VORTELAN_MAP_TILES_NORMAL",
                                  " http://127.0.0.1:8/{z}/{x}/{y}.png  (c) Someone else "};
    // With no blank in the value, the whole value is the url and the attribution stays empty.
    testsupport::ScopedEnv satellite{"VORTELAN_MAP_TILES_SATELLITE", "http://127.0.0.1:8/s.png"};
    const std::vector<TileSource> sources = services::mapTileSources();
    // The order is fixed: normal, physical, satellite at index 2, then hybrid. Satellite's type
    // name is not checked here.
    ASSERT_EQ(sources.size(), 4u);
    EXPECT_EQ(sources[0].type, QStringLiteral("normal"));
    EXPECT_EQ(sources[0].url, QStringLiteral("http://127.0.0.1:8/{z}/{x}/{y}.png"));
    EXPECT_EQ(sources[0].attribution, QStringLiteral(" (c) Someone else"));
    EXPECT_EQ(sources[1].type, QStringLiteral("physical"));
    EXPECT_EQ(sources[2].url, QStringLiteral("http://127.0.0.1:8/s.png"));
    EXPECT_EQ(sources[2].attribution, QString());
    EXPECT_EQ(sources[3].type, QStringLiteral("hybrid"));
}

TEST(MapTileSources, OnlyTilesOfTheSourcesAndFilesBelowARemoteEndpointAreOpen) {
    const std::vector<TileSource> sources = {
        {QStringLiteral("normal"), QStringLiteral("https://Tiles.Example:443/{z}/{x}/{y}.png"), {}},
        {QStringLiteral("physical"),
         QStringLiteral("http://{s}.topo.example/t/{z}/{x}/{y}.png"),
         {}},
        {QStringLiteral("satellite"), QStringLiteral("file:///tmp/{z}/{x}/{y}.png"), {}},
        {QStringLiteral("hybrid"), QString(), {}},
    };
    // An empty endpoint opens only tiles. A non-empty endpoint also opens addresses whose path
    // lies below it, so '/vendor' takes '/vendor/leaflet/...' but not '/vendorx/...'. Host letter
    // case and an explicit port 443 on https do not matter.
    const struct {
        const char *endpoint, *address;
        bool open;
    } cases[] = {
        {"", "https://tiles.example/12/2010/1530.png", true},
        {"", "https://tiles.example:443/0/0/0.png", true},
        {"", "http://tiles.example/12/2010/1530.png", false},    // another scheme
        {"", "https://tiles.example/12/2010/1530.png?x", false}, // more than a tile
        {"", "https://tiles.example/12/2010/a.png", false},
        {"", "https://tiles.example/12/2010/15/30.png", false},
        {"", "https://tiles.example.evil/12/2010/1530.png", false},
        {"", "https://user@tiles.example/12/2010/1530.png", false},
        {"", "http://b.topo.example/t/3/4/5.png", true},
        {"", "http://d.topo.example/t/3/4/5.png", false}, // only the subdomains a, b and c
        {"", "http://topo.example/t/3/4/5.png", false},
        {"", "http://127.0.0.1:9/anything", false},
        {"http://127.0.0.1:9/vendor/", "http://127.0.0.1:9/vendor/maps?file=api", true},
        {"http://127.0.0.1:9/vendor", "http://127.0.0.1:9/vendor/leaflet/leaflet.js", true},
        {"http://127.0.0.1:9/vendor", "http://127.0.0.1:9/vendorx/leaflet.js", false},
        {"http://127.0.0.1:9/vendor", "http://127.0.0.1:9/other.js", false},
        {"file:///opt/vortelan/mapapi", "file:///opt/vortelan/mapapi/maps", false}, // not remote
    };
    for (const auto &c : cases) {
        // A new object per case, since the endpoint differs from row to row.
        const MapRemoteAddresses open(sources, QString::fromLatin1(c.endpoint));
        EXPECT_EQ(open.accepts(QUrl(QString::fromLatin1(c.address))), c.open)
            << c.endpoint << " " << c.address;
    }
}

} // namespace
