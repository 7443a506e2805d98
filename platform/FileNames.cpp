/*
 * Finds and replaces a path's file-name extension, where only a "." after the last "/" counts as
 * one.
 */
#include "platform/FileNames.h"

namespace platform {
namespace {

// Index of the extension's "." in the file name, or -1.
qsizetype extensionDot(const QString &path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // "a/b.c/RUTA" has its last dot at 3 and its last slash at 5, so it gives -1.
    return dot > slash ? dot : -1;
}

} // namespace

QString extractFileExt(const QString &path) {
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? QString() : path.mid(dot);
}

QString changeFileExt(const QString &path, const QString &extension) {
    const qsizetype dot = extensionDot(path);
    return (dot < 0 ? path : path.left(dot)) + extension;
}

} // namespace platform
