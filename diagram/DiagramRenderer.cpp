#include "diagram/DiagramRenderer.h"

#include "diagram/DiagramLineRaster.h"
#include "diagram/DiagramModel.h"

#include <QPaintEngine>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <optional>

namespace platform {

namespace {

constexpr int HandleSize = 5; // pixels
// The pixel mask reaches this far beyond the clip, so that a node partly inside is skipped or
// drawn alike whether the whole view or only an area around it is drawn.
constexpr int MaskMargin = 64;
constexpr int PieceVertices = 64; // vertices of one piece of a long line
// The stroker's work grows with vertices times width: a line of fewer vertices than the long
// line limit is rastered as well when this many pixels of width per allowed vertex make it slow.
constexpr double WideLineFactor = 16;

// Rounds down by truncating a shifted value: std::floor is a library call on baseline x86-64.
// Valid for the device coordinates drawn here, which lie near the clip rectangle.
constexpr double PixelBias = 1 << 22;
int floorToInt(double v) {
    return static_cast<int>(v + PixelBias) - static_cast<int>(PixelBias);
}
QPoint pixelOf(const QPointF &p) {
    return {floorToInt(p.x()), floorToInt(p.y())};
}

/// Liang-Barsky: cuts the segment a-b to the rectangle; false when nothing of it is inside.
bool clipSegment(QPointF &a, QPointF &b, const QRectF &r) {
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    const QPointF start = a;
    if (t1 < 1)
        b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
    if (t0 > 0)
        a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
    return true;
}

} // namespace

/// Vertices in device units, dropping each that stays in the pixel of the last one kept; the
/// last one dropped is held back until asked for.
struct PixelFilter {
    std::vector<QPointF> points;

    void push(const QPointF &p) {
        points.push_back(p);
        restartAt(p);
    }
    void restartAt(const QPointF &p) {
        lastPixel = pixelOf(p);
        hasPending = false;
    }
    void add(const QPointF &p) {
        const QPoint pixel = pixelOf(p);
        if (pixel == lastPixel) {
            pending = p;
            hasPending = true;
            return;
        }
        points.push_back(p);
        lastPixel = pixel;
        hasPending = false;
    }
    void keepPending() {
        if (hasPending)
            push(pending);
    }

private:
    QPoint lastPixel;
    QPointF pending;
    bool hasPending = false;
};

/// Collects a polyline in device units, cut to a guard rectangle (far-away coordinates
/// overflow the raster engine), dropping vertices that stay in the last kept one's pixel.
/// Runs longer than `longLimit` vertices are stroked in pieces.
class PolylineWriter {
public:
    PolylineWriter(QPainter &painter, const QRectF &guard, int longLimit)
        : m_painter(painter), m_guard(guard), m_x1(guard.left()), m_y1(guard.top()),
          m_x2(guard.right()), m_y2(guard.bottom()), m_longLimit(longLimit) {}

    /// Segments come in order; each starts where the one before ended.
    void segment(const QPointF &a, const QPointF &b) {
        const bool bInside = inside(b);
        if (m_open && bInside) { // the common case: the line goes on inside
            add(b);
            return;
        }
        QPointF ca = a, cb = b;
        if (!(bInside && inside(a)) && !clipSegment(ca, cb, m_guard)) {
            flush();
            return;
        }
        if (!m_open || !same(ca, a)) {
            flush();
            start(ca);
        }
        add(cb);
        if (!same(cb, b))
            flush();
    }

    /// Keeps the last vertex, dropped or not: chunks then draw the same whatever came before.
    void keepLast() { m_filter.keepPending(); }

    /// Ends the current run of the line.
    void flush() {
        if (!m_open)
            return;
        keepLast();
        m_runs.push_back({m_runStart, static_cast<int>(m_filter.points.size())});
        m_open = false;
    }

    int keptVertices() const { return static_cast<int>(m_filter.points.size()); }

    /// Strokes the runs collected.
    void draw() {
        flush();
        for (const Run &run : m_runs) {
            const QPointF *first = m_filter.points.data() + run.first;
            const int count = run.end - run.first;
            if (count > m_longLimit)
                drawInPieces(first, count);
            else if (count >= 2)
                m_painter.drawPolyline(first, count);
        }
    }

private:
    static bool same(const QPointF &p, const QPointF &q) {
        return p.x() == q.x() && p.y() == q.y();
    }

