#pragma once

#include "platform/Color.h"
#include "platform/ComponentOwner.h"
#include "track/FormData.h"
#include "track/DateTime.h"

#include <QEvent>
#include <QList>
#include <QLocale>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QTableView;
class QTabWidget;
class QTimer;
class QUrl;
class QToolButton;
class QWidget;
class DiagramFitKeeper;
class MessageTexts;
class ProfileChart;
class TTrackNode;
class TWebThread;

namespace platform {
class CacheFolderClaim;
class FormStorage;
class WindowPlacement;
} // namespace platform
namespace diagram {
class Diagram;
class DiagramLink;
class DiagramObject;
} // namespace diagram
namespace ribbon {
class Ribbon;
class RibbonGroup;
class RibbonPage;
} // namespace ribbon
namespace widgets {
class AnimatedPicture;
class ColorBox;
class FileDialogSpec;
class LabeledEdit;
class QtTranslation;
class SpokenTextThrottle;
class WebView;
} // namespace widgets

namespace services {
struct ConversionResult;
enum class ExportFormat;
} // namespace services

namespace track {
class TrackDataSet;
} // namespace track

/// The private message that runs the deferred start once the window is on screen.
constexpr int WM_AFTERSHOW = 8865;

/// The main window. Its methods are defined in several files, one per area of the window.
class TFMain : public QMainWindow, public platform::ComponentOwner, public DataFormHost {
    Q_OBJECT
    /// The form's own caption, which language files translate; the window title shows it
    /// until the deferred start gives the window the application title.
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)

