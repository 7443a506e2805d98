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
    s.longTimeFormat = withoutTimeZone(locale.timeFormat(QLocale::LongFormat));
    return s;
}

QString FormatSettings::withoutTimeZone(const QString &timeFormat) {
    QString result;
    bool quoted = false;
    for (const QChar c : timeFormat) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (!quoted && c == QLatin1Char('t'))
            continue;
        result += c;
    }
    // The brackets and blanks that stood round the zone.
    result.remove(QStringLiteral("()"));
    return result.simplified();
}

FormatSettings &FormatSettings::programWide() {
    static FormatSettings settings = fromLocale(QLocale::system());
    return settings;
}

} // namespace platform
