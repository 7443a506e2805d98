#pragma once

#include <QColor>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <climits>
#include <vector>

class QPainter;

namespace diagram {

/// Wide anti-aliased polylines with round joins and caps, drawn through a coverage map of the
/// clip rectangle and put onto the painter as one image. Each segment covers a pixel as a
/// straight strip through the segment's nearest point would, and a pixel keeps the largest
/// coverage; so the cost follows the pixels a line covers, not how many
/// vertices it has, and any part of a view draws as the whole view does. The edges come out
/// as a stroke of the raster engine draws them up to anti-aliasing.
class DiagramLineRaster {
public:
    /// `clip` in device pixels; `width` the pen width in pixels.
    DiagramLineRaster(const QRect &clip, double width);
    ~DiagramLineRaster();
    DiagramLineRaster(const DiagramLineRaster &) = delete;
    DiagramLineRaster &operator=(const DiagramLineRaster &) = delete;

    /// Whether the raster can stand in for a stroke on this painter: one that draws on raster
    /// pixels one to one.
    static bool suits(const QPainter &painter);

    /// A polyline in device units; fewer than two points draw nothing.
    void addPolyline(const QPointF *points, int count);
    /// Puts what was added onto the painter in `color`, over what it holds.
    void paint(QPainter &painter, const QColor &color);
    /// This raster is painted just before `front`, of the same clip, in an opaque colour: the
    /// pixels that `front` covers fully show its colour whatever this raster puts there, so
    /// they are taken as fully covered at once instead of being worked out. `front` must live
    /// until this raster is painted.
    void hideUnder(DiagramLineRaster &front) { m_front = &front; }

    /// The coverage of a pixel of the clip, 0 ... 255 (for tests).
    int coverage(int x, int y);
    /// Whether every pixel of the clip that `area` (device units) touches is fully covered;
    /// false for large areas, which it does not look at.
    bool coversFully(const QRectF &area);
    /// Pixel centres nearer than this to the line get some coverage.
    double reach() const { return m_reach; }

    /// The part of a pixel covered by a straight strip of half width `halfWidth` whose middle
    /// lies `distance` from the pixel's centre, in the direction of the unit vector `normal`.
    /// A pixel takes this for its nearest segment.
    static double stripCoverage(double halfWidth, double distance, const QPointF &normal);

private:
    struct Segment;
    struct Ends {
        double ax, ay, bx, by;
    };
    /// Rows from ... to (inclusive) rasterized by one thread, and what it touched.
    struct Band {
        int from, to;
        std::vector<int> segments;
        int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
        void touch(int row, int first, int last);
    };

    void rasterize();
    void rasterize(Band &band);
    int firstRow(const Band &band, const Segment &s, double reach) const;
    int lastRow(const Band &band, const Segment &s, double reach) const;
    bool fullRect(int first, int last, int top, int bottom) const;
    bool hidden(const Band &band, const Ends &e) const;
    void fillTiles(Band &band, const Segment &s);
    bool coveredTileRow(const Segment &s, int tileRow) const;
    void cover(Band &band, const Segment &s);
    void fillInner(const Band &band, const Segment &s);
    bool rowSpan(const Segment &s, double yc, double reach, int &first, int &last) const;
    void coverRow(Band &band, const Segment &s, int row);
    void coverEdge(const Segment &s, quint8 *line, double yc, int first, int last) const;

    void coverHidden();

    QRect m_clip;
    DiagramLineRaster *m_front = nullptr;
    double m_halfWidth;
    double m_reach;     // pixel centres nearer than this to the line get some coverage
    double m_fullReach; // and those at most this far full coverage
    int m_width, m_height;
    bool m_tiled; // wide lines skip tiles known to be fully covered
    // Lines less wide fill the full parts of all rows first, so that the edges of a segment
    // falling into the full part of another are passed over: the discs of a dense track.
    bool m_innerFirst;
    int m_tilesWide = 0;
    std::vector<Ends> m_ends; // added, not yet rasterized
    // Written by the bands' threads, each in its own rows.
    std::vector<quint8> m_coverage;
    std::vector<quint8> m_fullTiles;
    int m_left = INT_MAX, m_top = INT_MAX, m_right = -1, m_bottom = -1; // touched, inclusive
};

} // namespace diagram
