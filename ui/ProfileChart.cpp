/*
 * Keeps the profile's values in ProfileSeries that share one vector and copy it on first change,
 * and draws them with Qt Charts. Series 0 is an area between a reduced upper line and a flat line
 * at the left axis minimum; series 1 is a reduced line. refresh reduces the series to at most two
 * points per bucket of the widget's width. It sets the left axis from the values or a fixed
 * maximum and rebuilds the bottom axis's categories from series 0's texts. Every resize calls it
 * again.
 */
#include "ui/ProfileChart.h"

#include "platform/BulkMemory.h"
#include "platform/FormatSettings.h"
#include "widgets/TextSlot.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QLineSeries>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>

// A fresh vector replaces the shared one instead of emptying it, so a series sharing the old
// values keeps them.
void ProfileSeries::clear() {
    m_values = std::make_shared<std::vector<double>>();
    m_labels.clear();
}

std::vector<double> &ProfileSeries::own() {
    // Copy on write: when another holder shares the vector it is copied first, so add and reserve
    // never change values others see.
    if (m_values.use_count() > 1)
        m_values = std::make_shared<std::vector<double>>(*m_values);
    return *m_values;
}

void ProfileSeries::reserve(int count) {
    std::vector<double> &values = own();
    values.reserve(std::size_t(std::max(count, 0)));
    // The advice covers the whole reserved capacity, not just the filled size.
    platform::adviseHugePages(values.data(), values.capacity() * sizeof(double));
}

QString ProfileSeries::label(int index) const {
    const auto it = m_labels.find(index);
    return it == m_labels.end() ? QString() : it->second;
}

// A series of at most 2 × buckets points comes back whole. Otherwise n = 10 with 3 buckets splits
// into [0,3), [3,6) and [6,10), and each bucket gives its minimum and maximum.
QList<QPointF> reduceMinMax(const std::vector<double> &values, int buckets) {
    const std::size_t n = values.size();
    const std::size_t b = std::size_t(std::max(buckets, 1));
    QList<QPointF> points;
    if (n <= 2 * b) {
        points.reserve(qsizetype(n));
        for (std::size_t i = 0; i < n; ++i)
            points.append(QPointF(double(i), values[i]));
        return points;
    }
    points.reserve(qsizetype(2 * b));
    for (std::size_t k = 0; k < b; ++k) {
        const std::size_t begin = k * n / b, end = (k + 1) * n / b;
        std::size_t lo = begin, hi = begin;
        // Strict comparisons keep the earliest index among equal values.
        for (std::size_t i = begin + 1; i < end; ++i) {
            if (values[i] < values[lo])
                lo = i;
            if (values[i] > values[hi])
                hi = i;
        }
        // Both points go in index order, so the line never runs backwards. A flat bucket, where
        // minimum and maximum are the same point, gives one point.
        const std::size_t first = std::min(lo, hi), second = std::max(lo, hi);
        points.append(QPointF(double(first), values[first]));
        if (second != first)
            points.append(QPointF(double(second), values[second]));
    }
    return points;
}

ProfileChart::ProfileChart(QWidget *parent) : QChartView(parent) {
    QChart *c = chart();
    c->setTitle(QStringLiteral("PERFIL DEL TRACK"));
    c->legend()->hide();
    c->setLocalizeNumbers(true);
    setRubberBand(QChartView::NoRubberBand);

    // The area is filled between the upper and lower lines; the gradient runs over the area's own
    // bounding box, green at the top to red at the bottom.
    m_areaUpper = new QLineSeries(this);
    m_areaLower = new QLineSeries(this);
    m_area = new QAreaSeries(m_areaUpper, m_areaLower);
    m_area->setName(QStringLiteral("arsrsSeries1"));
    QLinearGradient fill(0, 0, 0, 1);
    fill.setCoordinateMode(QGradient::ObjectBoundingMode);
    fill.setColorAt(0.0, QColor(0, 255, 0));
    fill.setColorAt(0.5, QColor(255, 255, 0));
    fill.setColorAt(1.0, QColor(255, 0, 0));
    m_area->setBrush(fill);
    m_area->setPen(Qt::NoPen);
    m_area->setPointsVisible(false);

    m_line = new QLineSeries;
    m_line->setName(QStringLiteral("Series1"));
    // Black at 76 % transparency.
    m_line->setPen(QPen(QColor(0, 0, 0, 255 * 24 / 100), 1));
    m_line->setPointsVisible(false);

    c->addSeries(m_area);
    c->addSeries(m_line);

    m_left = new QValueAxis;
    m_left->setTitleText(QStringLiteral("Altitud"));
    m_bottom = new QCategoryAxis;
    m_bottom->setTitleText(QStringLiteral("Kilómetros"));
    m_bottom->setGridLineVisible(false);
    m_bottom->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    c->addAxis(m_left, Qt::AlignLeft);
    c->addAxis(m_bottom, Qt::AlignBottom);
    // Both series are attached to both axes, so area and line share one scale.
    for (QAbstractSeries *s :
         {static_cast<QAbstractSeries *>(m_area), static_cast<QAbstractSeries *>(m_line)}) {
        s->attachAxis(m_left);
        s->attachAxis(m_bottom);
    }
    m_titles = {new widgets::TextSlot([c] { return c->title(); },
                                      [c](const QString &t) { c->setTitle(t); }, this),
                new widgets::TextSlot([this] { return m_left->titleText(); },
                                      [this](const QString &t) { m_left->setTitleText(t); }, this),
                new widgets::TextSlot([this] { return m_bottom->titleText(); },
                                      [this](const QString &t) { m_bottom->setTitleText(t); },
                                      this)};
    // Run once at construction, so the empty chart already has its axes set.
    refresh();
}

