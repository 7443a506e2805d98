#include "widgets/SpokenTextThrottle.h"

#include <QLabel>

namespace widgets {
namespace {

// A label with an accessible name of its own announces nothing when its text changes; an empty
// text still needs a name that is not empty.
QString spokenText(const QLabel *label) {
    return label->text().isEmpty() ? QStringLiteral(" ") : label->text();
}

} // namespace

SpokenTextThrottle::SpokenTextThrottle(const QList<QLabel *> &labels, int intervalMs,
                                       QObject *parent)
    : QObject(parent) {
    for (QLabel *label : labels)
        m_labels.append(label);
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &SpokenTextThrottle::announce);
}

void SpokenTextThrottle::start() {
    if (!m_timer.isActive())
        announce();
    m_timer.start();
}

void SpokenTextThrottle::stop() {
    if (!m_timer.isActive())
        return;
    m_timer.stop();
    for (QLabel *label : std::as_const(m_labels))
        if (label)
            label->setAccessibleName(QString());
}

void SpokenTextThrottle::announce() {
    for (QLabel *label : std::as_const(m_labels))
        if (label && label->accessibleName() != spokenText(label))
            label->setAccessibleName(spokenText(label));
}

} // namespace widgets
