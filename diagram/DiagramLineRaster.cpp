#include "diagram/DiagramLineRaster.h"

#include "diagram/PainterPixels.h"
#include "platform/ThreadFanOut.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace diagram {

namespace {

constexpr double Infinite = 1e300;
constexpr double Flat = 1e-9;
constexpr int Tile = 8;              // pixels a side of the tiles that skip covered areas
constexpr double TiledFullReach = 5; // lines this wide or wider skip covered tiles
constexpr double InnerSpanReach = 2; // from this wide on, full parts of rows are filled at once
constexpr std::size_t SegmentsPerBand = 4096; // fewer segments are not worth another thread

constexpr double HalfDiagonal = 0.70710678118654757; // of a pixel

// std::floor and std::ceil are library calls on baseline x86-64, and rows take several each.
int floorToInt(double v) {
    const int i = static_cast<int>(v);
    return i - (i > v);
}
int ceilToInt(double v) {
    const int i = static_cast<int>(v);
    return i + (i < v);
}

/// The part of a pixel on the inner side of an edge `s` from its centre, for an edge with unit
/// normal n: a ramp with quadratic ends across the pixel's extent along n.
double pixelArea(double s, double a, double b) {
    // a >= b are the normal's components; the square's extent along it is +-(a + b) / 2.
    const double outer = (a + b) / 2, inner = (a - b) / 2;
    if (s <= -outer)
        return 0;
    if (s >= outer)
        return 1;
    if (b < Flat)
        return s + 0.5;
    if (s < -inner)
        return (s + outer) * (s + outer) / (2 * a * b);
    if (s > inner)
        return 1 - (outer - s) * (outer - s) / (2 * a * b);
    return 0.5 + s / a;
}

void widen(double from, double to, double &lo, double &hi) {
    lo = std::min(lo, std::min(from, to));
    hi = std::max(hi, std::max(from, to));
}

} // namespace

double DiagramLineRaster::stripCoverage(double halfWidth, double distance, const QPointF &normal) {
    const double nx = std::abs(normal.x()), ny = std::abs(normal.y());
    const double a = std::max(nx, ny), b = std::min(nx, ny);
    return pixelArea(halfWidth - distance, a, b) - pixelArea(-halfWidth - distance, a, b);
}

/// A segment in clip pixels, with what finding its row spans needs at hand.
struct DiagramLineRaster::Segment {
    double ax, ay, bx, by, dx, dy, length2;
    double length = 0;
    bool point = false;
    // Along the segment, at row offset ey from a: x0 = ax - ey * alongSlope and x0 + alongWidth;
    // across it, centre ax + ey * acrossSlope and half width reach * acrossScale.
    bool steep = false, level = false;
    double uy = 0, alongSlope = 0, alongWidth = 0, acrossSlope = 0, acrossScale = 0;

    Segment(double ax_, double ay_, double bx_, double by_)
        : ax(ax_), ay(ay_), bx(bx_), by(by_), dx(bx_ - ax_), dy(by_ - ay_),
          length2(dx * dx + dy * dy) {
        length = std::sqrt(length2);
        point = length < Flat;
        if (point)
            return;
        const double ux = dx / length;
        uy = dy / length;
        steep = std::abs(ux) <= Flat;
        level = std::abs(uy) <= Flat;
        if (!steep) {
            alongSlope = uy / ux;
            alongWidth = length / ux;
        }
        if (!level) {
            acrossSlope = ux / uy;
            acrossScale = 1 / std::abs(uy);
        }
    }

