#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

namespace platform {

/// The program-wide number and date format settings, taken from the user's locale at start.
/// Dates, times, coordinates and distances are shown with these; the diagram build switches
/// the decimal separator to "." while it runs and restores it.
struct FormatSettings {
    QChar decimalSeparator = QLatin1Char('.');
    QChar thousandSeparator = QLatin1Char(',');
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
    QString shortDateFormat = QStringLiteral("dd/MM/yyyy"); ///< in QDate::toString() notation
    QString longTimeFormat = QStringLiteral("HH:mm:ss");    ///< in QTime::toString(), no time zone

    static FormatSettings fromLocale(const QLocale &locale);
    /// A locale's long time format without its time-zone field, as "H:mm:ss (t)" gives
    /// "H:mm:ss": the times shown are local times of the track's points.
    static QString withoutTimeZone(const QString &timeFormat);

    /// The settings in force for the whole program.
    static FormatSettings &programWide();
};

/// Restores the program-wide decimal separator when it goes out of scope.
class DecimalSeparatorGuard {
public:
    explicit DecimalSeparatorGuard(QChar separator)
        : m_saved(FormatSettings::programWide().decimalSeparator) {
        FormatSettings::programWide().decimalSeparator = separator;
    }
    ~DecimalSeparatorGuard() { FormatSettings::programWide().decimalSeparator = m_saved; }
    DecimalSeparatorGuard(const DecimalSeparatorGuard &) = delete;
    DecimalSeparatorGuard &operator=(const DecimalSeparatorGuard &) = delete;

private:
    QChar m_saved;
};

} // namespace platform
