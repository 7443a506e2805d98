// The diagram passes over chunks of its drawing order that lie outside the view; after any
// change it must still draw what a diagram built with the changes from the start draws.
#include "diagram/Diagram.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>

namespace {

using diagram::Diagram;
using diagram::EllipticNode;

/// Two thousand nodes in the left part of the view, one after another as track points lie:
/// several chunks, each covering a small stretch.
void fill(Diagram &d) {
    d.resize(300, 200);
    d.setMinNodeSize(1);
    d.setZoom(200);
    d.scrollTo(QPointF(60, 0));
    for (int i = 0; i < 2000; ++i) {
        auto *n = d.create<EllipticNode>();
        const int x = 10 + (i / 40) * 2, y = 10 + (i % 40) * 4;
        n->setBounds(x, y, 6, 6);
        n->setBrushColor(i % 7 ? Qt::blue : Qt::darkGreen);
        n->setPenStyle(Qt::NoPen);
    }
}

QImage picture(Diagram &d) {
    return d.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

EllipticNode *node(Diagram &d, int i) {
    return static_cast<EllipticNode *>(d.object(i));
}

} // namespace

// The view shows diagram x 60 to 210 and y 0 to 100: the first chunks lie outside it.
TEST(DiagramOrderChunks, ChangesAfterADrawingShowAsInAFreshDiagram) {
    const struct Case {
        const char *name;
        std::function<void(Diagram &)> change;
        QPoint shows; // a pixel the change paints, or (-1, -1)
    } cases[] = {
        {"node moved into the view",
         [](Diagram &d) { node(d, 100)->setBounds(150, 50, 10, 10); },
         {180, 110}},
        {"pen reaching into the view",
         [](Diagram &d) {
             EllipticNode *n = node(d, 0);
             n->setPenStyle(Qt::SolidLine);
             n->setPenColor(Qt::red);
             n->setPenWidth(100);
         },
         {2, 26}},
        {"wide pen",
         [](Diagram &d) {
             EllipticNode *n = node(d, 1200);
             n->setBounds(150, 20, 20, 20);
             n->setPenStyle(Qt::SolidLine);
             n->setPenColor(Qt::red);
             n->setPenWidth(12);
         },
         {172, 60}},
        {"node created",
         [](Diagram &d) {
             auto *n = d.create<EllipticNode>();
             n->setBounds(180, 10, 12, 12);
             n->setBrushColor(Qt::red);
         },
         {252, 32}},
        {"node brought to front", [](Diagram &d) { node(d, 3)->bringToFront(); }, {-1, -1}},
        {"node hidden", [](Diagram &d) { node(d, 1999)->setVisible(false); }, {-1, -1}},
    };
    Diagram empty;
    const QRgb background = picture(empty).pixel(0, 0);
    for (const Case &c : cases) {
        Diagram drawn;
        fill(drawn);
        picture(drawn);
        c.change(drawn);
        Diagram fresh;
        fill(fresh);
        c.change(fresh);
        const QImage after = picture(drawn);
        EXPECT_TRUE(after == picture(fresh)) << c.name;
        if (c.shows.x() >= 0) {
            EXPECT_NE(after.pixel(c.shows), background) << c.name;
        }
    }
}

// Chunks whose nodes draw nothing are passed over; one of them filled again must draw.
TEST(DiagramOrderChunks, ANodeThatDrewNothingDrawsOnceFilled) {
    const auto unfilled = [](Diagram &d) {
        fill(d);
        for (int i = 0; i < d.objectCount(); ++i)
            node(d, i)->setBrushStyle(Qt::NoBrush);
    };
    Diagram drawn;
    unfilled(drawn);
    const QImage blank = picture(drawn);
    node(drawn, 1500)->setBrushStyle(Qt::SolidPattern);
    const QImage after = picture(drawn);
    EXPECT_NE(after, blank);
    Diagram fresh;
    unfilled(fresh);
    node(fresh, 1500)->setBrushStyle(Qt::SolidPattern);
    EXPECT_EQ(after, picture(fresh));
}

// Chunks whose nodes all look alike are drawn without looking at each node's look; they must
// draw as nodes of mixed chunks do (here with a hidden node in every chunk): the same pixels
// for nodes drawn as dots, squares and discs, with chunks inside the view and cut by its edges,
// and after one node of a chunk took another look.
TEST(DiagramOrderChunks, ChunksOfAlikeNodesDrawAsNodeByNode) {
    const struct Case {
        const char *name;
        int size;       // diagram units
        double zoom;    // percent
        QPointF scroll; // diagram point at the view's middle
        int redFrom;    // nodes from this one on are red: a chunk of another look
        int recoloured; // a node given another colour after a drawing, or -1
    } cases[] = {
        {"dots", 1, 100, {150, 100}, 3000, -1},
        {"squares", 2, 150, {150, 100}, 3000, -1},
        {"discs", 6, 200, {150, 100}, 3000, -1},
        {"discs cut by the edges", 6, 300, {70, 40}, 3000, -1},
        {"discs of two looks", 6, 200, {150, 100}, 6 * diagram::DiagramOrderChunks::Entries, -1},
        {"a disc recoloured", 6, 200, {150, 100}, 3000, 1234},
    };
    for (const Case &c : cases) {
        const auto build = [&c](Diagram &d, bool mixed) {
            d.resize(300, 200);
            d.setMinNodeSize(1);
            d.setZoom(c.zoom);
            d.scrollTo(c.scroll);
            for (int i = 0; i < 3000; ++i) {
                auto *n = d.create<EllipticNode>();
                // A dense walk to and fro, several nodes to a pixel.
                const int x = 20 + (i / 100 % 2 ? 99 - i % 100 : i % 100) * 2, y = 20 + i / 20;
                n->setBounds(x, y, c.size, c.size);
                n->setBrushColor(i < c.redFrom ? Qt::darkBlue : Qt::red);
                n->setPenStyle(Qt::NoPen);
                if (mixed && i % 200 == 100)
                    d.create<EllipticNode>()->setVisible(false);
            }
        };
        Diagram alike, mixed;
        build(alike, false);
        build(mixed, true);
        if (c.recoloured >= 0) {
            picture(alike);
            node(alike, c.recoloured)->setBrushColor(Qt::red);
            // The same node in the mixed diagram, after the hidden ones created before it.
            node(mixed, c.recoloured + (c.recoloured + 99) / 200)->setBrushColor(Qt::red);
        }
        EXPECT_EQ(picture(alike), picture(mixed)) << c.name;
    }
}
