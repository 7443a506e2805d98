#pragma once

// Byte-for-byte comparison with a golden file. On a mismatch the actual bytes are written
// beside the test binary as "<golden name>.actual" and the failure shows a unified diff.
// VORTELAN_UPDATE_GOLDEN=1 rewrites the golden file instead (review the change before
// committing it).

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>

#include "Files.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace testsupport {

inline ::testing::AssertionResult matchesGolden(const QByteArray &actual, const QString &golden) {
    if (qEnvironmentVariableIntValue("VORTELAN_UPDATE_GOLDEN") == 1) {
        writeBytes(golden, actual);
        return ::testing::AssertionSuccess() << "rewrote " << golden.toStdString();
    }
    if (!QFileInfo::exists(golden))
        return ::testing::AssertionFailure() << "no golden file " << golden.toStdString();
    const QByteArray expected = readBytes(golden);
    if (expected == actual)
        return ::testing::AssertionSuccess();
    const QString actualFile =
        QDir(QCoreApplication::applicationDirPath())
            .filePath(QFileInfo(golden).fileName() + QStringLiteral(".actual"));
    writeBytes(actualFile, actual);
    QProcess diff;
    diff.start(QStringLiteral("diff"),
               {QStringLiteral("-u"), QStringLiteral("--text"), golden, actualFile});
    diff.waitForFinished();
    return ::testing::AssertionFailure()
           << golden.toStdString() << " differs (" << expected.size() << " bytes expected, "
           << actual.size() << " written to " << actualFile.toStdString() << "):\n"
           << diff.readAllStandardOutput().toStdString();
}

} // namespace testsupport
