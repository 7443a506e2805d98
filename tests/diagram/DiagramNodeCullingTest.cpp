// Nodes left out because nodes in front paint over them: the picture must be the very same as
// when every node is drawn, pixel for pixel, whatever the nodes look like.
#include "diagram/DiagramNodeCover.h"
#include "diagram/DiagramNodeRun.h"
#include "diagram/DiagramOpaqueMask.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using diagram::DiagramKind;
using diagram::DiagramNodeRun;
using diagram::DiagramNodeStyle;

// Pairs a node's look with its rectangle in device pixels; draw() hands the same rectangle to
// startStyle() and addFull().
struct Node {
    DiagramNodeStyle style;
    QRectF device;
};

// Fills DiagramNodeStyle in aggregate order: kind, pen colour, brush colour, pen width, pen style,
// brush style, then two zero fields. The static_casts narrow the width to 16 bits and the enum
// styles to 8 bits, so a width above 65535 would wrap; the widths used here go no higher than 160.
DiagramNodeStyle look(DiagramKind kind, QRgb brush, Qt::BrushStyle brushStyle, QRgb pen,
                      Qt::PenStyle penStyle, int penWidth) {
    return {kind,
            pen,
            brush,
            static_cast<quint16>(penWidth),
            static_cast<quint8>(penStyle),
            static_cast<quint8>(brushStyle),
            0,
            0};
}

// The picture plus what run.draw() returns; the tests read `left` as the number of nodes culling
// left out, which must be zero when culling is off.
struct Drawn {
    QImage image;
    int left;
};

/// Draws the nodes back to front as the diagram does: into `clip`, a new look whenever it
/// changes.
Drawn draw(const std::vector<Node> &nodes, QImage::Format format, const QRect &clip, bool culling,
           const QTransform &transform = {}) {
    // The picture is always 320 x 240, whatever the clip, and starts fully painted with an opaque
    // colour. Pixels outside the clip therefore stay the same in both drawings.
    QImage image(320, 240, format);
    image.fill(QColor(250, 240, 200));
    QPainter painter(&image);
    painter.setTransform(transform);
    // QPainter maps the clip rectangle through the transform set just before, so `clip` is in
    // logical coordinates. The run gets the same rectangle and a scale of 1.0.
    painter.setClipRect(clip);
    DiagramNodeRun run(painter, clip, 1.0);
    run.setCulling(culling);
    // A run is started only when the look changes, so consecutive equal looks share one run. With
    // `i % 3 ? Navy : Red`, every third node starts a new run and the next node starts another.
    const DiagramNodeStyle *last = nullptr;
    for (const Node &n : nodes) {
        if (!last || !(n.style == *last))
            run.startStyle(n.style, n.device);
        // Points into `nodes`, which is a const reference and is not resized during the loop, so
        // the pointer stays valid.
        last = &n.style;
        run.addFull(n.device);
    }
    // Called once, after every node has been added, while the painter is still active on the
    // image.
    const int left = run.draw();
    return {image, left};
}

// Compares every pixel. Both images come from draw(), so they always have the same size.
int differingPixels(const QImage &a, const QImage &b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return differing;
}

/// `count` nodes of size w x h (at least) with sub-pixel places along a wandering path
/// around (cx, cy), as the points of a track lie; `style(i)` gives the look of node i.
std::vector<Node> path(int count, double cx, double cy, double w, double h, double spread,
                       const std::function<DiagramNodeStyle(int)> &style, quint32 seed) {
    // Seeded per case, so the culled and unculled drawings get identical nodes and a failure
    // reproduces exactly.
    QRandomGenerator random(seed);
    std::vector<Node> nodes;
    double x = cx, y = cy;
    for (int i = 0; i < count; ++i) {
        // Each step moves by up to spread / 2 in either direction on each axis.
        x += (random.generateDouble() - 0.5) * spread;
        y += (random.generateDouble() - 0.5) * spread;
        // Keeps the walk within 3 * spread of the centre. For example, spread 6 around (160, 120)
        // keeps x in [142, 178].
        x = std::clamp(x, cx - 3 * spread, cx + 3 * spread);
        y = std::clamp(y, cy - 3 * spread, cy + 3 * spread);
        // Adds under 0.6 px so edges fall at varied sub-pixel positions. Because the rectangle is
        // placed by w / 2 and h / 2 before `grow` is added, the growth extends only the right and
        // bottom edges.
        const double grow = random.generateDouble() * 0.6;
        nodes.push_back({style(i), QRectF(x - w / 2, y - h / 2, w + grow, h + grow)});
    }
    return nodes;
}

constexpr QRgb Navy = 0xff000080, Red = 0xffc00000, Green = 0xff00a000;
constexpr DiagramKind Disc = DiagramKind::EllipticNode, Box = DiagramKind::RectangularNode;

