// The main window's life: create, show, deferred start, close question, close, destroy and
// resize.
#include "ui/FormMain.h"

#include "ui/FormLanguage.h"
#include "lang/Language.h"
#include "widgets/Application.h"
#include "widgets/Dialogs.h"
#include "platform/FormStorage.h"
#include "platform/ProgramFolder.h"
#include "widgets/QtTranslation.h"
#include "widgets/WebView.h"
#include "ribbon/Ribbon.h"
#include "widgets/WidgetPlacement.h"
#include "ui/MessageTexts.h"
#include "services/Version.h"
#include "services/WebThread.h"
#include "track/Procedures.h"
#include "widgets/HandlerGuard.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

TFMain *FMain = nullptr;

namespace {

/// How often a close asked for during a load is asked again until the load is over.
constexpr int kCloseRetryMs = 100;

} // namespace

QEvent::Type TFMain::afterShowEventType() {
    return static_cast<QEvent::Type>(QEvent::User + WM_AFTERSHOW);
}

QString TFMain::debugMarkerFileName() {
    return QStringLiteral("vortelan.debug");
}

QString TFMain::settingsFileName() const {
    // The program's name with its extension replaced by ".ini" (our program file has none),
    // in the folder the program writes to.
    const QFileInfo program(platform::programFilePath());
    const QString suffix = program.suffix();
    QString name = program.fileName();
    if (!suffix.isEmpty())
        name.chop(suffix.size() + 1);
    return platform::writeFolders().settings + name + QStringLiteral(".ini");
}

TFMain::TFMain(QWidget *parent)
    : QMainWindow(parent), m_qtTexts(std::make_unique<widgets::QtTranslation>()),
      m_messageTexts(std::make_unique<MessageTexts>()), m_arguments(QCoreApplication::arguments()) {
    Q_INIT_RESOURCE(ui);
    setObjectName(QStringLiteral("FMain"));
    setCaption(QStringLiteral("Vortelan v."));
    resize(838, 707);
    setMinimumSize(790, 680);
    QPalette luna = palette();
    luna.setColor(QPalette::Window, QColor(0xC2, 0xD8, 0xF1));
    setPalette(luna);
    QFont tahoma(QStringLiteral("Tahoma"), 8);
    tahoma.setStyleHint(QFont::SansSerif);
    setFont(tahoma);

    buildActions();
    buildRibbon();
    setMenuWidget(RibbonMain);
    buildCentralPages();
    buildStatusBar();
    buildNonVisual();
    bindActions();
    FormCreate();
}

TFMain::~TFMain() {
    try {
        FormDestroy();
    } catch (const std::exception &) {
        // The window is going away: a settings file that cannot be written stays as it was.
    }
}

void TFMain::FormCreate() {
    EXECLocal = QFileInfo::exists(DirAplicacion() + debugMarkerFileName());
    DBConvertDatabase = DirAplicacion() + QStringLiteral("DataCnv.s3db");
    FmtS = QLocale::c();
    DoneVisualization = false;
    m_cacheClaim = platform::CacheFolderClaim::claim();
    QDir().mkpath(platform::writeFolders().settings);
    ImageIndex = 1;
    EstaAnimando = false;
    ActivarAcciones(false);
    pList = std::make_unique<QList<TTrackNode *>>();
    ConvertList = std::make_unique<QStringList>();
    setUpStorage();
    fStorage->setIniFileName(settingsFileName());
    fStorage->readValues();
    fStorage->restoreFormPlacement();
    if (fStorage->fileTooLarge())
        _Log(QStringLiteral("El fichero de configuración es demasiado grande; no se lee: ") +
                 fStorage->iniFileName(),
             true);
    // The two graph panels share pnlGraficosAux in halves through its layout.
    installDropTarget();
}

void TFMain::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (event->spontaneous())
        return;
    widgets::runHandler([this] {
        if (!m_shownOnce) {
            m_shownOnce = true;
            fStorage->restoreFormPlacement();
        }
        FormShow();
    });
}

void TFMain::FormShow() {
    rgDebug->setVisible(EXECLocal);
    if (QFileInfo::exists(fStorage->iniFileName()))
        applyStoredTheme();
    QCoreApplication::postEvent(this, new QEvent(afterShowEventType()));
}

void TFMain::applyStoredTheme() {
    outcbConfigEstilo->setCurrentIndex(fStorage->storedValueAsInt(QStringLiteral("Tema")));
    outcbConfigEstiloChange(nullptr);
}

