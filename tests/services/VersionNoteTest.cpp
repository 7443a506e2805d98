/*
 * Checks that GetVersionFichero reads a four-part version from the built programs and from a copy
 * re-stamped with platform::stampFileVersion. It also checks that GetVersionFichero gives all
 * zeros for files that are not whole executables or do not exist. Inputs are written into a
 * temporary folder held by the fixture; the built programs are only read.
 */
#include "platform/FileVersionNote.h"
#include "Files.h"
#include "services/Version.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The version notes of the built programs: these tests need Vortelan and the Updater built.
namespace {

// Brace-builds a TVersion from its four parts, so each case reads as v(1, 4, 0, 67).
TVersion v(int a, int b, int c, int d) {
    return TVersion{a, b, c, d};
}

using testsupport::readBytes;
using testsupport::writeFile;

class FileVersion : public ::testing::Test {
protected:
    QString file(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
    // Created per test and removed with its contents when the fixture is destroyed, so the stamped
    // copies never outlive a test.
    QTemporaryDir m_dir;
};

TEST_F(FileVersion, ProgramsCarryTheBuildsVersion) {
    for (const char *program : {"/Vortelan", "/Updater"}) {
        SCOPED_TRACE(program);
        TVersion read = v(9, 9, 9, 9);
        GetVersionFichero(QStringLiteral(VORTELAN_BIN_DIR) + QString::fromLatin1(program), read);
        TVersion project;
        // The expected value comes from the project version macro, parsed on dots by the same
        // StrToVersion tested elsewhere.
        StrToVersion(QStringLiteral(VORTELAN_PROJECT_VERSION), project, QLatin1Char('.'));
        EXPECT_EQ(read, project);
    }
}

TEST_F(FileVersion, StampedVersionReadsBackWithItsFourParts) {
    QByteArray image = readBytes(QStringLiteral(VORTELAN_BIN_DIR "/Updater"));
    // Stamping changes only the bytes in memory; the file is rewritten so GetVersionFichero reads
    // the new note from disk.
    ASSERT_TRUE(platform::stampFileVersion(image, fileVersionOf(v(1, 4, 0, 67))));
    writeFile(file(QStringLiteral("stamped")), image);
    TVersion read;
    GetVersionFichero(file(QStringLiteral("stamped")), read);
    EXPECT_EQ(read, v(1, 4, 0, 67));
    // The second stamp goes over the already stamped image, so a note must be replaceable, and
    // each part must come back on its own: 65535 first and third, 0 second.
    ASSERT_TRUE(platform::stampFileVersion(image, fileVersionOf(v(65535, 0, 65535, 1))));
    writeFile(file(QStringLiteral("stamped")), image);
    GetVersionFichero(file(QStringLiteral("stamped")), read);
    EXPECT_EQ(read, v(65535, 0, 65535, 1));
}

TEST_F(FileVersion, FileWithoutVersionGivesZeros) {
    const QByteArray program = readBytes(QStringLiteral(VORTELAN_BIN_DIR "/Updater"));
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"text", "// VERSION: 1.2.3.4\r\n"},
        {"empty", ""},
        {"elf header only", program.left(64)},
        {"cut in the middle", program.left(program.size() / 2)},
        {"section table past the end", program.left(64) + QByteArray(4000, '\xff')},
    };
    // Each case is a file that is not a complete executable: text, nothing, only the first 64
    // bytes, half the program, or 64 header bytes followed by 4000 bytes of 0xff.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(file(QStringLiteral("f")), c.bytes);
        TVersion read = v(9, 9, 9, 9);
        GetVersionFichero(file(QStringLiteral("f")), read);
        EXPECT_EQ(read, TVersion());
    }
    // A path that does not exist must also give zeros, with no exception expected.
    TVersion read = v(9, 9, 9, 9);
    GetVersionFichero(file(QStringLiteral("missing")), read);
    EXPECT_EQ(read, TVersion());
}

} // namespace
