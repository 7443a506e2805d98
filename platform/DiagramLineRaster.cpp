/*
 * Rasterises thick anti-aliased polylines into one coverage byte per pixel of the clip rectangle,
 * then paints that buffer once as an image in a single colour. addPolyline() keeps segments moved
 * into clip coordinates. coverage() and paint() run rasterize() lazily, and it redoes its work
 * only after new segments arrive. A pixel's coverage is the largest value over all segments: 255
 * within the full reach of a segment, falling linearly to 0 at the reach. For wide lines, 8-pixel
 * tiles that lie wholly inside a segment are filled first, and rows whose tiles are all full are
 * skipped. suits() tells whether a painter's state lets the buffer map straight onto device
 * pixels.
 */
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

// Infinite marks an empty range, and Flat is the size below which a length or a direction
// component counts as zero.
constexpr double Infinite = 1e300;
constexpr double Flat = 1e-9;
constexpr int Tile = 8;               // pixels a side of the tiles that skip covered areas
// The full reach is width / 2 - 0.5, so tiling starts at a line width of 25.
constexpr double TiledFullReach = 12; // lines this wide or wider skip covered tiles

// Grows [lo, hi] to hold both values, given in either order.
void widen(double from, double to, double &lo, double &hi) {
    lo = std::min(lo, std::min(from, to));
    hi = std::max(hi, std::max(from, to));
}

} // namespace

/// A segment in clip pixels, with what finding its row spans needs at hand.
struct DiagramLineRaster::Segment {
    // d is b minus a, and length2 is the squared length.
    double ax, ay, bx, by, dx, dy, length2;
    // These are the unit direction and the length, left zero for a segment that is a point.
    double ux = 0, uy = 0, length = 0;
    bool point = false;

    Segment(double ax_, double ay_, double bx_, double by_)
        : ax(ax_), ay(ay_), bx(bx_), by(by_), dx(bx_ - ax_), dy(by_ - ay_),
          length2(dx * dx + dy * dy) {
        length = std::sqrt(length2);
        // A point has only its end circles and no band.
        point = length < Flat;
        if (!point) {
            ux = dx / length;
            uy = dy / length;
        }
    }

    /// The x range of the row through `yc` within `reach` of the segment: the union of the
    /// band along it and the circles at its ends, one interval because the shape is convex.
    bool span(double yc, double reach, double &lo, double &hi) const {
        // The range starts empty (lo > hi), so the method returns false when nothing widened it.
        lo = Infinite;
        hi = -Infinite;
        circle(ax, yc - ay, reach, lo, hi);
        circle(bx, yc - by, reach, lo, hi);
        if (point)
            return lo <= hi;
        const double ey = yc - ay;
        double bandLo = -Infinite, bandHi = Infinite;
        // Along the segment: 0 <= (x - ax) ux + ey uy <= length.
        if (std::abs(ux) > Flat) {
            const double x0 = ax - ey * uy / ux;
            bandLo = std::min(x0, x0 + length / ux);
            bandHi = std::max(x0, x0 + length / ux);
        } else if (ey * uy < 0 || ey * uy > length) {
            return lo <= hi;
        }
        // Across it: |(x - ax) uy - ey ux| <= reach.
        if (std::abs(uy) > Flat) {
            const double centre = ax + ey * ux / uy, half = reach / std::abs(uy);
            bandLo = std::max(bandLo, centre - half);
            bandHi = std::min(bandHi, centre + half);
        } else if (std::abs(ey) > reach) {
            return lo <= hi;
        }
        if (bandLo <= bandHi)
            widen(bandLo, bandHi, lo, hi);
        return lo <= hi;
    }

    // The squared distance to the nearest point of the segment: t is clamped to [0, 1], so a point
    // beyond an end measures to that end. A point segment measures to a.
    double distance2(double x, double y) const {
        const double ex = x - ax, ey = y - ay;
        const double t = length2 > 0 ? std::clamp((ex * dx + ey * dy) / length2, 0.0, 1.0) : 0;
        const double px = ex - t * dx, py = ey - t * dy;
        return px * px + py * py;
    }

private:
    // The chord at vertical offset dy through the circle of radius reach centred at x = cx; there
    // is none when the offset exceeds the reach.
    static void circle(double cx, double dy, double reach, double &lo, double &hi) {
        const double h2 = reach * reach - dy * dy;
        if (h2 < 0)
            return;
        const double h = std::sqrt(h2);
        widen(cx - h, cx + h, lo, hi);
    }
};

// reach is where coverage reaches 0, and full reach, one pixel less, is where it is still 255. For
// width 3 these are 2 and 1. Negative clip sizes become 0.
DiagramLineRaster::DiagramLineRaster(const QRect &clip, double width)
    : m_clip(clip), m_reach(width / 2 + 0.5), m_width(std::max(0, clip.width())),
      m_height(std::max(0, clip.height())) {
    m_fullReach = std::max(0.0, m_reach - 1);
}

DiagramLineRaster::~DiagramLineRaster() = default;

