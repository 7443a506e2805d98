// The road of one track through the window: open command, recent list, load and close route.
#include "ui/FormMain.h"

#include "ui/TranslatorTemplate.h"

#include "diagram/Diagram.h"
#include "lang/Language.h"
#include "lang/Messages.h"
#include "widgets/Dialogs.h"
#include "widgets/FileDialogSpec.h"
#include "ribbon/Ribbon.h"
#include "widgets/SpokenTextThrottle.h"
#include "widgets/WebView.h"
#include "track/PointTableModel.h"
#include "ui/HeaderEditsBinding.h"
#include "ui/MessageTexts.h"
#include "ui/TrackNode.h"
#include "ui/TrackPoints.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace {

// Marks a track load as running for as long as it lives.
class LoadGuard {
public:
    explicit LoadGuard(bool &flag) : m_flag(flag) { m_flag = true; }
    ~LoadGuard() { m_flag = false; }
    LoadGuard(const LoadGuard &) = delete;
    LoadGuard &operator=(const LoadGuard &) = delete;

private:
    bool &m_flag;
};

// While the data form reads the file: shows how far it has got on the progress bar and
// handles pending events now and then, as the diagram build does. The bar is left as it was
// found, so the build's progress starts where it would have.
class ReadProgressShown {
public:
    ReadProgressShown(track::XMLTransformProvider &provider, QProgressBar &bar)
        : m_provider(provider), m_bar(bar), m_minimum(bar.minimum()), m_maximum(bar.maximum()),
          m_value(bar.value()) {
        m_clock.start();
        m_provider.setProgress([this](size_t done, size_t total) { show(done, total); });
    }
    ~ReadProgressShown() {
        m_provider.setProgress({});
        if (!m_shown)
            return;
        m_bar.setRange(m_minimum, m_maximum);
        if (m_value < m_minimum)
            m_bar.reset();
        else
            m_bar.setValue(m_value);
    }
    ReadProgressShown(const ReadProgressShown &) = delete;
    ReadProgressShown &operator=(const ReadProgressShown &) = delete;

private:
    static constexpr int steps = 1000;

    void show(size_t done, size_t total) {
        if (m_clock.elapsed() < 50)
            return;
        m_shown = true;
        m_bar.setRange(0, steps);
        m_bar.setValue(static_cast<int>(static_cast<double>(done) * steps /
                                        static_cast<double>(std::max<size_t>(total, 1))));
        QCoreApplication::processEvents();
        m_clock.restart();
    }

    track::XMLTransformProvider &m_provider;
    QProgressBar &m_bar;
    const int m_minimum, m_maximum, m_value;
    bool m_shown = false;
    QElapsedTimer m_clock;
};

} // namespace

void TFMain::showError(const QString &text) {
    widgets::dialogs().messageBox(text, widgets::MessageType::Error, widgets::Ok);
}

void TFMain::dataFormCreated(TFormData &form) {
    new HeaderEditsBinding(form.dsTrack, trackHeaderEdits, this);
    auto *points = new track::PointTableModel(&form.dsPoints, DBGrid1);
    DBGrid1->setModel(points);
    // Each column as wide as its title and its texts, for every track and language.
    connect(points, &QAbstractItemModel::modelReset, DBGrid1, &QTableView::resizeColumnsToContents);
    connect(points, &QAbstractItemModel::headerDataChanged, DBGrid1,
            &QTableView::resizeColumnsToContents);
}

bool TFMain::trackRecordSetOpen() const {
    return FormData && FormData->cdsTrack.active();
}

bool TFMain::refuseWhileLoading(const QString &fileName) {
    if (!m_loadingTrack)
        return false;
    // The views of the running load are half built and read the record sets as they go: a
    // second load or a close now would pull the data from under them.
    _Log(QStringLiteral("Carga de ruta en curso; se descarta: ") + fileName, true);
    return true;
}

