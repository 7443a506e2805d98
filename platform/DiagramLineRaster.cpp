#include "platform/DiagramLineRaster.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

constexpr double Infinite = 1e300;

/// Narrows [lo, hi] to the x where slope * x + offset lies within [from, to].
void narrow(double slope, double offset, double from, double to, double &lo, double &hi) {
    if (std::abs(slope) < 1e-12) {
        if (offset < from || offset > to) {
            lo = Infinite;
            hi = -Infinite;
        }
        return;
    }
    double x1 = (from - offset) / slope, x2 = (to - offset) / slope;
    if (x1 > x2)
        std::swap(x1, x2);
    lo = std::max(lo, x1);
    hi = std::min(hi, x2);
}

/// Widens [lo, hi] by the part of the row `dy` away from a circle's centre at x `cx`.
void addCircle(double cx, double dy, double reach, double &lo, double &hi) {
    const double h2 = reach * reach - dy * dy;
    if (h2 < 0)
        return;
    const double h = std::sqrt(h2);
    lo = std::min(lo, cx - h);
    hi = std::max(hi, cx + h);
}

} // namespace

DiagramLineRaster::DiagramLineRaster(const QRect &clip, double width)
    : m_clip(clip), m_reach(width / 2 + 0.5), m_width(std::max(0, clip.width())),
      m_height(std::max(0, clip.height())), m_left(INT_MAX), m_top(INT_MAX), m_right(-1),
      m_bottom(-1) {
    const double full = std::max(0.0, m_reach - 1);
    m_fullReach2 = full * full;
}

bool DiagramLineRaster::suits(const QPainter &painter) {
    const QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster)
        return false;
    const QTransform t = painter.deviceTransform();
    return t.type() <= QTransform::TxTranslate && t.dx() == std::round(t.dx()) &&
           t.dy() == std::round(t.dy()) && painter.opacity() == 1.0 &&
           painter.compositionMode() == QPainter::CompositionMode_SourceOver;
}

void DiagramLineRaster::addPolyline(const QPointF *points, int count) {
    if (m_coverage.empty())
        m_coverage.assign(static_cast<std::size_t>(m_width) * m_height, 0);
    const double ox = m_clip.x(), oy = m_clip.y();
    for (int i = 0; i + 1 < count; ++i)
        addSegment(points[i].x() - ox, points[i].y() - oy, points[i + 1].x() - ox,
                   points[i + 1].y() - oy);
}

int DiagramLineRaster::coverage(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || m_coverage.empty())
        return 0;
    return m_coverage[static_cast<std::size_t>(y) * m_width + x];
}

void DiagramLineRaster::addSegment(double ax, double ay, double bx, double by) {
    const double top = std::min(ay, by) - m_reach, bottom = std::max(ay, by) + m_reach;
    const double left = std::min(ax, bx) - m_reach, right = std::max(ax, bx) + m_reach;
    if (bottom < 0 || right < 0 || top > m_height || left > m_width)
        return;
    const int firstRow = std::max(0, static_cast<int>(std::ceil(top - 0.5)));
    const int lastRow = std::min(m_height - 1, static_cast<int>(std::floor(bottom - 0.5)));
    const double full = std::sqrt(m_fullReach2);
    for (int row = firstRow; row <= lastRow; ++row) {
        const double yc = row + 0.5;
        double lo, hi;
        if (!rowSpan(ax, ay, bx, by, yc, m_reach, lo, hi))
            continue;
        // Pixels whose centre x + 0.5 lies within [lo, hi]; those within the inner span are
        // fully covered, the others are on the anti-aliased edge.
        const int first = std::max(0, static_cast<int>(std::ceil(lo - 0.5)));
        const int last = std::min(m_width - 1, static_cast<int>(std::floor(hi - 0.5)));
        if (first > last)
            continue;
        double innerLo, innerHi;
        int innerFirst = last + 1, innerLast = last;
        if (full > 0 && rowSpan(ax, ay, bx, by, yc, full, innerLo, innerHi)) {
            innerFirst = std::max(first, static_cast<int>(std::ceil(innerLo - 0.5)));
            innerLast = std::min(last, static_cast<int>(std::floor(innerHi - 0.5)));
        }
        if (innerFirst <= innerLast) {
            std::memset(m_coverage.data() + static_cast<std::size_t>(row) * m_width + innerFirst,
                        255, innerLast - innerFirst + 1);
            coverRow(row, first, innerFirst - 1, ax, ay, bx, by);
            coverRow(row, innerLast + 1, last, ax, ay, bx, by);
        } else {
            coverRow(row, first, last, ax, ay, bx, by);
        }
        touch(row, first, last);
    }
}

void DiagramLineRaster::touch(int row, int first, int last) {
    m_left = std::min(m_left, first);
    m_right = std::max(m_right, last);
    m_top = std::min(m_top, row);
    m_bottom = std::max(m_bottom, row);
}

/// The x range of the row at height `yc` within reach of the segment: the union of the band
/// along it and the circles at its ends, one interval because the shape is convex.
bool DiagramLineRaster::rowSpan(double ax, double ay, double bx, double by, double yc, double reach,
                                double &lo, double &hi) {
    lo = Infinite;
    hi = -Infinite;
    addCircle(ax, yc - ay, reach, lo, hi);
    addCircle(bx, yc - by, reach, lo, hi);
    const double dx = bx - ax, dy = by - ay, length = std::sqrt(dx * dx + dy * dy);
    if (length > 1e-9) {
        const double ux = dx / length, uy = dy / length, ey = yc - ay;
        double bandLo = -Infinite, bandHi = Infinite;
        narrow(ux, ey * uy - ax * ux, 0, length, bandLo, bandHi);      // along the segment
        narrow(uy, -ey * ux - ax * uy, -reach, reach, bandLo, bandHi); // across it
        if (bandLo <= bandHi) {
            lo = std::min(lo, bandLo);
            hi = std::max(hi, bandHi);
        }
    }
    return lo <= hi;
}

void DiagramLineRaster::coverRow(int row, int first, int last, double ax, double ay, double bx,
                                 double by) {
    quint8 *line = m_coverage.data() + static_cast<std::size_t>(row) * m_width;
    const double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
    const double yc = row + 0.5, ey = yc - ay;
    const double reach2 = m_reach * m_reach;
    for (int x = first; x <= last; ++x) {
        if (line[x] == 255)
            continue;
        const double ex = x + 0.5 - ax;
        double t = length2 > 0 ? (ex * dx + ey * dy) / length2 : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double px = ex - t * dx, py = ey - t * dy, d2 = px * px + py * py;
        if (d2 >= reach2)
            continue;
        const int value =
            d2 <= m_fullReach2 ? 255 : static_cast<int>((m_reach - std::sqrt(d2)) * 255 + 0.5);
        if (value > line[x])
            line[x] = static_cast<quint8>(std::min(value, 255));
    }
}

void DiagramLineRaster::paint(QPainter &painter, const QColor &color) const {
    if (m_right < m_left || m_bottom < m_top)
        return;
    QRgb shades[256];
    const QRgb rgb = color.rgba();
    for (int c = 0; c < 256; ++c)
        shades[c] =
            qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), (qAlpha(rgb) * c + 127) / 255));
    QImage image(m_right - m_left + 1, m_bottom - m_top + 1, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        const quint8 *from = m_coverage.data() + static_cast<std::size_t>(m_top + y) * m_width;
        auto *to = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            to[x] = shades[from[m_left + x]];
    }
    painter.drawImage(QPoint(m_clip.x() + m_left, m_clip.y() + m_top), image);
}

} // namespace platform
