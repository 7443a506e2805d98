/*
 * Opens a file through a replaceable handler: a non-empty one set by setShellOpenHandler()
 * receives every call, otherwise the desktop opens the file by its local URL.
 */
#include "platform/ShellOpen.h"

#include <QDesktopServices>
#include <QUrl>

#include <utility>

namespace platform {
namespace {

ShellOpenHandler &handler() {
    static ShellOpenHandler current;
    return current;
}

} // namespace

void shellOpen(const QString &fileName) {
    if (handler())
        handler()(fileName);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

ShellOpenHandler setShellOpenHandler(ShellOpenHandler replacement) {
    return std::exchange(handler(), std::move(replacement));
}

} // namespace platform
