// Times TFormData::OpenData on generated tracks of 10,000, 100,000 and 1,000,000 points and
// reports the peak memory of the process, next to gpsbabel reading the same file to PLT.
// Each measurement runs in a fresh child process, so peaks do not carry over; medians of
// three runs. "table ms" is the point table model over the opened points: its size and the
// cells of one screen at the end of the track.
//
//   bench_opendata [--dir FOLDER] [--runs N]     (tracks are generated into FOLDER if missing)
//   bench_opendata --open FILE                   (child: one OpenData, prints its seconds)

#include "RecordingDataFormHost.h"
#include "platform/ProgramFolder.h"
#include "track/FormData.h"
#include "track/PointTableModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace {

int openOnce(const QString &file) {
    // The transformation file lies in the program folder, not beside the benchmark.
    platform::setProgramFileOverride(QStringLiteral(VORTELAN_BIN_DIR "/Vortelan"));
    testsupport::RecordingDataFormHost host;
    TFormData form(host);
    form.XMLTransformProvider1.setXMLDataFile(file);
    const auto start = std::chrono::steady_clock::now();
    form.OpenData();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (!host.errors.isEmpty()) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(host.logTexts().value(host.lines.size() - 1)),
                     qPrintable(host.errors.first()));
        return 1;
    }
    // What a view of the point table asks for: the size and one screen of cells at the end.
    const auto modelStart = std::chrono::steady_clock::now();
    track::PointTableModel model(&form.dsPoints);
    QString cells;
    for (int row = model.rowCount() - 40; row < model.rowCount(); ++row)
        for (int column = 0; column < model.columnCount(); ++column)
            cells += model.data(model.index(row, column)).toString();
    const std::chrono::duration<double> modelTook = std::chrono::steady_clock::now() - modelStart;
    std::printf("%.4f %d %.6f\n", took.count(), form.cdsPoints.recordCount(), modelTook.count());
    return 0;
}

struct Run {
    double seconds = 0;
    double peakMB = 0;
    std::string output;
    bool ok = false;
};

// Runs a program, timing it from start to end; peak memory from the kernel's accounting.
Run runChild(const std::vector<std::string> &args) {
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    Run run;
    char buffer[256];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, static_cast<size_t>(n));
    close(pipeFds[0]);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    run.seconds = took.count();
    run.peakMB = usage.ru_maxrss / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

bool ensureTrack(const QString &path, int points) {
    if (QFileInfo::exists(path))
        return true;
    std::printf("generating %d points...\n", points);
    std::fflush(stdout);
    const Run r = runChild(
        {"python3", BENCH_SOURCE_DIR "/make_track.py", std::to_string(points), path.toStdString()});
    return r.ok;
}

int bench(const QString &folder, int runs) {
    const std::string self = QCoreApplication::applicationFilePath().toStdString();
    std::printf("%9s %8s | %10s %9s %9s %8s | %10s %8s | %6s\n", "points", "file MB", "OpenData s",
                "process s", "peak MB", "table ms", "gpsbabel s", "peak MB", "ratio");
    for (const int points : {10000, 100000, 1000000}) {
        const QString file = QDir(folder).filePath(QStringLiteral("track_%1.gpx").arg(points));
        if (!ensureTrack(file, points)) {
            std::fprintf(stderr, "cannot generate %s\n", qPrintable(file));
            return 1;
        }
        std::vector<double> ours, process, oursMB, table, babel, babelMB;
        for (int i = 0; i < runs; ++i) {
            const Run o = runChild({self, "--open", file.toStdString()});
            if (!o.ok) {
                std::fprintf(stderr, "OpenData failed on %s\n", qPrintable(file));
                return 1;
            }
            double seconds = 0, tableSeconds = 0;
            int records = 0;
            std::sscanf(o.output.c_str(), "%lf %d %lf", &seconds, &records, &tableSeconds);
            if (records != points) {
                std::fprintf(stderr, "read %d points of %d\n", records, points);
                return 1;
            }
            ours.push_back(seconds);
            process.push_back(o.seconds);
            oursMB.push_back(o.peakMB);
            table.push_back(tableSeconds * 1000);
            const Run b = runChild({"gpsbabel", "-t", "-i", "gpx", "-f", file.toStdString(), "-o",
                                    "ozi", "-F", "/dev/null"});
            babel.push_back(b.seconds);
            babelMB.push_back(b.peakMB);
        }
        const double mb = QFileInfo(file).size() / 1048576.0;
        std::printf("%9d %8.1f | %10.3f %9.3f %9.1f %8.3f | %10.3f %8.1f | %5.1f%%\n", points, mb,
                    median(ours), median(process), median(oursMB), median(table), median(babel),
                    median(babelMB), 100.0 * median(ours) / median(babel));
        std::fflush(stdout);
    }
    const Run idle = runChild({self, "--idle"});
    std::printf("(OpenData s: the call itself; process s: this program's whole run, start to exit, "
                "as gpsbabel's is measured; ratio: OpenData s / gpsbabel s; peak of this program "
                "doing nothing: %.1f MB)\n",
                idle.peakMB);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--open"))
        return openOnce(args.value(2));
    if (args.value(1) == QLatin1String("--idle"))
        return 0;
    QString folder;
    int runs = 3;
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--dir"))
            folder = args[i + 1];
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
    }
    QTemporaryDir temporary;
    if (folder.isEmpty())
        folder = temporary.path();
    QDir().mkpath(folder);
    return bench(folder, runs);
}
