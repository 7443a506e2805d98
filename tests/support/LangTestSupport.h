#pragma once

#include "QtPrinters.h"
#include "Files.h"
#include "lang/IniLang2.h"
#include "platform/ProgramFolder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// A temporary program folder for language files; no file is loaded at start or after the test.
class ProgramFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        platform::setProgramFileOverride(m_dir.filePath(QStringLiteral("Vortelan")));
        lang::loadLangIni(QString());
        ASSERT_EQ(LangIni(), nullptr);
    }

    void TearDown() override {
        lang::loadLangIni(QString());
        platform::setProgramFileOverride(QString());
    }

    void writeFile(const QString &name, const QByteArray &bytes) {
        testsupport::writeFile(m_dir.filePath(name), bytes);
    }

    // A file of the test data folder copied into the program folder under its own name.
    void installFixture(const QString &name) {
        QFile source(QStringLiteral(TEST_DATA_DIR "/") + name);
        ASSERT_TRUE(source.open(QIODevice::ReadOnly)) << name.toStdString();
        writeFile(name, source.readAll());
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};
