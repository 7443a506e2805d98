/*
 * Tests where the program writes its settings and cache. When the program's folder is writable
 * they go beside the program file; otherwise they go under the XDG config and cache folders. Each
 * running instance claims a cache folder with a file lock, and a later instance takes the next
 * numbered one. The fixture points both XDG variables and the program-file override at temporary
 * folders and undoes all three in TearDown, so each test sees the same layout.
 */
#include "platform/ProgramFolder.h"

#include "ReadOnlyFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

class WriteFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The overwrite argument of 1 replaces any value already in the test runner's environment.
        setenv("XDG_CONFIG_HOME", qPrintable(m_home.path() + QStringLiteral("/config")), 1);
        setenv("XDG_CACHE_HOME", qPrintable(m_home.path() + QStringLiteral("/cache")), 1);
        platform::setProgramFileOverride(m_program.path() + QStringLiteral("/Vortelan"));
    }
    void TearDown() override {
        // The override and variables are cleared in TearDown, before the temporary folders are
        // removed with the fixture's members.
        platform::setProgramFileOverride({});
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_CACHE_HOME");
    }
    QTemporaryDir m_home, m_program;
};

TEST_F(WriteFoldersTest, BesideAWritableProgram) {
    const platform::WriteFolders folders = platform::writeFolders();
    EXPECT_TRUE(folders.besideProgram);
    EXPECT_EQ(folders.settings, m_program.path() + QStringLiteral("/"));
    EXPECT_EQ(folders.cache, m_program.path() + QStringLiteral("/cache/"));
}

TEST_F(WriteFoldersTest, TheUsersOwnFoldersWhenTheProgramFolderIsReadOnly) {
    const ReadOnlyFolder readOnly(m_program.path());
    // Where the folder cannot be made read-only, the fallback cannot be reached, so the test is
    // skipped rather than failed.
    if (!readOnly.ok())
        GTEST_SKIP() << "no way to make a folder read-only here";
    const platform::WriteFolders folders = platform::writeFolders();
    EXPECT_FALSE(folders.besideProgram);
    EXPECT_EQ(folders.settings, m_home.path() + QStringLiteral("/config/Vortelan/"));
    EXPECT_EQ(folders.cache, m_home.path() + QStringLiteral("/cache/Vortelan/cache/"));
}

// Another running program, as far as the cache folder goes: a process that holds its lock.
class OtherInstance {
public:
    // Runs flock with -n on the folder, which fails at once if the folder is locked and otherwise
    // runs sleep 60 while holding the lock.
    explicit OtherInstance(const QString &cacheFolder) {
        QDir().mkpath(cacheFolder);
        m_process.start(QStringLiteral("flock"), {QStringLiteral("-n"), cacheFolder,
                                                  QStringLiteral("sleep"), QStringLiteral("60")});
        m_process.waitForStarted();
        // flock gives up at once when the folder is held; otherwise it sleeps holding it.
        m_holds = !m_process.waitForFinished(300);
    }
    ~OtherInstance() {
        // Killing the process ends the sleep and releases the lock. Waiting before the QProcess is
        // destroyed makes sure the lock is gone for the next step.
        m_process.kill();
        m_process.waitForFinished();
    }
    bool holds() const { return m_holds; }

private:
    QProcess m_process;
    bool m_holds = false;
};

TEST_F(WriteFoldersTest, EachRunningInstanceHasACacheFolderOfItsOwn) {
    const QString program = m_program.path() + QStringLiteral("/");
    {
        // While the claim is alive, an outside flock on "cache" fails, which shows that the claim
        // holds a lock on that folder and not just a name.
        const auto claim = platform::CacheFolderClaim::claim();
        EXPECT_EQ(platform::writeFolders().cache, program + QStringLiteral("cache/"));
        EXPECT_TRUE(QFileInfo(program + QStringLiteral("cache")).isDir());
        // Within one process there is one claim.
        EXPECT_EQ(platform::CacheFolderClaim::claim(), claim);
        const OtherInstance second(program + QStringLiteral("cache"));
        EXPECT_FALSE(second.holds());
    }
    // The claim ended with the block, so an outside process can now lock "cache".
    const OtherInstance first(program + QStringLiteral("cache"));
    ASSERT_TRUE(first.holds());
    const OtherInstance second(program + QStringLiteral("cache-2"));
    ASSERT_TRUE(second.holds());
    {
        // With "cache" and "cache-2" held by other processes, the claim skips both and creates and
        // locks "cache-3".
        const auto claim = platform::CacheFolderClaim::claim();
        EXPECT_EQ(platform::writeFolders().cache, program + QStringLiteral("cache-3/"));
        EXPECT_TRUE(QFileInfo(program + QStringLiteral("cache-3")).isDir());
    }
    // Once the claim is gone the folder is the usual one again.
    EXPECT_EQ(platform::writeFolders().cache, program + QStringLiteral("cache/"));
}

} // namespace
