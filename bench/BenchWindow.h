#pragma once

// The main window of a benchmark, in a program folder of its own as an installation has it
// (transformation file and table of formats), with its data form; not shown yet. Its web
// services (update check, IBPindex, map vendor) point at a closed port on this machine.

#include "MainWindowSetup.h"
#include "platform/ProgramFolder.h"

#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

class BenchWindow {
public:
    BenchWindow() {
        qputenv("VORTELAN_UPDATE_HOST", "127.0.0.1:1");
        for (const char *service : {"VORTELAN_IBPINDEX_BASE", "VORTELAN_MAP_VENDOR_URL"})
            qputenv(service, "http://127.0.0.1:1/");
        platform::setProgramFileOverride(programFile());
        for (const char *name : {"GpxDS.dll", "DataCnv.s3db"})
            testsupport::copyProgramFile(folder(), QLatin1String(name));
        testsupport::createMainWindow(m_window, m_formData, {programFile()});
    }
    ~BenchWindow() { testsupport::destroyMainWindow(m_window, m_formData); }
    BenchWindow(const BenchWindow &) = delete;
    BenchWindow &operator=(const BenchWindow &) = delete;

    TFMain &window() { return *m_window; }
    QString folder() const { return m_folder.path() + QLatin1Char('/'); }
    QString programFile() const { return folder() + QStringLiteral("Vortelan"); }

    /// `file`, or when it is empty a generated track of `points` points in the program
    /// folder; empty when the generator fails.
    QString track(const QString &file, int points) const {
        if (!file.isEmpty())
            return file;
        const QString generated = folder() + QStringLiteral("track.gpx");
        std::printf("generating %d points...\n", points);
        std::fflush(stdout);
        if (QProcess::execute(QStringLiteral("python3"),
                              {QStringLiteral(BENCH_SOURCE_DIR "/make_track.py"),
                               QString::number(points), generated}) != 0)
            return {};
        return generated;
    }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<TFMain> m_window;
    std::unique_ptr<TFormData> m_formData;
};