    // A wide anti-aliased stroke of many vertices overflows the rasteriser's cell pool, which
    // then goes over the whole outline again for every band it splits off: its cost grows
    // with the square of the line's length. Pieces that share their end vertices cover the
    // same pixels, round caps standing in for round joins; only anti-aliased edge pixels where
    // two pieces overlap come out a little more opaque.
    void drawInPieces(const QPointF *points, int count) {
        for (int first = 0; first < count - 1; first += PieceVertices - 1)
            m_painter.drawPolyline(points + first, std::min(PieceVertices, count - first));
    }

    bool inside(const QPointF &p) const {
        return p.x() >= m_x1 && p.x() <= m_x2 && p.y() >= m_y1 && p.y() <= m_y2;
    }

    void start(const QPointF &p) {
        m_runStart = static_cast<int>(m_filter.points.size());
        m_filter.push(p);
        m_open = true;
    }

    void add(const QPointF &p) { m_filter.add(p); }

    QPainter &m_painter;
    QRectF m_guard;
    double m_x1, m_y1, m_x2, m_y2;
    int m_longLimit;
    struct Run {
        int first, end;
    };
    PixelFilter m_filter;
    std::vector<Run> m_runs;
    int m_runStart = 0;
    bool m_open = false;
};

/// The vertices of a line for the raster, chunk by chunk and uncut, dropping those that stay in
/// the last kept one's pixel but keeping each chunk's ends: a chunk then gives the same vertices
/// whichever part of the view is drawn, and so does every pixel.
class ChunkTrace {
public:
    void startChunk(const QPointF &first) {
        if (!m_open) {
            m_runStart = static_cast<int>(m_filter.points.size());
            m_filter.push(first);
            m_open = true;
        } else {
            m_filter.restartAt(first);
        }
    }

    void add(const QPointF &p) { m_filter.add(p); }
    void endChunk() { m_filter.keepPending(); }

    /// The next chunk does not follow on.
    void breakRun() {
        if (m_open)
            m_runs.push_back({m_runStart, static_cast<int>(m_filter.points.size())});
        m_open = false;
    }

    int vertices() const { return static_cast<int>(m_filter.points.size()); }

