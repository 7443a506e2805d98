#pragma once

// Reading and writing whole files in tests.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace testsupport {

/// The bytes of the file; empty when it cannot be read.
inline QByteArray readBytes(const QString &fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Writes the bytes over the file; false when they could not all be written.
inline bool writeBytes(const QString &fileName, const QByteArray &bytes) {
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

/// Writes the bytes over the file, a fixture the test needs: failing to write it fails the test.
inline void writeFile(const QString &fileName, const QByteArray &bytes) {
    EXPECT_TRUE(writeBytes(fileName, bytes)) << "cannot write " << fileName.toStdString();
}

} // namespace testsupport
