// The map page: the track as a web map, built from the page template into the cache folder.
#include "ui/FormMain.h"
#include "ui/MapPage.h"
#include "ui/MessageTexts.h"

#include "lang/Language.h"
#include "platform/ThreadFanOut.h"
#include "widgets/Dialogs.h"
#include "ribbon/Ribbon.h"
#include "widgets/WebView.h"
#include "services/MapPageText.h"
#include "services/MapTileSources.h"
#include "track/Procedures.h"
#include "track/TrackDataSet.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopedValueRollback>
#include <QTabWidget>

namespace {

void errorBox(const QString &text) {
    widgets::dialogs().messageBox(text, widgets::MessageType::Error, widgets::Ok);
}

QString withReason(const char *text, const QString &reason) {
    return QString::fromUtf8(text) + QStringLiteral("\r\nError: ") + reason;
}

} // namespace

QString mapSettingsScript() {
    const struct {
        const char *key, *name;
    } names[] = {{"_STR_MAP_NORMAL", "Mapa"},
                 {"_STR_MAP_PHYSICAL", "Relieve"},
                 {"_STR_MAP_SATELLITE", "Satélite"},
                 {"_STR_MAP_HYBRID", "Híbrido"}};
    QJsonObject tiles;
    int i = 0;
    for (const services::TileSource &source : services::mapTileSources()) {
        QJsonObject tile;
        tile[QStringLiteral("url")] = source.url;
        tile[QStringLiteral("attribution")] = source.attribution;
        tile[QStringLiteral("name")] =
            TraducirTexto(QString::fromLatin1(names[i].key), QString::fromUtf8(names[i].name));
        tiles[source.type] = tile;
        ++i;
    }
    const QJsonObject texts{
        {QStringLiteral("layers"),
         TraducirTexto(QStringLiteral("_STR_MAP_LAYERS"), QStringLiteral("Capas"))}};
    return QStringLiteral("window.VortelanMapTiles = %1; window.VortelanMapTexts = %2;")
        .arg(QString::fromUtf8(QJsonDocument(tiles).toJson(QJsonDocument::Compact)),
             QString::fromUtf8(QJsonDocument(texts).toJson(QJsonDocument::Compact)));
}

void retranslateMapPage(widgets::WebView &Browser) {
    if (!Browser.hasDocument())
        return;
    const QString settings = mapSettingsScript();
    Browser.setStartupScript(QStringLiteral("VortelanMapTiles"), settings);
    if (Browser.engineCreated())
        Browser.runScript(settings + QStringLiteral(" if (window.VortelanMap && VortelanMap.texts)"
                                                    " VortelanMap.texts.retranslate();"));
}

void MostrarMapa(widgets::WebView &Browser, const QString &MapType,
                 const services::PagePoints &Points) {
    const QStringList controls{QStringLiteral("GLargeMapControl"),
                               QStringLiteral("GMapTypeControl")};
    if (Points.isEmpty())
        return;
    GenerarMapa(Browser, controls, MapType, Points);
}

void GenerarMapa(widgets::WebView &Browser, const QStringList &Controls, const QString &MapType,
                 const services::PagePoints &Points) {
    services::PageLines lines;
    try {
        lines = services::splitLines(CargarPlantillaMapa());
    } catch (...) {
        errorBox(QStringLiteral("No se ha podido acceder a la página para mostrar el mapa."));
        return;
    }
    try {
        if (!Points.hasLines())
            throw platform::Exception(
                QStringLiteral("No point of the track has a latitude and a longitude that are "
                               "numbers."));
        // The text of a long track's page takes a good part of a second to write: the window
        // handles its events meanwhile, and the browser is sent to the page once it is whole.
        const QString cache = DirCache();
        QString page;
        platform::runAside(
            [&] {
                page = services::writeMapPage(cache, std::move(lines), Controls, MapType, Points);
            },
            [] { QCoreApplication::processEvents(); });
        Browser.setStartupScript(QStringLiteral("VortelanMapTiles"), mapSettingsScript());
        // The page is a local file: it may fetch its tiles (and a remote map script), no more.
        Browser.allowRemoteResources([remote = services::MapRemoteAddresses::fromSettings()](
                                         const QUrl &address) { return remote.accepts(address); });
        Browser.Navigate(page);
    } catch (const services::PageFileError &error) {
        errorBox(withReason("Se ha producido un error crear el mapa. Consulta con el "
                            "Administrador del sistema. ",
                            error.message()));
    } catch (const std::exception &error) {
        const auto *ours = dynamic_cast<const platform::Exception *>(&error);
        errorBox(withReason("Se ha producido un error crear al generar el mapa. Consulta con el "
                            "Administrador del sistema. ",
                            ours ? ours->message() : QString::fromLocal8Bit(error.what())));
    }
}

void TFMain::CargarGoogleMaps() {
    if (!DoneVisualization) {
        pcCentral->setCurrentWidget(tsGoogleMaps);
        return;
    }
    // The page in front stays in front while the map page is built: the window handles its
    // events during the build, and the map page shown meanwhile would be a blank panel. The
    // records are read meanwhile, so no load or close may take them away.
    const QScopedValueRollback<bool> loading(m_loadingTrack, true);
    track::TrackDataSet *records = pointsDataSet();
    if (!records)
        return;
    // The page file gets its point lines straight from the records.
    services::walkPointRecords(*records);
    MostrarMapa(*wbMapaGoogle, QStringLiteral("G_PHYSICAL_MAP"), services::PagePoints(*records));
}

void TFMain::wbMapaGoogleDocumentComplete(const QUrl &URL) {
    Q_UNUSED(URL);
    m_messageTexts->set(QStringLiteral("rpGoogleMaps.Caption"),
                        MessageTexts::message("_STR_MI_TITLEGM", "&Google Maps"),
                        [this](const QString &text) { rpGoogleMaps->setCaption(text); });
    wbMapaGoogle->setBodyStyle(QStringLiteral("overflow"), QStringLiteral("hidden"));
}