    /// The x range of the row through `yc` within `reach` of the segment: the union of the
    /// band along it and the circles at its ends, one interval because the shape is convex.
    bool span(double yc, double reach, double &lo, double &hi) const {
        lo = Infinite;
        hi = -Infinite;
        circle(ax, yc - ay, reach, lo, hi);
        if (point) // a disc
            return lo <= hi;
        circle(bx, yc - by, reach, lo, hi);
        const double ey = yc - ay;
        double bandLo = -Infinite, bandHi = Infinite;
        if (!steep) {
            const double x0 = ax - ey * alongSlope;
            bandLo = std::min(x0, x0 + alongWidth);
            bandHi = std::max(x0, x0 + alongWidth);
        } else if (ey * uy < 0 || ey * uy > length) {
            return lo <= hi;
        }
        if (!level) {
            const double centre = ax + ey * acrossSlope, half = reach * acrossScale;
            bandLo = std::max(bandLo, centre - half);
            bandHi = std::min(bandHi, centre + half);
        } else if (std::abs(ey) > reach) {
            return lo <= hi;
        }
        if (bandLo <= bandHi)
            widen(bandLo, bandHi, lo, hi);
        return lo <= hi;
    }

    /// The offset of (x, y) from the nearest point of the segment.
    QPointF offset(double x, double y) const {
        const double ex = x - ax, ey = y - ay;
        const double t = length2 > 0 ? std::clamp((ex * dx + ey * dy) / length2, 0.0, 1.0) : 0;
        return {ex - t * dx, ey - t * dy};
    }

    /// The unit normal of the segment, for a point on it.
    QPointF normal() const { return point ? QPointF(0, 1) : QPointF(-dy / length, dx / length); }

private:
    static void circle(double cx, double dy, double reach, double &lo, double &hi) {
        const double h2 = reach * reach - dy * dy;
        if (h2 < 0)
            return;
        const double h = std::sqrt(h2);
        widen(cx - h, cx + h, lo, hi);
    }
};

DiagramLineRaster::DiagramLineRaster(const QRect &clip, double width)
    : m_clip(clip), m_halfWidth(width / 2), m_reach(m_halfWidth + HalfDiagonal),
      m_width(std::max(0, clip.width())), m_height(std::max(0, clip.height())) {
    m_fullReach = std::max(0.0, m_halfWidth - HalfDiagonal);
    m_tiled = m_fullReach >= TiledFullReach;
    m_innerFirst = m_fullReach >= InnerSpanReach && !m_tiled;
    m_tilesWide = (m_width + Tile - 1) / Tile;
}

DiagramLineRaster::~DiagramLineRaster() = default;

bool DiagramLineRaster::suits(const QPainter &painter) {
    return wholePixelScale(painter) == 1;
}

void DiagramLineRaster::addPolyline(const QPointF *points, int count) {
    const double ox = m_clip.x(), oy = m_clip.y();
    for (int i = 0; i + 1 < count; ++i) {
        const Ends e{points[i].x() - ox, points[i].y() - oy, points[i + 1].x() - ox,
                     points[i + 1].y() - oy};
        if (std::max(e.ay, e.by) + m_reach < 0 || std::max(e.ax, e.bx) + m_reach < 0 ||
            std::min(e.ay, e.by) - m_reach > m_height || std::min(e.ax, e.bx) - m_reach > m_width)
            continue;
        m_ends.push_back(e);
    }
}

int DiagramLineRaster::coverage(int x, int y) {
    rasterize();
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || m_coverage.empty())
        return 0;
    return m_coverage[static_cast<std::size_t>(y) * m_width + x];
}

bool DiagramLineRaster::coversFully(const QRectF &area) {
    constexpr qint64 LargeArea = 1 << 16; // pixels
    rasterize();
    if (m_coverage.empty())
        return false;
    // Far-away coordinates do not fit an int.
    const auto column = [&](double x) {
        return floorToInt(std::clamp(x - m_clip.x(), -1.0, double(m_width)));
    };
    const auto row = [&](double y) {
        return floorToInt(std::clamp(y - m_clip.y(), -1.0, double(m_height)));
    };
    const int first = std::max(0, column(area.left())),
              last = std::min(m_width - 1, column(area.right()));
    const int top = std::max(0, row(area.top())),
              bottom = std::min(m_height - 1, row(area.bottom()));
    if (first > last || top > bottom)
        return true;
    if (qint64(last - first + 1) * (bottom - top + 1) > LargeArea)
        return false;
    return fullRect(first, last, top, bottom);
}

