#pragma once

#include <QRect>

/// Where the diagram goes on a printed page: the page less 50 printer pixels on every side.
/// The far edges are x() + width() and y() + height().
QRect printArea(int pageWidth, int pageHeight);