// The buffer is drawn at whole-pixel offsets, so only the raster engine qualifies, with a
// whole-pixel translation at most, full opacity and SourceOver.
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
    const double ox = m_clip.x(), oy = m_clip.y();
    for (int i = 0; i + 1 < count; ++i) {
        const double ax = points[i].x() - ox, ay = points[i].y() - oy;
        const double bx = points[i + 1].x() - ox, by = points[i + 1].y() - oy;
        // A segment is skipped when its bounding box, widened by the reach, lies wholly outside
        // the clip. A count below 2 adds nothing.
        if (std::max(ay, by) + m_reach < 0 || std::max(ax, bx) + m_reach < 0 ||
            std::min(ay, by) - m_reach > m_height || std::min(ax, bx) - m_reach > m_width)
            continue;
        m_segments.emplace_back(ax, ay, bx, by);
    }
    // Makes the next query rebuild the buffer from all segments.
    m_rastered = false;
}

int DiagramLineRaster::coverage(int x, int y) {
    rasterize();
    // Outside the clip, or with nothing drawn, coverage is 0. The buffer is row-major with m_width
    // bytes per row.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || m_coverage.empty())
        return 0;
    return m_coverage[static_cast<std::size_t>(y) * m_width + x];
}

void DiagramLineRaster::rasterize() {
    if (m_rastered)
        return;
    m_rastered = true;
    if (m_segments.empty())
        return;
    // Tiles are filled before cover() runs. cover() relies on m_fullTiles to skip rows, and
    // coverEdge() skips pixels already at 255.
    m_coverage.assign(static_cast<std::size_t>(m_width) * m_height, 0);
    m_tilesWide = (m_width + Tile - 1) / Tile;
    const bool tiled = m_fullReach >= TiledFullReach;
    m_fullTiles.assign(
        tiled ? static_cast<std::size_t>(m_tilesWide) * ((m_height + Tile - 1) / Tile) : 0, 0);
    if (tiled)
        for (const Segment &s : m_segments)
            fillTiles(s);
    for (const Segment &s : m_segments)
        cover(s);
}

int DiagramLineRaster::firstRow(const Segment &s, double reach) const {
    // Rows whose centre row + 0.5 is at least the lowest y minus the reach. With both ends at y =
    // 10 and reach 2, firstRow is ceil(7.5) = 8 and lastRow is floor(11.5) = 11.
    return std::max(0, static_cast<int>(std::ceil(std::min(s.ay, s.by) - reach - 0.5)));
}

int DiagramLineRaster::lastRow(const Segment &s, double reach) const {
    return std::min(m_height - 1, static_cast<int>(std::floor(std::max(s.ay, s.by) + reach - 0.5)));
}

/// Fills the tiles whose pixel centres all lie within the full reach of the segment. The
/// centres of a tile form a rectangle, inside the (convex) shape when its corners are.
void DiagramLineRaster::fillTiles(const Segment &s) {
    // The tile rows that the full-reach rows fall into.
    const int rowFrom = firstRow(s, m_fullReach) / Tile, rowTo = lastRow(s, m_fullReach) / Tile;
    for (int ty = rowFrom; ty <= rowTo; ++ty) {
        const int y0 = ty * Tile, y1 = std::min(m_height, y0 + Tile);
        double lo1, hi1, lo2, hi2;
        // The spans of a tile's top and bottom pixel-centre rows are intersected; a tile whose x
        // range lies in that intersection has all four corners inside.
        if (!s.span(y0 + 0.5, m_fullReach, lo1, hi1) || !s.span(y1 - 0.5, m_fullReach, lo2, hi2))
            continue;
        const double lo = std::max(lo1, lo2), hi = std::min(hi1, hi2);
        // Tiles with x0 + 0.5 >= lo and x1 - 0.5 <= hi.
        const int first = std::max(0, static_cast<int>(std::ceil((lo - 0.5) / Tile)));
        for (int tx = first; tx < m_tilesWide; ++tx) {
            const int x0 = tx * Tile, x1 = std::min(m_width, x0 + Tile);
            // Tiles further right only end later, so the loop stops at the first one past hi.
            if (x1 - 0.5 > hi)
                break;
            quint8 &full = m_fullTiles[static_cast<std::size_t>(ty) * m_tilesWide + tx];
            // A tile filled by an earlier segment is not filled again.
            if (full)
                continue;
            full = 1;
            // Touching the top and bottom rows of the tile is enough to grow the bounding box.
            touch(y0, x0, x1 - 1);
            touch(y1 - 1, x0, x1 - 1);
            for (int y = y0; y < y1; ++y)
                std::memset(m_coverage.data() + static_cast<std::size_t>(y) * m_width + x0, 255,
                            x1 - x0);
        }
    }
}

