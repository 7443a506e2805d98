#pragma once

#include <cstdint>

/// Days since 30 December 1899 00:00; the fraction is the time of day.
using TDateTime = double;

namespace track {

/// True when the date exists in the proleptic Gregorian calendar (years 1 to 9999).
bool isValidDate(int year, int month, int day);

/// Day count of a date; the date must be valid.
TDateTime encodeDate(int year, int month, int day);

/// Fraction of a day for a time of day (hour 0-23, minute and second 0-59).
TDateTime encodeTime(int hour, int minute, int second, int millisecond = 0);

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

/// Splits a day count into its calendar date and time of day (rounded to the millisecond).
DateParts decodeDateTime(TDateTime value);

} // namespace track
