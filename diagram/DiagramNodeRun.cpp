/*
 * Gathers the nodes added between startStyle() calls into batches of one look, and draws them with
 * as few painter state changes as it can. startStyle() appends a Look that fixes how nodes of that
 * size are drawn. The add functions put each node's pixel or device rectangle into m_dots or
 * m_rects, either growing the current batch or opening a new one. draw() first marks hidden full
 * nodes by culling front to back against m_opaque, then paints the optional raster behind, then
 * paints every batch in order, and finally empties the batches while keeping the last look.
 */
#include "diagram/DiagramNodeRun.h"

#include "diagram/DiagramLineRaster.h"
#include "diagram/PainterPixels.h"

#include <QPen>

#include <algorithm>
#include <cmath>

namespace diagram {

namespace {

// Both sides must be under a limit: a 1 x 1 rectangle becomes a dot, a 3 x 1 one is not a dot but
// is a square, and a 5 x 2 one is drawn in full.
constexpr double DotLimit = 1.5;    // pixels: smaller nodes become one pixel
constexpr double SquareLimit = 4.0; // pixels: smaller nodes become filled squares

} // namespace

DiagramNodeRun::DiagramNodeRun(QPainter &painter, const QRect &clip, double scale)
    : m_painter(painter), m_clip(clip), m_scale(scale) {}

DiagramNodeRun::Shape DiagramNodeRun::startStyle(const DiagramNodeStyle &style,
                                                 const QRectF &device) {
    Shape shape = Shape::Full;
    if (device.width() < DotLimit && device.height() < DotLimit)
        shape = Shape::Dot;
    else if (device.width() < SquareLimit && device.height() < SquareLimit)
        shape = Shape::Square;
    // Pens narrower than a device pixel are widened to one: width 1 at scale 0.25 gives 0.25,
    // which is raised to 1. The cover is built with this widened width, so culling reckons with
    // the same pen that applyLook() sets.
    const double penPixels = std::max(1.0, style.penWidth * m_scale);
    const Look look{style, shape, penPixels,
                    DiagramNodeCover(style.kind, style.pen, Qt::PenStyle(style.penStyle), penPixels,
                                     style.brush, Qt::BrushStyle(style.brushStyle))};
    // add() treats the newest look as the current one, so every node added after this call belongs
    // to it.
    m_looks.push_back(look);
    return look.shape;
}

void DiagramNodeRun::add(Shape shape) {
    // Looks only grow within a run, so a batch holding the newest index was opened after the last
    // startStyle() and just counts one more node. Otherwise a new batch starts at the current end
    // of the vector its shape writes to; for example, three addFull() calls give one batch with
    // count 3.
    const int look = static_cast<int>(m_looks.size()) - 1;
    if (!m_batches.empty() && m_batches.back().look == look) {
        ++m_batches.back().count;
        return;
    }
    const int first = static_cast<int>(shape == Shape::Dot ? m_dots.size() : m_rects.size());
    m_batches.push_back({look, shape, first, 1});
}

void DiagramNodeRun::addDot(const QPoint &pixel) {
    add(Shape::Dot);
    m_dots.push_back(pixel);
}

void DiagramNodeRun::addSquare(const QRectF &device) {
    add(Shape::Square);
    m_rects.push_back(device);
}

void DiagramNodeRun::addFull(const QRectF &device) {
    add(Shape::Full);
    m_rects.push_back(device);
}

void DiagramNodeRun::applyLook(const Look &look) {
    const DiagramNodeStyle &style = look.style;
    const bool filled = style.brushStyle != Qt::NoBrush;
    // Dots and squares take a single colour without anti-aliasing: the brush colour when the node
    // is filled, else the pen colour.
    const QColor solid = QColor::fromRgba(filled ? style.brush : style.pen);
    switch (look.shape) {
    case Shape::Dot:
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.setPen(QPen(solid, 0));
        break;
    case Shape::Square:
        m_painter.setRenderHint(QPainter::Antialiasing, false);
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(solid);
        break;
    case Shape::Full:
        m_painter.setRenderHint(QPainter::Antialiasing, true);
        if (style.penStyle == Qt::NoPen)
            m_painter.setPen(Qt::NoPen);
        else
            m_painter.setPen(QPen(QColor::fromRgba(style.pen), look.penPixels,
                                  static_cast<Qt::PenStyle>(style.penStyle)));
        if (filled)
            m_painter.setBrush(QBrush(QColor::fromRgba(style.brush),
                                      static_cast<Qt::BrushStyle>(style.brushStyle)));
        else
            m_painter.setBrush(Qt::NoBrush);
        break;
    }
}

int DiagramNodeRun::draw(DiagramLineRaster *behind, const QColor &behindColor,
                         const std::function<void(DiagramLineRaster *front)> &finishBehind) {
    // Every rectangle gets a flag, squares included, so the batch indices into m_rects also index
    // m_hidden. left counts the full nodes that culling leaves out, and is 0 when culling is
    // skipped.
    m_hidden.assign(m_rects.size(), 0);
    const int left = m_culling && cullingWorks() && !rasterCheaperThanCulling() ? cull() : 0;
    std::unique_ptr<DiagramLineRaster> front;
    if (behind) {
        // The raster is built early only when the first batch, which is drawn right after behind,
        // goes to the raster; then behind can skip the pixels those discs cover.
        if (!m_batches.empty() && rasterDiscs(m_batches.front())) {
            front = discRaster(m_batches.front());
            behind->hideUnder(*front);
        }
        if (finishBehind)
            finishBehind(front.get());
        behind->paint(m_painter, behindColor);
    }
    // No look has the index -1, so the first batch always applies its look, and later batches of
    // the same look reuse the painter state.
    int applied = -1;
    for (const Batch &b : m_batches) {
        const Look &look = m_looks[b.look];
        if (b.look != applied) {
            applyLook(look);
            applied = b.look;
        }
        switch (b.shape) {
        case Shape::Dot:
            m_painter.drawPoints(m_dots.data() + b.first, b.count);
            break;
        case Shape::Square:
            m_painter.drawRects(m_rects.data() + b.first, b.count);
            break;
        case Shape::Full:
            // The prebuilt front raster belongs to the first batch. Moving it out leaves front
            // null, so any later raster batch builds its own.
            if (rasterDiscs(b)) {
                (front ? std::move(front) : discRaster(b))
                    ->paint(m_painter, QColor::fromRgba(look.style.brush));
                break;
            }
            for (int i = b.first, end = b.first + b.count; i < end; ++i) {
                if (m_hidden[i])
                    continue;
                if (look.style.kind == DiagramKind::RectangularNode)
                    m_painter.drawRect(m_rects[i]);
                else
                    m_painter.drawEllipse(m_rects[i]);
            }
            break;
        }
    }
    m_batches.clear();
    m_dots.clear();
    m_rects.clear();
    // The look of the nodes still to come stays.
    if (!m_looks.empty())
        m_looks.erase(m_looks.begin(), m_looks.end() - 1);
    return left;
}

// --- culling ---------------------------------------------------------------------------------

/// The mask is in device pixels: only a raster painter that maps them onto whole pixels of
/// its device, and paints plainly over what is there, paints what the mask foresees.
/// Discs that all go to the raster need no culling, as their union does not change for a disc
/// hidden under others; below this size the raster passes over them at less cost than culling.
bool DiagramNodeRun::rasterCheaperThanCulling() const {
    constexpr double CullingDiameter = 64; // pixels
    // Without raster discs every batch goes to the painter. A batch that is not rasterable, or
    // discs 64 pixels wide or more, also keep culling on.
    if (!m_rasterDiscs)
        return false;
    for (const Batch &b : m_batches)
        if (b.shape != Shape::Full || !rasterable(m_looks[b.look]) ||
            m_rects[b.first].width() >= CullingDiameter)
            return false;
    return true;
}

/// Filled circles of one opaque colour without an outline: their union looks as the discs
/// drawn one over another, up to anti-aliasing where edges overlap.
bool DiagramNodeRun::rasterable(const Look &look) const {
    const DiagramNodeStyle &style = look.style;
    // w == h compares the node's size in diagram units, so only circles pass. The painter must
    // also suit the line raster.
    return style.kind == DiagramKind::EllipticNode && style.w == style.h &&
           style.penStyle == Qt::NoPen && style.brushStyle == Qt::SolidPattern &&
           qAlpha(style.brush) == 255 && DiagramLineRaster::suits(m_painter);
}

bool DiagramNodeRun::rasterDiscs(const Batch &b) const {
    return b.shape == Shape::Full && m_rasterDiscs && rasterable(m_looks[b.look]);
}

std::unique_ptr<DiagramLineRaster> DiagramNodeRun::discRaster(const Batch &b) const {
    // The raster's width is the width of the batch's first rectangle. Each disc that is not hidden
    // goes in as a polyline of two equal points at its centre.
    auto raster = std::make_unique<DiagramLineRaster>(m_clip, m_rects[b.first].width());
    for (int i = b.first, end = b.first + b.count; i < end; ++i) {
        if (m_hidden[i])
            continue;
        const QPointF centre[2] = {m_rects[i].center(), m_rects[i].center()};
        raster->addPolyline(centre, 2);
    }
    return raster;
}

bool DiagramNodeRun::cullingWorks() const {
    // Culling runs only when wholePixelScale() of the painter is at least 1.
    return wholePixelScale(m_painter) >= 1;
}

int DiagramNodeRun::cull() {
    // Batches and nodes are walked from last to first, since later nodes are drawn in front. Each
    // node is tested before its own opaque pixels are added, so only nodes in front of it can hide
    // it. Dots and squares add nothing to the mask and are never hidden. Once every mask pixel is
    // set, each remaining full node is hidden without a test.
    m_opaque.reset(m_clip);
    int left = 0;
    for (auto b = m_batches.rbegin(); b != m_batches.rend(); ++b) {
        if (b->shape != Shape::Full)
            continue;
        const Look &look = m_looks[b->look];
        for (int i = b->first + b->count - 1; i >= b->first; --i) {
            if (m_opaque.full() || look.cover.hiddenBy(m_opaque, m_rects[i])) {
                m_hidden[i] = 1;
                ++left;
            } else {
                look.cover.paintOver(m_opaque, m_rects[i]);
            }
        }
    }
    return left;
}

} // namespace diagram
