#pragma once

#include <QString>

#include <functional>

/// True when the downloaded file is a program file (ELF) whose signature trailer verifies and
/// names the same signer as the running program's own file. An unsigned running program
/// accepts nothing.
bool ProgramaFirmadoPorElMismoFirmante(const QString &fileName);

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
