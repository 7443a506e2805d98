#include "platform/ProgramFolder.h"

#include "ReadOnlyFolder.h"

#include <QTemporaryDir>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

class WriteFoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", qPrintable(m_home.path() + QStringLiteral("/config")), 1);
        setenv("XDG_CACHE_HOME", qPrintable(m_home.path() + QStringLiteral("/cache")), 1);
        platform::setProgramFileOverride(m_program.path() + QStringLiteral("/Vortelan"));
    }
    void TearDown() override {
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
    if (!readOnly.ok())
        GTEST_SKIP() << "no way to make a folder read-only here";
    const platform::WriteFolders folders = platform::writeFolders();
    EXPECT_FALSE(folders.besideProgram);
    EXPECT_EQ(folders.settings, m_home.path() + QStringLiteral("/config/Vortelan/"));
    EXPECT_EQ(folders.cache, m_home.path() + QStringLiteral("/cache/Vortelan/cache/"));
}

} // namespace
