// Times a track load through the main window on a generated track of 1,000,000 points, and
// what the data page's point table then costs: showing the page, jumping to the last row and
// painting it. The load's time covers every track view the load builds and the map page
// files it writes into the cache folder. With --map it then watches the event loop on until
// the browser engine has loaded the map page (the page stays hidden, as after a load).
//
//   bench_datapage [--points N] [--file TRACK.gpx] [--map]   (QT_QPA_PLATFORM=offscreen works)

#include "BenchWindow.h"
#include "LoopStallWatch.h"
#include "widgets/WebEngineGraphics.h"
#include "track/FormData.h"
#include "track/Procedures.h"
#include "ui/FormMain.h"
#include "widgets/WebView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QEventLoop>
#include <QTimer>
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
    // As the program starts: no OpenGL share context until a browser engine needs one.
    widgets::chooseWebEngineGraphics();
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    int points = 1000000;
    QString track;
    bool map = false;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--map"))
            map = true;
        else if (i + 1 < args.size() && args[i] == QLatin1String("--points"))
            points = args[++i].toInt();
        else if (i + 1 < args.size() && args[i] == QLatin1String("--file"))
            track = args[++i];
    }
    BenchWindow bench;
    track = bench.track(track, points);
    if (track.isEmpty())
        return 1;
    TFMain *window = &bench.window();
    window->show();
    QCoreApplication::processEvents();

    // The whole load: data, diagram, both graphs and the profile, until the window is idle.
    LoopStallWatch watch(window->mmLog);
    const double load = secondsOf([&] {
        window->CargarTrack(track);
        QCoreApplication::processEvents();
    });
    const qint64 stall = watch.longestMs();
    if (map) {
        // The map page loads on its own once the load has returned.
        QEventLoop loop;
        bool completed = false;
        QObject::connect(window->wbMapaGoogle, &widgets::WebView::documentComplete, &loop, [&] {
            completed = true;
            loop.quit();
        });
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        LoopStallWatch mapWatch(window->mmLog);
        const double took = secondsOf([&] { loop.exec(); });
        std::printf("map page %s %.3f s after the load; longest stall meanwhile %lld ms\n",
                    completed ? "loaded" : "not loaded", took,
                    static_cast<long long>(mapWatch.longestMs()));
    }
    const double show = secondsOf([&] {
        window->pcCentral->setCurrentWidget(window->tsDatosRuta);
        window->DBGrid1->grab();
    });
    const double last = secondsOf([&] {
        window->DBGrid1->scrollToBottom();
        window->DBGrid1->grab();
    });
    const auto megabytes = [](const QString &name) {
        return QFileInfo(DirCache() + name).size() / 1e6;
    };
    std::printf("points %d\nload (CargarTrack) %.3f s\n"
                "longest stall of the event loop during the load %lld ms (from \"%s\" to \"%s\")\n"
                "first paint of the table %.4f s\n"
                "scroll to the last row and paint %.4f s\n"
                "map page files written by the load: ~dat.html %.1f MB, ~map.html %.1f MB\n",
                window->DBGrid1->model()->rowCount(), load, static_cast<long long>(stall),
                qUtf8Printable(watch.before()), qUtf8Printable(watch.after()), show, last,
                megabytes(QStringLiteral("~dat.html")), megabytes(QStringLiteral("~map.html")));
    return 0;
}