public:
    enum TTipoInfoPanel { tiArrastre, tiUpdate, tiConvert };
    enum TTipoRutas { trLineas = 0x1, trPuntos = 0x2 };
    using TTipoRuta = unsigned; ///< a set of TTipoRutas
    enum TStateFlag { sfPlaying = 0x1, sfGoPlay = 0x2 };
    using TStateFlags = unsigned; ///< a set of TStateFlag

    /// The event type of WM_AFTERSHOW.
    static QEvent::Type afterShowEventType();

    explicit TFMain(QWidget *parent = nullptr);
    ~TFMain() override;

    QString TrackPath() const { return FTrackPath; }
    void setTrackPath(const QString &path) { FTrackPath = path; }
    TTipoRuta TipoRuta() const { return FTipoRuta; }
    void setTipoRuta(TTipoRuta value);
    TStateFlags StateFlags() const { return FStateFlags; }
    void setStateFlags(TStateFlags value) { FStateFlags = value; }

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);
    /// The title the window system and the task bar show (also the message boxes' title).
    void setApplicationTitle(const QString &title);

    void _Log(const QString &AStr, bool AWithTime);
    void _LogRect(const QString &ATitle, const QRect &ARect);

    // ComponentOwner
    QString formName() const override { return QStringLiteral("FMain"); }
    QObject *formObject() override { return this; }
    const QList<QObject *> &components() const override { return m_components; }

    // DataFormHost
    void log(const QString &text, bool withTime) override { _Log(text, withTime); }
    void showError(const QString &text) override;
    /// Binds the data page to the data form, which the program creates after the window.
    void dataFormCreated(TFormData &form);

    /// Finds a component by its name; null when there is none.
    QObject *component(const QString &name) const;
    /// The settings file beside the program.
    QString settingsFileName() const;
    bool debugMode() const { return EXECLocal; }
    /// The debug marker file's name in the program folder.
    static QString debugMarkerFileName();
    /// The command line the deferred start reads; the program's own by default.
    void setArguments(const QStringList &arguments) { m_arguments = arguments; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void customEvent(QEvent *event) override;

public:
    // Window lifecycle
    void FormCreate();
    void FormShow();
    void WMAfterShow();
    bool FormCloseQuery();
    /// Runs a settings write at close; a failure is shown, and false, but never stops the close.
    bool saveSettings(const std::function<void()> &write);
    void FormClose();
    void FormDestroy();
    void FormResize();
    void ActionCerrarAplicacionExecute();

    // Shell
    void MostrarPanelInfo(TTipoInfoPanel kind, bool visible);
    void ActivarAcciones(bool value);
    void VerPaginasRibbon(bool value);
    void RibbonMainTabChange(int newIndex, int oldIndex, bool *allowChange);
    void ActionSiguienteTabExecute();
    void ActionVerGraficoTrackExecute();
    void ActionVerGraficoMapsExecute();
    void ActionVerGraficoPerfilExecute();
    void ActionVerIBPIndexExecute();
    void ActionVerDatosExecute();
    void ActionVerGraficoExecute();
    void ActionVerPerfilExecute();
    void TratarDropFiles(const QStringList &files);

    // Track load
    virtual void CargarTrack(const QString &fileName);
    void ActionAbrirTrackExecute();
    void ActionCerrarRutaExecute();
    void RibbonMainRecentItemClick(const QString &caption, const QString &fileName);
    void AnadirReciente(const QString &fileName);
    bool trackLoadRunning() const { return m_loadingTrack; }

    void CargarGoogleMaps();
    void wbMapaGoogleDocumentComplete(const QUrl &URL);

    // Web view output
    void ActionGrabarImagenExecute();
    void ActionImprimirGoogleMapsExecute();
    void ActionImprimirIBPIndexExecute();
    void ActionImprimirIBPExecute();
    void LanzarIBPIndex();

    // IBPindex request
    void RefreshClick(QObject *Sender);
    void WebThreadTerminate(QObject *Sender);
    void ActionRecalcularIBPExecute();
    void ActionGrabarIBPIndexExecute();
    void ActionAbrirWebIBPIndexExecute();
    void wbIBPIndexDocumentComplete();
    /// IBPindex workers whose end has not been handled yet.
    int pendingWebThreads() const { return int(m_webThreads.size()); }

    // Altitude and speed graphs, profile chart
    void CrearGraficoAltura();
    void CrearGraficoVelocidad();
    void AjustarGraficoAncho(diagram::Diagram *graph);
    void MarcarPuntoGraficos(int index);
    void PintarPerfil();
    void ActionPerfilVerRellenoExecute();
    void cbZoomPerfilChange();
    void sgVelocidadClick();
    void ActionImprimirPerfilExecute();
    void ActionGrabarPerfilImagenExecute();

    // Track diagram
    void CrearGraficoRuta();
    // The node's coordinates are read from the point records.
    void CrearNodoPunto(TColor color, const QPoint &point, int number, TDateTime fechaHoraIni,
                        TDateTime fechaHora, double elevacion, double distancia,
                        double ascAcumulado, double descAcumulado, double velocidad);
    void AnadirNodoOrigen();
    void RepintarRuta(int Ancho, int ColorLinea, int ColorFondo);
    void CambiarColorFondo(TColor color);
    void ActionVerConLineasExecute();
    void ActionVerConPuntosExecute();
    void seAnchoLineaChange();
    void colbFondoGraficoChange();

    // Point information, animation, zoom and output of the diagram
    void sgTrackObjectMouseEnter(diagram::Diagram *Graph, diagram::DiagramObject *GraphObject);
    void sgTrackObjectMouseLeave();
    void sgTrackExit();
    void sgTrackDblClick();
    void sgTrackMouseWheelDown(const QPoint &globalPos, bool *handled);
    void sgTrackMouseWheelUp(const QPoint &globalPos, bool *handled);
    void actZoomInExecute();
    void actZoomOutExecute();
    void actVerGridExecute();
    void ActionCentrarExecute();
    void ActionGraficoMoverExecute();
    void ActionEditModeExecute();
    void ActionImprimirRutaExecute();
    void ActionExporGraficotBMPExecute();
    void ActionPLayAnimExecute();
    void ActionPauseAnimExecute();
    void ActionStopAnimExecute();
    void TimerAnimTimer();
    void sbVElocidadChange();

    // Themes, language choice and help
    void imgChangeTemaClick(QObject *sender);
    void outcbConfigEstiloChange(QObject *sender);
    void outcbIdiomaChange(QObject *sender);
    void ActionCambiarIdiomaExecute();
    void Label22Click();
    void RibbonMainHelpButtonClick();
    void ActionAcercaDeExecute();
    QPointer<QWidget> FSplash; ///< the about window opened last

    // Debug commands
    /// Writes the translator's template; also called by every diagram build (no sender).
    void Button11Click(QObject *sender);

    // Conversion and services
    void CargarFormatosConversion();
    void ActionConversionRutasExecute();
    void _edtFileNameChange();
    void _edtFileNameRightButtonClick();
    void _cbSalidaChange();
    void _edtFicheroSalidaRightButtonClick();
    void _btnConvertClick();
    void _btnLimpiarConvertClick();
    void ComprobarConversion();
    services::ConversionResult ConvertirFichero(const QString &inputFile, const QString &outputFile,
                                                const QString &outputDescription);
    /// Converts a track file that is not GPX into the GPX file beside it; see CargarTrack.
    bool ImportarTrack(const QString &file, QString &gpxName);

    // Track export
    void ActionConvertirRutaPLTExecute();
    void ActionConvertirRutaKMLExecute();
    void ActionVerGoogleEarthExecute();
    void btnGrabarKLMClick();
    /// The loaded track's header record set and its points (the data form's cdsTrack and
    /// cdsPoints); null while there is none.
    virtual track::TrackDataSet *trackDataSet() const;
    virtual track::TrackDataSet *pointsDataSet() const;
    /// The update check; silent about an up-to-date program when `sender` is null.
    void ActionBuscarUpdatesExecute(QObject *sender);
    /// The box that tells that there is no update.
    void showUpToDateBox();

    // Components, by the names the rest of the program uses.
    ribbon::Ribbon *RibbonMain = nullptr;
    ribbon::RibbonPage *rpRuta = nullptr, *rpGrafico = nullptr, *rpGoogleMaps = nullptr,
                       *rpPerfil = nullptr, *rpIBPIndex = nullptr, *rpMas = nullptr,
                       *rpLog = nullptr;
    ribbon::RibbonGroup *rgDebug = nullptr;

    QWidget *pnlBack = nullptr;
    QTabWidget *pcCentral = nullptr;
    QWidget *tsDatosRuta = nullptr, *tsGraficoRuta = nullptr, *tsPerfil = nullptr,
            *tsGoogleMaps = nullptr, *tsConvertir = nullptr, *tsIBPIndex = nullptr,
            *tsLog = nullptr, *tsConfig = nullptr, *tsConvert = nullptr;

    QFrame *pnlArrastrar = nullptr;
    QPlainTextEdit *mmPanelInfo = nullptr;
    QPlainTextEdit *mmCuadroMensajes = nullptr;
    QPlainTextEdit *mmLog = nullptr;
    QLineEdit *edtDistanciaRuta = nullptr;
    QList<widgets::LabeledEdit *> trackHeaderEdits; ///< bound to dsTrack by "DataField"
    QTableView *DBGrid1 = nullptr;

    // Diagram page
    QWidget *pnlTitulo = nullptr, *pnlGraficoDatos = nullptr, *pnlAnimacion = nullptr;
    diagram::Diagram *sgTrack = nullptr;
    QWidget *pnlGraficosAux = nullptr, *pnlAuxVelocidad = nullptr;
    diagram::Diagram *sgAltura = nullptr, *sgVelocidad = nullptr;
    QScrollBar *sbAnimacion = nullptr, *sbVElocidad = nullptr;
    QLabel *lblAnim = nullptr;
    QLabel *lblEnterMouse = nullptr, *lbldgFecha = nullptr, *lbldgHora = nullptr,
           *lbldgLatitud = nullptr, *lbldgLongitud = nullptr, *lbldgElevacion = nullptr,
           *lbldgDistAcum = nullptr, *lbldgAscAcum = nullptr, *lbldgDescAcum = nullptr,
           *lbldgVelocidad = nullptr;
    QToolButton *sbPlay = nullptr, *sbPause = nullptr, *sbStop = nullptr;

    // Profile, web pages, export
    ProfileChart *dbchtPerfil = nullptr;
    widgets::WebView *wbMapaGoogle = nullptr, *wbIBPIndex = nullptr;
    QWidget *pnlanim = nullptr;
    widgets::AnimatedPicture *imgAnim = nullptr;
    QPlainTextEdit *mmConvertTrack = nullptr;
    QPushButton *btnGrabarPLT = nullptr, *btnGrabarKLM = nullptr;
    QWidget *pnlConvertRuta = nullptr;

    // Conversion page
    QLineEdit *_edtFileName = nullptr, *_edtFicheroSalida = nullptr;
    QComboBox *_cbSalida = nullptr;
    QCheckBox *cbMismoDir = nullptr;
    QPushButton *_btnConvert = nullptr, *_btnLimpiarConvert = nullptr;
    QPlainTextEdit *mmOutput = nullptr;

    // Configuration page
    QComboBox *outcbConfigEstilo = nullptr;
    QCheckBox *cbConfigUpdateInicio = nullptr;
    QLineEdit *edtBabel = nullptr;
    QCheckBox *cbAnchoLineaAuto = nullptr;
    QLineEdit *edtConfigIdioma = nullptr;

    // Ribbon controls
    QSpinBox *seAnchoLinea = nullptr;
    widgets::ColorBox *colbLinea = nullptr, *colbFondoGrafico = nullptr;
    QComboBox *outcbIdioma = nullptr;
    QComboBox *cbZoomPerfil = nullptr;
    QLabel *imgTemaObsidian = nullptr, *imgTemaLuna = nullptr, *imgTemaSilver = nullptr;

    // Status bar
    QLabel *StatusPanel[4] = {};
    QProgressBar *pbarMain = nullptr;

    // Non-visual components
    QTimer *TimerAnim = nullptr;
    widgets::FileDialogSpec *odTrack = nullptr, *oDialog = nullptr, *sDialog = nullptr,
                            *sdTrack = nullptr, *spDialog = nullptr;

    // Actions of the action manager, by name.
    QAction *action(const QString &name) const;

private:
    template <class T, class... Args> T *make(const QString &name, Args &&...args);
    void registerComponent(QObject *component);
    void nameForScreenReaders(QWidget *control, const QString &name);
    void buildActions();
    void buildRibbon();
    void buildCentralPages();
    void buildDataPage();
    void buildDiagramPage();
    void buildPointInfo();
    void fitPointInfoColumn();
    void clearPointInfo();
    void pictureAnimationButtons();
    void bindDiagramPage();
    void buildOtherPages();
    void buildConversionPage();
    void exportTrack(services::ExportFormat format);
    diagram::Diagram *makeAuxGraph(const QString &name, QWidget *panel, const QString &title);
    void bindGraphs();
    void buildConfigPage();
    void buildInfoPanel();
    void buildStatusBar();
    void buildNonVisual();
    void bindActions();
    void bindThemeAndLanguage();
    void setUpStorage();
    void applyStoredTheme();
    void chooseLanguage();
    void resetWebPages();
    void hidePageTabs();
    void checkWebEngineHelper();
    void closeRoute();
    QList<QObject *> trackCommands() const;
    int themeListPosition() const;
    bool trackRecordSetOpen() const;
    void navigateWebViewsBlank();
    void clearChartAndDiagrams();
    bool refuseWhileLoading(const QString &fileName);
    void installDropTarget();
    void fitInfoPanel(const QStringList &lines);
    void placeInfoPanel(const QStringList &lines);
    void centreInfoPanel();
    void refitInfoPanel();
    void loadLanguage(const QString &fileName);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void bindIbpIndexPage();
    void showCalculating();
    void forgetIbpIndexRequest();
    void showIbpIndexResult(const TWebThread &worker);
    void stopWebThreads();

    QList<QObject *> m_components;
    std::shared_ptr<platform::CacheFolderClaim> m_cacheClaim; // DirCache() is ours while held
    std::unique_ptr<platform::WindowPlacement> m_placement;
    std::unique_ptr<widgets::QtTranslation> m_qtTexts; ///< Qt's own texts, in our language
    std::unique_ptr<MessageTexts> m_messageTexts;      ///< texts made from messages
    DiagramFitKeeper *m_trackFit = nullptr;            ///< keeps sgTrack fitted through resizes
    widgets::SpokenTextThrottle *m_pointInfoSpeech = nullptr; ///< quiet while it animates
    bool m_closing = false;
    bool m_withoutWebViews = false; // the browser engine cannot start here
    bool m_settingsSaved = true;    // the close question's write succeeded
    bool m_shownOnce = false;
    QStringList m_arguments;
    bool m_loadingTrack = false;
    bool m_closeWaitsForLoad = false; // a close asked for during a load is asked again after it
    QString m_caption;
    QString m_applicationTitle;
    std::vector<std::unique_ptr<TWebThread>> m_webThreads;
    TWebThread *m_currentWebThread = nullptr; ///< the request of the loaded track, if any

    // Components and state that only the window's own files use.
    QLabel *imgPanelInfo = nullptr;
    QWidget *pnlAuxAltura = nullptr;
    QToolButton *Refresh = nullptr; ///< on the IBPindex page's hidden tool bar
    std::unique_ptr<platform::FormStorage> fStorage;
    widgets::FileDialogSpec *SDPDF = nullptr;
    QObject *psDialog = nullptr;
    QString DBConvertDatabase; ///< the table of formats' database file
    QLocale FmtS;
    QString FTrackPath;
    TTipoRuta FTipoRuta = 0;
    TStateFlags FStateFlags = 0;

public:
    // Data model
    TTipoInfoPanel ActualPanelInfo = tiArrastre;
    QString StrAcceptTypes;
    bool EstaAnimando = false;
    bool DoneVisualization = false;
    int DistanciaTotal = 0;
    double AlturaMaxima = 0;
    double VelocidadMaxima = 0;
    std::unique_ptr<QList<TTrackNode *>> pList;
    diagram::DiagramLink *liRuta = nullptr;
    int ImageIndex = 0;
    QString IBPIndexPDFFilename;
    QString IBPIndexPage;
    bool EXECLocal = false;
    int animIndex = 0;
    QString StrIn;
    QString StrOut;
    std::unique_ptr<QStringList> ConvertList;
};

/// The main window; set by the program entry for the window's lifetime.
extern TFMain *FMain;
