#pragma once

#include <QString>
#include <QStringList>

namespace platform {

/// File-name matching as the desktop shell does it: `*` any run, `?` one character, letter
/// case ignored, and a `.` followed only by `*`s and `.`s may also match the end of the name,
/// so "*.*" and "*.*.*" match every name, with or without a dot.
bool wildcardMatch(const QString &pattern, const QString &name);

/// Deletes every entry (file or folder with its contents) that matches one of the patterns.
/// Each pattern is a folder path followed by "/" and a wildcard name. With `toTrash` the
/// entries go to the desktop's trash. True when every matching entry was removed.
bool shellDelete(const QStringList &patterns, bool toTrash);

/// Removes a folder with everything in it; silent, any failure is ignored.
void shellDeleteFolder(const QString &folder);

} // namespace platform
