#pragma once

#include <QString>

#include <curl/curl.h>

#include <memory>

namespace platform {

struct CurlDeleter {
    void operator()(CURL *handle) const { curl_easy_cleanup(handle); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

/// A libcurl handle for one web address, usable in any thread: libcurl is set up once per
/// program, only http and https are spoken (also after a redirect), at most ten redirects are
/// followed, and no signals are used. Null when libcurl cannot start.
CurlHandle openWebHandle(const QString &address, const char *agent);

} // namespace platform
