#pragma once

#include <QString>

namespace platform {

/// The extension of the path's file name with its leading ".", or empty when the name has
/// none ("a/b.c/RUTA.PLT" gives ".PLT").
QString extractFileExt(const QString &path);

/// The path with its file name's extension replaced by `extension` (which carries its "."),
/// or with `extension` appended when the name has none.
QString changeFileExt(const QString &path, const QString &extension);

} // namespace platform
