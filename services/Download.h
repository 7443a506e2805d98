#pragma once

#include <QString>

// Both downloads give up when the server stays silent (no connection, or no byte of the
// answer) for the setting DOWNLOAD_TIMEOUT, in seconds (30 by default), and after at most
// 15 minutes in all. They block the calling thread until then.

/// Downloads the address into the file (HTTP or HTTPS, redirects followed). True only when the
/// transfer ended with a success status (below 400); the file is then replaced whole, and on
/// failure a file of that name is left as it was. Any error inside gives False.
bool DescargarURL(const QString &address, const QString &fileName);

/// The streamed download: creates (or empties) the file, then writes whatever body the server
/// sends, in reads of at most 20,482 bytes, an error page included: the status is not
/// examined. Always fetched fresh from the server (no cached copy). True when the whole body
/// was written; False when the file cannot be created, the server cannot be reached, or a read
/// or a write fails part way (the file then stays as far as it was written).
bool DescargarFichero(const QString &address, const QString &fileName);
