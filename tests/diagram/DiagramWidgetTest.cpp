// The diagram control as a widget: pointer and focus events, repainting, pictures.
#include "diagram/Diagram.h"
#include "platform/Errors.h"

#include "FullDisk.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using diagram::Diagram;
using diagram::DiagramCommandMode;
using diagram::DiagramLink;
using diagram::DiagramNode;
using diagram::DiagramObject;
using diagram::DiagramOption;
using diagram::DiagramZoomOrigin;
using diagram::EllipticNode;
using diagram::RectangularNode;

// Counts each paintEvent before passing it on, so a test can tell how many repaints a batch of
// changes caused.
class CountingDiagram : public Diagram {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override {
        ++paints;
        Diagram::paintEvent(event);
    }
};

// Each test gets a fresh 400 x 300 diagram with a minimum node size of 1.
class DiagramWidget : public ::testing::Test {
protected:
    DiagramWidget() {
        d.resize(400, 300);
        d.setMinNodeSize(1);
    }

    // Creates a node with a solid fill and no pen, so the pixels inside it read as exactly `fill`.
    template <class T> T *node(int left, int top, int width, int height, QColor fill = Qt::blue) {
        T *n = d.create<T>();
        n->setBounds(left, top, width, height);
        n->setBrushColor(fill);
        n->setPenStyle(Qt::NoPen);
        return n;
    }

    // Presses and moves carry `button` as held; a release holds none. The event is delivered
    // synchronously, so its effects are visible as soon as this returns.
    void mouse(QEvent::Type type, QPointF pos, Qt::MouseButton button = Qt::NoButton) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent e(type, pos, d.mapToGlobal(pos), button, held, Qt::NoModifier);
        QApplication::sendEvent(&d, &e);
    }
    void moveTo(QPointF pos) { mouse(QEvent::MouseMove, pos); }
    // The move reports no button of its own but the left button as held, as a real drag between
    // press and release does.
    void drag(QPointF from, QPointF to) {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        QMouseEvent move(QEvent::MouseMove, to, d.mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&d, &move);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton);
    }

    // Sends a vertical wheel delta (120 is one notch in Qt's eighths of a degree). It returns
    // whether the diagram accepted the event, which the tests read as whether it was handled.
    bool wheel(QPointF pos, int delta) {
        QWheelEvent e(pos, d.mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&d, &e);
        return e.isAccepted();
    }

    // Renders off screen, so the widget need not be shown.
    QImage picture() {
        QImage image(d.size(), QImage::Format_RGB32);
        d.render(&image);
        return image;
    }

    CountingDiagram d;
};

// Moving inside `a` stays silent. Jumping straight to `b` gives a's leave before b's enter. Empty
// space gives only a leave. A widget Leave event ends with a leave for the object under the
// pointer.
TEST_F(DiagramWidget, EnterAndLeaveFollowThePointer) {
    DiagramNode *a = node<RectangularNode>(10, 10, 20, 20);
    DiagramNode *b = node<RectangularNode>(100, 10, 20, 20);
    std::vector<std::pair<char, DiagramObject *>> events;
    QObject::connect(&d, &Diagram::objectMouseEnter, [&](Diagram *graph, DiagramObject *o) {
        EXPECT_EQ(graph, &d);
        events.push_back({'+', o});
    });
    QObject::connect(&d, &Diagram::objectMouseLeave, [&](Diagram *, DiagramObject *o) {
        events.push_back({'-', o});
    });
    const struct {
        QPointF pos;
        std::vector<std::pair<char, DiagramObject *>> expected;
    } steps[] = {
        {{15, 15}, {{'+', a}}}, {{20, 25}, {}}, {{105, 15}, {{'-', a}, {'+', b}}},
        {{60, 15}, {{'-', b}}}, {{61, 15}, {}}, {{25, 25}, {{'+', a}}},
    };
    for (const auto &s : steps) {
        events.clear();
        moveTo(s.pos);
        EXPECT_EQ(events, s.expected) << s.pos.x() << ", " << s.pos.y();
    }
    events.clear();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&d, &leave);
    EXPECT_EQ(events, (std::vector<std::pair<char, DiagramObject *>>{{'-', a}}));
}