void TFMain::customEvent(QEvent *event) {
    if (event->type() == afterShowEventType())
        widgets::runHandler([this] { WMAfterShow(); });
    else
        QMainWindow::customEvent(event);
}

void TFMain::WMAfterShow() {
    const QStringList &args = m_arguments;
    _Log(QStringLiteral("PARAM 0: ") + platform::programFilePath(), false);
    for (int i = 1; i < args.size() && i <= 3; ++i)
        _Log(QStringLiteral("PARAM %1: ").arg(i) + args.at(i), false);

    if (QFileInfo::exists(fStorage->iniFileName())) {
        fStorage->readValues();
        applyStoredTheme();
        edtConfigIdioma->setText(fStorage->storedValue(QStringLiteral("Idioma")));
        outcbIdioma->setEditText(fStorage->storedValue(QStringLiteral("IdiomaTexto")));
        edtBabel->setText(fStorage->storedValue(QStringLiteral("GPSBabel")));
    }
    chooseLanguage();
    loadLanguage(edtConfigIdioma->text());

    const QString title =
        TraducirTexto(QStringLiteral("_STR_MAIN_TITLE"), QStringLiteral("Vortelan  v. ")) +
        GetVersionAplicacion();
    RibbonMain->setCaption(title);
    DoneVisualization = true;
    StatusPanel[1]->setText(QStringLiteral("v. ") + GetVersionAplicacion());
    setApplicationTitle(title);
    resetWebPages();
    StatusPanel[0]->setText(QStringLiteral("..."));
    MostrarPanelInfo(tiArrastre, true);
    action(QStringLiteral("ActionVerConPuntos"))->setChecked(false);
    setTipoRuta(trLineas);
    hidePageTabs();
    RibbonMain->setActivePage(rpRuta);
    if (cbConfigUpdateInicio->isChecked())
        ActionBuscarUpdatesExecute(nullptr);
    CargarFormatosConversion();
    VerPaginasRibbon(false);
    MarcarPuntoGraficos(-99);
    checkWebEngineHelper();
    // Only a file: a folder that happens to exist is no track.
    if (args.size() > 1 && QFileInfo(args.at(1)).isFile())
        CargarTrack(args.at(1));
}

// Without the browser engine's helper program the engine cannot start (it would end the
// program): the map and the IBPindex result are left out, and the user is told once.
void TFMain::checkWebEngineHelper() {
    if (!widgets::WebView::engineHelperPath().isEmpty())
        return;
    m_withoutWebViews = true;
    _Log(QStringLiteral("No se encuentra el programa auxiliar del navegador (%1): sin mapa ni "
                        "IBPIndex")
             .arg(widgets::WebView::engineHelperCandidates().join(QStringLiteral(", "))),
         true);
    widgets::dialogs().messageBox(
        TraducirTexto(QStringLiteral("_STR_SIN_NAVEGADOR"),
                      QStringLiteral("No se encuentra el programa auxiliar del navegador web. "
                                     "El mapa y el IBPIndex no estarán disponibles.")),
        widgets::MessageType::Warning, widgets::Ok);
}

// Hiding a tab hides its sheet too, and the page control then keeps a hidden sheet as its
// current one, which selecting it again would not show: the current sheet is shown again.
void TFMain::hidePageTabs() {
    QWidget *current = pcCentral->currentWidget();
    for (int i = 0; i < pcCentral->count(); ++i)
        pcCentral->setTabVisible(i, false);
    pcCentral->setCurrentWidget(current);
    if (current)
        current->setVisible(true);
}

void TFMain::setCaption(const QString &caption) {
    m_caption = caption;
    if (m_applicationTitle.isEmpty())
        setWindowTitle(caption);
}

// On Linux the application's title is the main window's: the window system takes it from
// there for the title bar and the task bar.
void TFMain::setApplicationTitle(const QString &title) {
    m_applicationTitle = title;
    QApplication::setApplicationName(title);
    setWindowTitle(title);
}

// The map and IBPindex pages wait for their content again, with no result addresses.
void TFMain::resetWebPages() {
    m_messageTexts->set(QStringLiteral("rpGoogleMaps.Caption"),
                        MessageTexts::message("_STR_GENERANDO", "Generando..."),
                        [this](const QString &text) { rpGoogleMaps->setCaption(text); });
    m_messageTexts->set(QStringLiteral("rpIBPIndex.Caption"),
                        MessageTexts::message("_STR_CALCULANDO", "Calculando..."),
                        [this](const QString &text) { rpIBPIndex->setCaption(text); });
    IBPIndexPDFFilename.clear();
    IBPIndexPage.clear();
}

