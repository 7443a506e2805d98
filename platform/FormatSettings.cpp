#include "platform/FormatSettings.h"

namespace platform {
namespace {

// The first character of a format that is not a field letter: the separator it uses.
QChar separatorIn(const QString &format, QChar fallback) {
    for (const QChar c : format)
        if (!c.isLetter() && c != QLatin1Char(' ') && c != QLatin1Char('\''))
            return c;
    return fallback;
}

} // namespace

FormatSettings FormatSettings::fromLocale(const QLocale &locale) {
    FormatSettings s;
    s.decimalSeparator = locale.decimalPoint().at(0);
    const QString group = locale.groupSeparator();
    s.thousandSeparator = group.isEmpty() ? QChar() : group.at(0);
    s.shortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    s.dateSeparator = separatorIn(s.shortDateFormat, QLatin1Char('/'));
    s.timeSeparator = separatorIn(locale.timeFormat(QLocale::ShortFormat), QLatin1Char(':'));
    return s;
}

FormatSettings &FormatSettings::programWide() {
    static FormatSettings settings = fromLocale(QLocale::system());
    return settings;
}

} // namespace platform
