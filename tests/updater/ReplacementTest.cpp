/*
 * Tests the updater's replacement step. First come the argument parsing that finds the target and
 * the downloaded file, and the backup name derived from the target. Then comes the swap itself in
 * a temporary program folder. The swap keeps the old program as a backup, copies the new file in
 * with the old permission bits and starts the result in its own folder. A missing target, an
 * undeletable backup or a missing download must each end with its own outcome, leaving the files
 * as they were or putting the old program back. Most tests record the start through an injected
 * starter; the last one lets a real script run.
 */
#include "updater/Replacement.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using updater::Outcome;
using updater::UpdateRequest;

namespace {

struct ArgumentCase {
    const char *label;
    QStringList arguments;
    QString updaterFolder;
    QString target;
    QString newFile;
};

class ParseArguments : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ParseArguments, readsTargetAndNewFile) {
    const ArgumentCase &c = GetParam();
    const UpdateRequest request = updater::parseArguments(c.arguments, c.updaterFolder);
    EXPECT_EQ(request.target, c.target);
    EXPECT_EQ(request.newFile, c.newFile);
}

// The second argument names the downloaded file, and any further argument is ignored. When it is
// left out or empty, the file is taken from the updater folder as an underscore plus the target's
// file name. A trailing slash on that folder gives no double slash, and with no target at all the
// name is the bare underscore ("/usr/lib/upd/_").
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseArguments,
    ::testing::Values(ArgumentCase{"both",
                                   {"Updater", "/opt/v t/Vortelan", "/opt/v t/cache/Vortelan", "x"},
                                   "/opt/v t",
                                   "/opt/v t/Vortelan",
                                   "/opt/v t/cache/Vortelan"},
                      ArgumentCase{"onlyTarget",
                                   {"Updater", "/opt/app/Vortelan"},
                                   "/usr/lib/upd",
                                   "/opt/app/Vortelan",
                                   "/usr/lib/upd/_Vortelan"},
                      ArgumentCase{"emptyNewFile",
                                   {"Updater", "/opt/app/Vortelan", ""},
                                   "/usr/lib/upd/",
                                   "/opt/app/Vortelan",
                                   "/usr/lib/upd/_Vortelan"},
                      ArgumentCase{"none", {"Updater"}, "/usr/lib/upd", "", "/usr/lib/upd/_"}),
    [](const auto &info) { return std::string(info.param.label); });

// Only the last suffix of the file name becomes ".old", as in "v.1.tar" to "v.1.old". A name
// without a suffix gets ".old" added, and a dot in a folder name, as in "app.d", is left alone.
TEST(BackupPath, replacesTheFileNamesExtensionOnly) {
    const std::pair<QString, QString> cases[] = {
        {"/opt/app/Vortelan.exe", "/opt/app/Vortelan.old"},
        {"/opt/app/Vortelan", "/opt/app/Vortelan.old"},
        {"/opt/app.d/Vortelan", "/opt/app.d/Vortelan.old"},
        {"/opt/app/v.1.tar", "/opt/app/v.1.old"},
        {"Vortelan", "Vortelan.old"},
    };
    for (const auto &[target, backup] : cases)
        EXPECT_EQ(updater::backupPath(target), backup) << target.toStdString();
}

// A program folder, a cache folder with the downloaded file, and a recording starter.
class Replacement : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // The program folder's name has a space in it, so the paths are checked with a space too.
        QDir(m_dir.path()).mkpath("app dir/cache");
        m_request.target = path("app dir/Vortelan");
        m_request.newFile = path("app dir/cache/Vortelan");
    }

    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    static void write(const QString &file, const QByteArray &content) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    static QByteArray read(const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    // Every file and folder below the temp folder, with the files' contents.
    QMap<QString, QByteArray> snapshot() const {
        QMap<QString, QByteArray> entries;
        QDirIterator it(m_dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString entry = it.next();
            // A folder is recorded as "<dir>", so two snapshots also differ when a folder appears
            // or goes.
            entries[entry] = QFileInfo(entry).isDir() ? QByteArray("<dir>") : read(entry);
        }
        return entries;
    }

    // Each start is recorded as "program in folder", so a test sees both the path that was started
    // and its working folder.
    Outcome run() {
        return updater::runReplacement(m_request,
                                       [this](const QString &program, const QString &folder) {
                                           m_started << program + " in " + folder;
                                           return true;
                                       });
    }

    QTemporaryDir m_dir;
    UpdateRequest m_request;
    QStringList m_started;
};

// rwxr-xr-x, as an installed program has.
constexpr QFileDevice::Permissions kProgramBits =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
    QFile::ReadOther | QFile::ExeOther;

