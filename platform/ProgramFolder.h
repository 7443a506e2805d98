#pragma once

#include <QString>

namespace platform {

/// The running program's full path (the executable file).
QString programFilePath();

/// Where the program writes: its settings file and translator's template (`settings`) and
/// its cache folder (`cache`), each ending with "/". Beside the program while the program's
/// folder can be written; otherwise (an installed program) the user's XDG configuration and
/// cache folders, under "Vortelan", with the same file names. Decided anew on every call;
/// nothing else builds these paths. The folders are not created here.
struct WriteFolders {
    QString settings;
    QString cache;
    bool besideProgram = true;
};
WriteFolders writeFolders();

/// Tests only: make the program folder (and so the program path) point elsewhere.
/// An empty path removes the override.
void setProgramFileOverride(const QString &fullPath);

} // namespace platform
