#pragma once

#include <QChartView>
#include <QList>
#include <QPointF>
#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace widgets {
class TextSlot;
}

class QAreaSeries;
class QCategoryAxis;
class QLineSeries;
class QPrinter;
class QValueAxis;

/// The values of one profile series, one per track point (X = the point's position), and the
/// texts some points carry for the bottom axis. The chart draws a reduction of them.
class ProfileSeries {
public:
    void clear();
    void reserve(int count);
    void add(double value) { own().push_back(value); }
    int count() const { return int(m_values->size()); }
    double value(int index) const { return m_values->at(std::size_t(index)); }
    const std::vector<double> &values() const { return *m_values; }
    /// Takes the values of `other`, shared with it until either series changes: the
    /// profile's two series hold the same values, a million of them for a long track.
    void shareValues(const ProfileSeries &other) { m_values = other.m_values; }
    /// Takes values that others may hold too (and none changes), until the series changes.
    void shareValues(std::shared_ptr<std::vector<double>> values) { m_values = std::move(values); }
    /// A later text for the same point replaces the earlier one.
    void setLabel(int index, const QString &text) { m_labels[index] = text; }
    /// Empty for a point without text.
    QString label(int index) const;
    const std::map<int, QString> &labels() const { return m_labels; }

private:
    std::vector<double> &own();

    std::shared_ptr<std::vector<double>> m_values = std::make_shared<std::vector<double>>();
    std::map<int, QString> m_labels;
};

/// Per-pixel reduction of a long series: for each of `buckets` equal runs of points, the
/// lowest and the highest in point order. Short series come back whole.
QList<QPointF> reduceMinMax(const std::vector<double> &values, int buckets);

/// The elevation profile: series 0 a filled area, series 1 a line over the same values, the
/// bottom axis showing the texts of series 0's points. Filling the series draws nothing;
/// refresh() rebuilds what the chart shows, as does every resize.
class ProfileChart : public QChartView {
    Q_OBJECT

public:
    static constexpr int SeriesCount = 2;

    explicit ProfileChart(QWidget *parent = nullptr);

    ProfileSeries &series(int index) { return m_series[index]; }
    /// Empties both series and the chart.
    void clear();
    bool seriesActive(int index) const;
    void setSeriesActive(int index, bool active);
    /// The left axis: automatic from the values, or with a fixed maximum.
    void setLeftAutomatic(bool automatic) { m_leftAutomatic = automatic; }
    void setLeftMaximum(double maximum) { m_leftMaximum = maximum; }

    void refresh();
    /// Draws the chart on one page inside margins given in percent of the page.
    void print(QPrinter &printer, int left, int top, int right, int bottom);

    QAreaSeries *areaSeries() const { return m_area; }
    QLineSeries *lineSeries() const { return m_line; }
    QValueAxis *leftAxis() const { return m_left; }
    QCategoryAxis *bottomAxis() const { return m_bottom; }
    /// The chart's title and the titles of its left and bottom axes.
    QList<widgets::TextSlot *> titles() const { return m_titles; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshAxes(double lowest, double highest);

    ProfileSeries m_series[SeriesCount];
    bool m_leftAutomatic = true;
    double m_leftMaximum = 0;
    QAreaSeries *m_area = nullptr;
    QLineSeries *m_areaUpper = nullptr;
    QLineSeries *m_areaLower = nullptr;
    QLineSeries *m_line = nullptr;
    QValueAxis *m_left = nullptr;
    QCategoryAxis *m_bottom = nullptr;
    QList<widgets::TextSlot *> m_titles;
};
