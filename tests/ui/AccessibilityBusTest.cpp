// The window on a desktop where a screen reader listens: what the walk animation sends on the
// accessibility bus while a reader reads the tree. Runs where an accessibility bus is up
// (tests/with-accessibility-bus.sh); elsewhere Qt sends no events and the test is skipped.
#include "WindowOnScreenFixture.h"

#include "diagram/Diagram.h"

#include <QAccessible>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QAction>
#include <QComboBox>
#include <QAbstractItemView>
#include <QLabel>
#include <QScrollBar>
#include <QWindow>
#include <QTimer>
#include <QThread>

#include <atomic>

#include <map>

namespace {

std::vector<std::pair<QAccessible::Event, QObject *>> g_busEvents;

void recordBusEvent(QAccessibleEvent *event) {
    g_busEvents.emplace_back(event->type(), event->object());
}

// A screen reader in a process of its own: it asks one question at a time and waits for the
// answer, which the window's thread gives between its other work, as the accessibility bus
// hands the questions over. Counts the answers until stopped.
class OutsideReader : public QThread {
public:
    explicit OutsideReader(QObject *window) : m_window(window) {}
    ~OutsideReader() override { finish(); }
    std::atomic<int> answers{0};
    void finish() {
        m_stop = true;
        while (!wait(10)) // the last question may wait for its answer
            QCoreApplication::processEvents();
    }

protected:
    void run() override {
        while (!m_stop) {
            QMetaObject::invokeMethod(
                m_window,
                [this] {
                    if (QAccessibleInterface *face =
                            QAccessible::queryAccessibleInterface(m_window))
                        face->text(QAccessible::Name);
                },
                Qt::BlockingQueuedConnection);
            ++answers;
        }
    }

private:
    QObject *m_window;
    std::atomic<bool> m_stop{false};
};

// What a reader reads: every object below `face`, but not the cells of a table.
int readTree(QAccessibleInterface *face) {
    if (!face || !face->isValid())
        return 0;
    face->text(QAccessible::Name);
    face->state();
    int count = 1;
    if (face->role() == QAccessible::Table)
        return count;
    for (int i = 0; i < face->childCount(); ++i)
        count += readTree(face->child(i));
    return count;
}

class AccessibilityBusTest : public WindowOnScreenTest {
protected:
    void SetUp() override {
        WindowOnScreenTest::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "the accessibility bus is reached through the X platform only";
        QElapsedTimer waited;
        waited.start();
        while (!QAccessible::isActive() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (!QAccessible::isActive())
            GTEST_SKIP() << "no accessibility bus (tests/with-accessibility-bus.sh starts one)";
    }
    void TearDown() override {
        QAccessible::installUpdateHandler(nullptr);
        WindowOnScreenTest::TearDown();
    }
};

TEST_F(AccessibilityBusTest, TheAnimationSendsAboutOneEventPerStepWhileTheTreeIsRead) {
    const QString file = folder() + QStringLiteral("pixels.gpx");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/pixels.gpx"), file));
    TFMain &w = start();
    w.CargarTrack(file);
    settle();
    ASSERT_EQ(w.pList->size(), 400);
    showPage(w.tsGraficoRuta);
    w.sbVElocidad->setValue(5); // the fastest, 10 ms a step
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&w);

    g_busEvents.clear();
    QAccessible::installUpdateHandler(recordBusEvent);
    OutsideReader reader(&w);
    reader.start();
    w.action(QStringLiteral("ActionPLayAnim"))->trigger();
    QElapsedTimer playing;
    playing.start();
    int reads = 0, objects = 0;
    while (playing.elapsed() < 2500 && w.animIndex < 300) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (playing.elapsed() > 400 * (reads + 1)) {
            objects = readTree(window);
            ++reads;
        }
    }
    const qint64 seconds = playing.elapsed() / 1000 + 1;
    reader.finish();
    w.action(QStringLiteral("ActionPauseAnim"))->trigger();
    QAccessible::installUpdateHandler(nullptr);

