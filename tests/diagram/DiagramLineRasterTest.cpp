// The coverage raster that draws long and wide diagram lines: it must give every pixel the
// coverage of its nearest segment whatever shortcuts it takes (spans, covered tiles, bands on
// threads), look like the raster engine's stroke up to anti-aliasing, and only be used where
// it lands on pixels one to one.
#include "diagram/Diagram.h"
#include "diagram/DiagramLineRaster.h"

#include <QImage>
#include <QPainter>
#include <QPicture>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace {

using diagram::DiagramLineRaster;

const QRect Clip(10, 20, 160, 120);

std::vector<QPointF> randomWalk(int points, double step, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> turn(-step, step);
    std::vector<QPointF> walk{{90, 80}};
    for (int i = 1; i < points; ++i) {
        QPointF next = walk.back() + QPointF(turn(random), turn(random));
        next.setX(std::clamp(next.x(), -40.0, 220.0));
        next.setY(std::clamp(next.y(), -30.0, 170.0));
        walk.push_back(next);
    }
    return walk;
}

/// Coverage 0 ... 255 of a pixel, the largest that a segment gives it, found the long way.
int expectedCoverage(const std::vector<QPointF> &line, double width, double x, double y) {
    double best = 0;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const QPointF a = line[i], b = line[i + 1];
        if (x < std::min(a.x(), b.x()) - width || x > std::max(a.x(), b.x()) + width ||
            y < std::min(a.y(), b.y()) - width || y > std::max(a.y(), b.y()) + width)
            continue;
        const double dx = b.x() - a.x(), dy = b.y() - a.y(), ex = x - a.x(), ey = y - a.y();
        const double length2 = dx * dx + dy * dy;
        const double t = length2 > 0 ? std::clamp((ex * dx + ey * dy) / length2, 0.0, 1.0) : 0;
        const QPointF off(ex - t * dx, ey - t * dy);
        const double d = std::hypot(off.x(), off.y());
        const QPointF normal = d > 1e-9      ? off / d
                               : length2 > 0 ? QPointF(-dy, dx) / std::sqrt(length2)
                                             : QPointF(0, 1);
        best = std::max(best, DiagramLineRaster::stripCoverage(width / 2, d, normal));
    }
    return static_cast<int>(best * 255 + 0.5);
}

/// A wave traced to and fro in many short steps: enough segments for the raster to split the
/// rows into bands, and few enough crossings that a pixel lost at a band's edge shows.
std::vector<QPointF> waveToAndFro(int passes, int pointsPerPass) {
    std::vector<QPointF> wave;
    for (int pass = 0; pass < passes; ++pass)
        for (int i = 0; i < pointsPerPass; ++i) {
            const double t = double(pass % 2 ? pointsPerPass - 1 - i : i) / (pointsPerPass - 1);
            const double x = Clip.x() - 5 + t * (Clip.width() + 10);
            wave.emplace_back(x, Clip.y() + 60 + 50 * std::sin(x / 7));
        }
    return wave;
}

struct Shape {
    const char *name;
    double width;
    std::vector<QPointF> line;
};

std::vector<Shape> shapes() {
    return {
        {"thin walk", 1.5, randomWalk(300, 6, 1)},
        {"dense walk", 3.4, randomWalk(3000, 3, 2)},
        {"walk of a 30 px line over tiles", 30, randomWalk(200, 12, 3)},
        {"wide line mostly outside", 200, {{-300, -100}, {60, 70}, {400, 300}, {80, 500}}},
        {"level, steep and repeated points",
         7,
         {{20, 40}, {150, 40}, {150, 40}, {150, 130}, {30.25, 130.75}, {30.25, 130.75}}},
        {"sharp turns", 11, {{20, 30}, {160, 32}, {22, 36}, {158, 110}, {24, 112}}},
    };
}

