// Times the diagram control with a track of 100,000 and 1,000,000 points, the way the track
// diagram uses it: one line and one node per point. Offscreen; not run by CI.
//   diagram_bench [points ...]
#include "diagram/Diagram.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using diagram::Diagram;
using diagram::DiagramLink;
using diagram::DiagramOption;

/// As heavy as the program's track node: the per-point statistics ride along.
class BenchNode : public diagram::EllipticNode {
public:
    explicit BenchNode(const diagram::DiagramObjectInit &init) : EllipticNode(init) {}
    // Never read in this benchmark; the nine doubles are here only for the memory each node takes.
    double stats[9] = {};
    // Diagram coordinates of the track point. restyle rebuilds the node's box from it for each pen
    // width, and the animation and hover steps map it to the screen.
    QPoint center;
};

/// A wandering track in 1/10000 degree, shifted to non-negative coordinates.
std::vector<QPoint> makeTrack(int n) {
    // A fixed seed gives the same track on every run, so timings from different runs measure the
    // same geometry.
    std::mt19937 random(42);
    // Each point turns the heading by a normal step with a standard deviation of 0.05 radians.
    // Each axis also takes its own uniform step of 0.3 to 1.2 units, so the path wanders smoothly
    // instead of jumping.
    std::normal_distribution<double> turn(0, 0.05);
    std::uniform_real_distribution<double> step(0.3, 1.2);
    std::vector<QPointF> raw(static_cast<std::size_t>(n));
    double x = 0, y = 0, heading = 0;
    for (auto &p : raw) {
        heading += turn(random);
        x += std::cos(heading) * step(random);
        y += std::sin(heading) * step(random);
        p = {x, y};
    }
    // Subtracting the minimum makes every coordinate at least 0. int() then truncates, so
    // neighbouring points less than a unit apart can land on the same integer point.
    double minX = 1e300, minY = 1e300;
    for (const auto &p : raw)
        minX = std::min(minX, p.x()), minY = std::min(minY, p.y());
    std::vector<QPoint> track;
    track.reserve(raw.size());
    for (const auto &p : raw)
        track.emplace_back(int(p.x() - minX), int(p.y() - minY));
    return track;
}

double ms(QElapsedTimer &t) {
    return t.nsecsElapsed() / 1e6;
}