// A solid brush with no pen and pen width 0.
DiagramNodeStyle brushOnly(DiagramKind kind, QRgb colour) {
    return look(kind, colour, Qt::SolidPattern, 0, Qt::NoPen, 0);
}

} // namespace

// Each case is drawn with culling off and on, in an RGB32 target and a premultiplied ARGB32
// target. The culled picture must match exactly, and culled.left must be positive exactly when
// `culls` says some node is hidden. Semi-transparent, dashed and patterned looks let what lies
// below show through, so they must cull nothing.
TEST(DiagramNodeCulling, LeavesOutOnlyNodesThatDoNotShow) {
    // `part` is an inner clip, so the cases that use it place nodes across its edges.
    const QRect view(0, 0, 320, 240), part(40, 30, 200, 150);
    const struct Case {
        const char *name;
        std::vector<Node> nodes;
        QRect clip;
        bool culls; // whether some node must be left out
    } cases[] = {
        {"track of equal discs",
         path(
             600, 160, 120, 28, 28, 6, [](int) { return brushOnly(Disc, Navy); }, 1),
         view, true},
        {"discs of two colours",
         path(
             600, 160, 120, 20, 20, 5, [](int i) { return brushOnly(Disc, i % 3 ? Navy : Red); },
             2),
         view, true},
        {"small discs",
         path(
             800, 160, 120, 5, 5, 3, [](int) { return brushOnly(Disc, Navy); }, 3),
         view, true},
        {"ellipses",
         path(
             400, 160, 120, 60, 14, 8, [](int i) { return brushOnly(Disc, i % 2 ? Green : Navy); },
             4),
         view, true},
        {"rings of a thick pen",
         path(
             400, 160, 120, 40, 40, 6,
             [](int i) { return look(Disc, 0, Qt::NoBrush, i % 2 ? Navy : Red, Qt::SolidLine, 9); },
             5),
         view, true},
        {"pen and brush",
         path(
             400, 160, 120, 34, 22, 6,
             [](int i) {
                 return look(Disc, i % 2 ? Green : Navy, Qt::SolidPattern, Red, Qt::SolidLine, 5);
             },
             6),
         view, true},
        {"ellipses, thick pen",
         path(
             300, 160, 120, 40, 30, 6,
             [](int i) {
                 return look(Disc, Green, Qt::SolidPattern, i % 2 ? Navy : Red, Qt::SolidLine, 7);
             },
             7),
         view, true},
        {"rectangles",
         path(
             500, 160, 120, 24, 18, 6, [](int i) { return brushOnly(Box, i % 4 ? Navy : Red); }, 8),
         view, true},
        {"rectangle outlines",
         path(
             300, 160, 120, 40, 30, 6,
             [](int i) {
                 return look(Box, 0, Qt::NoBrush, i % 2 ? Navy : Green, Qt::SolidLine, 8);
             },
             9),
         view, true},
        {"semi-transparent discs",
         path(
             300, 160, 120, 28, 28, 6, [](int) { return brushOnly(Disc, 0x80000080); }, 10),
         view, false},
        {"semi-transparent pen on opaque brush",
         path(
             300, 160, 120, 30, 30, 6,
             [](int) { return look(Disc, Navy, Qt::SolidPattern, 0x80c00000, Qt::SolidLine, 6); },
             11),
         view, true},
        {"dashed rings",
         path(
             300, 160, 120, 40, 40, 6,
             [](int) { return look(Disc, 0, Qt::NoBrush, Navy, Qt::DashLine, 9); }, 12),
         view, false},
        {"patterned brush",
         path(
             300, 160, 120, 28, 28, 6,
             [](int) { return look(Disc, Navy, Qt::Dense3Pattern, 0, Qt::NoPen, 0); }, 13),
         view, false},
        {"nodes across the clip edge",
         path(
             600, 50, 40, 30, 30, 7, [](int i) { return brushOnly(Disc, i % 5 ? Navy : Red); }, 14),
         part, true},
        {"discs much larger than the view",
         path(
             60, 160, 120, 2400, 2400, 40,
             [](int i) { return brushOnly(Disc, i % 2 ? Navy : Red); }, 15),
         part, true},
        {"large rings around the view",
         path(
             60, 160, 120, 500, 500, 30,
             [](int i) {
                 // A pen 160 px wide on rings about 500 px across, so each outline is a band far
                 // wider than ordinary strokes.
                 return look(Disc, 0, Qt::NoBrush, i % 2 ? Navy : Green, Qt::SolidLine, 160);
             },
             16),
         view, true},
    };
    for (const Case &c : cases)
        for (const QImage::Format format :
             {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
            const Drawn all = draw(c.nodes, format, c.clip, false);
            const Drawn culled = draw(c.nodes, format, c.clip, true);
            EXPECT_EQ(differingPixels(culled.image, all.image), 0) << c.name;
            // With culling off, every node is drawn, so the count must be zero.
            EXPECT_EQ(all.left, 0) << c.name;
            if (c.culls)
                EXPECT_GT(culled.left, 0) << c.name;
            else
                EXPECT_EQ(culled.left, 0) << c.name;
        }
}

// The mask counts device pixels: a painter that maps them onto whole device pixels still
// culls, one that shifts them by part of a pixel draws every node.
TEST(DiagramNodeCulling, CullsOnlyWhereLogicalPixelsAreWholeDevicePixels) {
    // 400 discs of 14 px alternate colour on every node, so each node starts its own run.
    const std::vector<Node> nodes = path(
        400, 80, 60, 14, 14, 3, [](int i) { return brushOnly(Disc, i % 2 ? Navy : Red); }, 21);
    // The clip is in logical units; under a scale of 2 it covers the whole 320 x 240 picture.
    const QRect clip(0, 0, 160, 120);
    const struct Case {
        const char *name;
        QTransform transform;
        bool culls;
    } cases[] = {
        {"moved by whole pixels", QTransform::fromTranslate(3, 7), true},
        {"twice the size", QTransform::fromScale(2, 2), true},
        {"moved by half a pixel", QTransform::fromTranslate(0.5, 0), false},
        {"one and a half the size", QTransform::fromScale(1.5, 1.5), false},
        {"turned", QTransform().rotate(10), false},
    };
    // Translating by whole pixels or scaling by 2 keeps logical pixel edges on device pixel edges,
    // so culling must happen. Half-pixel shifts, a 1.5 scale and rotation put edges between device
    // pixels, so nothing may be culled. The picture must match in every case.
    for (const Case &c : cases) {
        const Drawn all = draw(nodes, QImage::Format_RGB32, clip, false, c.transform);
        const Drawn culled = draw(nodes, QImage::Format_RGB32, clip, true, c.transform);
        EXPECT_EQ(differingPixels(culled.image, all.image), 0) << c.name;
        EXPECT_EQ(culled.left > 0, c.culls) << c.name;
    }
}

namespace {

using diagram::DiagramNodeCover;
using diagram::DiagramOpaqueMask;

// One look drawn alone at many places. `penPixels` is the pen width in pixels, given to the run as
// its scale and to the cover as its width.
struct Single {
    const char *name;
    DiagramNodeStyle style;
    double penPixels;
    std::vector<QRectF> places;
};

/// Rectangles of sizes from a few pixels to far larger than the picture, at many sub-pixel
/// places.
std::vector<QRectF> places(double aspect) {
    // 7 sizes times 7 offsets give 49 rectangles. The offsets step by 0.137 px in x and 0.291 px
    // in y, so edges land at many fractions of a pixel. Heights are never below 4.1.
    std::vector<QRectF> out;
    for (const double size : {4.2, 6.0, 9.5, 17.3, 31.0, 64.4, 2000.0})
        for (int i = 0; i < 7; ++i) {
            const double w = size, h = std::max(4.1, size * aspect);
            const double x = 40 + i * 0.137, y = 30 + i * 0.291;
            // Sizes over 100 are moved so the rectangle spans the picture with one edge inside it.
            // For example, size 2000 at i = 0 and aspect 1 gives left -1900, right 100, top -970
            // and bottom 1030; only the right edge, at x 100, lies in the 160-wide picture.
            out.emplace_back(size > 100 ? x - w + 60 : x, size > 100 ? y - h / 2 : y, w, h);
        }
    return out;
}

// Built once on first use and shared by both cover tests. Brush-only looks use penPixels 0.
const std::vector<Single> &singles() {
    static const std::vector<Single> cases = {
        {"disc", brushOnly(Disc, Navy), 0, places(1)},
        {"ellipse", brushOnly(Disc, Navy), 0, places(0.4)},
        {"rectangle", brushOnly(Box, Navy), 0, places(0.7)},
        {"ring", look(Disc, 0, Qt::NoBrush, Navy, Qt::SolidLine, 0), 7, places(1)},
        {"thick ring", look(Disc, 0, Qt::NoBrush, Navy, Qt::SolidLine, 0), 16, places(0.8)},
        {"disc with a pen", look(Disc, Green, Qt::SolidPattern, Red, Qt::SolidLine, 0), 4.5,
         places(1)},
        {"thin pen", look(Disc, Green, Qt::SolidPattern, Red, Qt::SolidLine, 0), 1, places(1)},
        {"rectangle outline", look(Box, 0, Qt::NoBrush, Navy, Qt::SolidLine, 0), 9, places(0.6)},
        {"rectangle with a pen", look(Box, Green, Qt::SolidPattern, Red, Qt::SolidLine, 0), 5,
         places(1)},
    };
    return cases;
}

// Draws one node with culling off into a 160 x 120 RGB32 image, clipped to the whole image.
QImage drawnAlone(const Single &c, const QRectF &d, QColor background) {
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    DiagramNodeRun run(painter, image.rect(), c.penPixels);
    run.setCulling(false);
    DiagramNodeStyle style = c.style;
    style.penWidth = 1; // the run's scale, c.penPixels, makes the pen that wide
    run.startStyle(style, d);
    run.addFull(d);
    run.draw();
    return image;
}

// Takes the kind, colours and styles from the look, but takes the pen width from penPixels, so it
// matches what drawnAlone() paints with pen width 1 at that scale.
DiagramNodeCover coverOf(const Single &c) {
    const DiagramNodeStyle &s = c.style;
    return DiagramNodeCover(s.kind, s.pen, Qt::PenStyle(s.penStyle), c.penPixels, s.brush,
                            Qt::BrushStyle(s.brushStyle));
}

} // namespace

// What culling rests on: the raster engine paints the pixels said to be painted over with
// the node's colour alone, whatever was below.
TEST(DiagramNodeCover, PixelsPaintedOverComeOutTheSameOnAnyBackground) {
    // Every pixel the cover marks in the mask must come out the same on a light and a dark
    // background. Otherwise, a node drawn on top of it would not fully hide what lies below.
    for (const Single &c : singles()) {
        int opaque = 0;
        for (const QRectF &d : c.places) {
            const QImage light = drawnAlone(c, d, QColor(250, 240, 200));
            const QImage dark = drawnAlone(c, d, QColor(10, 30, 20));
            // Starts empty over the whole image, so only the pixels paintOver() marks are checked.
            DiagramOpaqueMask mask;
            mask.reset(light.rect());
            coverOf(c).paintOver(mask, d);
            int differing = 0;
            for (int y = 0; y < light.height(); ++y)
                for (int x = 0; x < light.width(); ++x)
                    if (mask.isSet(x, y)) {
                        ++opaque;
                        differing += light.pixel(x, y) != dark.pixel(x, y);
                    }
            EXPECT_EQ(differing, 0) << c.name << " at " << d.x() << "," << d.y() << " size "
                                    << d.width() << "x" << d.height();
        }
        // Counts marked pixels across all 49 places of a look. Each look except the one with a
        // one-pixel pen must mark some pixels, so the check above cannot pass simply because
        // nothing was marked.
        if (c.penPixels != 1) {
            EXPECT_GT(opaque, 0) << c.name;
        }
    }
}

// And a node counts as hidden only when every pixel it changes is covered.
TEST(DiagramNodeCover, EveryPixelANodeChangesKeepsItFromBeingHidden) {
    // For each edge pixel the node changes, it builds a mask that covers everything except that
    // pixel. hiddenBy() must then say the node is not hidden, because culling it would lose that
    // pixel.
    const QColor background(250, 240, 200);
    for (const Single &c : singles())
        for (const QRectF &d : c.places) {
            const QImage alone = drawnAlone(c, d, background);
            const QRect all = alone.rect();
            int missed = 0;
            for (int y = 0; y < alone.height(); ++y)
                for (int x = 0; x < alone.width(); ++x) {
                    // Pixels outside the image count as unchanged, so changed pixels on the image
                    // border are always checked.
                    auto changed = [&](int px, int py) {
                        return all.contains(px, py) && alone.pixel(px, py) != background.rgb();
                    };
                    // Inner pixels of what changed stand or fall with their neighbours.
                    if (!changed(x, y) || (changed(x - 1, y) && changed(x + 1, y) &&
                                           changed(x, y - 1) && changed(x, y + 1)))
                        continue;
                    DiagramOpaqueMask mask; // everything but (x, y)
                    mask.reset(all);
                    // The four rectangles cover the rows above y, the rows below y, and the parts
                    // of row y left and right of x. For x 5, y 3 in 160 x 120 they are
                    // (0,0,160,3), (0,4,160,116), (0,3,5,1) and (6,3,154,1).
                    mask.addRect(QRectF(0, 0, all.width(), y));
                    mask.addRect(QRectF(0, y + 1, all.width(), all.height() - y - 1));
                    mask.addRect(QRectF(0, y, x, 1));
                    mask.addRect(QRectF(x + 1, y, all.width() - x - 1, 1));
                    // The bool adds as 0 or 1, so `missed` counts the pixels for which the node
                    // was wrongly called hidden.
                    missed += coverOf(c).hiddenBy(mask, d);
                }
            EXPECT_EQ(missed, 0) << c.name << " at " << d.x() << "," << d.y() << " size "
                                 << d.width() << "x" << d.height();
        }
}