TEST(DiagramLineRaster, EveryPixelHasTheCoverageOfItsNearestSegment) {
    std::vector<Shape> all = shapes();
    all.push_back({"wave in bands", 2.5, waveToAndFro(4, 4500)});
    for (const Shape &shape : all) {
        DiagramLineRaster raster(Clip, shape.width);
        raster.addPolyline(shape.line.data(), static_cast<int>(shape.line.size()));
        int worst = 0;
        QPoint where;
        for (int y = 0; y < Clip.height(); ++y)
            for (int x = 0; x < Clip.width(); ++x) {
                const int expected = expectedCoverage(shape.line, shape.width, Clip.x() + x + 0.5,
                                                      Clip.y() + y + 0.5);
                const int off = std::abs(raster.coverage(x, y) - expected);
                if (off > worst) {
                    worst = off;
                    where = {x, y};
                }
            }
        // One step of rounding at most.
        EXPECT_LE(worst, 1) << shape.name << " at " << where.x() << ", " << where.y();
    }
}

// The discs of a track drawn as one union: many overlapping ones, narrow, wide enough for full
// parts, and wide enough for covered tiles, some reaching over the clip's edges.
TEST(DiagramLineRaster, EveryPixelOfOverlappingDiscsHasTheCoverageOfTheNearest) {
    const std::vector<QPointF> centres = randomWalk(1500, 2, 4);
    for (const double width : {3.4, 6.8, 27.2}) {
        DiagramLineRaster raster(Clip, width);
        for (const QPointF &c : centres) {
            const QPointF disc[2] = {c, c};
            raster.addPolyline(disc, 2);
        }
        int worst = 0;
        QPoint where;
        for (int y = 0; y < Clip.height(); ++y)
            for (int x = 0; x < Clip.width(); ++x) {
                const QPointF pixel(Clip.x() + x + 0.5, Clip.y() + y + 0.5);
                double best = 0;
                for (const QPointF &c : centres) {
                    const QPointF off = pixel - c;
                    const double d = std::hypot(off.x(), off.y());
                    if (d < width)
                        best =
                            std::max(best, DiagramLineRaster::stripCoverage(
                                               width / 2, d, d > 1e-9 ? off / d : QPointF(0, 1)));
                }
                const int off = std::abs(raster.coverage(x, y) - int(best * 255 + 0.5));
                if (off > worst) {
                    worst = off;
                    where = {x, y};
                }
            }
        EXPECT_LE(worst, 1) << width << " px at " << where.x() << ", " << where.y();
    }
}

