#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QtGlobal>

#include <vector>

namespace diagram {

/// One bit per device pixel of a clip rectangle, set where a shape drawn in front paints the
/// pixel fully opaque, so that nothing drawn there before shows. Shapes are added as the
/// pixels lying wholly inside them and tested as the pixels they touch; callers widen or
/// narrow the shapes by their own safety margins. Ellipses are given by centre and semi-axes,
/// all in device units.
class DiagramOpaqueMask {
public:
    void reset(const QRect &clip);
    /// Whether device pixel (x, y) is set; false outside the clip.
    bool isSet(int x, int y) const;
    /// True when every pixel of the clip is set.
    bool full() const { return m_fullRows == m_height; }

    /// True when every pixel of the clip that the shape touches is set.
    bool coversEllipse(const QPointF &centre, double a, double b) const;
    bool coversRect(const QRectF &r) const;
    /// The same for the pixels the `outer` shape touches, less those wholly inside `hole`.
    bool coversEllipseRing(const QPointF &centre, double outerA, double outerB, double holeA,
                           double holeB) const;
    bool coversRectRing(const QRectF &outer, const QRectF &hole) const;

    /// Sets the pixels lying wholly inside the shape.
    void addEllipse(const QPointF &centre, double a, double b);
    void addRect(const QRectF &r);
    /// Sets the pixels lying wholly inside the `outer` shape and touching nothing of `inner`.
    void addEllipseRing(const QPointF &centre, double outerA, double outerB, double innerA,
                        double innerB);
    void addRectRing(const QRectF &outer, const QRectF &inner);

private:
    struct Span {
        int x0, x1; // clip pixels [x0, x1)
    };
    struct Ellipse {
        Ellipse(const QPointF &centre, double a, double b)
            : c(centre), a(a), b(b), ratio(b > 0 ? a / b : 0) {}
        QPointF c;
        double a, b, ratio;
    };
    struct RectRing {
        int y0, y1, h0, h1; // the rows of the rectangle, of the hole
        Span outer, hole;
        Span holeOf(int y) const { return y >= h0 && y < h1 ? hole : Span{0, 0}; }
    };
    RectRing rectRing(const QRectF &outer, const QRectF &hole, bool touching) const;
    template <class RowTest> bool covers(int y0, int y1, RowTest covered) const;
    bool rowCovered(int y, Span s) const;
    void setRow(int y, Span s);
    void rowRange(double top, double bottom, bool touching, int &y0, int &y1) const;
    Span clampSpan(double left, double right, bool touching) const;
    Span ellipseSpan(int y, const Ellipse &e, bool touching) const;
    void fillTable(double a, double b) const;

    int m_x = 0, m_y = 0, m_width = 0, m_height = 0, m_words = 0;
    int m_fullRows = 0;
    std::vector<quint64> m_bits;
    std::vector<int> m_rowCount;

    // Half widths of the rows of the ellipse tested last (coversEllipse), by height of its
    // centre in sixteenths of a pixel and by row; for semi-axes up to TableReach pixels.
    static constexpr int TableBins = 16, TableReach = 256;
    mutable double m_tableA = -1, m_tableB = -1;
    mutable int m_tableReach = 0;
    mutable std::vector<double> m_table;
};

} // namespace diagram
