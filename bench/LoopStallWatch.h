#pragma once

// Watches the main thread's event loop through a short timer: the longest time between two of
// its turns while the watch lives, and the lines of the window's log that stood last at the
// start and at the end of that gap, which name the step of the load that held the loop.

#include <QElapsedTimer>
#include <QObject>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTimer>

class LoopStallWatch {
public:
    explicit LoopStallWatch(QPlainTextEdit *log) : m_log(log) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { turn(); });
        m_clock.start();
        m_lastLine = lastLogLine();
        m_timer.start();
    }

    /// The longest gap in milliseconds, taking the time up to now as a last gap.
    qint64 longestMs() {
        turn();
        return m_longest;
    }
    QString before() const { return m_before; }
    QString after() const { return m_after; }

private:
    void turn() {
        const qint64 now = m_clock.elapsed();
        const QString line = lastLogLine();
        if (now - m_last > m_longest) {
            m_longest = now - m_last;
            m_before = m_lastLine;
            m_after = line;
        }
        m_last = now;
        m_lastLine = line;
    }
    QString lastLogLine() const {
        return m_log ? m_log->document()->lastBlock().text() : QString();
    }

    QPlainTextEdit *m_log;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    QString m_lastLine, m_before, m_after;
};
