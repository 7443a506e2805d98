#include "widgets/ShellOpen.h"

#include <QDesktopServices>
#include <QUrl>

#include <utility>

namespace widgets {
namespace {

ShellOpenHandler &handler() {
    static ShellOpenHandler current;
    return current;
}

// Web and mail addresses go to the desktop as they are; anything else names a file. A scheme
// of one letter would be a drive, not an address.
bool isAddress(const QString &name) {
    const QUrl url(name);
    return url.isValid() && url.scheme().size() > 1;
}

} // namespace

void shellOpen(const QString &fileName) {
    if (handler())
        handler()(fileName);
    else
        QDesktopServices::openUrl(isAddress(fileName) ? QUrl(fileName)
                                                      : QUrl::fromLocalFile(fileName));
}

ShellOpenHandler setShellOpenHandler(ShellOpenHandler replacement) {
    return std::exchange(handler(), std::move(replacement));
}

} // namespace widgets