// A move made while an update runs signals nothing, and neither does the next move over the same
// node. After clear(), no leave is signalled for the freed node, and a new node at the same spot
// enters normally.
TEST_F(DiagramWidget, NoPointerEventsDuringAnUpdateNorForClearedObjects) {
    node<RectangularNode>(10, 10, 20, 20);
    QSignalSpy enter(&d, &Diagram::objectMouseEnter), leave(&d, &Diagram::objectMouseLeave);
    d.beginUpdate();
    moveTo({15, 15});
    d.endUpdate();
    EXPECT_EQ(enter.count(), 0);
    moveTo({16, 15});
    EXPECT_EQ(enter.count(), 1);
    d.clear();
    moveTo({17, 15});
    EXPECT_EQ(leave.count(), 0) << "no leave for a freed object";
    DiagramNode *again = node<RectangularNode>(10, 10, 20, 20);
    moveTo({18, 15});
    ASSERT_EQ(enter.count(), 2);
    // The second signal argument is the object entered.
    EXPECT_EQ(enter.last().at(1).value<DiagramObject *>(), again);
}

// A new spy for each reason keeps the counts from adding up across cases.
TEST_F(DiagramWidget, FocusExitOnlyWhenAnotherControlTakesTheFocus) {
    const struct {
        Qt::FocusReason reason;
        int exits;
    } cases[] = {
        {Qt::TabFocusReason, 1},          {Qt::MouseFocusReason, 1}, {Qt::OtherFocusReason, 1},
        {Qt::ActiveWindowFocusReason, 0}, {Qt::PopupFocusReason, 0},
    };
    for (const auto &c : cases) {
        QSignalSpy exit(&d, &Diagram::focusExit);
        QFocusEvent e(QEvent::FocusOut, c.reason);
        QApplication::sendEvent(&d, &e);
        EXPECT_EQ(exit.count(), c.exits) << c.reason;
    }
}

// The handler zooms five steps of 1 per notch about the cursor: 100 becomes 105, and the diagram
// point under (123, 77) stays put. Two half notches of 60 add up: the first is not accepted and
// the second zooms to 110. No handler is connected for wheel-down, and (500, 77) lies outside the
// 400-wide widget, so the handler returns without setting `handled`.
TEST_F(DiagramWidget, WheelNotchesZoomAboutThePointerWhenHandled) {
    d.setZoomAt(100, {0, 0});
    QObject::connect(&d, &Diagram::mouseWheelUp, [&](const QPoint &global, bool *handled) {
        if (!d.rect().contains(d.mapFromGlobal(global)))
            return;
        for (int i = 0; i < 5; ++i)
            d.changeZoomBy(1, DiagramZoomOrigin::Cursor);
        *handled = true;
    });
    const QPointF pos(123, 77);
    const QPointF under = d.mapToDiagram(pos);
    EXPECT_TRUE(wheel(pos, 120));
    EXPECT_EQ(d.zoom(), 105);
    EXPECT_NEAR(d.mapToDiagram(pos).x(), under.x(), 1e-9);
    EXPECT_NEAR(d.mapToDiagram(pos).y(), under.y(), 1e-9);

    EXPECT_FALSE(wheel(pos, 60)) << "half a notch does nothing yet";
    EXPECT_EQ(d.zoom(), 105);
    EXPECT_TRUE(wheel(pos, 60));
    EXPECT_EQ(d.zoom(), 110);

    EXPECT_FALSE(wheel(pos, -120)) << "nobody handles wheel-down";
    EXPECT_EQ(d.zoom(), 110);
    EXPECT_FALSE(wheel({500, 77}, 120)) << "outside the client area the handler declines";
    EXPECT_EQ(d.zoom(), 110);
}

