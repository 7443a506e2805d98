// Files written on a full disk: the old content stays and the failure is reported.
#include "FullDisk.h"
#include "Files.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace {

using testsupport::readBytes;
using testsupport::writeBytes;

// Lines of about 50 bytes; `count` of them make the size asked for.
QStringList lines(int count, const char *word) {
    QStringList result;
    for (int i = 0; i < count; ++i)
        result << QStringLiteral("Item%1=%2 %3")
                      .arg(i)
                      .arg(QLatin1String(word))
                      .arg(QString(30, u'x'));
    return result;
}

// Each test runs in a small filesystem mounted over a temporary folder, so the disk can be filled
// on purpose. Without the rights to mount, the tests are skipped.
class FullDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        m_disk = std::make_unique<SmallFilesystem>(m_folder.path());
        if (!m_disk->mounted())
            GTEST_SKIP() << "cannot mount a small filesystem here (needs root)";
    }
    QString path(const char *name) const { return m_folder.filePath(QLatin1String(name)); }
    QStringList entries() const {
        return QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_folder;
    // Declared after m_folder, so it is destroyed first, while the folder still exists.
    std::unique_ptr<SmallFilesystem> m_disk;
};

// Each writer runs against a file of old content on a full disk, once with a small and once with a
// large amount of new data. The write must throw an Exception naming the file, keep the old bytes,
// and leave no extra file behind.
TEST_F(FullDiskTest, AWriteThatCannotCompleteKeepsTheOldFileAndFails) {
    // Below 16 KB the bytes wait in a buffer until the file is committed; above, write fails.
    const struct {
        const char *what;
        // Twelve lines of about 50 bytes make roughly 600 bytes and 1000 lines roughly 50 KB, one
        // on each side of the 16 KB buffer.
        int lines;
    } sizes[] = {{"small", 12}, {"large", 1000}};
    const struct {
        const char *what;
        std::function<void(const QString &, const QStringList &)> save;
        bool givesReason; // the message ends with the system's reason
    } writers[] = {
        {"settings",
         [](const QString &file, const QStringList &items) {
             platform::IniFile ini(file);
             for (const QString &item : items)
                 ini.writeString(QStringLiteral("Config"), item.section(u'=', 0, 0),
                                 item.section(u'=', 1));
             ini.save();
         },
         false},
        {"export",
         [](const QString &file, const QStringList &items) {
             platform::saveLines(file, items, platform::TextEncoding::Utf8);
         },
         true},
        {"bytes",
         [](const QString &file, const QStringList &items) {
             // saveBytes reports failure through its result, so the test throws here to share the
             // checks below.
             if (!platform::saveBytes(file, items.join(u'\n').toUtf8()))
                 throw platform::Exception(file);
         },
         false},
    };
    int n = 0;
    for (const auto &size : sizes)
        for (const auto &writer : writers) {
            SCOPED_TRACE(std::string(writer.what) + ", " + size.what);
            // A fresh name for each case. n counts the files made so far, and the leftover check
            // compares against it.
            const QString file = m_folder.filePath(QStringLiteral("file%1").arg(n++));
            const QByteArray old = "[Config]\r\nold=content\r\n";
            ASSERT_TRUE(writeBytes(file, old));
            ASSERT_TRUE(m_disk->fill());

            try {
                writer.save(file, lines(size.lines, "new"));
                ADD_FAILURE() << "the write reported success";
            } catch (const platform::Exception &e) {
                EXPECT_TRUE(e.message().contains(file)) << e.message().toStdString();
                if (writer.givesReason) {
                    EXPECT_TRUE(e.message().endsWith(QString::fromLocal8Bit(std::strerror(ENOSPC))))
                        << e.message().toStdString();
                }
            }
            EXPECT_EQ(readBytes(file), old);
            // No temporary file is left beside it.
            EXPECT_EQ(entries().filter(QStringLiteral("file")).size(), n)
                << entries().join(u' ').toStdString();
            // The filler made by fill() is removed so the next case starts with room.
            QFile::remove(path("~filler"));
        }
}

// The control case: with room, the INI save writes CR LF lines, and saveLines joins lines with CR
// LF and ends with one.
TEST_F(FullDiskTest, WithRoomTheSameWritesSucceed) {
    const QString file = path("Vortelan.ini");
    ASSERT_TRUE(writeBytes(file, "[Config]\r\nold=content\r\n"));
    platform::IniFile ini(file);
    ini.writeString(QStringLiteral("Config"), QStringLiteral("old"), QStringLiteral("new"));
    ini.save();
    EXPECT_EQ(readBytes(file), QByteArray("[Config]\r\nold=new\r\n"));
    const QStringList many = lines(1000, "new");
    platform::saveLines(path("track.kml"), many, platform::TextEncoding::Utf8);
    EXPECT_EQ(readBytes(path("track.kml")), (many.join(QStringLiteral("\r\n")) + "\r\n").toUtf8());
}

} // namespace
