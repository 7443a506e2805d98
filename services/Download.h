#pragma once

#include <QString>

#include <QtGlobal>

// Both downloads give up when the server stays silent (no connection, or no byte of the
// answer) for the setting DOWNLOAD_TIMEOUT, in seconds (30 by default), and after at most
// 15 minutes in all. They block the calling thread until then.

/// No bound on the size of a download.
inline constexpr qint64 kNoSizeLimit = -1;

/// Downloads the address into the file (HTTP or HTTPS, redirects followed). True only when the
/// transfer ended with a success status (below 400) and, with a `maxBytes` of 0 or more, the
/// body held no more than that many bytes (a longer body is cut off there and fails); the file
/// is then replaced whole, and on failure a file of that name is left as it was. Any error
/// inside gives False.
bool DescargarURL(const QString &address, const QString &fileName, qint64 maxBytes = kNoSizeLimit);

/// The streamed download: creates (or empties) the file, then writes whatever body the server
/// sends, in reads of at most 20,482 bytes, an error page included: the status is not
/// examined. Always fetched fresh from the server (no cached copy). True when the whole body
/// was written; False when the file cannot be created, the server cannot be reached, or a read
/// or a write fails part way (the file then stays as far as it was written). With a `maxBytes`
/// of 0 or more, a body that announces or reaches more than that many bytes fails too, and
/// nothing beyond the bound is written.
bool DescargarFichero(const QString &address, const QString &fileName,
                      qint64 maxBytes = kNoSizeLimit);
