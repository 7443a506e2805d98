/*
 * Tests the updater's small waiting window: its fixed size, frameless look and two fixed notes,
 * and its five-second timer. The timer starts only when the window is shown, and a double click on
 * the panel does not restart it. On timeout the window runs the replacement once, hands the target
 * to the starter and ends the event loop with code 0. Each test gets a fresh temporary folder
 * holding an old target and a new file, and a starter that only records what it was asked to run.
 */
#include "updater/FMainUpdate.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The target and the downloaded file are written with different contents ("old" and "new"), so a
// later check can tell which one ended up where.
class Form1Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_request.target = m_dir.filePath("Vortelan");
        m_request.newFile = m_dir.filePath("_Vortelan");
        for (const auto &[file, content] :
             {std::pair{m_request.target, "old"}, std::pair{m_request.newFile, "new"}}) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
    }

    std::unique_ptr<TForm1> makeForm() {
        // The injected starter records the program path and reports success, so no real process is
        // started; the folder argument is ignored here.
        return std::make_unique<TForm1>(m_request, [this](const QString &program, const QString &) {
            m_started << program;
            return true;
        });
    }

    QTemporaryDir m_dir;
    updater::UpdateRequest m_request;
    QStringList m_started;
};

TEST_F(Form1Test, showsTheFixedNoteAndWaitsFiveSeconds) {
    auto form = makeForm();
    EXPECT_EQ(form->size(), QSize(301, 59));
    EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(form->Label1->text(), QString("Actualizando a la nueva versión."));
    EXPECT_EQ(form->Label2->text(), QString("Espere un momento, por favor..."));
    EXPECT_EQ(form->Timer1->interval(), 5000);
    EXPECT_FALSE(form->Timer1->isActive());

    form->show();
    EXPECT_TRUE(form->Timer1->isActive());
}

TEST_F(Form1Test, doubleClickDoesNotRestartTheWait) {
    auto form = makeForm();
    form->show();
    // The 200 ms sleep lets part of the interval run out first, so a restart by the double click
    // would be visible in the remaining time.
    QThread::msleep(200);

    const QPointF at(20, 20);
    QMouseEvent click(QEvent::MouseButtonDblClick, at, form->Panel1->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->Panel1, &click);

    EXPECT_TRUE(form->Timer1->isActive());
    // A restarted interval would have the whole 5000 ms left.
    EXPECT_LT(form->Timer1->remainingTime(), 4900);
}

TEST_F(Form1Test, timerReplacesOnceAndEndsTheMessageLoop) {
    auto form = makeForm();
    // A 50 ms interval makes the replacement run soon after show() enters the loop.
    form->Timer1->setInterval(50);
    QTimer guard;
    guard.setSingleShot(true);
    // The ten-second guard ends a loop that never quits with code 1, which fails the exec() check
    // instead of hanging the run.
    QObject::connect(&guard, &QTimer::timeout, [] { QApplication::exit(1); });
    guard.start(10000);

    form->show();
    EXPECT_EQ(QApplication::exec(), 0);

    ASSERT_TRUE(form->outcome().has_value());
    EXPECT_EQ(*form->outcome(), updater::Outcome::Replaced);
    EXPECT_FALSE(form->Timer1->isActive());
    EXPECT_EQ(m_started, QStringList{m_request.target});
}

} // namespace