    const int steps = w.animIndex;
    ASSERT_GE(steps, 20) << "the animation hardly ran";
    // Between two steps the window answers a reader more than once: a late step leaves the
    // next one an interval, and a step's repaint is painted, not composed through GL (about
    // 300 answers a step on a quiet machine, 14 with the whole suite running; composed through
    // software GL, 3.5 to 6 on a quiet machine, and a full read of the tree took tens of
    // seconds).
    EXPECT_EQ(w.windowHandle()->surfaceType(), QSurface::RasterSurface)
        << "the window is composed through GL at every repaint";
    EXPECT_GE(reader.answers * 2, steps * 5)
        << reader.answers << " answers to a reader in " << steps << " steps";
    EXPECT_GT(reads, 0);
    EXPECT_GT(objects, 100) << "the tree was read";
    std::map<QObject *, int> byObject;
    for (const auto &[type, object] : g_busEvents)
        ++byObject[object];
    // The position bar says each step; the eleven labels of the point and its number at most once
    // a second each, and once more when the animation stops; Play and Pause set the marks of a
    // few commands once.
    const int labels = 11, commands = 16;
    std::string senders;
    for (const auto &[object, count] : byObject)
        senders +=
            ' ' + (object ? object->objectName().toStdString() : "?") + ':' + std::to_string(count);
    EXPECT_LE(int(g_busEvents.size()), steps + labels * int(seconds + 2) + commands)
        << g_busEvents.size() << " events in " << steps << " steps, from" << senders;
    for (QLabel *label : {w.lbldgLatitud, w.lbldgVelocidad, w.lblAnim})
        EXPECT_LE(byObject[label], int(seconds + 2)) << label->objectName().toStdString();
    // A reader that asks after the pause hears what the labels show.
    for (QLabel *label : {w.lblEnterMouse, w.lbldgLatitud, w.lblAnim}) {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(label);
        ASSERT_TRUE(face);
        EXPECT_EQ(face->text(QAccessible::Name).toStdString(), label->text().toStdString());
    }
}

// The theme list holds what the settings file stored, however long: the start fills it and
// the close writes and frees it, each in one step that a reader hears of once, not per item.
TEST_F(AccessibilityBusTest, ALongStoredListIsFilledAndFreedInOneStep) {
    QByteArray ini = "[Config]\r\ncbConfigUpdateInicio_Checked=False\r\n\r\n"
                     "[Config.outcbConfigEstilo_Items]\r\nCount=3000\r\n";
    for (int i = 0; i < 3000; ++i)
        ini += "Item" + QByteArray::number(i) + "=Ribbon - Theme " + QByteArray::number(i) + "\r\n";
    writeFile(QStringLiteral("Vortelan.ini"), ini);

    g_busEvents.clear();
    QAccessible::installUpdateHandler(recordBusEvent);
    TFMain &w = start();
    ASSERT_EQ(w.outcbConfigEstilo->count(), 3000);
    const QObject *listObjects[] = {w.outcbConfigEstilo, w.outcbConfigEstilo->view(),
                                    w.outcbConfigEstilo->model()};
    // A reader reads the list's items once.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(w.outcbConfigEstilo);
    ASSERT_TRUE(list && list->child(0));
    EXPECT_GE(readTree(list->child(0)), 1);
    closeAnswering(widgets::Yes);
    QAccessible::installUpdateHandler(nullptr);
    endWindow();

    QFile written(iniFile());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("Item2999=Ribbon - Theme 2999"));
    const auto fromList = std::count_if(g_busEvents.begin(), g_busEvents.end(), [&](const auto &e) {
        return std::find(std::begin(listObjects), std::end(listObjects), e.second) !=
               std::end(listObjects);
    });
    // Three reads of the settings at start: each empties and fills the list once.
    EXPECT_LE(fromList, 30) << "the list's events come per item";
}

} // namespace
