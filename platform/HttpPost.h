#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

namespace platform {

/// Limits of one HTTP exchange: a silent or slow server cannot hold a caller longer.
struct HttpTimeouts {
    std::chrono::milliseconds connect{15000}; ///< until the connection stands
    std::chrono::milliseconds total{120000};  ///< the whole exchange, redirects included
};

/// A form field that carries a file: sent as a multipart/form-data part with the file's name
/// (without folder), the given content type, "Content-Transfer-Encoding: binary" and the
/// file's bytes.
struct FilePart {
    QByteArray fieldName;
    QString filePath;
    QByteArray contentType;
};

struct HttpReply {
    bool ok = false; ///< a reply arrived with a status below 400
    long status = 0; ///< the last HTTP status seen, 0 when none arrived
    QByteArray body; ///< the reply's body; empty unless ok
    QString error;   ///< why it failed, for the log
};

/// Returns true to abandon the exchange; asked about once a second, and more often while
/// data flows.
using CancelCheck = std::function<bool()>;

/// Posts a form of one file part to an http or https address and waits for the reply.
/// Redirects are followed (at most ten, http and https only); a reply body larger than
/// 16 MiB counts as a failure. Safe to call from any thread; touches no Qt object.
HttpReply postFilePart(const QString &url, const FilePart &part, const HttpTimeouts &timeouts,
                       const CancelCheck &cancelled = {});

} // namespace platform
