/*
 * Finds the integer scale at which a painter puts drawing onto whole device pixels, or 0 when its
 * engine, blending, opacity or transform rule that out.
 */
#include "diagram/PainterPixels.h"

#include <QPaintEngine>
#include <QPainter>

#include <cmath>

namespace diagram {

namespace {

bool isInteger(double v) {
    return v == std::round(v);
}

} // namespace

int wholePixelScale(const QPainter &painter) {
    const QPaintEngine *engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        painter.opacity() != 1.0)
        return 0;
    const QTransform t = painter.deviceTransform();
    // E.g. scale 2 with offset (3, 0) gives 2; scale 1.5 or offset 0.5 gives 0.
    if (t.type() > QTransform::TxScale || t.m11() != t.m22() || t.m11() < 1 ||
        !isInteger(t.m11()) || !isInteger(t.dx()) || !isInteger(t.dy()))
        return 0;
    return static_cast<int>(t.m11());
}

} // namespace diagram
