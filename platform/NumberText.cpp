/*
 * Converts doubles to and from text without any locale. formatGeneral rounds once to 15
 * significant digits through scientific notation, reduces that to a digit string and an exponent,
 * then lays them out fixed or scientific; parseDecimal keeps only plain decimal characters and
 * leaves the conversion to std::from_chars.
 */
#include "platform/NumberText.h"

#include <charconv>
#include <cmath>

namespace platform {

QString formatGeneral(double value) {
    // Zero, infinities and NaN all give "0".
    if (value == 0.0 || !std::isfinite(value))
        return QStringLiteral("0");
    // "-d.dddddddddddddde+XX": 15 significant digits, rounded once.
    const QString sci = QString::number(value, 'e', 14);
    const bool negative = sci.startsWith(QLatin1Char('-'));
    const qsizetype ePos = sci.indexOf(QLatin1Char('e'));
    const int exponent = sci.mid(ePos + 1).toInt();
    QString digits = sci.mid(negative ? 1 : 0, ePos - (negative ? 1 : 0));
    digits.remove(QLatin1Char('.'));
    // At least one digit stays: 1.00000000000000e+00 reduces to "1".
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);

    QString out = negative ? QStringLiteral("-") : QString();
    if (exponent >= -5 && exponent < 15) {
        if (exponent < 0) {
            // For 0.00123: digits "123" and exponent -3 give "0." plus two zeros plus "123", that
            // is "0.00123".
            out += QLatin1String("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
        } else if (digits.size() <= exponent + 1) {
            // For 1500: digits "15" and exponent 3 give "15" plus two zeros.
            out += digits + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
        } else {
            // For 12.5: digits "125" and exponent 1 give "12" and ".5".
            out += digits.left(exponent + 1) + QLatin1Char('.') + digits.mid(exponent + 1);
        }
        return out;
    }
    out += digits.left(1);
    if (digits.size() > 1)
        out += QLatin1Char('.') + digits.mid(1);
    out += QLatin1Char('E') + QString::number(exponent);
    return out;
}

bool parseDecimal(const QString &text, double &value) {
    QByteArray bytes = text.trimmed().toLatin1();
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    // std::from_chars takes no leading "+", so one is skipped here.
    if (begin != end && *begin == '+')
        ++begin;
    if (begin == end)
        return false;
    // from_chars would also take "inf", "nan" and hexadecimal forms; only plain decimals pass.
    for (const char *p = begin; p != end; ++p) {
        const char c = *p;
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return false;
    }
    double parsed = 0;
    const auto result = std::from_chars(begin, end, parsed, std::chars_format::general);
    // ptr must reach the end, so "1.2.3" fails; a value out of double range fails through ec.
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

} // namespace platform
