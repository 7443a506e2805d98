// Zoom, bounds, object order and hit-testing of the diagram control.
#include "diagram/Diagram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <ostream>
#include <random>
#include <vector>

// Readable failures: QRect as (x, y, width x height).
inline void PrintTo(const QRect &r, std::ostream *os) {
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}

namespace {

using diagram::Diagram;
using diagram::DiagramLink;
using diagram::DiagramNode;
using diagram::DiagramObject;
using diagram::DiagramZoomOrigin;
using diagram::EllipticNode;
using diagram::RectangularNode;

// Each test starts with an empty 400 x 300 view. A minimum node size of 1 keeps bounds as small as
// 1 px as they are set; the test of the minimum raises it itself.
class DiagramGeometry : public ::testing::Test {
protected:
    DiagramGeometry() {
        d.resize(400, 300);
        d.setMinNodeSize(1);
    }

    // Creates a node of type T through the diagram and gives it its bounds in diagram coordinates
    // as left, top, width, height.
    template <class T> T *node(int left, int top, int width, int height) {
        T *n = d.create<T>();
        n->setBounds(left, top, width, height);
        return n;
    }

    // The points are added in the given order; an empty list gives a line without points.
    DiagramLink *link(std::initializer_list<QPoint> points) {
        DiagramLink *l = d.create<DiagramLink>();
        for (const QPoint &p : points)
            l->addPoint(p);
        return l;
    }

    // Takes a point in diagram coordinates, maps it into the view and hit-tests there. Tests can
    // then name positions on the graph whatever the zoom or scroll.
    DiagramObject *at(double x, double y) const { return d.objectAt(d.mapFromDiagram({x, y})); }

