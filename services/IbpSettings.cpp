#include "services/IbpSettings.h"

#include "platform/AppSettings.h"

#include <algorithm>

using platform::AppSettings;

QString ibpIndexBase() {
    QString base = AppSettings::value(AppSettings::Key::IbpIndexBase);
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    return base;
}

platform::HttpTimeouts ibpIndexTimeouts() {
    using std::chrono::milliseconds;
    bool ok = false;
    const double seconds = AppSettings::value(AppSettings::Key::IbpIndexTimeout).toDouble(&ok);
    // A setting of "45" gives a total of 45000 ms and a connect time of 15000 ms. A setting of
    // "10" gives 10000 for both. Text that is not a number, or a number of zero or below, gives
    // 120000.
    const milliseconds total(ok && seconds > 0 ? qint64(seconds * 1000) : 120000);
    return {std::min(total, milliseconds(15000)), total};
}
