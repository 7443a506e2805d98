#pragma once

#include "diagram/DiagramOpaqueMask.h"
#include "diagram/DiagramTypes.h"

#include <QRectF>

namespace diagram {

/// Where a node of one look drawn with anti-aliasing at a device rectangle may change pixels,
/// and which pixels it surely paints over whatever was there: those lying a pixel or more
/// inside a solid opaque fill or stroke. The raster engine gives such pixels full coverage,
/// so that an opaque colour replaces them.
class DiagramNodeCover {
public:
    /// `penPixels` is the pen width in device pixels, 0 without a pen.
    DiagramNodeCover(DiagramKind kind, QRgb pen, Qt::PenStyle penStyle, double penPixels,
                     QRgb brush, Qt::BrushStyle brushStyle);

    /// Whether the set pixels of `mask` cover every pixel the node may touch.
    bool hiddenBy(const DiagramOpaqueMask &mask, const QRectF &device) const;
    /// Sets the pixels the node paints over.
    void paintOver(DiagramOpaqueMask &mask, const QRectF &device) const;

private:
    bool m_rectangle, m_hollow, m_opaqueBrush, m_opaquePen;
    double m_half; // half the pen width
};

} // namespace diagram