QImage drawn(const std::function<void(QPainter &)> &draw) {
    QImage image(Clip.x() + Clip.width(), Clip.y() + Clip.height(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setClipRect(Clip);
    draw(painter);
    return image;
}

// Not for a line that runs over itself: the raster engine adds up the edges of the passes.
TEST(DiagramLineRaster, LooksLikeTheStrokeUpToAntialiasing) {
    for (const Shape &shape : shapes()) {
        const int count = static_cast<int>(shape.line.size());
        const QImage stroked = drawn([&](QPainter &painter) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(
                QPen(Qt::black, shape.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.drawPolyline(shape.line.data(), count);
        });
        const QImage rastered = drawn([&](QPainter &painter) {
            DiagramLineRaster raster(Clip, shape.width);
            raster.addPolyline(shape.line.data(), count);
            raster.paint(painter, Qt::black);
        });
        int worst = 0, inked = 0, far = 0;
        double inkStroked = 0, inkRastered = 0;
        for (int y = 0; y < stroked.height(); ++y)
            for (int x = 0; x < stroked.width(); ++x) {
                const int a = qGray(stroked.pixel(x, y)), b = qGray(rastered.pixel(x, y));
                inked += a < 255 || b < 255;
                inkStroked += 255 - a;
                inkRastered += 255 - b;
                far += std::abs(a - b) > 64;
                worst = std::max(worst, std::abs(a - b));
            }
        // A gap or a stray piece would differ by the whole contrast; a line moved or thickened
        // by a pixel would put about half the inked pixels far off and change the ink. Where
        // two pieces overlap on an edge, the stroke adds their areas and the raster takes the
        // larger: sharp joins and crossings of thin lines come out a little lighter.
        EXPECT_LE(worst, 191) << shape.name;
        EXPECT_LE(far, std::max(4, inked / 10)) << shape.name << ", of " << inked;
        EXPECT_NEAR(inkRastered / inkStroked, 1, 0.1) << shape.name;
    }
}

// A track in lines and points style: discs twice as wide as the line on its vertices, some of
// them left out so that the line shows between them.
TEST(DiagramLineRaster, ALineUnderOpaqueDiscsDrawsTheSameWhenItSkipsWhatTheyHide) {
    for (const Shape &shape : shapes()) {
        const int count = static_cast<int>(shape.line.size());
        const auto paintBoth = [&](QPainter &painter, bool hide, int *skipped) {
            DiagramLineRaster line(Clip, shape.width), plain(Clip, shape.width),
                discs(Clip, 2 * shape.width);
            line.addPolyline(shape.line.data(), count);
            plain.addPolyline(shape.line.data(), count);
            for (int i = 0; i < count; ++i)
                if (i % 5 != 2) {
                    const QPointF centre[2] = {shape.line[i], shape.line[i]};
                    discs.addPolyline(centre, 2);
                }
            if (hide)
                line.hideUnder(discs);
            line.paint(painter, Qt::red);
            discs.paint(painter, QColor(0, 0, 128));
            for (int y = 0; skipped && y < Clip.height(); ++y)
                for (int x = 0; x < Clip.width(); ++x)
                    *skipped += line.coverage(x, y) != plain.coverage(x, y);
        };
        int skipped = 0;
        const QImage full = drawn([&](QPainter &painter) { paintBoth(painter, false, nullptr); });
        const QImage spared = drawn([&](QPainter &painter) { paintBoth(painter, true, &skipped); });
        EXPECT_EQ(spared, full) << shape.name;
        EXPECT_GT(skipped, 0) << shape.name << ": nothing was hidden";
    }
}

TEST(DiagramLineRaster, StandsInOnlyWherePixelsMapOneToOne) {
    QImage image(50, 50, QImage::Format_RGB32);
    QPicture picture;
    const struct {
        const char *name;
        QPaintDevice *device;
        std::function<void(QPainter &)> prepare;
        bool suits;
    } cases[] = {
        {"image", &image, [](QPainter &) {}, true},
        {"image, moved by whole pixels", &image, [](QPainter &p) { p.translate(3, -7); }, true},
        {"image, moved by half a pixel", &image, [](QPainter &p) { p.translate(0.5, 0); }, false},
        {"image, scaled", &image, [](QPainter &p) { p.scale(2, 2); }, false},
        {"image, half opaque", &image, [](QPainter &p) { p.setOpacity(0.5); }, false},
        {"image, other composition", &image,
         [](QPainter &p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); }, false},
        {"recorded picture", &picture, [](QPainter &) {}, false},
    };
    for (const auto &c : cases) {
        QPainter painter(c.device);
        c.prepare(painter);
        EXPECT_EQ(DiagramLineRaster::suits(painter), c.suits) << c.name;
    }
}

// A node that moves repaints only its area: the line there must come out as it did when the
// whole view was drawn, or the area would show as a patch.
TEST(DiagramLineRaster, APartOfTheViewDrawsAsTheWholeViewDid) {
    diagram::Diagram d;
    d.resize(300, 200);
    diagram::DiagramLink *line = d.create<diagram::DiagramLink>();
    for (const QPointF &p : randomWalk(6000, 4, 7))
        line->addPoint(p.toPoint());
    line->setPenWidth(3);
    line->setPenColor(Qt::darkRed);
    d.setZoom(100);
    const auto render = [&](const QRegion &part) {
        QImage image(d.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        d.render(&image, part.boundingRect().topLeft(), part, QWidget::DrawChildren);
        return image;
    };
    const QImage whole = render(QRegion(d.rect()));
    d.setLongLineLimit(0);
    ASSERT_NE(render(QRegion(d.rect())), whole) << "the line did not go through the raster";
    d.setLongLineLimit(diagram::Diagram().longLineLimit());
    render(QRegion(d.rect()));
    for (const QRect &part : {QRect(40, 30, 25, 18), QRect(0, 0, 300, 9), QRect(151, 77, 3, 90)}) {
        const QImage drawn = render(QRegion(part));
        EXPECT_EQ(drawn.copy(part), whole.copy(part))
            << part.x() << ", " << part.y() << ", " << part.width() << " x " << part.height();
    }
}

} // namespace
