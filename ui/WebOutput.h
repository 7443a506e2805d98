#pragma once

#include <QString>

namespace widgets {
class WebView;
} // namespace widgets

/// Draws the browser's current view into a picture of the control's size and writes it by the
/// file name's extension (any letter case): ".jpg" JPEG (quality 90, baseline), ".bmp", ".png";
/// any other extension, or a browser without a page, writes nothing. Throws
/// platform::Exception when the file cannot be written.
void GrabarImagenWeb(widgets::WebView &Browser, const QString &FileName);