    void feed(DiagramLineRaster &raster) {
        breakRun();
        for (const auto &[first, end] : m_runs)
            raster.addPolyline(m_filter.points.data() + first, end - first);
    }

private:
    PixelFilter m_filter;
    std::vector<std::pair<int, int>> m_runs;
    int m_runStart = 0;
    bool m_open = false;
};

DiagramRenderer::DiagramRenderer(const DiagramModel &model, const DiagramTransform &transform,
                                 QPainter &painter, const QRect &clip, DiagramPixelMask &mask)
    : m_model(model), m_t(transform), m_painter(painter), m_clip(clip), m_mask(mask),
      m_nodes(painter, clip, transform.scale) {
    m_mask.resize(clip.width() + 2 * MaskMargin, clip.height() + 2 * MaskMargin);
}

void DiagramRenderer::draw() {
    // Discs go to the raster in diagrams of many objects, whatever part of the view is drawn.
    m_nodes.setRasterDiscs(static_cast<double>(m_model.order().size()) > m_longLineLimit);
    m_painter.save();
    m_painter.setClipRect(m_clip, Qt::IntersectClip);
    const auto &order = m_model.order();
    const std::size_t chunk = m_chunks ? DiagramOrderChunks::Entries : order.size();
    if (m_chunks)
        m_chunks->update(m_model);
    for (std::size_t first = 0, c = 0; first < order.size(); first += chunk, ++c) {
        if (m_chunks && m_chunks->outside(static_cast<int>(c), m_t, m_clip))
            continue;
        for (std::size_t i = first, end = std::min(order.size(), first + chunk); i < end; ++i) {
            const DiagramModel::OrderEntry &e = order[i];
            if (!m_model.isCurrent(e))
                continue;
            const DiagramRecord &r = m_model.record(e.id);
            if (!r.visible())
                continue;
            if (r.isLink()) {
                flush();
                m_haveStyle = false;
                drawLink(e.id, r, m_model.polyline(e.id));
            } else {
                drawNode(r);
            }
        }
    }
    flush();
    drawHandles();
    m_painter.restore();
}

double DiagramRenderer::penPixels(const DiagramRecord &r) const {
    const DiagramLook &look = m_model.look(r);
    return look.hasPen() ? std::max(1.0, look.penWidth * m_t.scale) : 0.0;
}

void DiagramRenderer::drawNode(const DiagramRecord &r) {
    const DiagramLook &look = m_model.look(r);
    if (!look.hasPen() && !look.hasBrush())
        return;
    const QRectF d = m_t.map(r.box);
    const double m = penPixels(r) / 2 + 1;
    if (d.right() + m < m_clip.left() || d.left() - m > m_clip.x() + m_clip.width() ||
        d.bottom() + m < m_clip.top() || d.top() - m > m_clip.y() + m_clip.height())
        return;
    if (!m_haveStyle || !hasCurrentLook(r))
        startStyle(NodeStyle{r.kind, look.hasPen() ? look.penColor : 0,
                             look.hasBrush() ? look.brushColor : 0, look.penWidth, look.penStyle,
                             look.brushStyle, r.box.w, r.box.h},
                   d);

    const QPoint centre = pixelOf(d.center());
    if (m_mask.testAndSet(centre.x() - m_clip.x() + MaskMargin,
                          centre.y() - m_clip.y() + MaskMargin))
        return; // the same node was drawn on this pixel already
    switch (m_shape) {
    case Shape::Dot:
        m_nodes.addDot(centre);
        break;
    case Shape::Square:
        m_nodes.addSquare(d);
        break;
    case Shape::Full:
        m_nodes.addFull(d);
        break;
    }
}

/// Whether a node looks like the ones drawn last, read straight from its record: the million
/// nodes of a track all do.
bool DiagramRenderer::hasCurrentLook(const DiagramRecord &r) const {
    const DiagramLook &look = m_model.look(r);
    return r.box.w == m_style.w && r.box.h == m_style.h && look.brushStyle == m_style.brushStyle &&
           look.penStyle == m_style.penStyle && r.kind == m_style.kind &&
           (look.hasBrush() ? look.brushColor : 0) == m_style.brush &&
           (look.hasPen() ? look.penColor : 0) == m_style.pen && look.penWidth == m_style.penWidth;
}

void DiagramRenderer::startStyle(const NodeStyle &style, const QRectF &device) {
    m_style = style;
    m_haveStyle = true;
    m_mask.reset();
    m_shape = m_nodes.startStyle(style, device);
}

void DiagramRenderer::flush() {
    m_nodes.draw(m_line.get(), m_lineColor);
    m_line.reset();
}

void DiagramRenderer::drawLink(quint32 id, const DiagramRecord &r, const DiagramPolyline &line) {
    const DiagramLook &look = m_model.look(r);
    if (!look.hasPen() || line.size() < 2)
        return;
    const double width = penPixels(r);
    QPen pen(QColor::fromRgba(look.penColor), width, static_cast<Qt::PenStyle>(look.penStyle),
             Qt::RoundCap, Qt::RoundJoin);
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.setRenderHint(QPainter::Antialiasing, true);

    const double margin = width / 2 + 2;
    const QRectF guard = QRectF(m_clip).adjusted(-margin, -margin, margin, margin);
    // The raster stands in for the stroke of long solid lines on screen and in pictures. Lines
    // of one pixel are drawn fast by the raster engine already, with its own lighter look.
    const bool rasterable =
        look.penStyle == Qt::SolidLine && width > 1 && DiagramLineRaster::suits(m_painter);
    const Choice kept = keptChoice(id);
    ChunkTrace trace;
    if (rasterable && kept != Choice::Stroke) {
        traceLine(line, guard, trace);
        if (kept == Choice::Raster || trace.vertices() > m_longLineLimit)
            return raster(id, trace, width, pen.color());
    }
    PolylineWriter writer(m_painter, guard, m_longLineLimit);
    strokeLine(line, guard, writer);
    // Wide lines of fewer vertices are slow to stroke as well.
    if (rasterable && kept == Choice::Decide &&
        writer.keptVertices() * width > WideLineFactor * static_cast<double>(m_longLineLimit))
        return raster(id, trace, width, pen.color());
    writer.draw();
}

/// What a part of the view does with a link: what the whole view did before.
DiagramRenderer::Choice DiagramRenderer::keptChoice(quint32 id) const {
    if (!m_keptRasteredLinks)
        return Choice::Decide;
    return std::find(m_keptRasteredLinks->begin(), m_keptRasteredLinks->end(), id) !=
                   m_keptRasteredLinks->end()
               ? Choice::Raster
               : Choice::Stroke;
}

bool DiagramRenderer::chunkReaches(const DiagramPolyline &line, int chunk,
                                   const QRectF &guard) const {
    const QPointF g1 = m_t.unmap(guard.topLeft()), g2 = m_t.unmap(guard.bottomRight());
    const DiagramBox &b = line.chunkBox(chunk);
    return !(b.right() < g1.x() || b.x > g2.x() || b.bottom() < g1.y() || b.y > g2.y());
}

void DiagramRenderer::traceLine(const DiagramPolyline &line, const QRectF &guard,
                                ChunkTrace &trace) const {
    const QPoint *p = line.points().data();
    for (int c = 0, chunks = line.chunkCount(); c < chunks; ++c) {
        if (!chunkReaches(line, c, guard)) {
            trace.breakRun();
            continue;
        }
        trace.startChunk(m_t.map(p[line.chunkFirst(c)].x(), p[line.chunkFirst(c)].y()));
        for (int i = line.chunkFirst(c) + 1, last = line.chunkLast(c); i <= last; ++i)
            trace.add(m_t.map(p[i].x(), p[i].y()));
        trace.endChunk();
    }
}

void DiagramRenderer::strokeLine(const DiagramPolyline &line, const QRectF &guard,
                                 PolylineWriter &writer) const {
    const QPoint *p = line.points().data();
    for (int c = 0, chunks = line.chunkCount(); c < chunks; ++c) {
        if (!chunkReaches(line, c, guard)) {
            writer.flush();
            continue;
        }
        writer.keepLast();
        QPointF a = m_t.map(p[line.chunkFirst(c)].x(), p[line.chunkFirst(c)].y());
        for (int i = line.chunkFirst(c), last = line.chunkLast(c); i < last; ++i) {
            const QPointF next = m_t.map(p[i + 1].x(), p[i + 1].y());
            writer.segment(a, next);
            a = next;
        }
    }
}

void DiagramRenderer::raster(quint32 id, ChunkTrace &trace, double width, const QColor &color) {
    m_rasteredLinks.push_back(id);
    m_line = std::make_unique<DiagramLineRaster>(m_clip, width);
    trace.feed(*m_line);
    m_lineColor = color;
}

void DiagramRenderer::drawHandles() {
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    for (quint32 id : m_model.selection()) {
        const DiagramRecord &r = m_model.record(id);
        if (r.isLink() || !r.visible())
            continue;
        const QRectF d = m_t.map(r.box);
        const double xs[3] = {d.left(), d.center().x(), d.right()};
        const double ys[3] = {d.top(), d.center().y(), d.bottom()};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (i != 1 || j != 1)
                    m_painter.fillRect(QRectF(xs[i] - HandleSize / 2.0, ys[j] - HandleSize / 2.0,
                                              HandleSize, HandleSize),
                                       Qt::black);
    }
}

void DiagramRenderer::drawGrid(QPainter &painter, const DiagramTransform &t, const QRect &clip,
                               const QColor &background) {
    double step = 8;
    while (step * t.scale < 8)
        step *= 2;
    const QColor contrast = background.lightness() > 128 ? Qt::black : Qt::white;
    const QColor line = QColor::fromRgbF(background.redF() * 0.85f + contrast.redF() * 0.15f,
                                         background.greenF() * 0.85f + contrast.greenF() * 0.15f,
                                         background.blueF() * 0.85f + contrast.blueF() * 0.15f);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(line, 0));
    const QPointF d1 = t.unmap(clip.topLeft()),
                  d2 = t.unmap(QPointF(clip.x() + clip.width(), clip.y() + clip.height()));
    for (double x = std::floor(d1.x() / step) * step; x <= d2.x(); x += step) {
        const double sx = std::round(x * t.scale + t.dx);
        painter.drawLine(QPointF(sx, clip.top()), QPointF(sx, clip.y() + clip.height()));
    }
    for (double y = std::floor(d1.y() / step) * step; y <= d2.y(); y += step) {
        const double sy = std::round(y * t.scale + t.dy);
        painter.drawLine(QPointF(clip.left(), sy), QPointF(clip.x() + clip.width(), sy));
    }
    painter.restore();
}

} // namespace platform
