#pragma once

#include <QColor>
#include <QPointF>
#include <QRect>

#include <vector>

class QPainter;

namespace platform {

/// Wide anti-aliased polylines with round joins and caps, drawn through a coverage map of the
/// clip rectangle and put onto the painter as one image. A pixel takes the coverage of the
/// segment nearest to its centre, so the cost follows the pixels a line covers, not how many
/// vertices it has, and any part of a view draws as the whole view does. The edges come out
/// as a stroke of the raster engine draws them up to anti-aliasing.
class DiagramLineRaster {
public:
    /// `clip` in device pixels; `width` the pen width in pixels.
    DiagramLineRaster(const QRect &clip, double width);

    /// Whether the raster can stand in for a stroke on this painter: one that draws on raster
    /// pixels one to one.
    static bool suits(const QPainter &painter);

    /// A polyline in device units; fewer than two points draw nothing.
    void addPolyline(const QPointF *points, int count);
    /// Puts what was added onto the painter in `color`, over what it holds.
    void paint(QPainter &painter, const QColor &color) const;

    /// The coverage of a pixel of the clip, 0 ... 255 (for tests).
    int coverage(int x, int y) const;

private:
    void addSegment(double ax, double ay, double bx, double by);
    static bool rowSpan(double ax, double ay, double bx, double by, double yc, double reach,
                        double &lo, double &hi);
    void touch(int row, int first, int last);
    void coverRow(int row, int first, int last, double ax, double ay, double bx, double by);

    QRect m_clip;
    double m_reach;      // pixel centres nearer than this to the line get some coverage
    double m_fullReach2; // squared distance below which the coverage is full
    int m_width, m_height;
    std::vector<quint8> m_coverage;
    int m_left, m_top, m_right, m_bottom; // touched pixels, clip-relative, inclusive
};

} // namespace platform
