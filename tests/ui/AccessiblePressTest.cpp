// A screen reader presses the window's checkable commands through their accessible action: the
// views must show what a mouse click on the same buttons shows, and so must the clicks after.
#include "WindowOnScreenFixture.h"

#include "diagram/Diagram.h"
#include "ribbon/Ribbon.h"
#include "ui/ProfileChart.h"

#include <QAccessible>
#include <QAction>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

#include <vector>

namespace {

// Mouse sends a synthetic press and release to the button; Accessible goes through the button's
// accessibility action interface, as a screen reader would.
enum class PressWay { Mouse, Accessible };

// Sends one mouse event at the widget-local point `at`, with Left as the button that caused it and
// `buttons` as the buttons held afterwards. sendEvent delivers it synchronously, so the widget has
// handled it when this returns.
void sendMouseTo(QWidget *widget, QEvent::Type type, const QPointF &at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// A press with the left button held, then a release with none held, at the same centre point: this
// is the pair that makes a button emit clicked.
void clickButton(QWidget *widget) {
    const QPointF at = QRectF(widget->rect()).center();
    sendMouseTo(widget, QEvent::MouseButtonPress, at, Qt::LeftButton);
    sendMouseTo(widget, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

// What a reader's DoAction(0) does: the first action the control offers.
void pressAccessibly(QWidget *widget) {
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    // A fatal assertion in a void helper returns only from the helper, so the step goes on
    // unpressed and its failure stays recorded.
    ASSERT_TRUE(face && face->actionInterface()) << widget->objectName().toStdString();
    const QStringList actions = face->actionInterface()->actionNames();
    ASSERT_FALSE(actions.isEmpty()) << widget->objectName().toStdString();
    face->actionInterface()->doAction(actions.first());
}

// What one step left behind. The click run and each accessible run are compared field by field.
struct PressResult {
    QImage view;
    bool commandChecked, buttonChecked;
};

class AccessiblePressTest : public WindowOnScreenTest {
protected:
    // Deletes the old copy first because QFile::copy fails if the target exists, so every run
    // starts from the same untouched track.
    TFMain &startWithTrack() {
        const QString file = folder() + QStringLiteral("pixels.gpx");
        QFile::remove(file);
        EXPECT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/pixels.gpx"), file));
        TFMain &w = start();
        // A fixed size, so the pictures grabbed in different runs have equal dimensions and can be
        // compared.
        w.resize(1100, 800);
        settle();
        w.CargarTrack(file);
        settle();
        // No animation step runs between a press and its picture.
        w.TimerAnim->setInterval(60 * 60 * 1000);
        return w;
    }

    // Uses EXPECT rather than ASSERT so it can return null. run() then stops early, and the
    // caller's size check reports the short result.
    QToolButton *button(TFMain &w, const char *name) {
        auto *found = w.findChild<QToolButton *>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }

    /// Presses the commands of `steps` one after the other, the i-th in the way `way(i)` says,
    /// and gives what each left on screen.
    template <class Way> std::vector<PressResult> run(Way way) {
        // Each run opens its own window, so a run starts from the state a fresh load gives, not
        // from the previous run's toggles.
        TFMain &w = startWithTrack();
        // Fourteen steps. Each checkable view command is pressed twice, to turn it on and off.
        // Move and edit are each followed by a drag. Then play, pause, play and stop run the
        // animation commands.
        const struct {
            const char *button, *command;
            QWidget *page, *view;
            bool drag; // a drag over the view shows the mode the command chose
        } steps[] = {
            {"ActionVerConPuntosButton", "ActionVerConPuntos", w.tsGraficoRuta, w.sgTrack, false},
            {"ActionVerConPuntosButton", "ActionVerConPuntos", w.tsGraficoRuta, w.sgTrack, false},
            {"ActionVerConLineasButton", "ActionVerConLineas", w.tsGraficoRuta, w.sgTrack, false},
            {"ActionVerConLineasButton", "ActionVerConLineas", w.tsGraficoRuta, w.sgTrack, false},
            {"ActionVerGridButton", "ActionVerGrid", w.tsGraficoRuta, w.sgTrack, false},
            {"ActionVerGridButton", "ActionVerGrid", w.tsGraficoRuta, w.sgTrack, false},
            {"ActionGraficoMoverButton", "ActionGraficoMover", w.tsGraficoRuta, w.sgTrack, true},
            {"ActionGraficoEdicionButton", "ActionGraficoEdicion", w.tsGraficoRuta, w.sgTrack,
             true},
            {"ActionPerfilVerRellenoButton", "ActionPerfilVerRelleno", w.tsPerfil, w.dbchtPerfil,
             false},
            {"ActionPerfilVerRellenoButton", "ActionPerfilVerRelleno", w.tsPerfil, w.dbchtPerfil,
             false},
            {"sbPlay", "ActionPLayAnim", w.tsGraficoRuta, w.sgTrack, false},
            {"sbPause", "ActionPauseAnim", w.tsGraficoRuta, w.sgTrack, false},
            {"sbPlay", "ActionPLayAnim", w.tsGraficoRuta, w.sgTrack, false},
            {"sbStop", "ActionStopAnim", w.tsGraficoRuta, w.sgTrack, false},
        };
        std::vector<PressResult> seen;
        int i = 0;
        for (const auto &step : steps) {
            SCOPED_TRACE(step.button);
            showPage(step.page);
            // Shows the ribbon page that holds the step's button, so the button is visible when it
            // is pressed.
            if (step.page == w.tsGraficoRuta)
                w.RibbonMain->setActivePage(w.rpGrafico);
            else
                w.RibbonMain->setActivePage(w.rpPerfil);
            settle();
            QToolButton *pressed = button(w, step.button);
            if (!pressed)
                return seen;
            // i counts from 0, so for the alternating way steps 0, 2, 4 and so on are accessible
            // and the odd steps are clicks.
            if (way(i++) == PressWay::Mouse)
                clickButton(pressed);
            else
                pressAccessibly(pressed);
            if (step.drag) {
                const QPointF from = QRectF(step.view->rect()).center();
                sendMouseTo(step.view, QEvent::MouseButtonPress, from, Qt::LeftButton);
                // Drags 60 to the right and 35 down from the view's centre, so the picture shows
                // what the chosen mode does with a drag.
                sendMouseTo(step.view, QEvent::MouseMove, from + QPointF(60, 35), Qt::LeftButton);
                sendMouseTo(step.view, QEvent::MouseButtonRelease, from + QPointF(60, 35),
                            Qt::NoButton);
            }
            settle();
            // Converts to RGB32 so pictures from different runs compare pixel by pixel in one
            // format.
            seen.push_back({step.view->grab().toImage().convertToFormat(QImage::Format_RGB32),
                            w.action(QString::fromLatin1(step.command))->isChecked(),
                            pressed->isChecked()});
        }
        // Closes the window before returning, so the next run can start its own.
        endWindow();
        return seen;
    }
};

TEST_F(AccessiblePressTest, EveryCheckableCommandDoesWhatAClickDoes) {
    const std::vector<PressResult> clicked = run([](int) { return PressWay::Mouse; });
    // One result per step; a missing button would stop run() short.
    ASSERT_EQ(clicked.size(), 14u);
    // The pictures tell the commands apart: points shown, then hidden again; the view dragged.
    EXPECT_NE(clicked[0].view, clicked[1].view);
    // Step 5 is grid off and step 6 is move followed by a drag; different pictures show the drag
    // moved the view.
    EXPECT_NE(clicked[5].view, clicked[6].view);
    EXPECT_NE(clicked[8].view, clicked[9].view);
    // Compares the first play (step 10) with stop (step 13).
    EXPECT_NE(clicked[10].view, clicked[13].view); // the line is silver while it plays

    const struct {
        const char *how;
        // A plain function pointer holds both ways, because lambdas without captures convert to
        // one.
        PressWay (*way)(int);
    } ways[] = {
        {"every press through the accessible action", [](int) { return PressWay::Accessible; }},
        {"an accessible press, then a click",
         [](int i) { return i % 2 == 0 ? PressWay::Accessible : PressWay::Mouse; }},
    };
    const char *names[] = {"points on", "points off", "line off", "line on",  "grid on",
                           "grid off",  "move",       "edit",     "fill off", "fill on",
                           "play",      "pause",      "play",     "stop"};
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        const std::vector<PressResult> pressed = run(way.way);
        ASSERT_EQ(pressed.size(), clicked.size());
        for (size_t i = 0; i < clicked.size(); ++i) {
            SCOPED_TRACE(names[i]);
            // QImage equality is compared with EXPECT_TRUE so that a failure prints the message,
            // not two images.
            EXPECT_TRUE(pressed[i].view == clicked[i].view) << "the view differs from a click's";
            EXPECT_EQ(pressed[i].commandChecked, clicked[i].commandChecked);
            EXPECT_EQ(pressed[i].buttonChecked, clicked[i].buttonChecked);
        }
    }
}

} // namespace
