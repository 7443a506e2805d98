#pragma once

#include "services/Download.h"
#include "services/Version.h"

#include <QString>

#include <functional>

/// True when the downloaded file is a program file (ELF) whose signature trailer verifies and
/// names the same signer as the running program's own file. An unsigned running program
/// accepts nothing. The file is checked where it lies, not read into memory.
bool ProgramaFirmadoPorElMismoFirmante(const QString &fileName);

/// True when the program file carries exactly the advertised version and that version is
/// newer than `running`: an older release or the running one served again is no update.
bool isTheAdvertisedNewerRelease(const QString &fileName, const TVersion &advertised,
                                 const TVersion &running);

/// Whether the running program carries a signature trailer: an unsigned build (one made
/// without the release key) can verify no update, so it cannot install one.
bool runningProgramIsSigned();

/// The largest new program file the update check downloads: a generous multiple of the
/// running program file's size.
qint64 largestProgramDownload();

/// How long the new program file may take: it fails when less than 1 KiB a second comes for
/// 10 seconds on end, and after 10 minutes in all.
inline constexpr DownloadBounds kProgramDownloadBounds{10 * 60, 1024, 10};

/// Whether the Updater can put a new program in place of the running one: it renames the
/// program file and writes the new one beside it, so the program's folder must be writable.
bool programFileCanBeReplaced();

/// Deletes a stale backup (the running program's path with ".old"), starts "Updater" from the
/// program folder, in that folder, with the running program's path and `newProgram` as its two
/// arguments (an argument list, no shell), and asks the application to end once the running
/// handler has returned: its event loops end without closing the windows, so no close question
/// is asked and the cache folder stays for the Updater.
void LanzarActualizador(const QString &newProgram);

using ApplicationEndHandler = std::function<void()>;

/// Replaces how LanzarActualizador asks the application to end (tests record the request
/// instead); returns the previous handler. An empty handler restores the real request.
ApplicationEndHandler setApplicationEndHandler(ApplicationEndHandler handler);
