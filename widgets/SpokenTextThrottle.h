#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QLabel;

namespace widgets {

/// Labels whose texts change many times a second (the point information while the walk
/// animation plays) tell screen readers of their new texts at most once per interval while it
/// is on: each change of a label's text would otherwise be one event on the accessibility bus,
/// and a reader that hears dozens a second answers nothing else. The labels show every text as
/// before; a reader that asks for a label's name gets the text of the last announcement.
class SpokenTextThrottle : public QObject {
    Q_OBJECT
public:
    SpokenTextThrottle(const QList<QLabel *> &labels, int intervalMs, QObject *parent);

    /// From now on the labels announce their texts only at the interval.
    void start();
    /// The labels speak their own texts again, each change at once.
    void stop();
    bool isOn() const { return m_timer.isActive(); }

private:
    void announce();

    QList<QPointer<QLabel>> m_labels;
    QTimer m_timer;
};

} // namespace widgets