/// Whether every tile that pixels of the segment in tile row `ty` can lie in is full.
bool DiagramLineRaster::coveredTileRow(const Segment &s, int ty) const {
    if (m_fullTiles.empty())
        return false;
    // Pixel centres of the tile row lie within half a tile of its middle.
    double lo, hi;
    // A pixel drawn in this tile row has its centre within half a tile of the middle row, so its x
    // lies in the span at the middle row with the reach widened by half a tile. No span means
    // nothing to draw here.
    if (!s.span(ty * Tile + Tile / 2.0, m_reach + Tile / 2.0, lo, hi))
        return true;
    const int first = std::max(0, static_cast<int>(std::floor((lo - 0.5) / Tile)));
    const int last = std::min(m_tilesWide - 1, static_cast<int>(std::floor((hi - 0.5) / Tile)));
    const quint8 *tiles = m_fullTiles.data() + static_cast<std::size_t>(ty) * m_tilesWide;
    for (int tx = first; tx <= last; ++tx)
        if (!tiles[tx])
            return false;
    return true;
}

void DiagramLineRaster::cover(const Segment &s) {
    const int from = firstRow(s, m_reach), to = lastRow(s, m_reach);
    for (int row = from; row <= to; ++row) {
        // The check runs at the start of each tile row, and at the first row, which may fall
        // inside one.
        if (row % Tile == 0 || row == from) {
            if (coveredTileRow(s, row / Tile)) {
                // Jumps to the tile row's last row, so that ++row lands on the next tile row. From
                // row 5, a covered tile row 0 moves on to row 8.
                row = (row / Tile + 1) * Tile - 1;
                continue;
            }
        }
        coverRow(s, row);
    }
}

void DiagramLineRaster::coverRow(const Segment &s, int row) {
    const double yc = row + 0.5;
    double lo, hi;
    if (!s.span(yc, m_reach, lo, hi))
        return;
    // Pixels whose centre x + 0.5 lies within [lo, hi]; those within the inner span are fully
    // covered, the others are on the anti-aliased edge.
    const int first = std::max(0, static_cast<int>(std::ceil(lo - 0.5)));
    const int last = std::min(m_width - 1, static_cast<int>(std::floor(hi - 0.5)));
    if (first > last)
        return;
    quint8 *line = m_coverage.data() + static_cast<std::size_t>(row) * m_width;
    // The inner run starts out empty (first index above last).
    int innerFirst = last + 1, innerLast = last;
    double innerLo, innerHi;
    // The full reach is 0 for widths up to 1, which leaves no solid core.
    if (m_fullReach > 0 && s.span(yc, m_fullReach, innerLo, innerHi)) {
        innerFirst = std::max(first, static_cast<int>(std::ceil(innerLo - 0.5)));
        innerLast = std::min(last, static_cast<int>(std::floor(innerHi - 0.5)));
    }
    if (innerFirst <= innerLast) {
        std::memset(line + innerFirst, 255, innerLast - innerFirst + 1);
        // Only the edge pixels on both sides of the core need a distance each.
        coverEdge(s, line, yc, first, innerFirst - 1);
        coverEdge(s, line, yc, innerLast + 1, last);
    } else {
        coverEdge(s, line, yc, first, last);
    }
    touch(row, first, last);
}

void DiagramLineRaster::coverEdge(const Segment &s, quint8 *line, double yc, int first,
                                  int last) const {
    const double reach2 = m_reach * m_reach, full2 = m_fullReach * m_fullReach;
    for (int x = first; x <= last; ++x) {
        // Pixels already at 255 cannot grow.
        if (line[x] == 255)
            continue;
        const double d2 = s.distance2(x + 0.5, yc);
        if (d2 >= reach2)
            continue;
        // A linear ramp from 255 at the full reach to 0 at the reach. With reach 2 and distance
        // 1.5, this gives 0.5 × 255 + 0.5, truncated to 128.
        const int value =
            d2 <= full2 ? 255 : static_cast<int>((m_reach - std::sqrt(d2)) * 255 + 0.5);
        // The maximum is kept, so overlapping segments do not add up.
        if (value > line[x])
            line[x] = static_cast<quint8>(std::min(value, 255));
    }
}

// Grows the box of touched pixels that paint() turns into an image.
void DiagramLineRaster::touch(int row, int first, int last) {
    m_left = std::min(m_left, first);
    m_right = std::max(m_right, last);
    m_top = std::min(m_top, row);
    m_bottom = std::max(m_bottom, row);
}

void DiagramLineRaster::paint(QPainter &painter, const QColor &color) {
    rasterize();
    if (m_right < m_left || m_bottom < m_top)
        return;
    QRgb shades[256];
    const QRgb rgb = color.rgba();
    // One premultiplied shade per coverage level, with alpha scaled and rounded. Alpha 255 at
    // coverage 128 gives (255 × 128 + 127) / 255 = 128.
    for (int c = 0; c < 256; ++c)
        shades[c] =
            qPremultiply(qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb), (qAlpha(rgb) * c + 127) / 255));
    // The image spans only the bounding box of touched pixels.
    QImage image(m_right - m_left + 1, m_bottom - m_top + 1, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        const quint8 *from = m_coverage.data() + static_cast<std::size_t>(m_top + y) * m_width;
        auto *to = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            to[x] = shades[from[m_left + x]];
    }
    // The image is placed at the clip origin plus the box offset; this matches device pixels only
    // under the conditions that suits() checks.
    painter.drawImage(QPoint(m_clip.x() + m_left, m_clip.y() + m_top), image);
}

} // namespace platform
