#pragma once

#include <QString>

namespace platform {

/// The running program's full path (the executable file).
QString programFilePath();

/// Tests only: make the program folder (and so the program path) point elsewhere.
/// An empty path removes the override.
void setProgramFileOverride(const QString &fullPath);

} // namespace platform