// A press and release at one spot gives one click; the double-click event gives one doubleClicked.
TEST_F(DiagramWidget, ClicksAndDoubleClicksAreSignalled) {
    QSignalSpy clicked(&d, &Diagram::clicked), doubleClicked(&d, &Diagram::doubleClicked);
    mouse(QEvent::MouseButtonPress, {5, 5}, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, {5, 5}, Qt::LeftButton);
    mouse(QEvent::MouseButtonDblClick, {5, 5}, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(doubleClicked.count(), 1);
}

// At 200 % zoom, the diagram point grabbed at (100, 100) must be under the pointer again at (150,
// 120).
TEST_F(DiagramWidget, PanModeDragsTheView) {
    d.setCommandMode(DiagramCommandMode::Pan);
    d.setZoomAt(200, {0, 0});
    const QPointF grabbed = d.mapToDiagram({100, 100});
    drag({100, 100}, {150, 120});
    EXPECT_NEAR(d.mapToDiagram({150, 120}).x(), grabbed.x(), 1e-9);
    EXPECT_NEAR(d.mapToDiagram({150, 120}).y(), grabbed.y(), 1e-9);
}

// Dragging by (10, 5) pixels moves the node's bounds by (10, 5), from (10, 10) to (20, 15). The
// unselectable node keeps its bounds, and in ViewOnly mode a drag moves nothing.
TEST_F(DiagramWidget, EditModeMovesOnlySelectableNodes) {
    DiagramNode *movable = node<RectangularNode>(10, 10, 20, 20);
    DiagramNode *fixed = node<RectangularNode>(100, 10, 20, 20);
    fixed->setOption(DiagramOption::Selectable, false);
    ASSERT_EQ(d.commandMode(), DiagramCommandMode::Edit);

    drag({15, 15}, {25, 20});
    EXPECT_TRUE(movable->selected());
    EXPECT_EQ(movable->bounds(), QRect(20, 15, 20, 20));
    drag({105, 15}, {140, 40});
    EXPECT_EQ(fixed->bounds(), QRect(100, 10, 20, 20));
    EXPECT_FALSE(movable->selected()) << "a press elsewhere drops the selection";

    d.setCommandMode(DiagramCommandMode::ViewOnly);
    drag({25, 20}, {60, 60});
    EXPECT_EQ(movable->bounds(), QRect(20, 15, 20, 20));
}

// Two nested beginUpdate() calls. processEvents() inside the loop gives any early repaint the
// chance to run; none may. Only the outer endUpdate() paints, and it paints exactly once.
TEST_F(DiagramWidget, EndUpdateRepaintsOnce) {
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QApplication::processEvents();
    d.paints = 0;

    d.beginUpdate();
    d.beginUpdate();
    DiagramLink *line = d.create<DiagramLink>();
    for (int i = 0; i < 200; ++i) {
        line->addPoint({i, i});
        node<EllipticNode>(i, i, 3, 3)->bringToFront();
        QApplication::processEvents();
    }
    d.setZoom(150);
    d.setBackgroundColor(Qt::yellow);
    d.endUpdate();
    QApplication::processEvents();
    EXPECT_EQ(d.paints, 0) << "the inner end leaves the update running";
    d.endUpdate();
    QApplication::processEvents();
    EXPECT_EQ(d.paints, 1);

    d.beginUpdate();
    d.endUpdate();
    QApplication::processEvents();
    EXPECT_EQ(d.paints, 1) << "an update that changed nothing draws nothing";

    // Two changes made outside an update, with no event processing between them, must be combined
    // into one repaint.
    static_cast<DiagramNode *>(d.object(150))->setBrushColor(Qt::red);
    static_cast<DiagramNode *>(d.object(160))->setVisible(false);
    QApplication::processEvents();
    EXPECT_EQ(d.paints, 2) << "changes outside an update are drawn together";
}

// A red 3 px line at y 50, a blue node and a hidden green node. Probes at (310, 110) and (100, 80)
// must show the white background.
TEST_F(DiagramWidget, DrawsLinesNodesAndOnlyVisibleObjects) {
    DiagramLink *line = d.create<DiagramLink>();
    line->addPoint({0, 50});
    line->addPoint({400, 50});
    line->setPenColor(Qt::red);
    line->setPenWidth(3);
    node<RectangularNode>(200, 100, 20, 20, Qt::blue);
    node<EllipticNode>(300, 100, 20, 20, Qt::green)->setVisible(false);
    const QImage p = picture();
    EXPECT_EQ(p.pixelColor(100, 50), QColor(Qt::red));
    EXPECT_EQ(p.pixelColor(210, 110), QColor(Qt::blue));
    EXPECT_EQ(p.pixelColor(310, 110), QColor(Qt::white));
    EXPECT_EQ(p.pixelColor(100, 80), QColor(Qt::white));
}

// Objects share their looks through a table of looks: a node that went through more looks
// than the table holds, beside nodes that kept theirs, draws as it was last told, and so do
// the others.
TEST_F(DiagramWidget, LooksStayRightAfterMoreChangesThanTheTableOfLooksHolds) {
    // The unchanged node has a 9 px black outline. The other node goes through 70000 distinct
    // opaque brush colours before ending magenta; both must read and draw as last set.
    EllipticNode *kept = node<EllipticNode>(20, 20, 40, 40, Qt::red);
    kept->setPenStyle(Qt::SolidLine);
    kept->setPenColor(Qt::black);
    kept->setPenWidth(9);
    RectangularNode *changing = node<RectangularNode>(200, 100, 40, 40);
    for (int i = 0; i < 70000; ++i)
        changing->setBrushColor(QColor::fromRgb(QRgb(0xff000000u | quint32(i))));
    changing->setBrushColor(Qt::magenta);
    EXPECT_EQ(kept->brushColor(), QColor(Qt::red));
    EXPECT_EQ(kept->penWidth(), 9);
    EXPECT_EQ(changing->brushColor(), QColor(Qt::magenta));
    EXPECT_EQ(changing->penStyle(), Qt::NoPen);
    const QImage p = picture();
    EXPECT_EQ(p.pixelColor(40, 40), QColor(Qt::red));
    EXPECT_EQ(p.pixelColor(21, 40), QColor(Qt::black)) << "the kept node's wide outline";
    EXPECT_EQ(p.pixelColor(220, 120), QColor(Qt::magenta));

    // More looks shown at once than the table holds are refused; the looks already given stay.
    EXPECT_THROW(for (int i = 0; i < 70000; ++i) node<EllipticNode>(
                     i % 400, 200, 2, 2, QColor::fromRgb(QRgb(0xff000000u | quint32(i)))),
                 std::length_error);
    EXPECT_EQ(kept->brushColor(), QColor(Qt::red));
    EXPECT_EQ(changing->brushColor(), QColor(Qt::magenta));
}

// A look given at once draws as the five setters draw it, and it goes through the table of
// looks as they do: many looks given one after the other leave the others' looks alone.
TEST_F(DiagramWidget, ALookGivenAtOnceDrawsAsItsSettersDo) {
    // Built by the five setters and compared below with a node given the same look in one call,
    // after that node went through 70000 other looks.
    EllipticNode *bySetters = node<EllipticNode>(20, 20, 40, 40, Qt::red);
    bySetters->setPenStyle(Qt::SolidLine);
    bySetters->setPenColor(Qt::black);
    bySetters->setPenWidth(9);
    bySetters->setBrushStyle(Qt::Dense4Pattern);
    EllipticNode *atOnce = node<EllipticNode>(220, 20, 40, 40);
    for (int i = 0; i < 70000; ++i) {
        diagram::DiagramLook look;
        look.brushColor = 0xff000000u | quint32(i);
        atOnce->setLook(look);
    }
    atOnce->setLook(bySetters->look());
    EXPECT_EQ(atOnce->penWidth(), 9);
    EXPECT_EQ(atOnce->brushColor(), QColor(Qt::red));
    EXPECT_EQ(bySetters->brushStyle(), Qt::Dense4Pattern);
    const QImage p = picture();
    // Same look, same pixels: the 60 x 60 areas around the two nodes must match exactly.
    EXPECT_EQ(p.copy(10, 10, 60, 60), p.copy(210, 10, 60, 60));
    EXPECT_EQ(p.pixelColor(21, 40), QColor(Qt::black)) << "the wide outline";

    diagram::DiagramLook magenta = bySetters->look();
    magenta.brushColor = QColor(Qt::magenta).rgba();
    magenta.brushStyle = Qt::SolidPattern;
    // Setting a look that is not yet in the table must repaint this node magenta and leave the
    // other node's pixels as before.
    atOnce->setLook(magenta); // a look not in the table
    const QImage q = picture();
    EXPECT_EQ(q.pixelColor(240, 40), QColor(Qt::magenta));
    EXPECT_EQ(q.pixelColor(40, 40), p.pixelColor(40, 40));
}

// Small changes repaint only their area; the result must equal a full repaint.
TEST_F(DiagramWidget, AreaRepaintMatchesAFullRepaint) {
    // A 2 px line through 3000 small nodes along a sine curve, so any repainted area cuts through
    // many overlapping objects.
    DiagramLink *line = d.create<DiagramLink>();
    line->setPenWidth(2);
    std::vector<DiagramNode *> nodes;
    for (int i = 0; i < 3000; ++i) {
        const QPoint p(20 + i / 10, 150 + static_cast<int>(100 * std::sin(i / 300.0)));
        line->addPoint(p);
        nodes.push_back(node<EllipticNode>(p.x() - 2, p.y() - 2, 4, 4, QColor(0, 0, 128)));
    }
    d.setZoomAt(150, {0, 0});
    QImage before = picture();
    DiagramNode *changed = nodes[1500];
    changed->setBrushColor(Qt::green);
    const QPointF c = d.mapFromDiagram(changed->bounds().center());
    // toAlignedRect() rounds outward to whole pixels around the 24 x 24 area centred on the
    // changed node.
    const QRect area = QRectF(c.x() - 12, c.y() - 12, 24, 24).toAlignedRect();
    {
        QPainter painter(&before);
        // Redraws only `area` into the old picture, at its own place; every pixel must then match
        // a full render.
        d.render(&painter, area.topLeft(), QRegion(area));
    }
    const QImage full = picture();
    int differ = 0;
    QPoint first;
    for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x)
            if (before.pixel(x, y) != full.pixel(x, y) && differ++ == 0)
                first = {x, y};
    EXPECT_EQ(differ, 0) << "first at " << first.x() << ", " << first.y();
}

