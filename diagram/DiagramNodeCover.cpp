#include "diagram/DiagramNodeCover.h"

#include <algorithm>

namespace diagram {

namespace {

// How far the raster engine's anti-aliased outline of a shape may stray from the true one,
// in pixels: curves are flattened to within a quarter pixel, coordinates kept in 1/64 px and
// strokes offset approximately. A pixel this far inside a solid opaque shape gets full
// coverage, and one this far outside gets none.
constexpr double Slack = 1.0;
// Four cubic curves stand for an ellipse; they lie outside it by up to 0.03 % of its size.
constexpr double CurveBulge = 0.001;

} // namespace

DiagramNodeCover::DiagramNodeCover(DiagramKind kind, QRgb pen, Qt::PenStyle penStyle,
                                   double penPixels, QRgb brush, Qt::BrushStyle brushStyle)
    : m_rectangle(kind == DiagramKind::RectangularNode), m_hollow(brushStyle == Qt::NoBrush),
      m_opaqueBrush(brushStyle == Qt::SolidPattern && qAlpha(brush) == 255),
      m_opaquePen(penStyle == Qt::SolidLine && qAlpha(pen) == 255),
      m_half(penStyle == Qt::NoPen ? 0.0 : penPixels / 2) {}

bool DiagramNodeCover::hiddenBy(const DiagramOpaqueMask &mask, const QRectF &d) const {
    const double a = d.width() / 2, b = d.height() / 2, small = std::min(a, b);
    // Without a brush the inside, further than the stroke and the slack from the outline,
    // stays as it is.
    const double reach = m_half + Slack;
    if (m_rectangle || small < Slack) {
        const QRectF outer = d.adjusted(-reach, -reach, reach, reach);
        return m_hollow ? mask.coversRectRing(outer, d.adjusted(reach, reach, -reach, -reach))
                        : mask.coversRect(outer);
    }
    // The stroke lies within `m_half` of the outline, inside the ellipse grown by that much
    // in proportion to its smaller semi-axis; the hole is the ellipse shrunk likewise.
    const double grow = 1 + CurveBulge + reach / small, shrink = 1 - reach / small;
    if (m_hollow && shrink > 0)
        return mask.coversEllipseRing(d.center(), a * grow, b * grow, a * shrink, b * shrink);
    return mask.coversEllipse(d.center(), a * grow, b * grow);
}

void DiagramNodeCover::paintOver(DiagramOpaqueMask &mask, const QRectF &d) const {
    const bool pen = m_opaquePen && m_half > Slack;
    const double r = m_half - Slack; // how far the opaque part of the stroke reaches
    if (m_rectangle) {
        if (m_opaqueBrush)
            mask.addRect(d.adjusted(Slack, Slack, -Slack, -Slack));
        if (pen) { // bevel joins leave the outer corners out
            const QRectF hole = d.adjusted(r, r, -r, -r);
            mask.addRectRing(d.adjusted(-r, Slack, r, -Slack), hole);
            mask.addRectRing(d.adjusted(Slack, -r, -Slack, r), hole);
        }
        return;
    }
    const double a = d.width() / 2, b = d.height() / 2, small = std::min(a, b);
    if (small <= Slack)
        return;
    if (m_opaqueBrush) {
        const double shrink = 1 - Slack / small;
        mask.addEllipse(d.center(), a * shrink, b * shrink);
    }
    // Points between the ellipses with semi-axes grown and shrunk by r lie within r of the
    // outline, as long as the outline bends no tighter than the stroke reaches.
    if (pen && m_half <= small * small / std::max(a, b))
        mask.addEllipseRing(d.center(), a + r, b + r, a - r, b - r);
}

} // namespace diagram
