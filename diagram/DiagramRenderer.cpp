#include "diagram/DiagramRenderer.h"

#include "diagram/DiagramLineRaster.h"
#include "diagram/DiagramModel.h"

#include <QPaintEngine>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace diagram {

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

/// pixelOf(t.map(p)) of `count` points, two at a time where the processor allows.
void pixelsOf(const QPoint *points, int count, const DiagramTransform &t, QPoint *pixels) {
    int i = 0;
#ifdef __SSE2__
    static_assert(sizeof(QPoint) == 2 * sizeof(int), "a point is its two coordinates");
    const __m128d scale = _mm_set1_pd(t.scale), offset = _mm_set_pd(t.dy, t.dx),
                  bias = _mm_set1_pd(PixelBias);
    const __m128i intBias = _mm_set1_epi32(static_cast<int>(PixelBias));
    for (; i < count; ++i) {
        const __m128d p =
            _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(points + i)));
        const __m128d v = _mm_add_pd(_mm_add_pd(_mm_mul_pd(p, scale), offset), bias);
        _mm_storel_epi64(reinterpret_cast<__m128i *>(pixels + i),
                         _mm_sub_epi32(_mm_cvttpd_epi32(v), intBias));
    }
#endif
    for (; i < count; ++i)
        pixels[i] = pixelOf(t.map(points[i].x(), points[i].y()));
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

    /// add() for points[first] ... points[last] in diagram units, mapped by `t`: their pixels
    /// first, in a loop without branches, and the device points of those kept only.
    void addMapped(const QPoint *points, int first, int last, const DiagramTransform &t) {
        constexpr int Batch = 256;
        QPoint pixels[Batch];
        for (; first <= last; first += Batch) {
            const int count = std::min(Batch, last - first + 1);
            const QPoint *p = points + first;
            pixelsOf(p, count, t, pixels);
            for (int i = 0; i < count; ++i) {
                if (pixels[i] == lastPixel) {
                    hasPending = true;
                    continue;
                }
                this->points.push_back(t.map(p[i].x(), p[i].y()));
                lastPixel = pixels[i];
                hasPending = false;
            }
            if (hasPending) // the last point was dropped
                pending = t.map(p[count - 1].x(), p[count - 1].y());
        }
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
            if (isDot(first, count))
                m_painter.drawPoint(first[0]); // a round dot of the pen's width
            else if (count > m_longLimit)
                drawInPieces(first, count);
            else
                m_painter.drawPolyline(first, count);
        }
    }

