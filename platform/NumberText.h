#pragma once

#include <QString>

namespace platform {

/// A number in the general format, independent of any locale: the shortest form with at most
/// 15 significant digits, trailing zeros dropped, no thousands separator, "." as decimal
/// separator. Fixed notation while the value is at least 0.00001 and has at most 15 digits
/// before the point; otherwise scientific, as "1.5E-6" or "1E20".
QString formatGeneral(double value);

/// Reads a decimal number with "." as decimal separator, whatever the locale: optional blanks
/// around it, an optional sign, digits with an optional fraction and exponent. False for
/// anything else, including an empty text, infinities and NaN.
bool parseDecimal(const QString &text, double &value);

} // namespace platform