/// Whether the pixels of columns first ... last in rows top ... bottom all have full coverage.
bool DiagramLineRaster::fullRect(int first, int last, int top, int bottom) const {
    for (int y = top; y <= bottom; ++y) {
        const quint8 *line = m_coverage.data() + static_cast<std::size_t>(y) * m_width;
        for (int x = first; x <= last; ++x)
            if (line[x] != 255)
                return false;
    }
    return true;
}

/// Rasterizes what was added in horizontal bands, side by side on several threads when there
/// is much of it: each band owns its rows of the maps, and a pixel's coverage does not depend
/// on the order in which segments reach it.
void DiagramLineRaster::rasterize() {
    if (m_ends.empty())
        return;
    m_coverage.assign(static_cast<std::size_t>(m_width) * m_height, 0);
    coverHidden();
    if (m_tiled)
        m_fullTiles.assign(static_cast<std::size_t>(m_tilesWide) * ((m_height + Tile - 1) / Tile),
                           0);
    const int count =
        std::clamp(static_cast<int>(m_ends.size() / SegmentsPerBand), 1, platform::fanOutThreads());
    const int rows = ((m_height + count - 1) / count + Tile - 1) / Tile * Tile;
    std::vector<Band> bands;
    for (int from = 0; from < m_height; from += rows)
        bands.push_back({from, std::min(m_height, from + rows) - 1, {}});
    for (std::size_t i = 0; i < m_ends.size(); ++i) {
        const Ends &e = m_ends[i];
        const double top = std::min(e.ay, e.by) - m_reach, bottom = std::max(e.ay, e.by) + m_reach;
        const int first = std::max(0, floorToInt(top) / rows);
        const int last = std::min(static_cast<int>(bands.size()) - 1, ceilToInt(bottom) / rows);
        for (int b = first; b <= last; ++b)
            bands[b].segments.push_back(static_cast<int>(i));
    }
    platform::fanOut(static_cast<int>(bands.size()),
                     [this, &bands](int b) { rasterize(bands[static_cast<std::size_t>(b)]); });
    for (const Band &band : bands) {
        m_left = std::min(m_left, band.left);
        m_right = std::max(m_right, band.right);
        m_top = std::min(m_top, band.top);
        m_bottom = std::max(m_bottom, band.bottom);
    }
    m_ends.clear();
}

void DiagramLineRaster::coverHidden() {
    if (!m_front)
        return;
    m_front->rasterize();
    if (m_front->m_coverage.size() != m_coverage.size())
        return; // the front raster has nothing to draw
    const quint8 *front = m_front->m_coverage.data();
    quint8 *own = m_coverage.data();
    for (std::size_t i = 0, n = m_coverage.size(); i < n; ++i)
        own[i] = front[i] == 255 ? 255 : 0;
}

void DiagramLineRaster::rasterize(Band &band) {
    std::vector<Segment> segments;
    segments.reserve(band.segments.size());
    for (int i : band.segments) {
        const Ends &e = m_ends[static_cast<std::size_t>(i)];
        if (!m_front || !hidden(band, e))
            segments.emplace_back(e.ax, e.ay, e.bx, e.by);
    }
    // What the thread touched is kept on its own stack: the bands lie side by side in memory,
    // and writing them row after row from several threads makes the cores fight over them.
    Band own{band.from, band.to, {}};
    // A wide line fills the tiles it covers first, so that segments inside them are skipped.
    if (m_tiled)
        for (const Segment &s : segments)
            fillTiles(own, s);
    // The full parts of every row come first: where segments overlap, as the discs of a dense
    // track do, the edges of one mostly fall into the full part of another and are passed over.
    if (m_innerFirst)
        for (const Segment &s : segments)
            fillInner(own, s);
    for (const Segment &s : segments)
        cover(own, s);
    band.left = own.left;
    band.top = own.top;
    band.right = own.right;
    band.bottom = own.bottom;
}