    Diagram d;
};

// Each case starts at zoom `from` about the view's middle, notes the diagram point under `fixed`,
// then zooms to `to` about `fixed`. That diagram point must stay under it to 1e-9, e.g. 100 to 200
// about the top-left corner (0, 0).
TEST_F(DiagramGeometry, ZoomKeepsTheGivenPointInPlace) {
    const struct {
        int from, to;
        QPointF fixed;
    } cases[] = {
        {100, 200, {0, 0}},   {100, 50, {400, 300}}, {100, 137, {123.5, 45.25}},
        {7, 3000, {17, 290}}, {250, 1, {399, 1}},
    };
    for (const auto &c : cases) {
        d.setZoomAt(c.from, {200, 150});
        const QPointF before = d.mapToDiagram(c.fixed);
        d.setZoomAt(c.to, c.fixed);
        EXPECT_EQ(d.zoom(), c.to);
        const QPointF after = d.mapToDiagram(c.fixed);
        EXPECT_NEAR(after.x(), before.x(), 1e-9) << c.from << " -> " << c.to;
        EXPECT_NEAR(after.y(), before.y(), 1e-9) << c.from << " -> " << c.to;
    }
}

// The view is 400 x 300, so (200, 150) is its middle; 300 less 10 gives 290.
TEST_F(DiagramGeometry, SetZoomAndChangeZoomByCenterKeepTheMiddleOfTheView) {
    const QPointF middle = d.mapToDiagram({200, 150});
    d.setZoom(300);
    d.changeZoomBy(-10, DiagramZoomOrigin::Center);
    EXPECT_EQ(d.zoom(), 290);
    EXPECT_NEAR(d.mapToDiagram({200, 150}).x(), middle.x(), 1e-9);
    EXPECT_NEAR(d.mapToDiagram({200, 150}).y(), middle.y(), 1e-9);
}

// 3 less 5 would go below the lower limit and stops at MinZoom; a zoom above MaxZoom is cut back
// to MaxZoom.
TEST_F(DiagramGeometry, ZoomStaysWithinItsLimits) {
    d.setZoom(3);
    d.changeZoomBy(-5, DiagramZoomOrigin::Center);
    EXPECT_EQ(d.zoom(), Diagram::MinZoom);
    d.setZoom(Diagram::MaxZoom + 500);
    EXPECT_EQ(d.zoom(), Diagram::MaxZoom);
}

// A 30000 x 20000 graph still fits at a zoom the limit allows, so zooming out stops at MinZoom as
// before. A graph 5400000 wide fits 400 px at 100 * 400 / 5400000, about 0.0074 percent;
// lowestZoom is half of that, about 0.0037, so zooming out shows twice the graph's width. One more
// step of 1 adds a whole percent to that fraction.
TEST_F(DiagramGeometry, ZoomGoesBelowItsLimitOnlyAsFarAsALargeGraphNeeds) {
    node<RectangularNode>(0, 0, 30000, 20000); // fits at 1.33 percent
    d.setZoom(3);
    d.changeZoomBy(-5, DiagramZoomOrigin::Center);
    EXPECT_EQ(d.zoom(), Diagram::MinZoom);

    node<RectangularNode>(0, 0, 5400000, 1800000); // fits at 0.0074 percent
    EXPECT_DOUBLE_EQ(d.lowestZoom(), 100 * 400.0 / 5400000 / 2);
    d.changeZoomBy(-5, DiagramZoomOrigin::Center);
    EXPECT_DOUBLE_EQ(d.zoom(), d.lowestZoom());
    EXPECT_NEAR(d.visibleBounds().width(), 2 * 5400000, 2);
    d.changeZoomBy(1, DiagramZoomOrigin::Center);
    EXPECT_DOUBLE_EQ(d.zoom(), 1 + d.lowestZoom());
}

// From one percent up the result is rounded up to a whole percent: 95 less a tenth (85.5) gives
// 86, 95 less a twentieth (90.25) gives 91, and 9 less a tenth (8.1) stays at 9. Below one the
// exact fraction is kept: 0.5 less a tenth gives 0.45.
TEST(DiagramZoom, LowerZoomTakesWholePercentsAndFractionsBelowOne) {
    const struct {
        double zoom;
        int divisor;
        double lowered;
    } cases[] = {
        {100, 10, 90}, {95, 10, 86},      {9, 10, 9},      {1, 10, 1},        {95, 20, 91},
        {19, 20, 19},  {10000, 10, 9000}, {0.5, 10, 0.45}, {0.02, 20, 0.019},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(diagram::lowerZoom(c.zoom, c.divisor), c.lowered)
            << c.zoom << " less a " << c.divisor << "th";
}

// An empty diagram has empty bounds at the origin. A node counts even when invisible, and a line
// spans from its lowest to its highest points: (50, 5) and (30, 90) give x 30 to 50 and y 5 to 90,
// so width 20 and height 85.
TEST_F(DiagramGeometry, GraphBoundsHoldEveryObjectVisibleOrNot) {
    EXPECT_EQ(d.graphBounds(), QRect(0, 0, 0, 0));
    DiagramLink *empty = link({});
    EXPECT_EQ(d.graphBounds(), QRect(0, 0, 0, 0)) << "a line without points adds nothing";
    EXPECT_EQ(empty->bounds(), QRect(0, 0, 0, 0));

    node<EllipticNode>(10, 20, 4, 6)->setVisible(false);
    EXPECT_EQ(d.graphBounds(), QRect(10, 20, 4, 6));
    DiagramLink *line = link({{50, 5}, {30, 90}});
    EXPECT_EQ(line->bounds(), QRect(30, 5, 20, 85));
    EXPECT_EQ(d.graphBounds(), QRect(10, 5, 40, 85));
    // Moving the end point to y 100 grows the union to 5 ... 100, a height of 95.
    line->setPoint(1, {30, 100});
    EXPECT_EQ(d.graphBounds(), QRect(10, 5, 40, 95)) << "a moved point updates the bounds";
    // A node at x -5 widens the union to -5 ... 50, that is 55.
    node<RectangularNode>(-5, 0, 2, 2);
    EXPECT_EQ(d.graphBounds(), QRect(-5, 0, 55, 100));
}

// Point i lies at (i, i % 17), so the line spans x 0 to the last index, 3 * ChunkSize + 6, and y 0
// ... 16.
TEST_F(DiagramGeometry, LongLinesKeepTheirBoundsAcrossChunks) {
    DiagramLink *line = d.create<DiagramLink>();
    for (int i = 0; i < 3 * diagram::DiagramPolyline::ChunkSize + 7; ++i)
        line->addPoint({i, i % 17});
    EXPECT_EQ(line->bounds(), QRect(0, 0, 3 * diagram::DiagramPolyline::ChunkSize + 6, 16));
    // The shared end point of two chunks moves both.
    line->setPoint(diagram::DiagramPolyline::ChunkSize, {5000, -40});
    EXPECT_EQ(line->bounds().top(), -40);
    EXPECT_EQ(line->bounds().x() + line->bounds().width(), 5000);
    // The hit test must find the line at the moved point as well, not only its bounds.
    EXPECT_EQ(at(5000, -40), line);
}

// At zoom 100 one diagram unit is one pixel, so the view shows 400 x 300; at 200 half of that, at
// 50 twice.
TEST_F(DiagramGeometry, VisibleBoundsFollowZoomAndView) {
    EXPECT_EQ(d.visibleBounds(), QRect(0, 0, 400, 300));
    d.setZoomAt(200, {0, 0});
    EXPECT_EQ(d.visibleBounds(), QRect(0, 0, 200, 150));
    d.setZoomAt(50, {0, 0});
    EXPECT_EQ(d.visibleBounds(), QRect(0, 0, 800, 600));
    // scrollTo takes the new top-left corner in diagram coordinates.
    d.scrollTo({-40, 25}); // keeps the zoom
    EXPECT_EQ(d.zoom(), 50);
    EXPECT_EQ(d.visibleBounds(), QRect(-40, 25, 800, 600));
    EXPECT_EQ(d.mapFromDiagram({-40, 25}), QPointF(0, 0));
}

// The zoom is the largest whole percent at which the graph fits the 400 x 300 view: 40 x 3000
// gives 300 / 3000 = 10, and 1200 wide gives 33.3 and so 33. Below one percent the exact fraction
// is kept: 60000 high gives 300 / 60000, i.e. 0.5. The graph's centre must land on the view's
// middle and the whole graph stay in view.
TEST_F(DiagramGeometry, ZoomGraphFitsAndCentresTheGraph) {
    const struct {
        QRect graph;
        double zoom;
    } cases[] = {
        {{0, 0, 400, 300}, 100},
        {{100, 50, 800, 100}, 50},
        {{-30, 0, 40, 3000}, 10},
        {{7, 7, 3, 3}, 10000},
        {{0, 0, 1200, 300}, 33},
        {{0, 0, 40000, 30000}, 1},
        // Too large for whole percents: the fraction that fits, up to the whole globe.
        {{0, 0, 40001, 30000}, 100 * 400.0 / 40001},
        {{-900, 0, 60000, 60000}, 0.5},
        {{0, 0, 5400000, 1800000}, 100 * 400.0 / 5400000},
    };
    for (const auto &c : cases) {
        // Clearing keeps the bounds of earlier cases out of each case's graph.
        d.clear();
        node<RectangularNode>(c.graph.x(), c.graph.y(), c.graph.width(), c.graph.height());
        d.zoomGraph();
        EXPECT_NEAR(d.zoom(), c.zoom, c.zoom * 1e-12) << c.graph.width() << "x" << c.graph.height();
        const QPointF centre = d.mapFromDiagram(QRectF(c.graph).center());
        EXPECT_NEAR(centre.x(), 200, 1e-6);
        EXPECT_NEAR(centre.y(), 150, 1e-6);
        EXPECT_TRUE(QRectF(d.visibleBounds()).contains(QRectF(c.graph)));
    }
}

// A width of 1 and a height of 0 both grow to the minimum of 2; a width above the minimum is kept.
TEST_F(DiagramGeometry, NodesAreNeverSmallerThanMinNodeSize) {
    d.setMinNodeSize(2);
    DiagramNode *n = node<EllipticNode>(5, 5, 1, 0);
    EXPECT_EQ(n->bounds(), QRect(5, 5, 2, 2));
    n->setWidth(7);
    EXPECT_EQ(n->width(), 7);
}

// The line runs along y 100 with pen width 4, so it is hit within 2 above or below. The back
// rectangle covers 0 ... 20, the front ellipse 10 ... 30, and the node on the line, created after
// it, lies in front of it at (55, 100).
TEST_F(DiagramGeometry, HitTestingFindsTheFrontMostVisibleObject) {
    DiagramLink *line = link({{0, 100}, {200, 100}});
    line->setPenWidth(4);
    RectangularNode *back = node<RectangularNode>(0, 0, 20, 20);
    EllipticNode *front = node<EllipticNode>(10, 10, 20, 20);
    DiagramNode *onLine = node<EllipticNode>(50, 95, 10, 10);

    EXPECT_EQ(at(5, 5), back);
    EXPECT_EQ(at(15, 15), front) << "the later node lies in front";
    EXPECT_EQ(at(11, 11), back) << "the ellipse leaves its rectangle's corners free";
    EXPECT_EQ(at(25, 25), front);
    EXPECT_EQ(at(30.5, 20), nullptr) << "right edge is exclusive";
    EXPECT_EQ(at(100, 101.5), line) << "within the line's half width";
    EXPECT_EQ(at(100, 110), nullptr);
    EXPECT_EQ(at(55, 100), onLine);

    // Bringing an object to the front changes which one wins where they overlap; hiding one leaves
    // only the objects under it to be found.
    back->bringToFront();
    EXPECT_EQ(at(15, 15), back);
    back->setVisible(false);
    EXPECT_EQ(at(15, 15), front) << "invisible objects are not found";
    EXPECT_EQ(at(5, 5), nullptr);
    line->bringToFront();
    EXPECT_EQ(at(55, 100), line);
    line->setVisible(false);
    EXPECT_EQ(at(55, 100), onLine);

    onLine->setBounds(300, 300, 10, 10);
    EXPECT_EQ(at(55, 100), nullptr) << "a moved node is found at its new place";
    EXPECT_EQ(at(305, 305), onLine);
}

// Hit-testing goes by a node's shape, not by whether anything of it is painted.
TEST_F(DiagramGeometry, NodesWithoutPenOrBrushAreStillFound) {
    DiagramNode *clear = node<RectangularNode>(0, 0, 16, 16);
    clear->setPenStyle(Qt::NoPen);
    clear->setBrushStyle(Qt::NoBrush);
    EXPECT_EQ(at(8, 8), clear);
}

// The grid index must find exactly what a look at every node finds.
TEST_F(DiagramGeometry, IndexAgreesWithAFullScan) {
    // A fixed seed gives the same nodes and points on each run, so a failure can be repeated.
    std::mt19937 random(3);
    std::uniform_int_distribution<int> pos(-500, 3000), small(1, 12), chance(0, 99);
    std::vector<DiagramNode *> nodes;
    for (int i = 0; i < 5000; ++i) {
        // About 2 in 100 nodes are 400 wide; the others are 1 to 12 wide.
        const int size = chance(random) < 2 ? 400 : small(random); // a few large ones
        DiagramNode *n = chance(random) < 50 ? static_cast<DiagramNode *>(d.create<EllipticNode>())
                                             : d.create<RectangularNode>();
        n->setBounds(pos(random), pos(random) / 4, size, small(random));
        // About one node in ten is invisible, and about one in twenty brings an earlier node to
        // the front, so the drawing order differs from the order of creation.
        n->setVisible(chance(random) >= 10);
        if (chance(random) < 5 && !nodes.empty())
            nodes[static_cast<std::size_t>(chance(random)) % nodes.size()]->bringToFront();
        nodes.push_back(n);
    }
    // at() maps each point into the view and objectAt maps it back; a zoom other than 100 makes
    // every lookup go through that mapping too.
    d.setZoomAt(1000, {0, 0});
    // Walks all objects in drawing order and keeps the last hit, since later objects lie in front.
    // Bounds are half-open, and an ellipse takes only points whose scaled distance from its centre
    // is at most 1. Only nodes are created here, so the cast holds.
    auto fullScan = [&](double x, double y) -> DiagramObject * {
        DiagramObject *found = nullptr;
        for (int i = 0; i < d.objectCount(); ++i) {
            auto *n = static_cast<DiagramNode *>(d.object(i));
            const QRect b = n->bounds();
            if (!n->visible() || x < b.x() || y < b.y() || x >= b.x() + b.width() ||
                y >= b.y() + b.height())
                continue;
            if (n->kind() == diagram::DiagramKind::EllipticNode) {
                const double rx = b.width() / 2.0, ry = b.height() / 2.0;
                const double dx = (x - b.x() - rx) / rx, dy = (y - b.y() - ry) / ry;
                if (dx * dx + dy * dy > 1)
                    continue;
            }
            found = n;
        }
        return found;
    };
    // The sampled area reaches 20 beyond the nodes on each side (x up to 3000 plus a 400 width),
    // so many points hit nothing.
    std::uniform_real_distribution<double> px(-520, 3420), py(-130, 770);
    int hits = 0;
    for (int i = 0; i < 4000; ++i) {
        const double x = px(random), y = py(random);
        DiagramObject *expected = fullScan(x, y);
        hits += expected != nullptr;
        ASSERT_EQ(at(x, y), expected) << x << ", " << y;
    }
    // Enough points must hit something, or agreeing on empty space alone would pass.
    EXPECT_GT(hits, 200);
}

// The list models the drawing order: a node brought to the front moves to its end.
TEST_F(DiagramGeometry, ObjectsByPositionFollowTheDrawingOrder) {
    std::list<DiagramObject *> expected;
    for (int i = 0; i < 6; ++i)
        expected.push_back(node<EllipticNode>(i, 0, 2, 2));
    expected.push_back(link({{0, 0}}));
    std::mt19937 random(11);
    // Many moves to the front also exercise the compaction of the order.
    for (int round = 0; round < 200; ++round) {
        auto it = std::next(expected.begin(), static_cast<long>(random() % expected.size()));
        DiagramObject *o = *it;
        o->bringToFront();
        expected.erase(it);
        expected.push_back(o);
        // The order is compared in full only every 37th round, so several moves pile up between
        // reads.
        if (round % 37 == 0) {
            // Six nodes and one line: 7 objects.
            ASSERT_EQ(d.objectCount(), 7);
            int i = 0;
            for (DiagramObject *e : expected)
                ASSERT_EQ(d.object(i++), e) << "round " << round;
        }
    }
    int i = 0;
    for (DiagramObject *e : expected)
        EXPECT_EQ(d.object(i++), e);
}

// Bringing forward a run of objects in the order they already have is how a repaint of the
// track goes over its nodes; the drawing order must be the same as after each move at once,
// whether the run reaches the front or not, is read half-way, or meets a new object.
TEST_F(DiagramGeometry, RunsBroughtForwardInTheirOrderKeepTheDrawingOrder) {
    // All nodes share the same 4 x 4 square, so at(2, 2) must give the front-most one, tying
    // hit-testing to the drawing order.
    std::vector<DiagramObject *> expected;
    for (int i = 0; i < 12; ++i)
        expected.push_back(node<EllipticNode>(0, 0, 4, 4));
    std::mt19937 random(5);
    const auto check = [&](int round) {
        ASSERT_EQ(d.objectCount(), int(expected.size()));
        for (int i = 0; i < int(expected.size()); ++i)
            ASSERT_EQ(d.object(i), expected[std::size_t(i)]) << "round " << round << ", " << i;
        ASSERT_EQ(at(2, 2), expected.back()) << "round " << round;
    };
    for (int round = 0; round < 300; ++round) {
        // Half the runs go to the end; the others stop anywhere from `first` on, so a run may be
        // empty.
        const std::size_t first = random() % expected.size();
        const bool toTheEnd = random() % 2 == 0;
        const std::size_t last =
            toTheEnd ? expected.size() : first + random() % (expected.size() - first);
        // The run is copied before the moves, because each move reorders `expected`.
        const std::vector<DiagramObject *> run(expected.begin() + long(first),
                                               expected.begin() + long(last));
        for (std::size_t k = 0; k < run.size(); ++k) {
            run[k]->bringToFront();
            expected.erase(std::find(expected.begin(), expected.end(), run[k]));
            expected.push_back(run[k]);
            if (random() % 16 == 0)
                check(round); // read half-way
            // A node created half-way goes to the front; the rest of the run must still come out
            // ahead of it.
            if (random() % 32 == 0)
                expected.push_back(node<EllipticNode>(0, 0, 4, 4));
        }
        if (round % 5 == 0)
            check(round);
    }
    check(-1);
}

// Room made for many nodes at once is backed on another thread while they are created; a
// clear or a second build may come while that thread still runs.
TEST_F(DiagramGeometry, NodesCreatedInReservedRoomAreLikeAnyOthers) {
    // Round 1 clears straight after reserving; rounds 0 and 2 fill the reserved room, and round 2
    // follows the clear.
    for (int round = 0; round < 3; ++round) {
        d.reserve(200000);
        d.reserveObjects<EllipticNode>(200000);
        if (round == 1) {
            d.clear(); // while the room is still being made ready
            continue;
        }
        std::vector<EllipticNode *> nodes;
        for (int i = 0; i < 200000; ++i) {
            nodes.push_back(d.create<EllipticNode>());
            nodes.back()->setBounds(i, 0, 20, 20);
        }
        ASSERT_EQ(d.objectCount(), 200000);
        // The first, second, a middle and the last node must sit at their index of creation with
        // their own bounds.
        for (int i : {0, 1, 99999, 199999}) {
            EXPECT_EQ(d.object(i), nodes[std::size_t(i)]);
            EXPECT_EQ(nodes[std::size_t(i)]->bounds(), QRect(i, 0, 20, 20));
        }
        d.clear();
    }
}

// Objects take their index in the order they are created; a new node is 16 x 16 at the origin.
TEST_F(DiagramGeometry, NewObjectsHaveTheDocumentedDefaults) {
    DiagramLink *l = link({});
    EllipticNode *n = d.create<EllipticNode>();
    EXPECT_EQ(d.object(0), l);
    EXPECT_EQ(d.object(1), n);
    EXPECT_EQ(n->bounds(), QRect(0, 0, 16, 16));
    EXPECT_TRUE(n->visible());
    EXPECT_FALSE(n->selected());
    EXPECT_EQ(n->tag(), 0);
    EXPECT_EQ(n->options(), diagram::DiagramOption::Linkable | diagram::DiagramOption::Selectable |
                                diagram::DiagramOption::ShowCaption);
    n->setOption(diagram::DiagramOption::Selectable, false);
    EXPECT_EQ(n->options(), diagram::DiagramOption::Linkable | diagram::DiagramOption::ShowCaption);
    EXPECT_TRUE(n->visible()) << "options do not touch the other flags";
    EXPECT_EQ(n->penStyle(), Qt::SolidLine);
    EXPECT_EQ(n->brushStyle(), Qt::SolidPattern);
    EXPECT_EQ(l->penWidth(), 1);
    EXPECT_EQ(l->diagram(), &d);
}

// Counts live nodes through `alive`: d.create<CountedNode>(&alive) reaches this constructor with
// the pointer after the init.
struct CountedNode : EllipticNode {
    explicit CountedNode(const diagram::DiagramObjectInit &init, int *alive)
        : EllipticNode(init), alive(alive) {
        ++*alive;
    }
    ~CountedNode() override { --*alive; }
    int *alive;
};

// The line is not counted, so alive is 100. After clear, every counted node has been destroyed and
// the diagram works as new: the next node is object 0 and is found.
TEST_F(DiagramGeometry, ClearFreesEveryObject) {
    int alive = 0;
    for (int i = 0; i < 100; ++i)
        d.create<CountedNode>(&alive)->setBounds(i, i, 3, 3);
    link({{1, 1}, {5, 5}});
    EXPECT_EQ(alive, 100);
    d.clear();
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(d.objectCount(), 0);
    EXPECT_EQ(d.graphBounds(), QRect(0, 0, 0, 0));
    EXPECT_EQ(at(2, 2), nullptr);
    DiagramNode *again = node<EllipticNode>(2, 2, 4, 4);
    EXPECT_EQ(d.object(0), again);
    EXPECT_EQ(at(4, 4), again);
}

} // namespace
