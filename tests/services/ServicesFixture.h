#pragma once

#include "services/ConversionHost.h"
#include "services/ConversionSettings.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace testsupport {

/// Records what the conversion asks of the main window.
class RecordingHost : public services::ConversionHost {
public:
    void log(const QString &line) override { logLines << line; }
    QString translate(const QString &key, const QString &spanishDefault) const override {
        return translations.value(key, spanishDefault);
    }
    void showWarning(const QString &text) override { warnings << text; }

    QStringList logLines;
    QStringList warnings;
    QMap<QString, QString> translations;
};

/// A program folder of its own: the built "DataCnv.s3db" and an empty "cache/" folder.
class ProgramFolder {
public:
    ProgramFolder() {
        QDir(m_dir.path()).mkpath(QStringLiteral("cache"));
        QFile::copy(QStringLiteral(VORTELAN_BIN_DIR "/DataCnv.s3db"), databasePath());
    }
    QString path() const { return m_dir.path() + QLatin1Char('/'); }
    QString databasePath() const { return path() + QStringLiteral("DataCnv.s3db"); }
    QString file(const QString &name) const { return path() + name; }

    /// Copies a fixture of tests/services/data under a new name; returns the copy's path.
    QString copyFixture(const QString &fixture, const QString &name) const {
        const QString target = file(name);
        QFile::remove(target);
        QFile::copy(QStringLiteral(TEST_DATA_DIR "/") + fixture, target);
        return target;
    }

    services::ConversionSettings
    settings(const QString &babel = QStringLiteral("/usr/bin/gpsbabel"), bool debug = false) const {
        return {path(), babel, debug, path() + QStringLiteral("cache/")};
    }

private:
    QTemporaryDir m_dir;
};

/// Replaces the table file with one holding the given SQL (a table, or none at all).
inline void writeDatabase(const QString &fileName, const char *sql) {
    QFile::remove(fileName);
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(fileName.toUtf8().constData(), &db), SQLITE_OK);
    char *error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

} // namespace testsupport
