#include "platform/CurlHandle.h"

namespace platform {

CurlHandle openWebHandle(const QString &address, const char *agent) {
    // libcurl's global set-up is not safe to race; a function-local static runs it once. It
    // is never undone: a worker may still be ending while the program exits.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised)
        return nullptr;
    CurlHandle handle(curl_easy_init());
    if (!handle)
        return nullptr;
    CURL *h = handle.get();
    curl_easy_setopt(h, CURLOPT_URL, address.toUtf8().constData());
    curl_easy_setopt(h, CURLOPT_USERAGENT, agent);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    // Only web addresses, also after a redirect: never a local file or another scheme.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    return handle;
}

} // namespace platform
