#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace widgets {
class WebView;
} // namespace widgets

namespace services {
class PagePoints;
} // namespace services

/// The map of a track with the default controls; `Points` is the text of PuntosToJS or the
/// records it is made from. Nothing happens when it is empty.
void MostrarMapa(widgets::WebView &Browser, const QString &MapType,
                 const services::PagePoints &Points);

/// Builds the map page from the template into the cache folder ("~dat.html", "~map.html")
/// and opens "~dat.html" in `Browser` once both are whole. The files are written on a thread
/// of their own while the window handles its events. Reports its errors in message boxes;
/// raises nothing.
void GenerarMapa(widgets::WebView &Browser, const QStringList &Controls, const QString &MapType,
                 const services::PagePoints &Points);

/// The script that hands the tile sources of the settings and the texts of the map's controls
/// to the map script, run in the map page before the page's own scripts.
QString mapSettingsScript();

/// Gives the map page in `Browser` the names of its map types and the texts of its controls in
/// the language loaded now, without loading it again; a later load of the page gets them too.
void retranslateMapPage(widgets::WebView &Browser);
