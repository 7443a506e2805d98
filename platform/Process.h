#pragma once

#include <QString>
#include <QStringList>

namespace platform {

/// Splits a command line into program and arguments by its quoting rules: blanks separate
/// words, double quotes group a word (a path with blanks stands in quotes), and `""` inside
/// quotes is one literal quote.
QStringList splitCommandLine(const QString &commandLine);

/// Starts the command line's program hidden, with the split arguments and no shell, and waits
/// for it to end while the event loop keeps running. Throws OsError when it cannot start.
/// Returns the exit code (callers may ignore it).
int runHiddenAndWait(const QString &commandLine);

/// The same with the program and its arguments given apart: each argument reaches the
/// program as it stands, whatever blanks, quotes or shell characters it holds. Returns the
/// exit code, or -1 when the program crashed.
int runHiddenAndWait(const QString &program, const QStringList &arguments);

} // namespace platform