void TFMain::chooseLanguage() {
    QString language = edtConfigIdioma->text();
    if (language.isEmpty() || language == QLatin1String("en.lng")) {
        outcbIdioma->setEditText(outcbIdioma->itemText(1));
        language = QStringLiteral("en.lng");
    } else if (language == QLatin1String("es.lng")) {
        outcbIdioma->setEditText(outcbIdioma->itemText(0));
    } else if (language == QLatin1String("ca.lng")) {
        outcbIdioma->setEditText(outcbIdioma->itemText(2));
    }
    edtConfigIdioma->setText(language);
}

void TFMain::ActionCerrarAplicacionExecute() {
    close();
}

void TFMain::closeEvent(QCloseEvent *event) {
    event->ignore();
    if (m_loadingTrack) {
        // The load still reads the records and writes its pages into the cache folder that
        // the close removes: the window asks again once the load is over.
        if (!m_closeWaitsForLoad) {
            m_closeWaitsForLoad = true;
            QTimer::singleShot(kCloseRetryMs, this, [this] {
                m_closeWaitsForLoad = false;
                close();
            });
        }
        return;
    }
    widgets::runHandler([this, event] {
        if (!FormCloseQuery())
            return;
        // The storage writes the placement once more as the close goes on.
        if (m_settingsSaved)
            saveSettings([this] { fStorage->saveFormPlacement(false); });
        FormClose();
        m_closing = true;
        event->accept();
    });
}

bool TFMain::FormCloseQuery() {
    const unsigned answer = widgets::dialogs().messageBox(
        TraducirTexto(QStringLiteral("_STR_MI_SALIR"),
                      QStringLiteral("¿Realmente desea cerrar la aplicación?")),
        widgets::MessageType::Confirmation, widgets::Yes | widgets::No);
    if (answer != widgets::Yes)
        return false;
    fStorage->setStoredValue(QStringLiteral("Idioma"), edtConfigIdioma->text());
    fStorage->setStoredValue(QStringLiteral("IdiomaTexto"), outcbIdioma->currentText());
    fStorage->setStoredValue(QStringLiteral("GPSBabel"), edtBabel->text());
    fStorage->setStoredValue(QStringLiteral("Tema"), QString::number(themeListPosition()));
    m_settingsSaved = saveSettings([this] {
        fStorage->writeValues();
        fStorage->saveFormPlacement(false);
    });
    return true;
}

bool TFMain::saveSettings(const std::function<void()> &write) {
    try {
        write();
        return true;
    } catch (const std::exception &e) {
        // The user asked to close: a settings file that cannot be written is reported, and
        // the program still ends.
        widgets::Application::showException(e);
        return false;
    }
}

int TFMain::themeListPosition() const {
    const QString text = outcbConfigEstilo->currentText();
    for (int i = 0; i < outcbConfigEstilo->count(); ++i)
        if (outcbConfigEstilo->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TFMain::FormClose() {
    stopWebThreads();
    QString cache = DirCache();
    cache.chop(1);
    try {
        BorrarDirectorio(cache);
        BorrarFicheros(cache, QStringLiteral("*.*"), true, false);
        QThread::msleep(600);
        QDir().rmdir(cache);
    } catch (const std::exception &) {
        // An unremovable cache folder simply stays.
    }
}

void TFMain::FormDestroy() {
    // A settings file too large to read is replaced only when the user closes with Yes.
    if (fStorage && !fStorage->writtenSinceRead() && !fStorage->fileTooLarge())
        fStorage->saveFormPlacement(true);
    pList.reset();
    ConvertList.reset();
    stopWebThreads();
}

void TFMain::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    widgets::runHandler([this] { FormResize(); });
}

void TFMain::FormResize() {
    if (!pnlanim || m_closing)
        return;
    pnlanim->move(width() / 2 - pnlanim->width() / 2, height() / 3 - pnlanim->height() / 2);
    pnlanim->setStyleSheet(QStringLiteral("background-color: #FFFFFF;"));
    AjustarGraficoAncho(sgVelocidad);
    AjustarGraficoAncho(sgAltura);
}