// Runs f `runs` times and returns the middle of the sorted times. With 5 runs that is the third
// fastest, so one slow run such as a warm-up does not move the figure. runs must be at least 1, or
// times[0] does not exist.
template <class F> double medianMs(int runs, F f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(ms(t));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// ru_maxrss counts kilobytes on Linux, so dividing by 1024 gives MiB. It is the peak of the whole
// process so far, so a later size reports at least the peak of an earlier one.
long peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Handles kept so that restyle and the animation step can reach the line and each node without
// searching the diagram.
struct Build {
    DiagramLink *line = nullptr;
    std::vector<BenchNode *> nodes;
};

// Everything is added between beginUpdate and endUpdate, so the timed fill covers building one
// line of n points and n nodes. Each node's box is 2w square and centred on its point: with w = 2,
// a point at (10, 10) gets the box from (8, 8) to (12, 12). Tags count up from 1.
Build fill(Diagram &d, const std::vector<QPoint> &track, int w) {
    Build b;
    d.beginUpdate();
    d.reserve(int(track.size()) + 2);
    b.line = d.create<DiagramLink>();
    b.line->setOption(DiagramOption::Selectable, false);
    b.line->setPenWidth(w);
    b.line->setPenColor(Qt::red);
    b.line->reservePoints(int(track.size()));
    b.nodes.reserve(track.size());
    int tag = 0;
    for (const QPoint &p : track) {
        b.line->addPoint(p);
        auto *node = d.create<BenchNode>();
        node->setOption(DiagramOption::Selectable, false);
        node->setBrushColor(Qt::red);
        node->setPenStyle(Qt::NoPen);
        node->center = p;
        node->setLeft(p.x() - w);
        node->setTop(p.y() - w);
        node->setHeight(2 * w);
        node->setWidth(2 * w);
        node->setTag(++tag);
        node->bringToFront();
        node->setBrushStyle(Qt::NoBrush);
        b.nodes.push_back(node);
    }
    d.endUpdate();
    return b;
}

// Replays a style switch. The line is made visible, and every node is recentred on `center` at the
// new w. The last setBrushStyle overrides the earlier SolidPattern, so nodes are filled only when
// `points` is set.
void restyle(Diagram &d, Build &b, int w, bool points) {
    d.beginUpdate();
    b.line->setVisible(true);
    b.line->setPenWidth(w);
    b.line->setPenColor(Qt::red);
    for (BenchNode *n : b.nodes) {
        n->setPenWidth(1);
        n->setPenColor(QColor(0, 0, 128));
        n->setLeft(n->center.x() - w);
        n->setTop(n->center.y() - w);
        n->setWidth(2 * w);
        n->setHeight(2 * w);
        n->setPenStyle(Qt::NoPen);
        n->setBrushStyle(Qt::SolidPattern);
        n->setBrushColor(QColor(0, 0, 128));
        n->setVisible(true);
        n->bringToFront();
        n->setBrushStyle(points ? Qt::SolidPattern : Qt::NoBrush);
    }
    d.endUpdate();
}

void run(int n) {
    std::printf("--- %d points, 1200x800 ---\n", n);
    const std::vector<QPoint> track = makeTrack(n);
    Diagram d;
    d.setMinNodeSize(2);
    d.resize(1200, 800);
    QImage image(1200, 800, QImage::Format_RGB32);
    auto render = [&] { d.render(&image); };

    QElapsedTimer t;
    t.start();
    Build b = fill(d, track, 2);
    std::printf("fill (line + nodes, inside one update)   %8.1f ms\n", ms(t));
    const QRect g = d.graphBounds();
    std::printf("graph bounds %d x %d units\n", g.width(), g.height());
    // Pen width is 1.2 units per 100 units of graph width, rounded and clamped to 2..10. A graph
    // 600 units wide gives 7.2, rounded to 7; one 2000 wide gives 24, clamped to 10.
    const int w = std::min(10, std::max(2, int(std::nearbyint(1.2 * (g.width() / 100.0)))));

    t.restart();
    restyle(d, b, w, false);
    std::printf("restyle every node (line style)          %8.1f ms\n", ms(t));
    d.zoomGraph();
    d.setZoom(diagram::lowerZoom(d.zoom(), 10));
    std::printf("fitted zoom %g%%, pen %d units\n", d.zoom(), w);
    std::printf("full repaint, line style                 %8.1f ms\n", medianMs(5, render));

    // Points style is timed on the same geometry, then line style is restored so the later figures
    // measure line style again.
    restyle(d, b, w, true);
    std::printf("full repaint, points style               %8.1f ms\n", medianMs(5, render));
    restyle(d, b, w, false);

    const double fitted = d.zoom();
    // The lambda never resets the zoom, so the five runs zoom deeper each time, starting from the
    // fitted zoom.
    std::printf("zoom +10 and repaint                     %8.1f ms\n", medianMs(5, [&] {
                    d.changeZoomBy(10, diagram::DiagramZoomOrigin::Center);
                    render();
                }));
    // Twenty times the fitted zoom, capped at MaxZoom; setZoom(fitted) afterwards restores the
    // view for the steps that follow.
    d.setZoom(std::min(double(Diagram::MaxZoom), fitted * 20));
    std::printf("repaint at %5g%% (deep zoom)             %8.1f ms\n", d.zoom(),
                medianMs(5, render));
    d.setZoom(fitted);

    // One animation step: one node changes, only its area is drawn again.
    BenchNode *node = b.nodes[b.nodes.size() / 2];
    // Only the 40-pixel square around the middle node's screen position is passed to render, as
    // both target origin and clip region.
    const QPointF c = d.mapFromDiagram(node->center);
    const QRect area = QRectF(c.x() - 20, c.y() - 20, 40, 40).toAlignedRect();
    std::printf("animation step, node area repaint        %8.2f ms\n", medianMs(9, [&] {
                    node->setPenColor(Qt::green);
                    node->setBrushColor(Qt::green);
                    d.render(&image, area.topLeft(), QRegion(area));
                }));

    // The first lookup is timed alone, ahead of the loops, so its one-time cost stays out of the
    // means.
    t.restart();
    d.objectAt(c);
    std::printf("first hover lookup (builds the index)    %8.1f ms\n", ms(t));
    std::mt19937 random(7);
    std::uniform_real_distribution<double> px(0, 1200), py(0, 800);
    const int lookups = 100000;
    int hits = 0;
    double worst = 0;
    t.restart();
    for (int i = 0; i < lookups; ++i) {
        QElapsedTimer one;
        one.start();
        hits += d.objectAt(QPointF(px(random), py(random))) != nullptr;
        worst = std::max(worst, ms(one));
    }
    std::printf("hover lookup, random points              %8.4f ms mean, %.3f ms worst (%d hits)\n",
                ms(t) / lookups, worst, hits);
    t.restart();
    worst = 0;
    for (int i = 0; i < lookups; ++i) {
        QElapsedTimer one;
        one.start();
        // i * size / lookups spreads the 100,000 samples evenly along the track. With 1,000,000
        // points it takes every tenth point, with 100,000 every point; the product is in size_t so
        // it cannot overflow int.
        const QPoint &p = track[static_cast<std::size_t>(i) * track.size() / lookups];
        hits += d.objectAt(d.mapFromDiagram(p)) != nullptr;
        worst = std::max(worst, ms(one));
    }
    std::printf("hover lookup, on track points            %8.4f ms mean, %.3f ms worst\n",
                ms(t) / lookups, worst);
    std::printf("peak memory so far                       %8ld MB\n", peakRssMb());
}

} // namespace

int main(int argc, char **argv) {
    // Offscreen unless the caller chose a platform, so the benchmark runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    // Each argument is one point count; without any, 100,000 and then 1,000,000 points are timed.
    if (sizes.empty())
        sizes = {100000, 1000000};
    for (int n : sizes)
        run(n);
    return 0;
}
