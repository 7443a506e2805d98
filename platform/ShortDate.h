#pragma once

#include "platform/FormatSettings.h"

#include <QDate>
#include <QString>

namespace platform {

/// Reads a date as the user writes it in the short date format: two or three numbers split by
/// the settings' date separator, in the day, month and year order of `shortDateFormat` (with
/// two numbers the year is the current one; a year below 100 falls within 50 years of now).
/// Blanks around the text are allowed. Throws ConvertError ("'TEXT' is not a valid date")
/// when it is no such date.
QDate readShortDate(const QString &text, const FormatSettings &settings);

} // namespace platform
