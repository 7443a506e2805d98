/*
 * Reads a date typed in the user's short date format. readShortDate() splits the text at the
 * separator, orders the fields with fieldOrder(), accepts only parts of one to four digits, widens
 * short years with fullYear(), and lets QDate reject impossible days; every failure throws the
 * same ConvertError.
 */
#include "platform/ShortDate.h"

#include "platform/Errors.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace platform {
namespace {

enum Field { Day, Month, Year };

// The order of day, month and year in a format such as "dd/MM/yyyy" or "M/d/yy".
std::array<Field, 3> fieldOrder(const QString &format) {
    const auto at = [&](QChar c) {
        const qsizetype i = format.indexOf(c, 0, Qt::CaseInsensitive);
        // A missing letter sorts last, and stable_sort keeps day, month, year for ties. Example:
        // "M/d/yy" finds M at 0, d at 2 and y at 4, so the order is month, day, year.
        return i < 0 ? format.size() : i;
    };
    std::array<std::pair<qsizetype, Field>, 3> found{
        {{at(QLatin1Char('d')), Day}, {at(QLatin1Char('M')), Month}, {at(QLatin1Char('y')), Year}}};
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    return {found[0].second, found[1].second, found[2].second};
}

int fullYear(int year, int digits) {
    if (digits > 2)
        return year;
    // Two-digit years fall in the hundred years around today.
    const int now = QDate::currentDate().year();
    // Puts the digits in the current century, then moves back a century when that lands more than
    // 50 years ahead, or forward when 50 or more behind: in a year ending in 24, 99 is 75 ahead
    // and becomes the previous century's 99.
    int full = now / 100 * 100 + year;
    if (full > now + 50)
        full -= 100;
    else if (full <= now - 50)
        full += 100;
    return full;
}

} // namespace

QDate readShortDate(const QString &text, const FormatSettings &settings) {
    const auto fail = [&]() -> QDate {
        throw ConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    };
    const QStringList parts = text.trimmed().split(settings.dateSeparator);
    if (parts.size() < 2 || parts.size() > 3)
        return fail();
    std::array<Field, 3> order = fieldOrder(settings.shortDateFormat);
    if (parts.size() == 2) // day and month only: drop the year from the order
        std::remove(order.begin(), order.end(), Year);
    // With two parts only the first two entries of order are read, where std::remove has moved day
    // and month; the year slot keeps the current year.
    int values[3] = {0, 0, QDate::currentDate().year()};
    for (int i = 0; i < parts.size(); ++i) {
        const QString part = parts.at(i).trimmed();
        bool ok = !part.isEmpty() && part.size() <= 4 &&
                  std::all_of(part.begin(), part.end(), [](QChar c) { return c.isDigit(); });
        const int value = ok ? part.toInt(&ok) : 0;
        if (!ok)
            return fail();
        values[order[size_t(i)]] =
            order[size_t(i)] == Year ? fullYear(value, int(part.size())) : value;
    }
    const QDate date(values[Year], values[Month], values[Day]);
    return date.isValid() && values[Year] >= 1 ? date : fail();
}

} // namespace platform
