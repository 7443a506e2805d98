// The map page at 100,000 and 1,000,000 points: how long CargarGoogleMaps blocks the window,
// and how long the browser takes, and how much memory, until the track is drawn on the map;
// then the CPU time of the whole process tree (the program and the browser's processes) for
// one wheel notch on the map and for one pan step. Meanwhile a 10 ms timer measures how long
// the window's event loop is kept waiting. Map tiles come from a tile server on 127.0.0.1.
// Needs an X server (or QT_QPA_PLATFORM=offscreen); not run by CI.
//   export QTWEBENGINE_DISABLE_SANDBOX=1
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/map_page_bench [points ...]
// MAPAPI=FOLDER takes the map script from another build's program folder; SHOTS=FOLDER saves
// the map after the load, after the notch and after the pan as pictures there.
#include "CopyTree.h"
#include "../ui/TileServer.h"
#include "widgets/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "widgets/WebEngineGraphics.h"
#include "widgets/WebView.h"
#include "services/MapPageText.h"
#include "track/FormData.h"
#include "track/Procedures.h"
#include "ui/FormMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <sys/resource.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <functional>

#include <unistd.h>

namespace {

/// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

class NullHost : public DataFormHost {
public:
    void log(const QString &, bool) override {}
    void showError(const QString &text) override {
        std::printf("error box: %s\n", qPrintable(text));
    }
};

/// Answers every box with its first button and prints it; no window ever waits.
class QuietDialogs : public widgets::Dialogs {
public:
    unsigned messageBox(const QString &text, widgets::MessageType, unsigned buttons) override {
        std::printf("box: %s\n", qPrintable(text));
        for (unsigned b : {widgets::Ok, widgets::Yes, widgets::No, widgets::Cancel})
            if (buttons & b)
                return b;
        return widgets::Ok;
    }
    bool openFile(widgets::FileDialogRequest &) override { return false; }
    bool saveFile(widgets::FileDialogRequest &) override { return false; }
    bool savePicture(widgets::FileDialogRequest &) override { return false; }
    bool printerSetup(QPrinter &) override { return false; }
};

using testsupport::copyTree;

/// A wandering walk south of the equator and west of Greenwich, 7 to 9 decimals.
void fill(track::TrackDataSet &points, int n) {
    const int fields = points.fields().size();
    QVector<QByteArray> values(fields);
    const int lat = points.fieldIndex(QStringLiteral("lat"));
    const int lon = points.fieldIndex(QStringLiteral("lon"));
    const int ele = points.fieldIndex(QStringLiteral("ele"));
    const int time = points.fieldIndex(QStringLiteral("time"));
    double y = -33.40, x = -70.60, heading = 0;
    points.reserve(n, qsizetype(n) * 60);
    for (int i = 0; i < n; ++i) {
        heading += 0.3 * std::sin(i * 0.0137) + 0.05 * std::cos(i * 0.31);
        y += 2e-5 * std::cos(heading);
        x += 2e-5 * std::sin(heading);
        values[lat] = QByteArray::number(y, 'f', 7 + i % 3);
        values[lon] = QByteArray::number(x, 'f', 7 + (i / 2) % 3);
        values[ele] = QByteArray::number(900 + 50 * std::sin(i * 0.001), 'f', 1);
        values[time] = QByteArrayLiteral("2024-05-01T10:00:00Z");
        points.appendRecordUtf8(values);
    }
}

long rssKb(int pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

/// The processes below `pid` (the browser's helpers).
QList<int> descendants(int pid) {
    QList<int> found;
    QDirIterator it(QStringLiteral("/proc"));
    QMap<int, int> parentOf;
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        bool ok = false;
        const int p = name.toInt(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(p));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> rest = text.mid(text.lastIndexOf(')') + 2).split(' ');
        parentOf[p] = rest.value(1).toInt();
    }
    QList<int> frontier{pid};
    while (!frontier.isEmpty()) {
        const int parent = frontier.takeFirst();
        for (auto i = parentOf.cbegin(); i != parentOf.cend(); ++i)
            if (i.value() == parent) {
                found << i.key();
                frontier << i.key();
            }
    }
    return found;
}

/// This process and all below it.
QList<int> tree() {
    QList<int> pids = descendants(int(QCoreApplication::applicationPid()));
    pids << int(QCoreApplication::applicationPid());
    return pids;
}

/// CPU time of those processes, in clock ticks. The list is taken once per measure: a scan of
/// all of /proc costs the program tens of milliseconds on a busy machine, more than the
/// threshold of settling, and would be counted as the map's.
long long treeTicks(const QList<int> &pids) {
    long long ticks = 0;
    for (int pid : pids) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> rest = text.mid(text.lastIndexOf(')') + 2).split(' ');
        ticks += rest.value(11).toLongLong() + rest.value(12).toLongLong();
    }
    return ticks;
}

