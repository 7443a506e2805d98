/*
 * Turns the map settings into the set of remote addresses the map page may load. readSource splits
 * each tile setting into a template and an attribution, and tilePattern turns a template into an
 * anchored regular expression over the encoded address. The constructor keeps those patterns and
 * the endpoint folder in canonical form. accepts puts the asked address through the same canonical
 * form before comparing, so both sides meet in one encoding.
 */
#include "services/MapTileSources.h"

#include "platform/AppSettings.h"

#include <QRegularExpression>

namespace services {
namespace {

using platform::AppSettings;

TileSource readSource(const char *type, AppSettings::Key key) {
    const QString value = AppSettings::value(key).trimmed();
    const qsizetype blank = value.indexOf(QLatin1Char(' '));
    return {QString::fromLatin1(type), blank < 0 ? value : value.left(blank),
            blank < 0 ? QString() : value.mid(blank + 1)};
}

bool isWebAddress(const QUrl &url) {
    return url.isValid() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           !url.host().isEmpty();
}

/// The address as the browser asks for it: encoded, the host in lower case, no default port.
QString canonical(QUrl url) {
    if ((url.scheme() == QLatin1String("http") && url.port() == 80) ||
        (url.scheme() == QLatin1String("https") && url.port() == 443))
        url.setPort(-1);
    return url.toString(QUrl::FullyEncoded);
}

// The placeholders stand in the template as plain words while the address is put into the
// form the browser asks for it (host in lower case, default port dropped, escapes).
struct Placeholder {
    // The words are lower-case letters only, so lowering the host, percent-encoding and regex
    // escaping all pass them through unchanged, where braces would be encoded.
    const char *name, *word, *pattern;
};
const Placeholder kPlaceholders[] = {{"{z}", "vtlzoomq", "[0-9]+"},
                                     {"{x}", "vtlcolumnq", "[0-9]+"},
                                     {"{y}", "vtlrowq", "[0-9]+"},
                                     {"{s}", "vtlsubdomainq", "[abc]"}};

/// The template as a pattern over encoded addresses; empty when it is no web address.
QString tilePattern(const QString &tileTemplate) {
    QString words = tileTemplate;
    for (const Placeholder &p : kPlaceholders)
        words.replace(QLatin1String(p.name), QLatin1String(p.word));
    const QUrl url(words, QUrl::StrictMode);
    // A brace left after the swap is a placeholder other than the four, so the template is
    // refused; an empty template fails the web address test.
    if (!isWebAddress(url) || words.contains(QLatin1Char('{')))
        return {};
    QString pattern = QRegularExpression::escape(canonical(url));
    for (const Placeholder &p : kPlaceholders)
        pattern.replace(QLatin1String(p.word), QLatin1String(p.pattern));
    return QRegularExpression::anchoredPattern(pattern);
}

} // namespace

std::vector<TileSource> mapTileSources() {
    return {readSource("normal", AppSettings::Key::MapTilesNormal),
            readSource("physical", AppSettings::Key::MapTilesPhysical),
            readSource("satellite", AppSettings::Key::MapTilesSatellite),
            readSource("hybrid", AppSettings::Key::MapTilesHybrid)};
}

MapRemoteAddresses::MapRemoteAddresses(const std::vector<TileSource> &sources,
                                       const QString &endpoint) {
    for (const TileSource &source : sources) {
        const QString pattern = tilePattern(source.url);
        if (!pattern.isEmpty())
            m_tilePatterns.emplace_back(pattern);
    }
    QString folder = endpoint.trimmed();
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QUrl url(folder, QUrl::StrictMode);
    if (isWebAddress(url))
        m_endpoint = canonical(url) + QLatin1Char('/');
}

MapRemoteAddresses MapRemoteAddresses::fromSettings() {
    return MapRemoteAddresses(mapTileSources(), AppSettings::value(AppSettings::Key::MapVendorUrl));
}

bool MapRemoteAddresses::accepts(const QUrl &address) const {
    if (!isWebAddress(address) || !address.userInfo().isEmpty())
        return false;
    const QString text = canonical(address);
    if (!m_endpoint.isEmpty() && text.startsWith(m_endpoint))
        return true;
    for (const QRegularExpression &pattern : m_tilePatterns)
        if (pattern.match(text).hasMatch())
            return true;
    return false;
}

} // namespace services
