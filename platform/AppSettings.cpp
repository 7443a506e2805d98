/*
 * Turns each setting key into its name and value. A fixed table pairs every key with its name and
 * built-in default. value() looks first at an environment variable named by a fixed prefix plus
 * that name, then at a "name=value" line in a configuration file in the program folder, then at
 * the default. An empty result at either of the first two steps falls through to the next step.
 */
#include "platform/AppSettings.h"

#include "platform/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QUrl>

namespace platform {
namespace {

struct Entry {
    AppSettings::Key key;
    const char *name;
    const char *defaultValue;
};

// The map endpoint's default is null here because defaultValue() builds it from the program folder
// instead of reading this table.
constexpr Entry kEntries[] = {
    {AppSettings::Key::UpdateHost, "UPDATE_HOST", "www.vortelan.example"},
    {AppSettings::Key::MakerWeb, "MAKER_WEB", "http://www.vortelan.example"},
    {AppSettings::Key::MakerEmail, "MAKER_EMAIL", "vortelan@vortelan.example"},
    {AppSettings::Key::IbpIndexBase, "IBPINDEX_BASE", "https://www.ibpindex.com/"},
    {AppSettings::Key::IbpIndexTimeout, "IBPINDEX_TIMEOUT", "120"},
    {AppSettings::Key::MapVendorUrl, "MAP_VENDOR_URL", nullptr},
    {AppSettings::Key::MapKey, "MAP_KEY", "qerat"},
    {AppSettings::Key::MapTilesNormal, "MAP_TILES_NORMAL",
     "https://tile.openstreetmap.org/{z}/{x}/{y}.png \u00a9 OpenStreetMap contributors"},
    {AppSettings::Key::MapTilesPhysical, "MAP_TILES_PHYSICAL",
     "https://{s}.tile.opentopomap.org/{z}/{x}/{y}.png Map data: \u00a9 OpenStreetMap "
     "contributors, SRTM | Map style: \u00a9 OpenTopoMap (CC-BY-SA)"},
    {AppSettings::Key::MapTilesSatellite, "MAP_TILES_SATELLITE", ""},
    {AppSettings::Key::MapTilesHybrid, "MAP_TILES_HYBRID", ""},
    {AppSettings::Key::DownloadTimeout, "DOWNLOAD_TIMEOUT", "30"},
};

// Linear search over the table. A key missing from it falls back to the first entry rather than
// failing.
const Entry &entry(AppSettings::Key key) {
    for (const Entry &e : kEntries)
        if (e.key == key)
            return e;
    return kEntries[0];
}

// The file is opened and read again on every call, and a missing or unreadable file gives an empty
// string. The first line whose text before its first '=' equals the name exactly (letter case
// counts) wins.
QString fromConfigFile(const QString &name) {
    QFile file(QFileInfo(programFilePath()).absolutePath() + QStringLiteral("/vortelan.conf"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        const int eq = line.indexOf(QLatin1Char('='));
        // eq > 0 skips lines with no '=' and lines that start with one.
        if (eq > 0 && line.left(eq).trimmed() == name)
            return line.mid(eq + 1).trimmed();
    }
    return {};
}

} // namespace

QString AppSettings::keyName(Key key) {
    return QString::fromLatin1(entry(key).name);
}

QString AppSettings::defaultValue(Key key) {
    if (key == Key::MapVendorUrl) // our own map script, beside the program
        return QUrl::fromLocalFile(QFileInfo(programFilePath()).absolutePath() +
                                   QStringLiteral("/mapapi"))
            .toString(QUrl::FullyEncoded);
    return QString::fromUtf8(entry(key).defaultValue);
}

QString AppSettings::value(Key key) {
    // A variable set to an empty string counts as unset.
    const QByteArray env = qgetenv((QByteArray("VORTELAN_") + entry(key).name).constData());
    if (!env.isEmpty())
        return QString::fromUtf8(env);
    const QString fromFile = fromConfigFile(keyName(key));
    // An empty value in the file also yields the default, so neither source can set a setting to
    // empty.
    return fromFile.isEmpty() ? defaultValue(key) : fromFile;
}

} // namespace platform