// The download is left only owner-readable, so the check also covers that it is copied in, not
// moved: it still reads "new" afterwards. The earlier backup ("older") gives way to the current
// program ("old"), and the one start uses the program folder with a trailing slash.
TEST_F(Replacement, swapsInTheNewProgramKeepingTheOldAsBackup) {
    write(m_request.target, "old");
    QFile::setPermissions(m_request.target, kProgramBits);
    write(path("app dir/Vortelan.old"), "older");
    write(m_request.newFile, "new");
    QFile::setPermissions(m_request.newFile, QFile::ReadOwner | QFile::WriteOwner);

    EXPECT_EQ(run(), Outcome::Replaced);

    EXPECT_EQ(read(m_request.target), "new");
    EXPECT_EQ(read(path("app dir/Vortelan.old")), "old");
    EXPECT_EQ(read(m_request.newFile), "new");
    EXPECT_EQ(m_started, QStringList{m_request.target + " in " + path("app dir/")});
}

// There are three targets: an empty path, a path where only the backup exists, and a folder. Each
// must end with NoTarget, with every file and folder unchanged and nothing started.
TEST_F(Replacement, targetThatIsNoFileLeavesEverythingUntouched) {
    // The second case is a run after a failed update: only the backup is left.
    write(path("app dir/Vortelan.old"), "old");
    write(m_request.newFile, "new");
    const QString targets[] = {QString(), path("app dir/Vortelan"), path("app dir/cache")};
    for (const QString &target : targets) {
        m_request.target = target;
        const auto before = snapshot();
        EXPECT_EQ(run(), Outcome::NoTarget) << target.toStdString();
        EXPECT_EQ(snapshot(), before) << target.toStdString();
    }
    EXPECT_TRUE(m_started.isEmpty());
}

TEST_F(Replacement, backupThatCannotBeDeletedKeepsTheOldProgramInPlace) {
    write(m_request.target, "old");
    write(m_request.newFile, "new");
    // A non-empty folder at the backup's path cannot be removed to make room for the backup, so
    // the swap must stop before the old program is moved.
    QDir(path("app dir")).mkpath("Vortelan.old");
    write(path("app dir/Vortelan.old/inside"), "x");
    const auto before = snapshot();

    EXPECT_EQ(run(), Outcome::RenameFailed);

    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(m_started.isEmpty());
}

TEST_F(Replacement, newFileThatCannotBeCopiedPutsTheOldProgramBack) {
    write(m_request.target, "old");
    write(path("app dir/Vortelan.old"), "older");
    // A download that does not exist makes the copy fail after the old program was moved aside,
    // and the old program must be back under its own name.
    m_request.newFile = path("app dir/cache/missing");

    EXPECT_EQ(run(), Outcome::CopyFailed);

    EXPECT_EQ(read(m_request.target), "old");
    EXPECT_TRUE(m_started.isEmpty());
}

TEST_F(Replacement, secondArgumentLeftOutTakesTheUnderscoredFileBesideTheUpdater) {
    write(m_request.target, "old");
    write(path("_Vortelan"), "new");
    // With the updater folder set to the temporary root, the download is taken from "_" plus the
    // target's name beside it, and that file is still there afterwards.
    m_request = updater::parseArguments({"Updater", m_request.target}, m_dir.path());

    EXPECT_EQ(run(), Outcome::Replaced);

    EXPECT_EQ(read(path("app dir/Vortelan")), "new");
    EXPECT_EQ(read(path("app dir/Vortelan.old")), "old");
    EXPECT_EQ(read(path("_Vortelan")), "new");
}

TEST_F(Replacement, newProgramTakesThePermissionBitsOfTheOld) {
    const QFileDevice::Permissions oldBits[] = {
        kProgramBits, // 0755
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
            QFile::ExeGroup, // 0750: not widened to what the download had
    };
    for (const QFileDevice::Permissions bits : oldBits) {
        write(m_request.target, "old");
        QFile::setPermissions(m_request.target, bits);
        write(m_request.newFile, "new");
        QFile::setPermissions(m_request.newFile, QFile::ReadOwner | QFile::WriteOwner |
                                                     QFile::ReadGroup | QFile::ReadOther);
        ASSERT_EQ(run(), Outcome::Replaced);
        // The mask 0x7077 keeps the owner, group and other bits and drops Qt's separate user bits,
        // which follow whoever runs the test. In the 0750 case the download could be read by
        // others, but the result must not be.
        EXPECT_EQ(int(QFile::permissions(m_request.target) & 0x7077), int(bits & 0x7077));
    }
}

TEST_F(Replacement, startsTheSwappedInProgramInItsFolder) {
    write(m_request.target, "old");
    QFile::setPermissions(m_request.target, kProgramBits);
    write(m_request.newFile, "#!/bin/sh\necho started > started.txt\n");
    QFile::setPermissions(m_request.newFile, QFile::ReadOwner | QFile::WriteOwner);

    // With no starter given, the program really runs: the new file is a shell script that writes
    // started.txt into its working folder. The marker appearing in the program folder shows that
    // the program was started there; the loop polls every 20 ms for up to ten seconds.
    ASSERT_EQ(updater::runReplacement(m_request), Outcome::Replaced);

    const QString marker = path("app dir/started.txt");
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(marker) && waited.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(marker));
}

} // namespace
