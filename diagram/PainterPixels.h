#pragma once

class QPainter;

namespace diagram {

/// The whole-pixel scale at which a painter puts what it draws onto device pixels: 1 for one
/// to one, 2 for a doubled screen. 0 when what it draws does not land on whole pixels as it is:
/// another paint engine than the raster one, a fractional, uneven or turning transform, an
/// opacity or a composition other than plain painting over.
int wholePixelScale(const QPainter &painter);

} // namespace diagram