/// Whether the pixels of the band that the segment may reach all have full coverage already, so
/// that it cannot change them: a line under opaque discs is mostly hidden. Looks at the box
/// around the segment, which holds every pixel within its reach, unless it is large: the
/// segments of a deep zoom go faster through the tiles.
bool DiagramLineRaster::hidden(const Band &band, const Ends &e) const {
    constexpr int LargeBox = 1024; // pixels
    const int from = std::max(band.from, ceilToInt(std::min(e.ay, e.by) - m_reach - 0.5));
    const int to = std::min(band.to, floorToInt(std::max(e.ay, e.by) + m_reach - 0.5));
    const int first = std::max(0, ceilToInt(std::min(e.ax, e.bx) - m_reach - 0.5));
    const int last = std::min(m_width - 1, floorToInt(std::max(e.ax, e.bx) + m_reach - 0.5));
    if (qint64(to - from + 1) * (last - first + 1) > LargeBox)
        return false;
    return fullRect(first, last, from, to);
}

int DiagramLineRaster::firstRow(const Band &band, const Segment &s, double reach) const {
    return std::max(band.from, ceilToInt(std::min(s.ay, s.by) - reach - 0.5));
}

int DiagramLineRaster::lastRow(const Band &band, const Segment &s, double reach) const {
    return std::min(band.to, floorToInt(std::max(s.ay, s.by) + reach - 0.5));
}

/// Fills the tiles whose pixel centres all lie within the full reach of the segment. The
/// centres of a tile form a rectangle, inside the (convex) shape when its corners are.
void DiagramLineRaster::fillTiles(Band &band, const Segment &s) {
    const int rowFrom = firstRow(band, s, m_fullReach), rowTo = lastRow(band, s, m_fullReach);
    if (rowFrom > rowTo)
        return;
    for (int ty = rowFrom / Tile; ty <= rowTo / Tile; ++ty) {
        const int y0 = ty * Tile, y1 = std::min(m_height, y0 + Tile);
        double lo1, hi1, lo2, hi2;
        if (!s.span(y0 + 0.5, m_fullReach, lo1, hi1) || !s.span(y1 - 0.5, m_fullReach, lo2, hi2))
            continue;
        const double lo = std::max(lo1, lo2), hi = std::min(hi1, hi2);
        // Tiles with x0 + 0.5 >= lo and x1 - 0.5 <= hi.
        const int first = std::max(0, ceilToInt((lo - 0.5) / Tile));
        for (int tx = first; tx < m_tilesWide; ++tx) {
            const int x0 = tx * Tile, x1 = std::min(m_width, x0 + Tile);
            if (x1 - 0.5 > hi)
                break;
            quint8 &full = m_fullTiles[static_cast<std::size_t>(ty) * m_tilesWide + tx];
            if (full)
                continue;
            full = 1;
            band.touch(y0, x0, x1 - 1);
            band.touch(y1 - 1, x0, x1 - 1);
            for (int y = y0; y < y1; ++y)
                std::memset(m_coverage.data() + static_cast<std::size_t>(y) * m_width + x0, 255,
                            x1 - x0);
        }
    }
}

/// Whether every tile that pixels of the segment in tile row `ty` can lie in is full.
bool DiagramLineRaster::coveredTileRow(const Segment &s, int ty) const {
    if (!m_tiled)
        return false;
    // Pixel centres of the tile row lie within half a tile of its middle.
    double lo, hi;
    if (!s.span(ty * Tile + Tile / 2.0, m_reach + Tile / 2.0, lo, hi))
        return true;
    const int first = std::max(0, floorToInt((lo - 0.5) / Tile));
    const int last = std::min(m_tilesWide - 1, floorToInt((hi - 0.5) / Tile));
    const quint8 *tiles = m_fullTiles.data() + static_cast<std::size_t>(ty) * m_tilesWide;
    for (int tx = first; tx <= last; ++tx)
        if (!tiles[tx])
            return false;
    return true;
}