void ProfileChart::clear() {
    for (ProfileSeries &s : m_series)
        s.clear();
    refresh();
}

bool ProfileChart::seriesActive(int index) const {
    return index == 0 ? m_area->isVisible() : m_line->isVisible();
}

void ProfileChart::setSeriesActive(int index, bool active) {
    if (index == 0)
        m_area->setVisible(active);
    else
        m_line->setVisible(active);
}

void ProfileChart::refresh() {
    // At least 64 buckets even for a narrow widget, which allows up to 2 × width points per
    // series.
    const int buckets = std::max(64, width());
    // The load fills both series with the same values: they are gone over once then.
    const bool same = &m_series[1].values() == &m_series[0].values() ||
                      m_series[1].values() == m_series[0].values();
    double lowest = 0, highest = 0;
    bool any = false;
    for (const ProfileSeries &s : m_series) {
        if (s.count() > 0) {
            const auto [lo, hi] = std::minmax_element(s.values().begin(), s.values().end());
            // The lowest and highest are combined over every non-empty series; with no values both
            // stay 0.
            lowest = any ? std::min(lowest, *lo) : *lo;
            highest = any ? std::max(highest, *hi) : *hi;
            any = true;
        }
        if (same)
            break;
    }
    refreshAxes(lowest, highest);
    // Read after refreshAxes, because the axis minimum can differ from the lowest value, for
    // example with a fixed maximum below the data.
    const double base = m_left->min();
    const int last = std::max(m_series[0].count() - 1, 0);
    const QList<QPointF> upper = reduceMinMax(m_series[0].values(), buckets);
    m_areaUpper->replace(upper);
    // The lower line spans x = 0 to the last point at the axis minimum, so the area fills down to
    // the axis. An empty series gets no lower line.
    m_areaLower->replace(m_series[0].count() ? QList<QPointF>{{0, base}, {double(last), base}}
                                             : QList<QPointF>{});
    // The reduction of series 0 is reused when the values are the same, which saves a second pass.
    m_line->replace(same ? upper : reduceMinMax(m_series[1].values(), buckets));
}

namespace {

// The axis keeps a range whose span is a finite number, so that its ticks and labels stay
// numbers also for elevations of 1e308 (or a maximum raised beyond the largest double).
constexpr double kAxisLimit = std::numeric_limits<double>::max() / 4;

// NaN becomes 0, and values are clamped to ±max/4, so 1e308 is drawn as about 4.49e307.
double onAxis(double value) {
    return std::isnan(value) ? 0 : std::clamp(value, -kAxisLimit, kAxisLimit);
}

// The numbers of the left axis as the bottom axis writes its distances: with the program's
// decimal separator and no thousands separator. The user's locale when it has that
// separator, else the first locale with it and Western digits.
QLocale axisLocale(QChar decimalSeparator) {
    const QString separator(decimalSeparator);
    QLocale locale = QLocale::system();
    // The system locale is kept when its decimal point already matches; otherwise the C locale is
    // used unless a matching locale turns up.
    if (locale.decimalPoint() != separator) {
        locale = QLocale::c();
        for (const QLocale &other : QLocale::matchingLocales(
                 QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory))
            if (other.decimalPoint() == separator && other.zeroDigit() == QLatin1String("0") &&
                other.negativeSign() == QLatin1String("-")) {
                locale = other;
                break;
            }
    }
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

} // namespace

void ProfileChart::refreshAxes(double lowest, double highest) {
    const QChar separator = platform::FormatSettings::programWide().decimalSeparator;
    const QLocale shown = chart()->locale();
    // The locale is set only when its separator or grouping option differs, so a locale that
    // already matches is not set again on every refresh.
    if (shown.decimalPoint() != QString(separator) ||
        !(shown.numberOptions() & QLocale::OmitGroupSeparator))
        chart()->setLocale(axisLocale(separator));
    const double maximum = onAxis(m_leftAutomatic ? highest : m_leftMaximum);
    // The minimum is never above the maximum: a fixed maximum below every value makes both ends
    // equal.
    const double minimum = std::min(onAxis(lowest), maximum);
    // Equal ends become [max − 1, max], so all values at 500 give a range of 499 to 500.
    m_left->setRange(minimum < maximum ? minimum : maximum - 1, maximum);

    // Every old category is removed before series 0's labels are appended again in point order.
    for (const QString &label : m_bottom->categoriesLabels())
        m_bottom->remove(label);
    m_bottom->setStartValue(0);
    // Category labels must differ; equal texts get invisible padding.
    QStringList used;
    for (const auto &[index, text] : m_series[0].labels()) {
        QString label = text;
        // Zero-width spaces are appended until the text is unused, so two points labelled "5" get
        // "5" and "5" followed by one U+200B.
        while (used.contains(label))
            label += QChar(0x200B);
        used << label;
        m_bottom->append(label, index);
    }
    // The range spans at least 1, so an empty or one-point series still gives the axis width: a
    // count of 1 gives 0 to 1.
    const int points = std::max(m_series[0].count(), m_series[1].count());
    m_bottom->setRange(0, std::max(points - 1, 1));
}

void ProfileChart::print(QPrinter &printer, int left, int top, int right, int bottom) {
    QPainter painter(&printer);
    const QRect page = painter.viewport();
    // Margins are percent of the painter's viewport: a 1000-wide page with left 10 and right 5
    // gives x = 100 and a width of 850.
    const QRect target(
        page.left() + page.width() * left / 100, page.top() + page.height() * top / 100,
        page.width() * (100 - left - right) / 100, page.height() * (100 - top - bottom) / 100);
    render(&painter, target);
}

void ProfileChart::resizeEvent(QResizeEvent *event) {
    QChartView::resizeEvent(event);
    // Refreshed after the base resize, because the number of buckets follows the new width.
    refresh();
}
