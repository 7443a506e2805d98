#pragma once

#include "QtPrinters.h"
#include "platform/ProgramFolder.h"
#include "track/FormData.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <ostream>
#include <utility>
#include <vector>

namespace tracktest {

inline QString fixture(const char *name) {
    return QStringLiteral(TEST_DATA_DIR "/") + QString::fromUtf8(name);
}

/// A program folder of its own, with (or without) the built transformation file.
class ProgramFolder {
public:
    explicit ProgramFolder(bool withTransformation = true) {
        platform::setProgramFileOverride(m_dir.filePath(QStringLiteral("Vortelan")));
        if (withTransformation)
            QFile::copy(QStringLiteral(VORTELAN_BIN_DIR "/GpxDS.dll"), transformation());
    }
    ~ProgramFolder() { platform::setProgramFileOverride({}); }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString transformation() const { return path(QStringLiteral("GpxDS.dll")); }

private:
    QTemporaryDir m_dir;
};

/// Records what the data form logs and shows.
class RecordingHost : public DataFormHost {
public:
    void log(const QString &text, bool withTime) override { lines.emplace_back(text, withTime); }
    void showError(const QString &text) override { errors.push_back(text); }

    QStringList logTexts() const {
        QStringList texts;
        for (const auto &l : lines)
            texts << l.first;
        return texts;
    }

    std::vector<std::pair<QString, bool>> lines;
    QStringList errors;
};

} // namespace tracktest
