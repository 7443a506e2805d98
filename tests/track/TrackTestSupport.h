#pragma once

#include "QtPrinters.h"
#include "RecordingDataFormHost.h"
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

using RecordingHost = testsupport::RecordingDataFormHost;

} // namespace tracktest
