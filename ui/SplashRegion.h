#pragma once

#include <QRegion>

class QWidget;

/// The about window's outline: the skyline of its picture's mountains over a straight-sided
/// body, offset by (fx, fy); with a title the caption strip (0, 0, 2 fx + 510, fy) is added.
QRegion splashRegion(int fx, int fy, bool conTitulo);

/// Gives the window the outline of splashRegion, with fx the width of a window frame and fy
/// the height of a caption plus a frame, whatever the window's own border.
void AplicarRegionSplash(QWidget *window, bool conTitulo);
