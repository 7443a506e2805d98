#pragma once

#include <QString>

#include <memory>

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

/// The cache folder of this running program, held for the object's life. Two programs
/// started from one folder must not share it: each writes its map page under the same names,
/// and the first to close deletes the folder under the other. The first running instance
/// claims the folder writeFolders() would name ("cache/"); one that finds it claimed by
/// another running instance takes "cache-2/", "cache-3/"... beside it, and writeFolders()
/// names that folder while the claim lives. The claim is a lock on the folder that the
/// system drops when the process ends, however it ends. The folder is created.
class CacheFolderClaim {
public:
    /// The process's claim: a new one, or the one that is still held elsewhere in it.
    static std::shared_ptr<CacheFolderClaim> claim();
    ~CacheFolderClaim();
    CacheFolderClaim(const CacheFolderClaim &) = delete;
    CacheFolderClaim &operator=(const CacheFolderClaim &) = delete;

private:
    CacheFolderClaim() = default;
    int m_descriptor = -1;
};

/// The folder a picture is proposed to be saved in: the user's pictures folder (XDG) when it
/// exists, else the home folder; absolute, ending with "/". Never the cache folder, which
/// the program deletes when it closes.
QString picturesFolder();

/// Tests only: make the program folder (and so the program path) point elsewhere.
/// An empty path removes the override.
void setProgramFileOverride(const QString &fullPath);

} // namespace platform
