#include "services/Version.h"

#include <QStringList>

QString GetVersionAplicacion() {
    QStringList parts = QStringLiteral(VORTELAN_VERSION).split(QLatin1Char('.'));
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.mid(0, 4).join(QLatin1Char('.'));
}