private:
    static bool same(const QPointF &p, const QPointF &q) {
        return p.x() == q.x() && p.y() == q.y();
    }

    // A run that never leaves its first vertex: a stroke of no length draws nothing, but a
    // track whose points are all in one place must still show where it is, as its round caps
    // would.
    static bool isDot(const QPointF *points, int count) {
        for (int i = 1; i < count; ++i)
            if (!same(points[i], points[0]))
                return false;
        return count > 0;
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

    void addMapped(const QPoint *points, int first, int last, const DiagramTransform &t) {
        m_filter.addMapped(points, first, last, t);
    }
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

DiagramRenderer::~DiagramRenderer() = default;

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
        const std::size_t end = std::min(order.size(), first + chunk);
        if (m_chunks && m_chunks->outside(static_cast<int>(c), m_t, m_clip))
            continue;
        if (m_chunks && m_chunks->alike(static_cast<int>(c), m_model)) {
            drawAlikeNodes(&order[first], &order[first] + (end - first),
                           m_chunks->inside(static_cast<int>(c), m_t, m_clip));
            continue;
        }
        for (std::size_t i = first; i < end; ++i) {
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

/// How far beyond its box a node may change pixels.
double DiagramRenderer::nodeReach(const DiagramRecord &r) const {
    return penPixels(r) / 2 + 1;
}

bool DiagramRenderer::reachesClip(const QRectF &d, double reach) const {
    return !(d.right() + reach < m_clip.left() || d.left() - reach > m_clip.x() + m_clip.width() ||
             d.bottom() + reach < m_clip.top() || d.top() - reach > m_clip.y() + m_clip.height());
}

void DiagramRenderer::useLookOf(const DiagramRecord &r, const QRectF &device) {
    if (!m_haveStyle || !hasCurrentLook(r))
        startStyle(NodeStyle::of(r, m_model.look(r)), device);
}

void DiagramRenderer::drawNode(const DiagramRecord &r) {
    const DiagramLook &look = m_model.look(r);
    if (!look.hasPen() && !look.hasBrush())
        return;
    const QRectF d = m_t.map(r.box);
    if (!reachesClip(d, nodeReach(r)))
        return;
    useLookOf(r, d);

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

/// Draws nodes that share one look as drawNode() draws them one by one, looking at the look
/// once: the nodes of a track are a million of these.
void DiagramRenderer::drawAlikeNodes(const OrderEntry *first, const OrderEntry *end, bool inside) {
    const double reach = nodeReach(m_model.record(first->id));
    for (; first != end; ++first) {
        const DiagramRecord &r = m_model.record(first->id);
        const QRectF d = m_t.map(r.box);
        if (inside || reachesClip(d, reach)) {
            useLookOf(r, d);
            break;
        }
    }
    switch (m_shape) {
    case Shape::Dot:
        return addAlike<Shape::Dot>(first, end, inside, reach);
    case Shape::Square:
        return addAlike<Shape::Square>(first, end, inside, reach);
    case Shape::Full:
        return addAlike<Shape::Full>(first, end, inside, reach);
    }
}

template <DiagramNodeRun::Shape S>
void DiagramRenderer::addAlike(const OrderEntry *first, const OrderEntry *end, bool inside,
                               double reach) {
    const int x0 = MaskMargin - m_clip.x(), y0 = MaskMargin - m_clip.y();
    for (; first != end; ++first) {
        const QRectF d = m_t.map(m_model.record(first->id).box);
        if (!inside && !reachesClip(d, reach))
            continue;
        const QPoint centre = pixelOf(d.center());
        if (m_mask.testAndSet(centre.x() + x0, centre.y() + y0))
            continue;
        if constexpr (S == Shape::Dot)
            m_nodes.addDot(centre);
        else if constexpr (S == Shape::Square)
            m_nodes.addSquare(d);
        else
            m_nodes.addFull(d);
    }
}

/// Whether a node looks like the ones drawn last, read straight from its record: the million
/// nodes of a track all do.
bool DiagramRenderer::hasCurrentLook(const DiagramRecord &r) const {
    return NodeStyle::of(r, m_model.look(r)) == m_style;
}

void DiagramRenderer::startStyle(const NodeStyle &style, const QRectF &device) {
    m_style = style;
    m_haveStyle = true;
    m_mask.reset();
    m_shape = m_nodes.startStyle(style, device);
}

void DiagramRenderer::flush() {
    m_nodes.draw(m_line.get(), m_lineColor,
                 [this](DiagramLineRaster *front) { finishLine(front); });
    m_line.reset();
    m_lineTrace.reset();
    m_restOfTrace = {};
}

void DiagramRenderer::drawLink(quint32 id, const DiagramRecord &r, const DiagramPolyline &line) {
    const DiagramLook &look = m_model.look(r);
    if (!look.hasPen() || line.isEmpty())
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
    auto trace = std::make_unique<ChunkTrace>();
    if (rasterable && kept != Choice::Stroke) {
        // As far as the choice needs: the rest waits until the nodes in front are known.
        const int next =
            kept == Choice::Raster ? 0 : traceLine(line, guard, *trace, 0, m_longLineLimit);
        if (kept == Choice::Raster || trace->vertices() > m_longLineLimit)
            return raster(id, std::move(trace), width, pen.color(), {&line, guard, next});
    }
    PolylineWriter writer(m_painter, guard, m_longLineLimit);
    strokeLine(line, guard, writer);
    // Wide lines of fewer vertices are slow to stroke as well.
    if (rasterable && kept == Choice::Decide &&
        writer.keptVertices() * width > WideLineFactor * static_cast<double>(m_longLineLimit))
        return raster(id, std::move(trace), width, pen.color(), {});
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

/// Traces the chunks from `from` on until the trace holds more than `enough` vertices; returns
/// the chunk to go on with. Chunks whose pixels a raster `front` covers fully are passed over:
/// none of their segments would show.
int DiagramRenderer::traceLine(const DiagramPolyline &line, const QRectF &guard, ChunkTrace &trace,
                               int from, int enough, DiagramLineRaster *front, double reach) const {
    const QPoint *p = line.points().data();
    const int chunks = line.chunkCount();
    for (int c = from; c < chunks; ++c) {
        if (!chunkReaches(line, c, guard) ||
            (front && front->coversFully(
                          m_t.map(line.chunkBox(c)).adjusted(-reach, -reach, reach, reach)))) {
            trace.breakRun();
            continue;
        }
        trace.startChunk(m_t.map(p[line.chunkFirst(c)].x(), p[line.chunkFirst(c)].y()));
        trace.addMapped(p, line.chunkFirst(c) + 1, line.chunkLast(c), m_t);
        trace.endChunk();
        if (trace.vertices() > enough)
            return c + 1;
    }
    return chunks;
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
        if (line.size() == 1)
            writer.segment(a, a); // the one point, as a dot
        for (int i = line.chunkFirst(c), last = line.chunkLast(c); i < last; ++i) {
            const QPointF next = m_t.map(p[i + 1].x(), p[i + 1].y());
            writer.segment(a, next);
            a = next;
        }
    }
}

void DiagramRenderer::raster(quint32 id, std::unique_ptr<ChunkTrace> trace, double width,
                             const QColor &color, const RestOfTrace &rest) {
    m_rasteredLinks.push_back(id);
    m_line = std::make_unique<DiagramLineRaster>(m_clip, width);
    m_lineTrace = std::move(trace);
    m_restOfTrace = rest;
    m_lineColor = color;
}

/// Traces what is left of the rastered line, now that the raster of the nodes in front of it,
/// if any, is known, and hands it to the line's raster.
void DiagramRenderer::finishLine(DiagramLineRaster *front) {
    if (!m_line)
        return;
    if (m_restOfTrace.line) {
        // A pixel more than the line reaches, against rounding.
        const double reach = m_line->reach() + 1;
        traceLine(*m_restOfTrace.line, m_restOfTrace.guard, *m_lineTrace, m_restOfTrace.next,
                  std::numeric_limits<int>::max(), front, reach);
    }
    m_lineTrace->feed(*m_line);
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

} // namespace diagram
