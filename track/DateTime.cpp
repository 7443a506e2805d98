/*
 * Converts between calendar dates with times of day and TDateTime day counts, whose zero is
 * 1899-12-30 00:00. Both directions go through a day count from 1970-01-01, computed by the two
 * civil-date helpers and shifted by kDaysTo1970.
 */
#include "track/DateTime.h"

#include <cmath>

namespace track {
namespace {

// Days from 1970-01-01 for a civil date (H. Hinnant's algorithm).
long long daysFromCivil(long long y, unsigned m, unsigned d) {
    // January and February count as months of the year before, so the leap day ends the shifted
    // year.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

void civilFromDays(long long z, int &year, int &month, int &day) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long y = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(y + (month <= 2));
}

constexpr long long kDaysTo1970 = 25569; // 1899-12-30 to 1970-01-01

} // namespace

// Checks the ranges first, then the month's length: 1900-02-29 fails because 1900 divides by 100
// but not by 400, while 2000-02-29 passes.
bool isValidDate(int year, int month, int day) {
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int length = lengths[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= length;
}

// There is no range check here, so the caller validates first. Example: 1970-01-01 gives 0 + 25569
// = 25569.0.
TDateTime encodeDate(int year, int month, int day) {
    return static_cast<double>(
        daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
        kDaysTo1970);
}

// Milliseconds of the day over 86400000: 12:00:00 gives 43200000 / 86400000 = 0.5.
TDateTime encodeTime(int hour, int minute, int second, int millisecond) {
    return (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) / 86400000.0;
}

DateParts decodeDateTime(TDateTime value) {
    DateParts parts;
    // Rounds to whole milliseconds before splitting, so a value a hair below midnight whose
    // milliseconds round to 86400000 decodes as 00:00 of the next day.
    long long ms = std::llround(value * 86400000.0);
    // Division truncates toward zero: -1.25 gives days -1 and msOfDay -21600000, read below as
    // 06:00 on 1899-12-29.
    long long days = ms / 86400000;
    long long msOfDay = ms % 86400000;
    if (msOfDay < 0) {
        // Negative values count the time of day away from midnight, as the day count does.
        msOfDay = -msOfDay;
    }
    civilFromDays(days - kDaysTo1970, parts.year, parts.month, parts.day);
    parts.hour = static_cast<int>(msOfDay / 3600000);
    parts.minute = static_cast<int>(msOfDay / 60000 % 60);
    parts.second = static_cast<int>(msOfDay / 1000 % 60);
    parts.millisecond = static_cast<int>(msOfDay % 1000);
    return parts;
}

} // namespace track
