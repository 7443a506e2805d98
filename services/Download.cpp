#include "services/Download.h"

#include "platform/AppSettings.h"
#include "platform/CurlHandle.h"

#include <QFile>
#include <QSaveFile>

#include <curl/curl.h>

#include <algorithm>
#include <memory>

namespace {

constexpr long kReadSize = 20482;
constexpr int kWaitStepMs = 50;

using platform::CurlHandle;

struct HeaderListDeleter {
    void operator()(curl_slist *list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

long silenceTimeoutSeconds() {
    bool ok = false;
    const long seconds =
        platform::AppSettings::value(platform::AppSettings::Key::DownloadTimeout).toLong(&ok);
    return ok && seconds > 0 ? seconds : 30;
}

struct MultiDeleter {
    void operator()(CURLM *multi) const { curl_multi_cleanup(multi); }
};
using MultiHandle = std::unique_ptr<CURLM, MultiDeleter>;

CurlHandle openHandle(const QString &address, const char *agent, const DownloadBounds &bounds) {
    CurlHandle handle = platform::openWebHandle(address, agent);
    if (!handle)
        return nullptr;
    CURL *h = handle.get();
    const long slow = bounds.slowSeconds > 0 ? bounds.slowSeconds : silenceTimeoutSeconds();
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, kReadSize);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, slow);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, std::max(bounds.lowestBytesPerSecond, 1L));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, slow);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, std::max(bounds.totalSeconds, 1L));
    return handle;
}

// A transfer added to a multi handle, taken off it at every end.
class Attached {
public:
    Attached(CURLM *multi, CURL *handle)
        : m_multi(multi), m_handle(handle),
          m_added(curl_multi_add_handle(multi, handle) == CURLM_OK) {}
    ~Attached() {
        if (m_added)
            curl_multi_remove_handle(m_multi, m_handle);
    }
    Attached(const Attached &) = delete;
    Attached &operator=(const Attached &) = delete;
    bool added() const { return m_added; }

private:
    CURLM *m_multi;
    CURL *m_handle;
    bool m_added;
};

// The transfer on the calling thread; with a wait function it is driven in steps, and the
// function runs between them, also while the server sends nothing.
CURLcode perform(CURL *handle, const DownloadWait &wait) {
    if (!wait)
        return curl_easy_perform(handle);
    MultiHandle multi(curl_multi_init());
    if (!multi)
        return CURLE_FAILED_INIT;
    const Attached attached(multi.get(), handle);
    if (!attached.added())
        return CURLE_FAILED_INIT;
    for (int running = 1; running > 0;) {
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
            return CURLE_RECV_ERROR;
        if (running > 0) {
            curl_multi_poll(multi.get(), nullptr, 0, kWaitStepMs, nullptr);
            wait();
        }
    }
    CURLcode result = CURLE_RECV_ERROR;
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(multi.get(), &left))
        if (message->msg == CURLMSG_DONE && message->easy_handle == handle)
            result = message->data.result;
    return result;
}

// Where a transfer's body goes: the device, and how much of it may still come.
struct BodySink {
    QIODevice *device = nullptr;
    qint64 maxBytes = kNoSizeLimit;
    qint64 written = 0;
};

size_t writeToSink(char *data, size_t size, size_t count, void *out) {
    auto *sink = static_cast<BodySink *>(out);
    const qint64 bytes = qint64(size * count);
    // A short count makes libcurl stop the transfer with a write error; past the bound not
    // even a part of the piece is written.
    if (sink->maxBytes >= 0 && bytes > sink->maxBytes - sink->written)
        return 0;
    const qint64 written = sink->device->write(data, bytes);
    if (written != bytes)
        return 0;
    sink->written += bytes;
    return size_t(bytes);
}

void sendBodyTo(CURL *handle, BodySink &sink) {
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &writeToSink);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink);
    // A body that announces a size beyond the bound is refused before any of it is read.
    if (sink.maxBytes >= 0)
        curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(sink.maxBytes));
}

bool downloadToFile(const QString &address, const QString &fileName, qint64 maxBytes,
                    const DownloadBounds &bounds, const DownloadWait &wait) {
    CurlHandle handle = openHandle(address, "Vortelan", bounds);
    if (!handle)
        return false;
    QSaveFile file(fileName);
    // Unbuffered: a body that cannot reach a full disk fails inside write(), so commit() never
    // puts a short file in place of the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    curl_easy_setopt(handle.get(), CURLOPT_FAILONERROR, 1L);
    BodySink sink{&file, maxBytes};
    sendBodyTo(handle.get(), sink);
    if (perform(handle.get(), wait) != CURLE_OK || !file.flush() ||
        file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool streamToFile(const QString &address, const QString &fileName, qint64 maxBytes,
                  const DownloadBounds &bounds, const DownloadWait &wait) {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    CurlHandle handle = openHandle(address, "agent", bounds);
    if (!handle)
        return false;
    // A fresh copy from the server, never one from a cache on the way.
    HeaderList headers(curl_slist_append(nullptr, "Cache-Control: no-cache"));
    if (!headers)
        return false;
    curl_slist_append(headers.get(), "Pragma: no-cache");
    curl_easy_setopt(handle.get(), CURLOPT_HTTPHEADER, headers.get());
    BodySink sink{&file, maxBytes};
    sendBodyTo(handle.get(), sink);
    const bool done = perform(handle.get(), wait) == CURLE_OK;
    return file.flush() && done;
}

} // namespace

bool DescargarURL(const QString &address, const QString &fileName, qint64 maxBytes,
                  const DownloadBounds &bounds, const DownloadWait &wait) {
    try {
        return downloadToFile(address, fileName, maxBytes, bounds, wait);
    } catch (...) {
        return false;
    }
}

bool DescargarFichero(const QString &address, const QString &fileName, qint64 maxBytes,
                      const DownloadBounds &bounds, const DownloadWait &wait) {
    try {
        return streamToFile(address, fileName, maxBytes, bounds, wait);
    } catch (...) {
        return false;
    }
}