void DiagramLineRaster::cover(Band &band, const Segment &s) {
    const int from = firstRow(band, s, m_reach), to = lastRow(band, s, m_reach);
    for (int row = from; row <= to; ++row) {
        if ((row % Tile == 0 || row == from) && coveredTileRow(s, row / Tile)) {
            row = (row / Tile + 1) * Tile - 1;
            continue;
        }
        coverRow(band, s, row);
    }
}

/// The pixels of the row through `yc` whose centres lie within `reach` of the segment, if any.
Q_ALWAYS_INLINE bool DiagramLineRaster::rowSpan(const Segment &s, double yc, double reach,
                                                int &first, int &last) const {
    double lo, hi;
    if (s.point) { // a disc: what span() gives it, without the work for segments
        const double dy = yc - s.ay, h2 = reach * reach - dy * dy;
        if (h2 < 0)
            return false;
        const double h = std::sqrt(h2);
        lo = s.ax - h;
        hi = s.ax + h;
    } else if (!s.span(yc, reach, lo, hi)) {
        return false;
    }
    first = std::max(0, ceilToInt(lo - 0.5));
    last = std::min(m_width - 1, floorToInt(hi - 0.5));
    return first <= last;
}

/// Gives full coverage to the pixels of each row within the full reach of the segment.
void DiagramLineRaster::fillInner(const Band &band, const Segment &s) {
    const int from = firstRow(band, s, m_fullReach), to = lastRow(band, s, m_fullReach);
    for (int row = from; row <= to; ++row) {
        int first, last;
        if (!rowSpan(s, row + 0.5, m_fullReach, first, last))
            continue;
        std::memset(m_coverage.data() + static_cast<std::size_t>(row) * m_width + first, 255,
                    last - first + 1);
    }
}

void DiagramLineRaster::coverRow(Band &band, const Segment &s, int row) {
    const double yc = row + 0.5;
    // Pixels within the inner span are fully covered, the others are on the anti-aliased edge.
    int first, last;
    if (!rowSpan(s, yc, m_reach, first, last))
        return;
    quint8 *line = m_coverage.data() + static_cast<std::size_t>(row) * m_width;
    int innerFirst, innerLast;
    // Where the inner span was filled before, its pixels are passed over as fully covered ones.
    if (!m_innerFirst && m_fullReach >= InnerSpanReach &&
        rowSpan(s, yc, m_fullReach, innerFirst, innerLast)) {
        std::memset(line + innerFirst, 255, innerLast - innerFirst + 1);
        coverEdge(s, line, yc, first, innerFirst - 1);
        coverEdge(s, line, yc, innerLast + 1, last);
    } else {
        coverEdge(s, line, yc, first, last);
    }
    band.touch(row, first, last);
}

void DiagramLineRaster::coverEdge(const Segment &s, quint8 *line, double yc, int first,
                                  int last) const {
    const double reach2 = m_reach * m_reach;
    for (int x = first; x <= last; ++x) {
        if (line[x] == 255)
            continue;
        const QPointF off = s.offset(x + 0.5, yc);
        const double d2 = off.x() * off.x() + off.y() * off.y();
        if (d2 >= reach2)
            continue;
        const double d = std::sqrt(d2);
        const QPointF n = d > Flat ? off / d : s.normal();
        const int value = static_cast<int>(stripCoverage(m_halfWidth, d, n) * 255 + 0.5);
        if (value > line[x])
            line[x] = static_cast<quint8>(std::min(value, 255));
    }
}

void DiagramLineRaster::Band::touch(int row, int first, int last) {
    left = std::min(left, first);
    right = std::max(right, last);
    top = std::min(top, row);
    bottom = std::max(bottom, row);
}

void DiagramLineRaster::paint(QPainter &painter, const QColor &color) {
    rasterize();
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

} // namespace diagram