// The nodes span (0, 0) to (100, 50). At 200 % zoom this gives a 200 x 100 bitmap, and the red
// node covers pixels 180 to 200 by 80 to 100.
TEST_F(DiagramWidget, SaveAsBitmapWritesTheWholeGraphAtTheCurrentZoom) {
    node<RectangularNode>(0, 0, 100, 50, Qt::blue);
    node<RectangularNode>(90, 40, 10, 10, Qt::red);
    d.setBackgroundColor(Qt::yellow);
    d.setZoom(200);
    QTemporaryDir dir;
    const QString file = dir.filePath("ruta1.bmp");
    d.saveAsBitmap(file);
    QImage saved;
    ASSERT_TRUE(saved.load(file, "BMP"));
    EXPECT_EQ(saved.size(), QSize(200, 100));
    EXPECT_EQ(saved.pixelColor(20, 20), QColor(Qt::blue));
    EXPECT_EQ(saved.pixelColor(195, 95), QColor(Qt::red));

    // Saving into a folder that does not exist must throw platform::Exception whose message names
    // the file.
    const QString missing = dir.filePath("no/such/folder/ruta1.bmp");
    try {
        d.saveAsBitmap(missing);
        FAIL() << "no error for an unwritable file";
    } catch (const platform::Exception &e) {
        EXPECT_TRUE(e.message().contains(missing)) << e.message().toStdString();
    }
}