/// CPU ticks of every thread of those processes, by "process/thread" name.
QMap<QString, long long> threadTicks(const QList<int> &pids) {
    QMap<QString, long long> ticks;
    for (int pid : pids) {
        QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
        const QString process = comm.open(QIODevice::ReadOnly)
                                    ? QString::fromUtf8(comm.readAll().trimmed())
                                    : QString();
        QDirIterator it(QStringLiteral("/proc/%1/task").arg(pid));
        while (it.hasNext()) {
            QFile stat(it.next() + QStringLiteral("/stat"));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray text = stat.readAll();
            const int open = text.indexOf('('), close = text.lastIndexOf(')');
            const QString name =
                QStringLiteral("%1 %2/%3")
                    .arg(pid)
                    .arg(process, QString::fromUtf8(text.mid(open + 1, close - open - 1)));
            const QList<QByteArray> rest = text.mid(close + 2).split(' ');
            ticks[name] += rest.value(11).toLongLong() + rest.value(12).toLongLong();
            ticks[QStringLiteral("faults %1 %2").arg(pid).arg(process)] +=
                rest.value(7).toLongLong();
        }
    }
    return ticks;
}

double monotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

/// With THREADS set, prints the threads that spent most between two samples.
void printBusiestThreads(const char *what, const QMap<QString, long long> &before,
                         const QMap<QString, long long> &after) {
    if (qEnvironmentVariableIsEmpty("THREADS"))
        return;
    const long hz = sysconf(_SC_CLK_TCK);
    QList<QPair<long long, QString>> spent;
    std::printf("          %s, minor page faults:", what);
    for (auto i = after.cbegin(); i != after.cend(); ++i) {
        const long long grew = i.value() - before.value(i.key());
        if (i.key().startsWith(QLatin1String("faults ")))
            std::printf(" %s %lld;", qPrintable(i.key().mid(7)), grew);
        else if (grew > 0)
            spent.append({grew, i.key()});
    }
    std::sort(spent.begin(), spent.end(), std::greater<>());
    std::printf(" busiest threads:");
    for (int i = 0; i < std::min<int>(10, spent.size()); ++i)
        std::printf(" %s %lld ms;", qPrintable(spent[i].second), spent[i].first * 1000 / hz);
    std::printf("\n");
}

/// Runs the event loop for that long without spinning.
void waitMs(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

/// Waits until the tree spends less than 5 % of a core over 400 ms (30 s at most).
void settle(const QList<int> &pids) {
    const long hz = sysconf(_SC_CLK_TCK);
    QElapsedTimer clock;
    clock.start();
    long long last = treeTicks(pids);
    while (clock.elapsed() < 30000) {
        waitMs(400);
        const long long now = treeTicks(pids);
        if ((now - last) * 1000 / hz < 20)
            return;
        last = now;
    }
}

struct Spent {
    long long cpuMs;  ///< the tree's CPU time from `act` until it settled again
    long long idleMs; ///< the settled tree's own, over as long (timers, the compositor)
};

Spent treeCpu(const char *what, const std::function<void()> &act) {
    const long hz = sysconf(_SC_CLK_TCK);
    const QList<int> pids = tree();
    settle(pids);
    QElapsedTimer clock;
    clock.start();
    const QMap<QString, long long> threadsBefore = threadTicks(pids);
    const double startedAt = monotonicSeconds();
    const long long before = treeTicks(pids);
    act();
    settle(pids);
    const long long spent = treeTicks(pids) - before;
    printBusiestThreads(what, threadsBefore, threadTicks(pids));
    if (!qEnvironmentVariableIsEmpty("THREADS")) // for perf record -k CLOCK_MONOTONIC --time
        std::printf("          %s from %.6f to %.6f\n", what, startedAt, monotonicSeconds());
    const qint64 took = clock.elapsed();
    const long long idleBefore = treeTicks(pids);
    waitMs(int(took));
    return {spent * 1000 / hz, (treeTicks(pids) - idleBefore) * 1000 / hz};
}

bool hasRed(const QImage &picture) {
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2) {
            const QRgb p = picture.pixel(x, y);
            if (qRed(p) > 190 && qGreen(p) < 120 && qBlue(p) < 120)
                return true;
        }
    return false;
}

