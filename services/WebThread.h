#pragma once

#include "platform/HttpPost.h"

#include <QByteArray>
#include <QString>
#include <QThread>

#include <optional>

/// The IBPindex request of one track: posts the track file to the service in its own thread,
/// keeps the addresses found in the reply and writes the reply as "ibp.html" into the cache
/// folder. It shares nothing with the main thread while it runs; the main thread reads its
/// results once it has finished. The browser it is given is only stored.
class TWebThread : public QThread {
    Q_OBJECT

public:
    /// The thread is created suspended: start() runs the request. The base address, the cache
    /// folder and the time-outs are read here, on the creating thread.
    TWebThread(const QString &AFileName, QObject *wb, QObject *parent = nullptr);
    /// Stops a request that still runs and waits for the thread to end.
    ~TWebThread() override;

    QString TrackFileName() const { return FTrackFileName; }
    /// The reply page with its links rewritten; empty when nothing came back.
    QByteArray Response() const { return FResponse; }
    QString URLNavigate() const { return FURLNavigate; }
    QString UrlPDF() const { return FURLPDF; }

    void setTimeouts(const platform::HttpTimeouts &timeouts) { m_timeouts = timeouts; }
    /// Why the request failed, for tests and the log; empty after a reply or when nothing was
    /// sent.
    QString errorText() const { return m_error; }

protected:
    void run() override;

private:
    void Execute();
    std::optional<QByteArray> postTrack(const QString &fileName);

    QString FTrackFileName;
    QObject *FwebBrowser = nullptr;
    QByteArray FResponse;
    QString FURLNavigate;
    QString FURLPDF;

    QString m_base;
    QString m_cacheFolder;
    platform::HttpTimeouts m_timeouts;
    QString m_error;
};