void TFMain::CargarTrack(const QString &fileName) {
    if (fileName.contains(QLatin1Char('%'))) {
        const QString text = TraducirTexto(
            QStringLiteral("_STR_MI_NFILE_ERROR"),
            QStringLiteral("Se ha encontrado un caracter extraño en el nombre del fichero (%s). "
                           "Modifique el nombre y vuelva a cargar la ruta.\r\n\r\nFichero: %s"));
        widgets::dialogs().messageBox(lang::fillPlaceholders(text, {QStringLiteral("%"), fileName}),
                                      widgets::MessageType::Warning, widgets::Ok);
        return;
    }
    if (refuseWhileLoading(fileName))
        return;
    LoadGuard guard(m_loadingTrack);
    _Log(QStringLiteral("iniciando Add"), true);

    QString file = fileName;
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : file.mid(dot);
    // Only a regular file goes to GPSBabel, which would wait for ever on a FIFO; anything else
    // that exists goes on to the data form, which refuses it with the open error.
    const QFileInfo info(file);
    const bool importable = info.isFile() || !info.exists();
    if (extension.compare(QLatin1String(".GPX"), Qt::CaseInsensitive) != 0 && importable) {
        _Log(QStringLiteral("Importando"), true);
        MostrarPanelInfo(tiConvert, true);
        _Log(QStringLiteral("Se va a importar"), true);
        QString gpxName;
        const bool imported = ImportarTrack(file, gpxName);
        _Log(QStringLiteral("Se ha importado el track"), true);
        file = gpxName;
        MostrarPanelInfo(tiConvert, false);
        if (!imported) {
            MostrarPanelInfo(tiArrastre, true);
            return;
        }
    }

    RibbonMain->setActivePage(rpRuta);
    pcCentral->setCurrentWidget(tsDatosRuta);
    FTrackPath = file;
    FormData->cdsPoints.disableControls();
    FormData->cdsTrack.disableControls();
    const auto attachAgain = [this] {
        if (auto *title = qobject_cast<QLabel *>(pnlTitulo))
            title->setText(QString(10, QLatin1Char(' ')) + FTrackPath);
        else
            pnlTitulo->setProperty("caption", QString(10, QLatin1Char(' ')) + FTrackPath);
        pcCentral->setCurrentWidget(tsDatosRuta);
        pcCentral->setVisible(true);
        FormData->cdsPoints.enableControls();
        FormData->cdsTrack.enableControls();
    };
    try {
        if (FormData->cdsTrack.active()) {
            // Nodes of a load that failed part-way stay in the diagram: they keep what they
            // show before their records go.
            for (TTrackNode *node : *pList)
                node->keepValues();
            FormData->cdsPoints.emptyDataSet();
            FormData->cdsTrack.emptyDataSet();
            FormData->cdsPoints.close();
            FormData->cdsTrack.close();
            _Log(QStringLiteral("Datos de los Dataset vacíos..."), true);
        }
        FormData->XMLTransformProvider1.setXMLDataFile(FTrackPath);
        _Log(QStringLiteral("XMLDataFile= ") + FTrackPath, true);
        _Log(QStringLiteral("+ FormData.OpenData"), true);
        {
            const ReadProgressShown reading(FormData->XMLTransformProvider1, *pbarMain);
            FormData->OpenData();
        }
        _Log(QStringLiteral("- FormData.OpenData"), true);
        // A file the data form could not read leaves the points closed, and the data form has
        // said why: the load ends here, with that one message and no view half built.
        if (!FormData->cdsPoints.active()) {
            attachAgain();
            return;
        }
        FormData->cdsPoints.first();
        MostrarPanelInfo(tiArrastre, false);
        pnlArrastrar->setVisible(false);
        pcCentral->setCurrentWidget(tsDatosRuta);
        pcCentral->setVisible(true);
        _Log(QStringLiteral("Se va a cargar la ruta..."), true);
        _Log(QStringLiteral("Se va a crear la ruta gráficamente..."), true);
        CrearGraficoRuta();
        _Log(QStringLiteral("Se va a crear el gráfico de altura..."), true);
        CrearGraficoAltura();
        // Each view of a long track takes a good part of a second: the window handles its
        // events between them, up to the map, whose engine must not start while the load
        // only passes through its page.
        QCoreApplication::processEvents();
        _Log(QStringLiteral("Se va a crear el gráfico de velocidad..."), true);
        CrearGraficoVelocidad();
        // The speed graph read every node's speed; from now on a node works its speed out.
        sgTrack->shared<TrackPoints>().forgetSpeeds();
        QCoreApplication::processEvents();
        _Log(QStringLiteral("Completados gráficos"), true);
        FormResize();
        QCoreApplication::processEvents();
        _Log(QStringLiteral("Lanza la carga de Google Maps..."), true);
        CargarGoogleMaps();
        pcCentral->setCurrentWidget(tsGoogleMaps);
        _Log(QStringLiteral("Pintar el perfil de ruta..."), true);
        PintarPerfil();
        // The graphs and the profile read every node's elevation; from now on a node reads it
        // from its record.
        sgTrack->shared<TrackPoints>().forgetElevations();
        ActivarAcciones(true);
        VerPaginasRibbon(true);
        AnadirReciente(FTrackPath);
    } catch (const TemplateWriteError &) {
        attachAgain();
        // The track itself is sound, but its views are half built (a diagram without its
        // graphs, no map): the load ends with the route closed, and the caller shows the
        // error once.
        closeRoute();
        throw;
    } catch (...) {
        attachAgain();
        throw;
    }
    attachAgain();
    // The browser engine's first start takes a good part of a second: its shared part starts
    // between two turns of the window's events, before the request below is sent.
    QCoreApplication::processEvents();
    widgets::WebView::startSharedEngine();
    QCoreApplication::processEvents();
    _Log(QStringLiteral("Iniciar el Query a IBPIndex..."), true);
    LanzarIBPIndex();
    // From the first track on, the map and the IBPindex result load in the background.
    wbMapaGoogle->createEngine();
    wbIBPIndex->createEngine();
}

