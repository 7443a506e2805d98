#pragma once

#include <QString>

#include <QtGlobal>

#include <functional>

/// No bound on the size of a download.
inline constexpr qint64 kNoSizeLimit = -1;

/// How long a download may hold its caller. It fails when the whole transfer, the connection
/// included, takes more than `totalSeconds`, or when fewer than `lowestBytesPerSecond` bytes
/// a second arrive for `slowSeconds` on end (0 there: the setting DOWNLOAD_TIMEOUT, in seconds,
/// 30 by default). The connection must also stand within the slow time.
struct DownloadBounds {
    long totalSeconds = 15 * 60;
    long lowestBytesPerSecond = 1;
    long slowSeconds = 0;
};

/// Called on the downloading thread every 50 ms or so while a download waits for the server,
/// so that the caller can keep its windows painted. No call when the function is empty: the
/// download then blocks its thread until it ends.
using DownloadWait = std::function<void()>;

/// Downloads the address into the file (HTTP or HTTPS, redirects followed). True only when the
/// transfer ended with a success status (below 400) and, with a `maxBytes` of 0 or more, the
/// body held no more than that many bytes (a longer body is cut off there and fails); the file
/// is then replaced whole, and on failure a file of that name is left as it was. A transfer
/// cut by its bounds fails. Any error inside gives False.
bool DescargarURL(const QString &address, const QString &fileName, qint64 maxBytes = kNoSizeLimit,
                  const DownloadBounds &bounds = {}, const DownloadWait &wait = {});

/// The streamed download: creates (or empties) the file, then writes whatever body the server
/// sends, in reads of at most 20,482 bytes, an error page included: the status is not
/// examined. Always fetched fresh from the server (no cached copy). True when the whole body
/// was written; False when the file cannot be created, the server cannot be reached, the
/// bounds cut the transfer, or a read or a write fails part way (the file then stays as far
/// as it was written). With a `maxBytes` of 0 or more, a body that announces or reaches more
/// than that many bytes fails too, and nothing beyond the bound is written.
bool DescargarFichero(const QString &address, const QString &fileName,
                      qint64 maxBytes = kNoSizeLimit, const DownloadBounds &bounds = {},
                      const DownloadWait &wait = {});
