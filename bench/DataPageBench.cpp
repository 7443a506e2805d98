// Times a track load through the main window on a generated track of 1,000,000 points, and
// what the data page's point table then costs: showing the page, jumping to the last row and
// painting it. The load's time covers every track view the load builds.
//
//   bench_datapage [--points N] [--file TRACK.gpx]      (QT_QPA_PLATFORM=offscreen works)

#include "platform/ProgramFolder.h"
#include "track/FormData.h"
#include "ui/FormMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

double secondsOf(const std::function<void()> &work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

} // namespace

int main(int argc, char **argv) {
    qputenv("VORTELAN_UPDATE_HOST", "127.0.0.1:1"); // the window's update check stays here
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    int points = 1000000;
    QString track;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--points"))
            points = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--file"))
            track = args[i + 1];
    }
    QTemporaryDir folder;
    const QString programFolder = folder.path() + QLatin1Char('/');
    platform::setProgramFileOverride(programFolder + QStringLiteral("Vortelan"));
    for (const char *name : {"GpxDS.dll", "DataCnv.s3db"})
        QFile::copy(QStringLiteral(VORTELAN_BIN_DIR "/") + QLatin1String(name),
                    programFolder + QLatin1String(name));
    if (track.isEmpty()) {
        track = programFolder + QStringLiteral("track.gpx");
        std::printf("generating %d points...\n", points);
        std::fflush(stdout);
        if (QProcess::execute(QStringLiteral("python3"),
                              {QStringLiteral(BENCH_SOURCE_DIR "/make_track.py"),
                               QString::number(points), track}) != 0)
            return 1;
    }

    auto window = std::make_unique<TFMain>();
    FMain = window.get();
    auto formData = std::make_unique<TFormData>(*window);
    FormData = formData.get();
    window->dataFormCreated(*formData);
    window->setArguments({programFolder + QStringLiteral("Vortelan")});
    window->show();
    QCoreApplication::processEvents();

    // The whole load: data, diagram, both graphs and the profile, until the window is idle.
    const double load = secondsOf([&] {
        window->CargarTrack(track);
        QCoreApplication::processEvents();
    });
    const double show = secondsOf([&] {
        window->pcCentral->setCurrentWidget(window->tsDatosRuta);
        window->DBGrid1->grab();
    });
    const double last = secondsOf([&] {
        window->DBGrid1->scrollToBottom();
        window->DBGrid1->grab();
    });
    std::printf("points %d\nload (CargarTrack) %.3f s\nfirst paint of the table %.4f s\n"
                "scroll to the last row and paint %.4f s\n",
                window->DBGrid1->model()->rowCount(), load, show, last);
    formData.reset();
    FormData = nullptr;
    window.reset();
    FMain = nullptr;
    return 0;
}
