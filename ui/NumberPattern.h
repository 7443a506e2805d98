#pragma once

#include <QChar>
#include <QString>

/// Writes a number through a picture such as "#,##0.00 km": "0" is a forced digit, "#" an
/// optional one, a "," among the integer digits groups them by three with `thousands`, the
/// first "." starts the decimals (the separator is written only before a decimal digit),
/// later dots are dropped and every other character is copied. The value is rounded to the
/// decimals shown.
QString formatPattern(double value, const QString &pattern, QChar decimal, QChar thousands);