void run(int n, const QString &folder) {
    TFMain window;
    FMain = &window;
    NullHost host;
    TFormData form(host);
    FormData = &form;
    form.cdsPoints.setDataSetField(nullptr, -1);
    form.cdsPoints.open();
    fill(form.cdsPoints, n);
    window.cbConfigUpdateInicio->setChecked(false);
    window.DoneVisualization = true;
    window.resize(1100, 850);
    window.show();
    for (int i = 0; i < 10; ++i) // the deferred start
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The map page on screen, as the user sees it after choosing the map tab.
    window.pnlArrastrar->setVisible(false);
    window.pcCentral->setVisible(true);
    window.pcCentral->setCurrentWidget(window.tsGoogleMaps);

    // A warm engine, as after the first page the program shows.
    window.wbMapaGoogle->createEngine();
    while (window.wbMapaGoogle->isLoading())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    bool crashed = false;
    QObject::connect(
        window.wbMapaGoogle->engineView()->page(), &QWebEnginePage::renderProcessTerminated,
        [&](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
            crashed = true;
            std::printf("  renderer ended: status %d, exit code %d\n", int(status), code);
        });

    QElapsedTimer clock;
    qint64 completeMs = -1;
    QObject::connect(window.wbMapaGoogle, &widgets::WebView::documentComplete,
                     [&] { completeMs = clock.elapsed(); });
    clock.start();
    services::PointLines text;
    PuntosToJS(form.cdsPoints, text);
    const qint64 pointsMs = clock.elapsed();
    clock.restart();
    PuntosToJS(form.cdsPoints, text);
    std::printf("  again into the same buffer: %lld ms\n", static_cast<long long>(clock.elapsed()));
    clock.restart();

    clock.restart();
    window.CargarGoogleMaps();
    const qint64 blockedMs = clock.elapsed();
    const qint64 pageBytes = QFileInfo(DirCache() + QStringLiteral("~map.html")).size();

    qint64 longestWait = 0, last = clock.elapsed();
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestWait = std::max(longestWait, now - last);
        last = now;
    });
    ticker.start();
    long peakBrowserKb = 0, peakLargestKb = 0;
    bool drawn = false;
    qint64 drawnMs = -1;
    while (!drawn && !crashed && clock.elapsed() < 180000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        long total = 0, largest = 0;
        for (int pid : descendants(int(QCoreApplication::applicationPid()))) {
            const long kb = rssKb(pid);
            total += kb;
            largest = std::max(largest, kb);
        }
        peakBrowserKb = std::max(peakBrowserKb, total);
        peakLargestKb = std::max(peakLargestKb, largest);
        if (!window.wbMapaGoogle->isLoading() && hasRed(window.wbMapaGoogle->drawToPicture())) {
            drawn = true;
            drawnMs = clock.elapsed();
        }
    }
    ticker.stop();
    QString timing;
    window.wbMapaGoogle->runScript(
        QStringLiteral("(function(){var n=performance.getEntriesByType('navigation')[0];"
                       "return 'parsed ' + Math.round(n.domInteractive) + ' ms, map script ' +"
                       "Math.round(n.loadEventEnd - n.loadEventStart) + ' ms';})()"),
        [&](const QVariant &v) { timing = v.toString(); });
    while (drawn && timing.isEmpty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%8d points: page %.1f MB; PuntosToJS %lld ms; CargarGoogleMaps blocks %lld ms\n",
                n, pageBytes / 1e6, static_cast<long long>(pointsMs),
                static_cast<long long>(blockedMs));
    if (drawn)
        std::printf("          document complete after %lld ms, track drawn on the map after "
                    "%lld ms (from the call)\n",
                    static_cast<long long>(completeMs), static_cast<long long>(drawnMs));
    else
        std::printf("          NOT drawn (%s) after %lld ms\n",
                    crashed ? "renderer ended" : "timeout",
                    static_cast<long long>(clock.elapsed()));
    std::printf("          in the page: %s\n", qPrintable(timing));
    std::printf("          longest wait of the window's event loop meanwhile: %lld ms\n",
                static_cast<long long>(longestWait));
    std::printf("          browser processes: peak %ld MB together, largest %ld MB; "
                "program peak %ld MB\n",
                peakBrowserKb / 1024, peakLargestKb / 1024, usage.ru_maxrss / 1024);
    if (drawn) {
        const QString shots = qEnvironmentVariable("SHOTS");
        const auto shoot = [&](const char *name) {
            if (!shots.isEmpty())
                window.wbMapaGoogle->drawToPicture().save(
                    QStringLiteral("%1/map-%2-%3.png").arg(shots).arg(n).arg(QLatin1String(name)));
        };
        settle(tree()); // the tiles in
        shoot("loaded");
        QWidget *input = window.wbMapaGoogle->engineView()->focusProxy();
        const QPointF centre(input->width() / 2.0, input->height() / 2.0);
        PaintCounter frames, pageFrames, mapFrames;
        input->installEventFilter(&frames);
        window.tsGoogleMaps->installEventFilter(&pageFrames);
        window.wbMapaGoogle->installEventFilter(&mapFrames);
        // With THREADS set, the page also counts its long tasks (50 ms or more of its thread).
        const auto pageTimes = [&](const char *what) {
            if (qEnvironmentVariableIsEmpty("THREADS"))
                return;
            QString text;
            window.wbMapaGoogle->runScript(
                QStringLiteral(
                    "(function(){var r=window.__b||{l:0,n:0};"
                    "var t=r.n+' long tasks of '+Math.round(r.l)+' ms in all';"
                    "window.__b={l:0,n:0};"
                    "if(!window.__bo){window.__bo=new PerformanceObserver(function(list){"
                    "list.getEntries().forEach(function(e){window.__b.n++;window.__b.l+=e.duration;"
                    "});});"
                    "window.__bo.observe({entryTypes:['longtask']});}"
                    "return t;})()"),
                [&](const QVariant &v) { text = v.toString(); });
            while (text.isEmpty())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (what)
                std::printf("          %s in the page: %s\n", what, qPrintable(text));
        };
        pageTimes(nullptr);
        const Spent notch = treeCpu("wheel notch", [&] {
            QWheelEvent wheel(centre, input->mapToGlobal(centre), QPoint(), QPoint(0, 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(input, &wheel);
        });
        pageTimes("wheel notch");
        const int notchFrames = frames.paints;
        shoot("zoomed");
        const Spent pan = treeCpu("pan step", [&] {
            window.wbMapaGoogle->runScript(QStringLiteral("map.map_.panBy([300, 150]); true"),
                                           [](const QVariant &) {});
        });
        pageTimes("pan step");
        const int panFrames = frames.paints - notchFrames;
        shoot("panned");
        // The same distance dragged with the mouse, ten moves 16 ms apart, held still before
        // the release (so without the throw that follows a quick release).
        const Spent drag = treeCpu("drag", [&] {
            const auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
                QMouseEvent event(type, at, input->mapToGlobal(at), Qt::LeftButton, buttons,
                                  Qt::NoModifier);
                QCoreApplication::sendEvent(input, &event);
            };
            mouse(QEvent::MouseButtonPress, centre, Qt::LeftButton);
            for (int i = 1; i <= 10; ++i) {
                waitMs(16);
                mouse(QEvent::MouseMove, centre + QPointF(30 * i, 15 * i), Qt::LeftButton);
            }
            waitMs(150);
            mouse(QEvent::MouseButtonRelease, centre + QPointF(300, 150), Qt::NoButton);
        });
        const int dragFrames = frames.paints - notchFrames - panFrames;
        shoot("dragged");
        QString zoom;
        window.wbMapaGoogle->runScript(QStringLiteral("String(map.getZoom())"),
                                       [&](const QVariant &v) { zoom = v.toString(); });
        while (zoom.isEmpty())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::printf("          one wheel notch: %lld ms CPU over the tree (zoom now %s; idle tree "
                    "%lld ms over as long); one pan step of 300x150 px: %lld ms (idle %lld ms)\n",
                    notch.cpuMs, qPrintable(zoom), notch.idleMs, pan.cpuMs, pan.idleMs);
        std::printf("          the same pan dragged with the mouse: %lld ms (idle %lld ms); "
                    "frames painted: notch %d, pan %d, drag %d\n",
                    drag.cpuMs, drag.idleMs, notchFrames, panFrames, dragFrames);
        std::printf("          paints of the map page %d, of the web view %d\n", pageFrames.paints,
                    mapFrames.paints);
    }
    Q_UNUSED(folder);
    window.hide();
    FormData = nullptr;
    FMain = nullptr;
}

} // namespace