// After the disk is filled, a failed save must leave the earlier file's bytes intact. Zoom 10
// gives a small bitmap and zoom 400 a large one. Removing ~filler before the next zoom lets that
// round fill the disk again.
TEST_F(DiagramWidget, SaveAsBitmapOnAFullDiskKeepsTheOldPicture) {
    QTemporaryDir dir;
    SmallFilesystem disk(dir.path());
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a small filesystem here (needs root)";
    node<RectangularNode>(0, 0, 100, 50, Qt::blue);
    const QString file = dir.filePath("ruta1.bmp");
    // Small enough to stay in a write buffer, and large.
    for (const int zoom : {10, 400}) {
        SCOPED_TRACE(zoom);
        d.setZoom(zoom);
        {
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("an earlier picture");
        }
        ASSERT_TRUE(disk.fill());
        EXPECT_THROW(d.saveAsBitmap(file), platform::Exception);
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll(), QByteArray("an earlier picture"));
        QFile::remove(dir.filePath("~filler"));
    }
}

TEST_F(DiagramWidget, DrawGraphScalesAndCentresIntoTheTarget) {
    node<RectangularNode>(50, 50, 10, 10, Qt::red);
    QImage page(400, 120, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        d.drawGraph(painter, QRect(100, 10, 300, 100));
    }
    // A 100 x 100 square in the middle of the target: (200, 10) to (300, 110).
    EXPECT_EQ(page.pixelColor(198, 60), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(201, 11), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(298, 108), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(302, 60), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(250, 5), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(250, 112), QColor(Qt::white));
}

// Only checks that some accessible name is set.
TEST_F(DiagramWidget, HasAnAccessibleName) {
    EXPECT_FALSE(d.accessibleName().isEmpty());
}

} // namespace
