/*
 * Runs an external program and waits for it while a local event loop spins. splitCommandLine turns
 * one command line into words, with double quotes grouping blanks; the one-string runHiddenAndWait
 * passes the first word as the program and the rest as arguments to the two-argument overload,
 * which starts a QProcess with forwarded output and closed input and returns its exit code.
 */
#include "platform/Process.h"

#include "platform/Errors.h"

#include <QEventLoop>
#include <QProcess>

#include <cerrno>
#include <cstring>

namespace platform {

QStringList splitCommandLine(const QString &commandLine) {
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (int i = 0; i < commandLine.size(); ++i) {
        const QChar c = commandLine.at(i);
        if (c == QLatin1Char('"')) {
            // Inside quotes a doubled quote gives one literal quote: "a""b" gives a"b.
            if (quoted && i + 1 < commandLine.size() && commandLine.at(i + 1) == QLatin1Char('"')) {
                word += c;
                ++i;
            } else {
                quoted = !quoted;
            }
            // Set on any quote, so "" yields an empty word.
            inWord = true;
        } else if (!quoted && (c == QLatin1Char(' ') || c == QLatin1Char('\t'))) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    return words;
}

int runHiddenAndWait(const QString &commandLine) {
    QStringList words = splitCommandLine(commandLine);
    // An empty or all-blank command line fails as a missing program.
    if (words.isEmpty())
        throw OsError(ENOENT, QString::fromLocal8Bit(std::strerror(ENOENT)));
    const QString program = words.takeFirst();
    return runHiddenAndWait(program, words);
}

int runHiddenAndWait(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setInputChannelMode(QProcess::ManagedInputChannel);

    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // Only a failed start ends the wait; other errors leave the loop running until finished.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    process.start();
    if (!process.waitForStarted(-1) && process.error() == QProcess::FailedToStart) {
        throw OsError(ENOENT, process.errorString());
    }
    // The child sees end of input at once.
    process.closeWriteChannel();
    // A process that has already ended needs no loop, which would otherwise wait for a signal that
    // has passed.
    if (process.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::AllEvents);
    // A crashed process gives -1 instead of its exit code.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace platform
