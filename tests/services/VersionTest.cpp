#include "platform/Errors.h"
#include "platform/FileVersionNote.h"
#include "services/Version.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TVersion v(int a, int b, int c, int d) {
    return TVersion{a, b, c, d};
}

QByteArray readBytes(const QString &fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &fileName, const QByteArray &bytes) {
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

TEST(StrToVersion, ReadsUpToFourPartsEachEndedByASeparator) {
    const struct {
        const char *text;
        TVersion expected;
    } cases[] = {
        {"1.4.0.67", v(1, 4, 0, 67)},
        {"1.4.0.67.9", v(1, 4, 0, 67)},
        {"1.4.0", v(1, 4, 0, 0)},
        {"1.4", v(1, 0, 0, 0)},
        {"2", v(0, 0, 0, 0)},
        {"", v(0, 0, 0, 0)},
        {"-1.2147483647.0.70000", v(-1, 2147483647, 0, 70000)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        TVersion read = v(9, 9, 9, 9);
        StrToVersion(QString::fromLatin1(c.text), read, QLatin1Char('.'));
        EXPECT_EQ(read, c.expected);
    }
    TVersion other;
    StrToVersion(QStringLiteral("3,1,4,1"), other, QLatin1Char(','));
    EXPECT_EQ(other, v(3, 1, 4, 1));
}

TEST(StrToVersion, PartThatIsNoIntegerRaisesAConversionError) {
    for (const char *text : {"1.x.0.0", "1..0.0", "1.4.0.", "4294967296.0.0.0", "1.4.0.6 7"}) {
        SCOPED_TRACE(text);
        TVersion read;
        EXPECT_THROW(StrToVersion(QString::fromLatin1(text), read, QLatin1Char('.')),
                     platform::ConvertError);
    }
}

TEST(CompararVersiones, ComparesThePartsInOrderAsNumbers) {
    const TVersion actual = v(1, 4, 0, 67);
    const struct {
        TVersion remote;
        int expected;
    } cases[] = {
        {v(1, 4, 0, 67), 0}, {v(1, 3, 9, 99), 1}, {v(0, 99, 99, 99), 1}, {v(1, 4, 1, 0), 2},
        {v(1, 10, 0, 0), 2}, {v(2, 0, 0, 0), 2},  {v(1, 4, 0, 68), 2},   {v(1, 4, 0, -1), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(VersionToStr(c.remote).toStdString());
        EXPECT_EQ(CompararVersiones(actual, c.remote), c.expected);
    }
    EXPECT_EQ(CompararVersiones(v(1, 9, 0, 0), v(1, 10, 0, 0)), 2);
}

TEST(VersionToStr, JoinsTheFourPartsInDecimal) {
    EXPECT_EQ(VersionToStr(v(1, 4, 0, 67)), QStringLiteral("1.4.0.67"));
    EXPECT_EQ(VersionToStr(TVersion()), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(VersionToStr(v(-3, 0, 65535, 2147483647)), QStringLiteral("-3.0.65535.2147483647"));
}

TEST(BuscarTexto, FindsTheFirstOccurrenceAtOrAfterTheStart) {
    const struct {
        const char *sub, *text;
        int start;
        bool found;
        int position;
    } cases[] = {
        {".", "1.4.0", 1, true, 2},   {".", "1.4.0", 2, true, 2},  {".", "1.4.0", 3, true, 4},
        {".", "1.4.0", 5, false, 0},  {".", "1.4.0", 6, false, 0}, {".", "1.4.0", 0, true, 2},
        {".", "1.4.0", -7, true, 2},  {".", "", 1, false, 0},      {".", "140", 1, false, 0},
        {"4.0", "1.4.0", 1, true, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.start));
        int position = -1;
        EXPECT_EQ(
            BuscarTexto(QString::fromLatin1(c.sub), QString::fromLatin1(c.text), position, c.start),
            c.found);
        EXPECT_EQ(position, c.position);
    }
    int position = -1;
    EXPECT_TRUE(BuscarCaracter(QStringLiteral("a;b"), QLatin1Char(';'), position, 1));
    EXPECT_EQ(position, 2);
}

class FileVersion : public ::testing::Test {
protected:
    QString file(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
    QTemporaryDir m_dir;
};

TEST_F(FileVersion, ProgramsCarryTheBuildsVersion) {
    for (const char *program : {"/Vortelan", "/Updater"}) {
        SCOPED_TRACE(program);
        TVersion read = v(9, 9, 9, 9);
        GetVersionFichero(QStringLiteral(VORTELAN_BIN_DIR) + QString::fromLatin1(program), read);
        TVersion project;
        StrToVersion(QStringLiteral(VORTELAN_PROJECT_VERSION), project, QLatin1Char('.'));
        EXPECT_EQ(read, project);
    }
}

TEST_F(FileVersion, StampedVersionReadsBackWithItsFourParts) {
    QByteArray image = readBytes(QStringLiteral(VORTELAN_BIN_DIR "/Updater"));
    ASSERT_TRUE(platform::stampFileVersion(image, fileVersionOf(v(1, 4, 0, 67))));
    writeBytes(file(QStringLiteral("stamped")), image);
    TVersion read;
    GetVersionFichero(file(QStringLiteral("stamped")), read);
    EXPECT_EQ(read, v(1, 4, 0, 67));
    ASSERT_TRUE(platform::stampFileVersion(image, fileVersionOf(v(65535, 0, 65535, 1))));
    writeBytes(file(QStringLiteral("stamped")), image);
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
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(file(QStringLiteral("f")), c.bytes);
        TVersion read = v(9, 9, 9, 9);
        GetVersionFichero(file(QStringLiteral("f")), read);
        EXPECT_EQ(read, TVersion());
    }
    TVersion read = v(9, 9, 9, 9);
    GetVersionFichero(file(QStringLiteral("missing")), read);
    EXPECT_EQ(read, TVersion());
}

} // namespace
