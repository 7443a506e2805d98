#include "diagram/DiagramOpaqueMask.h"

#include <QtAlgorithms>

#include <algorithm>
#include <cmath>

namespace diagram {

namespace {

// Rounds down by truncating a shifted value (std::floor is a library call on baseline x86-64);
// valid for the values used here, which are clamped to a little around the clip first.
constexpr double FloorBias = 1 << 20;
int floorToInt(double v) {
    return static_cast<int>(v + FloorBias) - static_cast<int>(FloorBias);
}
int ceilToInt(double v) {
    return -floorToInt(-v);
}

constexpr quint64 AllBits = ~quint64(0);

/// Calls f with what is left of `outer` once the pixels of `hole` are taken out.
template <class Span, class F> void withoutHole(Span outer, Span hole, F f) {
    if (hole.x0 >= hole.x1) {
        f(outer);
        return;
    }
    f(Span{outer.x0, std::min(outer.x1, hole.x0)});
    f(Span{std::max(outer.x0, hole.x1), outer.x1});
}

} // namespace

void DiagramOpaqueMask::reset(const QRect &clip) {
    m_x = clip.x();
    m_y = clip.y();
    m_width = std::max(0, clip.width());
    m_height = std::max(0, clip.height());
    m_words = (m_width + 63) / 64;
    m_fullRows = 0;
    m_bits.assign(static_cast<std::size_t>(m_words) * m_height, 0);
    m_rowCount.assign(m_height, 0);
}

bool DiagramOpaqueMask::isSet(int x, int y) const {
    x -= m_x;
    y -= m_y;
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return false;
    return m_bits[static_cast<std::size_t>(y) * m_words + (x >> 6)] >> (x & 63) & 1;
}

// --- rows and spans -------------------------------------------------------------------------

void DiagramOpaqueMask::rowRange(double top, double bottom, bool touching, int &y0, int &y1) const {
    top = std::clamp(top - m_y, -2.0, m_height + 2.0);
    bottom = std::clamp(bottom - m_y, -2.0, m_height + 2.0);
    if (touching) {
        y0 = floorToInt(top);
        y1 = floorToInt(bottom) + 1;
    } else {
        y0 = ceilToInt(top);
        y1 = floorToInt(bottom);
    }
    y0 = std::max(y0, 0);
    y1 = std::min(y1, m_height);
}

Q_ALWAYS_INLINE DiagramOpaqueMask::Span DiagramOpaqueMask::clampSpan(double left, double right,
                                                                     bool touching) const {
    left = std::clamp(left - m_x, -2.0, m_width + 2.0);
    right = std::clamp(right - m_x, -2.0, m_width + 2.0);
    Span s = touching ? Span{floorToInt(left), floorToInt(right) + 1}
                      : Span{ceilToInt(left), floorToInt(right)};
    s.x0 = std::max(s.x0, 0);
    s.x1 = std::min(s.x1, m_width);
    return s;
}

/// The pixels of clip row y wholly inside the ellipse, or touching it.
Q_ALWAYS_INLINE DiagramOpaqueMask::Span DiagramOpaqueMask::ellipseSpan(int y, const Ellipse &e,
                                                                       bool touching) const {
    const double top = y + m_y, bottom = top + 1, cy = e.c.y();
    double dy;
    if (touching)
        dy = cy < top ? top - cy : (cy > bottom ? cy - bottom : 0.0);
    else
        dy = std::max(std::abs(top - cy), std::abs(bottom - cy));
    if (e.a <= 0 || e.b <= 0 || dy > e.b || (!touching && dy == e.b))
        return {0, 0};
    const double hx = e.ratio * std::sqrt(std::max(0.0, e.b * e.b - dy * dy));
    return clampSpan(e.c.x() - hx, e.c.x() + hx, touching);
}

// --- testing ---------------------------------------------------------------------------------

Q_ALWAYS_INLINE bool DiagramOpaqueMask::rowCovered(int y, Span s) const {
    if (s.x0 >= s.x1 || m_rowCount[y] == m_width)
        return true;
    const quint64 *row = m_bits.data() + static_cast<std::size_t>(y) * m_words;
    const int w0 = s.x0 >> 6, w1 = (s.x1 - 1) >> 6;
    const quint64 first = AllBits << (s.x0 & 63);
    const quint64 last = AllBits >> (63 - ((s.x1 - 1) & 63));
    if (w0 == w1)
        return (row[w0] & first & last) == (first & last);
    if ((row[w0] & first) != first || (row[w1] & last) != last)
        return false;
    for (int w = w0 + 1; w < w1; ++w)
        if (row[w] != AllBits)
            return false;
    return true;
}

/// Tests the first and last row, then the middle one, then the middles of the halves and so
/// on: a shape that shows somewhere usually shows at an edge or across its middle, and is
/// found out after a few rows.
template <class RowTest> bool DiagramOpaqueMask::covers(int y0, int y1, RowTest covered) const {
    if (y0 >= y1 || full())
        return true;
    const int n = y1 - y0;
    if (!covered(y0) || !covered(y1 - 1))
        return false;
    int step = 1;
    while (step * 2 < n)
        step *= 2;
    for (; step >= 1; step /= 2)
        for (int i = step; i < n - 1; i += 2 * step)
            if (!covered(y0 + i))
                return false;
    return true;
}

bool DiagramOpaqueMask::coversEllipse(const QPointF &c, double a, double b) const {
    int y0, y1;
    rowRange(c.y() - b, c.y() + b, true, y0, y1);
    if (a <= 0 || b <= 0 || b > TableReach) {
        const Ellipse e(c, a, b);
        return covers(y0, y1, [&](int y) { return rowCovered(y, ellipseSpan(y, e, true)); });
    }
    // Nodes of one look share their size: look the half widths of their rows up.
    if (a != m_tableA || b != m_tableB)
        fillTable(a, b);
    const int centreRow = floorToInt(c.y());
    const int bin = std::min(TableBins - 1, static_cast<int>((c.y() - centreRow) * TableBins));
    const int rows = 2 * m_tableReach + 1;
    const int first = bin * rows + m_tableReach - centreRow + m_y; // the entry of clip row 0
    return covers(y0, y1, [&](int y) {
        const double hx = m_table[static_cast<std::size_t>(first + y)];
        return hx < 0 || rowCovered(y, clampSpan(c.x() - hx, c.x() + hx, true));
    });
}

/// For each of TableBins heights of the centre within its pixel row and each row k around
/// it, the largest half width of the ellipse within that row: the widest the row can touch.
void DiagramOpaqueMask::fillTable(double a, double b) const {
    m_tableA = a;
    m_tableB = b;
    m_tableReach = ceilToInt(b) + 1;
    const int rows = 2 * m_tableReach + 1;
    m_table.resize(static_cast<std::size_t>(TableBins) * rows);
    for (int bin = 0; bin < TableBins; ++bin) {
        const double f0 = double(bin) / TableBins, f1 = double(bin + 1) / TableBins;
        for (int k = -m_tableReach; k <= m_tableReach; ++k) {
            // The nearest the row comes to the centre, for any centre height in the bin.
            const double dy = std::max(0.0, k >= 1 ? k - f1 : (k <= -1 ? f0 - k - 1 : 0.0));
            m_table[bin * rows + k + m_tableReach] =
                dy > b ? -1.0 : a / b * std::sqrt(std::max(0.0, b * b - dy * dy));
        }
    }
}

bool DiagramOpaqueMask::coversRect(const QRectF &r) const {
    int y0, y1;
    rowRange(r.top(), r.bottom(), true, y0, y1);
    const Span s = clampSpan(r.left(), r.right(), true);
    return covers(y0, y1, [&](int y) { return rowCovered(y, s); });
}

bool DiagramOpaqueMask::coversEllipseRing(const QPointF &c, double outerA, double outerB,
                                          double holeA, double holeB) const {
    int y0, y1;
    rowRange(c.y() - outerB, c.y() + outerB, true, y0, y1);
    const Ellipse outer(c, outerA, outerB), hole(c, holeA, holeB);
    return covers(y0, y1, [&](int y) {
        bool covered = true;
        withoutHole(ellipseSpan(y, outer, true), ellipseSpan(y, hole, false),
                    [&](Span s) { covered = covered && rowCovered(y, s); });
        return covered;
    });
}

/// The rows of a rectangle less a rectangular hole; the hole counts the other way from the
/// outer rectangle, touching when that is wholly inside and the other way round.
DiagramOpaqueMask::RectRing DiagramOpaqueMask::rectRing(const QRectF &outer, const QRectF &hole,
                                                        bool touching) const {
    RectRing r{0,
               0,
               0,
               0,
               clampSpan(outer.left(), outer.right(), touching),
               clampSpan(hole.left(), hole.right(), !touching)};
    rowRange(outer.top(), outer.bottom(), touching, r.y0, r.y1);
    if (hole.width() > 0 && hole.height() > 0)
        rowRange(hole.top(), hole.bottom(), !touching, r.h0, r.h1);
    return r;
}

bool DiagramOpaqueMask::coversRectRing(const QRectF &outer, const QRectF &hole) const {
    const RectRing r = rectRing(outer, hole, true);
    return covers(r.y0, r.y1, [&](int y) {
        bool covered = true;
        withoutHole(r.outer, r.holeOf(y),
                    [&](Span part) { covered = covered && rowCovered(y, part); });
        return covered;
    });
}

// --- adding ----------------------------------------------------------------------------------

void DiagramOpaqueMask::setRow(int y, Span s) {
    if (s.x0 >= s.x1 || m_rowCount[y] == m_width)
        return;
    quint64 *row = m_bits.data() + static_cast<std::size_t>(y) * m_words;
    const int w0 = s.x0 >> 6, w1 = (s.x1 - 1) >> 6;
    int added = 0;
    for (int w = w0; w <= w1; ++w) {
        quint64 bits = AllBits;
        if (w == w0)
            bits &= AllBits << (s.x0 & 63);
        if (w == w1)
            bits &= AllBits >> (63 - ((s.x1 - 1) & 63));
        const quint64 fresh = bits & ~row[w];
        if (fresh) {
            row[w] |= fresh;
            added += qPopulationCount(fresh);
        }
    }
    m_rowCount[y] += added;
    if (added && m_rowCount[y] == m_width)
        ++m_fullRows;
}

void DiagramOpaqueMask::addEllipse(const QPointF &c, double a, double b) {
    if (a <= 0 || b <= 0)
        return;
    int y0, y1;
    rowRange(c.y() - b, c.y() + b, false, y0, y1);
    const Ellipse e(c, a, b);
    for (int y = y0; y < y1; ++y)
        setRow(y, ellipseSpan(y, e, false));
}

void DiagramOpaqueMask::addRect(const QRectF &r) {
    int y0, y1;
    rowRange(r.top(), r.bottom(), false, y0, y1);
    const Span s = clampSpan(r.left(), r.right(), false);
    for (int y = y0; y < y1; ++y)
        setRow(y, s);
}

void DiagramOpaqueMask::addEllipseRing(const QPointF &c, double outerA, double outerB,
                                       double innerA, double innerB) {
    if (outerA <= 0 || outerB <= 0)
        return;
    int y0, y1;
    rowRange(c.y() - outerB, c.y() + outerB, false, y0, y1);
    const Ellipse outer(c, outerA, outerB), inner(c, innerA, innerB);
    for (int y = y0; y < y1; ++y) {
        const Span hole = innerA > 0 && innerB > 0 ? ellipseSpan(y, inner, true) : Span{0, 0};
        withoutHole(ellipseSpan(y, outer, false), hole, [&](Span s) { setRow(y, s); });
    }
}

void DiagramOpaqueMask::addRectRing(const QRectF &outer, const QRectF &inner) {
    const RectRing r = rectRing(outer, inner, false);
    for (int y = r.y0; y < r.y1; ++y)
        withoutHole(r.outer, r.holeOf(y), [&](Span part) { setRow(y, part); });
}

} // namespace diagram
