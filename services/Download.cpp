#include "services/Download.h"

#include "platform/AppSettings.h"
#include "platform/CurlHandle.h"

#include <QFile>
#include <QSaveFile>

#include <curl/curl.h>

#include <memory>

namespace {

constexpr long kReadSize = 20482;
constexpr long kTotalTimeoutSeconds = 15 * 60;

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

CurlHandle openHandle(const QString &address, const char *agent) {
    CurlHandle handle = platform::openWebHandle(address, agent);
    if (!handle)
        return nullptr;
    CURL *h = handle.get();
    const long silence = silenceTimeoutSeconds();
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, kReadSize);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, silence);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, silence);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, kTotalTimeoutSeconds);
    return handle;
}

template <typename Device> size_t writeToDevice(char *data, size_t size, size_t count, void *out) {
    const qint64 bytes = qint64(size * count);
    // A short count makes libcurl stop the transfer with a write error.
    const qint64 written = static_cast<Device *>(out)->write(data, bytes);
    return written == bytes ? size_t(bytes) : 0;
}

bool downloadToFile(const QString &address, const QString &fileName) {
    CurlHandle handle = openHandle(address, "Vortelan");
    if (!handle)
        return false;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    curl_easy_setopt(handle.get(), CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, &writeToDevice<QSaveFile>);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &file);
    if (curl_easy_perform(handle.get()) != CURLE_OK)
        return false;
    return file.commit();
}

bool streamToFile(const QString &address, const QString &fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    CurlHandle handle = openHandle(address, "agent");
    if (!handle)
        return false;
    // A fresh copy from the server, never one from a cache on the way.
    HeaderList headers(curl_slist_append(nullptr, "Cache-Control: no-cache"));
    if (!headers)
        return false;
    curl_slist_append(headers.get(), "Pragma: no-cache");
    curl_easy_setopt(handle.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, &writeToDevice<QFile>);
    curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &file);
    const bool done = curl_easy_perform(handle.get()) == CURLE_OK;
    return file.flush() && done;
}

} // namespace

bool DescargarURL(const QString &address, const QString &fileName) {
    try {
        return downloadToFile(address, fileName);
    } catch (...) {
        return false;
    }
}

bool DescargarFichero(const QString &address, const QString &fileName) {
    try {
        return streamToFile(address, fileName);
    } catch (...) {
        return false;
    }
}
