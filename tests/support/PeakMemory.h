#pragma once

#include <QByteArray>
#include <QFile>

namespace testsupport {

/// A size from the memory lines of /proc/self/status ("VmRSS:", "VmHWM:"), in KiB; -1 when
/// it cannot be read.
inline qint64 memoryKiB(const char *line) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &text : status.readAll().split('\n'))
        if (text.startsWith(line))
            return text.mid(qsizetype(qstrlen(line))).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

/// How much the resident memory grows at its peak while `work` runs, in KiB.
template <class Work> qint64 peakGrowthKiB(Work work) {
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5"); // starts the peak anew from the present size
    clearRefs.close();
    const qint64 before = memoryKiB("VmRSS:");
    work();
    return memoryKiB("VmHWM:") - before;
}

} // namespace testsupport
