#pragma once

#include <QString>

namespace platform {

/// Settings of the implementation that the program does not store in its settings file:
/// addresses of the outside services, the maker's contact and the downloads' time-out. Each has a
/// built-in default and can be overridden without rebuilding by the environment variable
/// VORTELAN_<KEY> (for instance VORTELAN_UPDATE_HOST), or by a line KEY=value in "vortelan.conf" in
/// the program folder. Tests point every address at a server on 127.0.0.1 this way.
class AppSettings {
public:
    enum class Key {
        UpdateHost,      ///< host (and optional port) of the update site
        MakerWeb,        ///< the maker's web address, also the base of the help page
        MakerEmail,      ///< contact address shown to translators
        IbpIndexBase,    ///< root address of the IBPindex service, ending in "/"
        IbpIndexTimeout, ///< seconds an IBPindex request may take in all
        MapVendorUrl,    ///< endpoint of the map script: the page loads <endpoint>/maps?...;
                         ///< by default the "mapapi" folder beside the program (a file address)
        MapKey,          ///< the map vendor key ("qerat")
        // Tile sources of the map script's four map types: a tile address template
        // ({z}/{x}/{y}, optional {s}), then a blank and the attribution text. Empty: the
        // type is not offered.
        MapTilesNormal,
        MapTilesPhysical,
        MapTilesSatellite,
        MapTilesHybrid,
        DownloadTimeout, ///< seconds of silence after which a download gives up
    };

    /// The value in force: environment, then the program folder's file, then the default.
    static QString value(Key key);
    /// Built-in default; the map endpoint's depends on the program folder.
    static QString defaultValue(Key key);
    static QString keyName(Key key);
};

} // namespace platform
