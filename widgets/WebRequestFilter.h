#pragma once

#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

#include <functional>

namespace widgets {

/// Blocks the requests of one web page that leave the machine, except those `accepts`
/// allows. Local addresses (file, data, blob, about, qrc) pass; a frame never opens a remote
/// document, whatever `accepts` says.
class RemoteRequestFilter : public QWebEngineUrlRequestInterceptor {
public:
    using Accepts = std::function<bool(const QUrl &)>;
    explicit RemoteRequestFilter(Accepts accepts, QObject *parent = nullptr);

    void setAccepts(Accepts accepts) { m_accepts = std::move(accepts); }
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    Accepts m_accepts;
};

/// True for the schemes of addresses on this machine.
bool isLocalAddress(const QUrl &url);

} // namespace widgets
