/*
 * Writes a number through a picture in two steps: readPicture splits the pattern into a literal
 * prefix and suffix, a count of forced integer digits, counts of forced and optional decimals and
 * a grouping flag. formatPattern rounds the absolute value to all decimals, cuts trailing optional
 * zeros and surplus leading zeros, pads to the forced integer digits, groups, and joins prefix,
 * sign, digits and suffix.
 */
#include "ui/NumberPattern.h"

#include <QRegularExpression>

#include <cmath>

namespace {

bool isDigitPlaceholder(QChar c) {
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

struct Picture {
    QString prefix, suffix;
    int minIntegerDigits = 0;
    int forcedDecimals = 0, optionalDecimals = 0;
    bool grouped = false;
};

// The first and last placeholder bound the number. The text outside them, less its dots and
// commas, becomes the prefix and suffix. A pattern with no placeholder is all prefix and writes no
// digits.
Picture readPicture(const QString &pattern) {
    Picture p;
    int first = -1, last = -1;
    for (int i = 0; i < pattern.size(); ++i)
        if (isDigitPlaceholder(pattern[i])) {
            if (first < 0)
                first = i;
            last = i;
        }
    auto literal = [](const QString &s) {
        QString out;
        for (QChar c : s)
            if (c != QLatin1Char('.') && c != QLatin1Char(','))
                out += c;
        return out;
    };
    if (first < 0) {
        p.prefix = literal(pattern);
        return p;
    }
    p.prefix = literal(pattern.left(first));
    p.suffix = literal(pattern.mid(last + 1));
    bool inDecimals = false;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // Only a dot at or before the last placeholder starts the decimals, so a dot in the suffix
        // is left out of the count.
        if (c == QLatin1Char('.') && !inDecimals && i < last + 1) {
            inDecimals = true;
        } else if (c == QLatin1Char(',') && !inDecimals && i > first && i < last) {
            p.grouped = true;
        } else if (isDigitPlaceholder(c) && !inDecimals) {
            if (c == QLatin1Char('0'))
                ++p.minIntegerDigits;
        } else if (isDigitPlaceholder(c)) {
            // A '0' makes every optional decimal before it forced too: ".#0" counts '#' as
            // optional, then the '0' turns it into 2 forced and 0 optional.
            if (c == QLatin1Char('0'))
                p.forcedDecimals += 1 + p.optionalDecimals, p.optionalDecimals = 0;
            else
                ++p.optionalDecimals;
        }
    }
    // A ',' right after the last integer digit still asks for grouping ("#,0.").
    const int point = pattern.indexOf(QLatin1Char('.'), first);
    const QString integerPart = pattern.mid(first, (point < 0 ? last + 1 : point) - first);
    if (integerPart.contains(QLatin1Char(',')))
        p.grouped = true;
    return p;
}

// A separator goes before each digit that has a multiple of three digits after it: "1234567" (n =
// 7) becomes "1,234,567".
QString groupDigits(const QString &digits, QChar thousands) {
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += thousands;
        out += digits[i];
    }
    return out;
}

} // namespace

QString formatPattern(double value, const QString &pattern, QChar decimal, QChar thousands) {
    const Picture p = readPicture(pattern);
    const int decimals = p.forcedDecimals + p.optionalDecimals;
    QString fixed = QString::number(std::fabs(value), 'f', decimals);
    // The sign is written only when a nonzero digit survives rounding, so -0.004 through "0.00"
    // gives "0.00", not "-0.00".
    const bool negative = value < 0 && fixed.contains(QRegularExpression(QStringLiteral("[1-9]")));
    QString integer = fixed.section(QLatin1Char('.'), 0, 0);
    QString fraction = fixed.section(QLatin1Char('.'), 1);
    while (fraction.size() > p.forcedDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // With no forced integer digit the zero vanishes: 0.5 through "#.00" gives ".50".
    while (integer.size() > p.minIntegerDigits && integer.startsWith(QLatin1Char('0')))
        integer.remove(0, 1);
    while (integer.size() < p.minIntegerDigits)
        integer.prepend(QLatin1Char('0'));
    if (p.grouped)
        integer = groupDigits(integer, thousands);
    QString out = p.prefix;
    if (negative)
        out += QLatin1Char('-');
    out += integer;
    if (!fraction.isEmpty())
        out += decimal + fraction;
    return out + p.suffix;
}
