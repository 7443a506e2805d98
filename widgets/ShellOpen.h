#pragma once

#include <QString>

#include <functional>

namespace widgets {

/// Hands the file, or a web or mail address, to the desktop, which opens it with the program
/// registered for its type.
/// The outcome is not reported.
void shellOpen(const QString &fileName);

using ShellOpenHandler = std::function<void(const QString &fileName)>;

/// Replaces what shellOpen does (tests record the files instead); returns the previous
/// handler. An empty handler restores the desktop's open.
ShellOpenHandler setShellOpenHandler(ShellOpenHandler handler);

} // namespace widgets
