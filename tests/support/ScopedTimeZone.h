#pragma once

// Sets the process's time zone (TZ) for the life of the object and restores it afterwards.

#include <QByteArray>
#include <QtGlobal>

#include <cstdlib>
#include <ctime>

namespace testsupport {

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char *zone) {
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (m_saved.isEmpty())
            unsetenv("TZ");
        else
            setenv("TZ", m_saved.constData(), 1);
        tzset();
    }
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    QByteArray m_saved = qgetenv("TZ");
};

} // namespace testsupport