void TFMain::ActionAbrirTrackExecute() {
    if (refuseWhileLoading(QString()))
        return;
    oDialog->setTitle(lang::message(QStringLiteral("_STR_TITLE_OPENTRACK")));
    if (!oDialog->execute())
        return;
    const QString fileName = oDialog->fileName();
    if (!QFileInfo::exists(fileName))
        return;
    action(QStringLiteral("ActionCerrarRuta"))->trigger();
    _Log(QStringLiteral("Abrir la ruta: ") + fileName, false);
    CargarTrack(fileName);
}

void TFMain::AnadirReciente(const QString &fileName) {
    RibbonMain->addRecentItem(QFileInfo(fileName).fileName(), fileName);
    RibbonMain->applicationMenu()->setToolTipsVisible(true);
}

void TFMain::RibbonMainRecentItemClick(const QString &caption, const QString &fileName) {
    Q_UNUSED(caption);
    if (refuseWhileLoading(fileName))
        return;
    action(QStringLiteral("ActionCerrarRuta"))->trigger();
    if (QFileInfo::exists(fileName))
        CargarTrack(fileName);
}

void TFMain::ActionCerrarRutaExecute() {
    if (refuseWhileLoading(FTrackPath))
        return;
    closeRoute();
}

void TFMain::closeRoute() {
    TimerAnim->stop();
    m_pointInfoSpeech->stop();
    FStateFlags &= ~unsigned(sfGoPlay);
    FTrackPath.clear();
    if (FormData && FormData->cdsTrack.active()) {
        FormData->cdsPoints.emptyDataSet();
        FormData->cdsTrack.emptyDataSet();
        FormData->cdsPoints.close();
        FormData->cdsTrack.close();
    }
    pList->clear();
    if (FormData)
        FormData->XMLTransformProvider1.setXMLDataFile(QString());
    pcCentral->setCurrentWidget(tsDatosRuta);
    pcCentral->setVisible(false);
    MostrarPanelInfo(tiArrastre, true);
    ActivarAcciones(false);
    VerPaginasRibbon(false);
    DistanciaTotal = 0;
    m_messageTexts->release(QStringLiteral("edtDistanciaRuta.Text"));
    edtDistanciaRuta->clear();
    AlturaMaxima = 0;
    VelocidadMaxima = 0;
    sbAnimacion->setMaximum(0);
    EstaAnimando = false;
    animIndex = 0;
    navigateWebViewsBlank();
    forgetIbpIndexRequest();
    resetWebPages();
    clearChartAndDiagrams();
    liRuta = nullptr;
    pbarMain->setValue(0);
}

void TFMain::navigateWebViewsBlank() {
    wbMapaGoogle->Navigate(QStringLiteral("about:blank"));
    wbIBPIndex->Navigate(QStringLiteral("about:blank"));
}
