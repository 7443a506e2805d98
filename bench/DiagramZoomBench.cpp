// Times the track diagram of the main window the way a user zooms and pans a big track: one
// wheel notch (five zoom steps, each repainted at once) and one drag step of the view, at five
// zoom depths, in lines, points, and lines and points style. Reports the median of several notches
// and pans per depth and how far the diagram point under the pointer moved. Offscreen; not run by
// CI.
//
//   diagram_zoom_bench [--points N] [--file TRACK.gpx] [--runs R] [--long-line-limit V]
//                      [--only lines|points|both] [--depth FACTOR] [--node-culling 0|1]
// (--long-line-limit 0 strokes every line whole, as the diagram did before it cut long lines
// into pieces)

#include "diagram/Diagram.h"
#include "BenchWindow.h"
#include "track/FormData.h"
#include "ui/FormMain.h"
#include "ui/TrackNode.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QTabWidget>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double msOf(const std::function<void()> &work) {
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

void wheel(QWidget *target, const QPointF &at, int delta) {
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

void mouse(QWidget *target, QEvent::Type type, const QPointF &at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

struct Figures {
    double up, down, pan, drift;
};

/// At the current zoom: notches up and back down over `at`, and drag steps of 40 pixels to and
/// fro, each followed by the repaint the user waits for.
Figures measure(diagram::Diagram *d, const QPointF &at, int runs) {
    std::vector<double> up, down, pan;
    double drift = 0;
    for (int i = 0; i < runs; ++i) {
        const QPointF before = d->mapToDiagram(at);
        up.push_back(msOf([&] { wheel(d, at, 120); }));
        const QPointF after = d->mapToDiagram(at);
        drift = std::max(drift, std::hypot(after.x() - before.x(), after.y() - before.y()) *
                                    d->zoom() / 100.0);
        down.push_back(msOf([&] { wheel(d, at, -120); }));
    }
    d->setCommandMode(diagram::DiagramCommandMode::Pan);
    mouse(d, QEvent::MouseButtonPress, at, Qt::LeftButton);
    QPointF pos = at;
    for (int i = 0; i < 2 * runs; ++i) {
        pos += QPointF(i % 2 ? -40 : 40, i % 2 ? -10 : 10);
        pan.push_back(msOf([&] {
            mouse(d, QEvent::MouseMove, pos, Qt::LeftButton);
            d->repaint();
        }));
    }
    mouse(d, QEvent::MouseButtonRelease, pos, Qt::NoButton);
    d->setCommandMode(diagram::DiagramCommandMode::ViewOnly);
    return {median(up), median(down), median(pan), drift};
}

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    int points = 1000000, runs = 5, longLineLimit = -1, nodeCulling = 1;
    QString track, style;
    int depth = 0;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--points"))
            points = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--file"))
            track = args[i + 1];
        else if (args[i] == QLatin1String("--long-line-limit"))
            longLineLimit = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--node-culling"))
            nodeCulling = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--depth"))
            depth = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--only"))
            style = args[i + 1];
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
    }
    BenchWindow bench;
    track = bench.track(track, points);
    if (track.isEmpty())
        return 1;
    TFMain *window = &bench.window();
    window->resize(1280, 960);
    window->show();
    QCoreApplication::processEvents();
    window->CargarTrack(track);
    window->pcCentral->setCurrentWidget(window->tsGraficoRuta);
    QCoreApplication::processEvents();
    diagram::Diagram *d = window->sgTrack;
    if (longLineLimit >= 0)
        d->setLongLineLimit(longLineLimit);
    d->setNodeCulling(nodeCulling != 0);
    std::printf("%d points, diagram %dx%d, line width %d units\n", int(window->pList->size()),
                d->width(), d->height(), window->liRuta->penWidth());
    std::printf("%-7s %7s %7s | %9s %9s %8s | %s\n", "style", "zoom", "x fit", "notch up",
                "notch dn", "pan", "drift px");

    QAction *pointsStyle = window->action(QStringLiteral("ActionVerConPuntos"));
    QAction *linesStyle = window->action(QStringLiteral("ActionVerConLineas"));
    for (const char *name : {"lines", "points", "both"}) {
        const bool withPoints = std::strcmp(name, "lines") != 0;
        if (std::strcmp(name, "points") == 0) { // points only
            pointsStyle->trigger();
            linesStyle->trigger();
        } else if (withPoints) { // lines and points
            linesStyle->trigger();
        }
        if (!style.isEmpty() && style != QLatin1String(name))
            continue;
        window->action(QStringLiteral("ActionCentrar"))->trigger();
        QCoreApplication::processEvents();
        const double fitted = d->zoom();
        if (!withPoints && longLineLimit != 0) { // what stroking long lines in pieces changes
            const int limit = d->longLineLimit();
            d->setLongLineLimit(0);
            const QImage whole = d->grab().toImage();
            std::vector<double> wholeMs, piecesMs;
            for (int i = 0; i < runs; ++i)
                wholeMs.push_back(msOf([&] { d->grab(); }));
            d->setLongLineLimit(limit);
            const QImage pieces = d->grab().toImage();
            for (int i = 0; i < runs; ++i)
                piecesMs.push_back(msOf([&] { d->grab(); }));
            int differing = 0, worst = 0;
            for (int y = 0; y < whole.height(); ++y)
                for (int x = 0; x < whole.width(); ++x) {
                    const QRgb a = whole.pixel(x, y), b = pieces.pixel(x, y);
                    differing += a != b;
                    worst =
                        std::max({worst, std::abs(qRed(a) - qRed(b)),
                                  std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
                }
            std::printf("fitted view: line whole %.1f ms, in pieces %.1f ms; %d of %d pixels "
                        "differ, by at most %d of 255\n",
                        median(wholeMs), median(piecesMs), differing,
                        whole.width() * whole.height(), worst);
        }
        // A point in the middle of the track, where it is densest, under the pointer.
        TTrackNode *node = window->pList->at(window->pList->size() / 2);
        for (const int factor : {1, 4, 16, 64, 256}) {
            if (depth > 0 && factor != depth)
                continue;
            window->action(QStringLiteral("ActionCentrar"))->trigger();
            const QPointF at(d->width() / 2.0, d->height() / 2.0);
            // Bring the node under the pointer, then zoom about it.
            const QPointF shown = d->mapFromDiagram(node->Center());
            d->setCommandMode(diagram::DiagramCommandMode::Pan);
            mouse(d, QEvent::MouseButtonPress, shown, Qt::LeftButton);
            mouse(d, QEvent::MouseMove, at, Qt::LeftButton);
            mouse(d, QEvent::MouseButtonRelease, at, Qt::NoButton);
            d->setZoomAt(std::min(diagram::Diagram::MaxZoom - 50.0, fitted * factor), at);
            d->repaint();
            const Figures f = measure(d, at, runs);
            std::printf("%-7s %6g%% %7d | %6.1f ms %6.1f ms %5.1f ms | %.2f\n", name, d->zoom(),
                        factor, f.up, f.down, f.pan, f.drift);
            std::fflush(stdout);
        }
    }
    return 0;
}
