/*
 * Decides which requests from one web page may go out: local schemes always pass, while remote
 * requests are blocked unless the stored `accepts` function allows them.
 */
#include "widgets/WebRequestFilter.h"

#include <QWebEngineUrlRequestInfo>

namespace widgets {

bool isLocalAddress(const QUrl &url) {
    const QString scheme = url.scheme();
    for (const char *local : {"file", "data", "blob", "about", "qrc"})
        if (scheme == QLatin1String(local))
            return true;
    return false;
}

RemoteRequestFilter::RemoteRequestFilter(Accepts accepts, QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent), m_accepts(std::move(accepts)) {}

void RemoteRequestFilter::interceptRequest(QWebEngineUrlRequestInfo &info) {
    const QUrl url = info.requestUrl();
    if (isLocalAddress(url))
        return;
    const auto type = info.resourceType();
    const bool frame = type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame ||
                       type == QWebEngineUrlRequestInfo::ResourceTypeSubFrame;
    // Remote frame loads are blocked whatever `accepts` returns. With no function set, every
    // remote request is blocked.
    info.block(frame || !m_accepts || !m_accepts(url));
}

} // namespace widgets
