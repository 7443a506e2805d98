#pragma once

#include "QtPrinters.h"
#include "Files.h"
#include "RecordingDataFormHost.h"
#include "platform/ProgramFolder.h"
#include "track/FormData.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <ostream>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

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

/// Writes `content` into a file of the folder; gives its path.
inline QString writeFile(const ProgramFolder &folder, const char *name, const QByteArray &content) {
    const QString path = folder.path(QString::fromLatin1(name));
    testsupport::writeFile(path, content);
    return path;
}

/// A GPX 1.1 track of `points` points, a line each.
inline QByteArray trackOf(int points) {
    QByteArray doc = "<?xml version=\"1.0\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" "
                     "version=\"1.1\" creator=\"t\"><trk><name>n</name><trkseg>\n";
    for (int i = 0; i < points; ++i)
        doc += "<trkpt lat=\"42.1\" lon=\"1.5\"><ele>100</ele>"
               "<time>2010-12-05T10:00:00Z</time></trkpt>\n";
    return doc + "</trkseg></trk></gpx>\n";
}

} // namespace tracktest