int main(int argc, char **argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    widgets::chooseWebEngineGraphics();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // No outside address: the tiles come from a server on 127.0.0.1. It keeps idle
    // connections for a second only: while it keeps one it watches it, about 100 ms of CPU a
    // second in this process, which a real tile server does on its own machine.
    testsupport::TileServer tiles{
        {{"normal", QColor(40, 110, 220), 19}, {"physical", QColor(70, 180, 70), 17}}, 1};
    qputenv("VORTELAN_MAP_TILES_NORMAL", tiles.tiles("normal") + " Normal");
    qputenv("VORTELAN_MAP_TILES_PHYSICAL", tiles.tiles("physical") + " Physical");
    widgets::setDialogs(std::make_unique<QuietDialogs>());
    QTemporaryDir folder;
    platform::setProgramFileOverride(folder.path() + QStringLiteral("/Vortelan"));
    QDir(folder.path()).mkpath(QStringLiteral("cache"));
    const QString mapapi = qEnvironmentVariable("MAPAPI", QStringLiteral(VORTELAN_BIN_DIR));
    copyTree(mapapi + QStringLiteral("/mapapi"), folder.path() + QStringLiteral("/mapapi"));
    QFile::copy(QStringLiteral(VORTELAN_BIN_DIR "/DataCnv.s3db"),
                folder.path() + QStringLiteral("/DataCnv.s3db"));
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLatin1(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {100000, 1000000};
    for (int n : sizes)
        run(n, folder.path());
    return 0;
}
