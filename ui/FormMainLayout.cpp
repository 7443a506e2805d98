// The main window's components, created in the order the language files walk them.
#include "ui/FormMain.h"

#include "ui/FormMainMake_p.h"
#include "ui/MessageTexts.h"

#include "widgets/AnimatedPicture.h"
#include "widgets/ColorBox.h"
#include "diagram/Diagram.h"
#include "widgets/FileDialogSpec.h"
#include "widgets/LabeledEdit.h"
#include "ribbon/Ribbon.h"
#include "widgets/TextSlot.h"
#include "widgets/WebView.h"
#include "services/ConversionHost.h"
#include "ui/ProfileChart.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One row of kActions: the object name that action() and the ribbon look commands up by, the
// caption (UTF-8, with & marking the mnemonic letter), the hint used as both tool tip and status
// tip, and whether the command toggles.
struct ActionSpec {
    const char *name;
    const char *caption;
    const char *hint;
    bool checkable;
};

// The commands of the window. Shortcuts are given separately, because two actions with one
// shortcut would cancel each other.
const ActionSpec kActions[] = {
    {"ActionAbrirTrack", "&Abrir ruta...", "Abrir un fichero de track", false},
    {"Action1", "&Abrir ruta...", "Abrir un fichero de track", false},
    {"ActionCerrarRuta", "&Limpiar ruta", "Limpiar los datos de la ruta actual", false},
    {"ActionConversionRutas", "C&onvertir ruta...", "Acceder a la conversión de rutas", false},
    {"ActionVerGraficoTrack", "&Ver Track", "Ver el gráfico del track", false},
    {"ActionVerGraficoMaps", "V&er Google Maps", "Ver la ruta en Google Maps", false},
    {"ActionVerGraficoPerfil", "Ver &Perfil de ruta", "Ver el perfil de la ruta", false},
    {"ActionVerIBPIndex", "Ver &IBPIndex", "Ver el IBPIndex de la ruta", false},
    {"ActionCerrarAplicacion", "&Cerrar aplicación", "Cerrar la aplicación", false},
    {"ActionZoomIn", "Zoom &In", "Zoom In", false},
    {"ActionZoomOut", "Zoom &Out", "Zoom Out", false},
    {"ActionCentrarGraficoRuta", "&Centrar gráfico del track", "Centrar gráfico del track", false},
    {"ActionVerGrid", "Ver/Ocultar &Grid", "Ver/Ocultar Grid", true},
    {"ActionGraficoEdicion", "Modo &Edición", "Modo Edición", true},
    {"ActionGraficoMover", "&Mover", "Mover", true},
    {"ActionVerConPuntos", "Ruta con &puntos", "Ruta con puntos", true},
    {"ActionVerConLineas", "Ruta con &línea", "Ruta con línea", true},
    {"ActionImprimirRuta", "&Imprimir gráfico", "Imprimir gráfico", false},
    {"ActionExporGraficotBMP", "&Grabar como imagen", "Exportar gráfico como bmp", false},
    {"ActionVerGoogleEarth", "&Ver en Google Earth", "Ver en Google Earth", false},
    {"ActionImprimirGoogleMaps", "&Imprimir Mapa de Google", "Imprimir Mapa de Google", false},
    {"ActionGrabarImagen", "&Grabar como Imagen", "Grabar como Imagen", false},
    {"ActionPerfilVerRelleno", "&Ver relleno", "Ver relleno", true},
    {"ActionImprimirPerfil", "&Imprimir Perfil", "Imprimir Perfil", false},
    {"ActionGrabarPerfilImagen", "&Grabar como imagen", "Grabar como imagen", false},
    {"ActionImprimirIBPIndex", "I&mprimir IBPIndex", "Imprimir IBPIndex", false},
    {"ActionGrabarIBPIndex", "&Grabar IPBIndex en PDF", "Grabar IPBIndex en PDF", false},
    {"ActionRecalcularIBP", "Recalcular &IBPIndex", "Recalcular IBPIndex", false},
    {"ActionAbrirWebIBPIndex", "&Acerca de IBPIndex...", "Acerca de IBPIndex...", false},
    {"ActionCambiarIdioma", "Idioma", "Idioma de la aplicación", false},
    {"ActionBuscarUpdates", "Buscar &actualizaciones", "Buscar actualizaciones del programa",
     false},
    {"ActionAcercaDe", "&Acerca de...", "Acerca de...", false},
    {"ActionSiguienteTab", "Siguiente pestaña", "Siguiente pestaña", false},
    {"ActionVerDatos", "Ver &Datos de la ruta", "Ver Datos de la ruta", false},
    {"ActionVerGrafico", "Ver &Gráfico de la ruta", "Ver Gráfico de la ruta", false},
    {"ActionVerPerfil", "Ver &Perfil de la ruta", "Ver Perfil de la ruta", false},
    {"ActionPLayAnim", "", "Comenzar/reanudar la animación", true},
    {"ActionPauseAnim", "", "Pausar la animación", true},
    {"ActionStopAnim", "", "Detener la animación", true},
    {"ActionConvertirRutaPLT", "&Convertir ruta a PLT",
     "Convertir la ruta existente a formato PLT (OziExplorer)", false},
    {"Action2", "&Convertir ruta a PLT", "Convertir la ruta existente a formato PLT (OziExplorer)",
     false},
    {"ActionConvertPLT", "GPX  ->  PLT", "Convertir la ruta existente a formato PLT (OziExplorer)",
     false},
    {"ActionConvertirRutaKML", "&Convertir ruta a KML",
     "Convertir la ruta existente a formato KML (KeyHole Markup language -Google Maps-)", false},
    {"Action3", "&Convertir ruta a KML",
     "Convertir la ruta existente a formato KML (KeyHole Markup language -Google Maps-)", false},
    {"ActionConvertKML", "GPX  ->  KML",
     "Convertir la ruta existente a formato KML (KeyHole Markup language -Google Maps-)", false},
    {"ActionImprimirIBP", "Imprimir IBPIndex", "Imprimir IBPIndex", false},
    // The older list of the diagram's never-shown tool bar: never disabled, so its shortcuts
    // work at all times.
    {"actZoomIn", "Zoom &In", "Zoom In", false},
    {"actZoomOut", "Zoom &Out", "Zoom Out", false},
    {"actVerGrid", "Ver/Ocultar &Grid", "Ver/Ocultar Grid", true},
    {"ActionCentrar", "&Centrar gráfico del track", "Centrar gráfico del track", false},
};

// Zoom-in shortcut of actZoomIn, built once here and used only by buildActions.
QKeySequence ctrlPlus() {
    return QKeySequence(Qt::CTRL | Qt::Key_Plus);
}
// Zoom-out shortcut of actZoomOut: Ctrl with the slash of the numeric keypad, which the keypad
// modifier tells apart from the main keyboard's slash.
QKeySequence ctrlKeypadSlash() {
    return QKeySequence(Qt::ControlModifier | Qt::KeypadModifier | Qt::Key_Slash);
}

} // namespace

// Appends with no check for duplicates: component() returns the first match, so a later object
// with the same name can never be found by name.
void TFMain::registerComponent(QObject *component) {
    m_components.append(component);
}

// A control without a caption gets the name screen readers say, translated with the window.
void TFMain::nameForScreenReaders(QWidget *control, const QString &name) {
    // The slot object takes the control's name plus "AccessibleName" (sgTrack gives
    // sgTrackAccessibleName), so its text can be reached by name like any other component.
    registerComponent(widgets::accessibleNameSlot(
        control, control->objectName() + QStringLiteral("AccessibleName"), name));
}

// Linear search over every registered component in registration order; null when no component has
// that name, including an empty name that nothing was given.
QObject *TFMain::component(const QString &name) const {
    for (QObject *c : m_components)
        if (c->objectName() == name)
            return c;
    return nullptr;
}

// Null both when nothing has that name and when the component with that name is not a QAction, so
// callers that dereference at once depend on the name being right.
QAction *TFMain::action(const QString &name) const {
    return qobject_cast<QAction *>(component(name));
}

// Runs first in the constructor: buildRibbon, bindActions and the menus below look these commands
// up by name, so the list must already be registered.
void TFMain::buildActions() {
    for (const ActionSpec &spec : kActions) {
        auto *a =
            make<QAction>(QString::fromLatin1(spec.name), QString::fromUtf8(spec.caption), this);
        // The same hint goes to both tips; the status tip reaches the status bar's message, which
        // buildStatusBar copies into panel 0 while the pointer is over the command.
        a->setToolTip(QString::fromUtf8(spec.hint));
        a->setStatusTip(QString::fromUtf8(spec.hint));
        // Only toggling commands get a checked state; the play, pause and stop commands need it
        // for their exclusive group below.
        a->setCheckable(spec.checkable);
        // Adding every command to the window itself makes its shortcut work anywhere in the
        // window, even for commands that no visible button shows.
        addAction(a);
    }
    action(QStringLiteral("ActionAbrirTrack"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // Two sequences for one command: either Ctrl+Alt+Right or Ctrl+Right moves to the next sheet.
    action(QStringLiteral("ActionSiguienteTab"))
        ->setShortcuts({QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Right),
                        QKeySequence(Qt::CTRL | Qt::Key_Right)});
    // These four shortcuts sit on the older commands, which stay enabled, rather than on their
    // ribbon twins.
    action(QStringLiteral("actZoomIn"))->setShortcut(ctrlPlus());
    action(QStringLiteral("actZoomOut"))->setShortcut(ctrlKeypadSlash());
    action(QStringLiteral("actVerGrid"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    action(QStringLiteral("ActionCentrar"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    // Starts with the line view checked; the deferred start unchecks ActionVerConPuntos and sets
    // the route kind to lines, so both agree.
    action(QStringLiteral("ActionVerConLineas"))->setChecked(true);
    action(QStringLiteral("ActionPerfilVerRelleno"))->setChecked(true);
    // Both are hidden and disabled, so neither their shortcut nor a menu can run them until
    // something enables and shows them again.
    for (const char *hidden : {"ActionConvertPLT", "ActionConvertKML"}) {
        action(QString::fromLatin1(hidden))->setEnabled(false);
        action(QString::fromLatin1(hidden))->setVisible(false);
    }
    // Disabled from the start; anything that should offer it must enable it later.
    action(QStringLiteral("ActionVerGoogleEarth"))->setEnabled(false);
    for (const char *disabled : {"Action2", "Action3"})
        action(QString::fromLatin1(disabled))->setEnabled(false);
    // A QActionGroup is exclusive by default: checking one of play, pause or stop unchecks the
    // other two.
    auto *animGroup = new QActionGroup(this);
    for (const char *name : {"ActionPLayAnim", "ActionPauseAnim", "ActionStopAnim"})
        animGroup->addAction(action(QString::fromLatin1(name)));
}

namespace {

// A ribbon button whose caption differs from its command's: it follows the command's
// enabled state and runs it.
QAction *ribbonAlias(QAction *target, const QString &caption, QObject *owner) {
    // The alias is a separate action named after its target plus "Ribbon" (ActionVerGraficoTrack
    // gives ActionVerGraficoTrackRibbon); only its enabled state follows the target, not its
    // checked state.
    auto *alias = new QAction(caption, owner);
    alias->setObjectName(target->objectName() + QStringLiteral("Ribbon"));
    alias->setToolTip(target->toolTip());
    alias->setStatusTip(target->statusTip());
    // Copies the state once now; the connection below keeps it in step with each later change of
    // the target.
    alias->setEnabled(target->isEnabled());
    // Triggering the alias triggers the target, so the command's own handlers run and a checkable
    // target toggles.
    QObject::connect(alias, &QAction::triggered, target, &QAction::trigger);
    QObject::connect(target, &QAction::changed, alias,
                     [alias, target] { alias->setEnabled(target->isEnabled()); });
    return alias;
}

// The label is a named component of the window, so that the language files reach it.
QWidget *labeled(QLabel *label, QWidget *control, QWidget *parent) {
    // A zero-margin row of label and control; the box is what the caller adds to a ribbon group or
    // layout.
    auto *box = new QWidget(parent);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    label->setParent(box);
    // With the buddy set, the label's & mnemonic (such as &Ancho) moves the focus to the control.
    label->setBuddy(control);
    layout->addWidget(label);
    layout->addWidget(control);
    return box;
}

} // namespace

// Creates each ribbon page and group through lambdas that also register them, so language files
// and lookups find them by name; the order of calls is the order of the tabs and groups.
void TFMain::buildRibbon() {
    RibbonMain = make<ribbon::Ribbon>(QStringLiteral("RibbonMain"), this);
    RibbonMain->setMinimumHeight(143);
    RibbonMain->setStyleName(QStringLiteral("Ribbon - Luna"));
    // hasTab is false only for rpLog below, a page that has no tab to select it.
    auto page = [this](const char *name, const char *caption, bool hasTab = true) {
        auto *p =
            RibbonMain->addPage(QString::fromLatin1(name), QString::fromUtf8(caption), hasTab);
        registerComponent(p);
        return p;
    };
    auto group = [this](ribbon::RibbonPage *p, const char *name, const char *caption) {
        auto *g = p->addGroup(QString::fromLatin1(name), QString::fromUtf8(caption));
        registerComponent(g);
        return g;
    };
    // Shorthand for action() on a C string; it gives null for a name not in kActions.
    auto act = [this](const char *name) { return action(QString::fromLatin1(name)); };
    auto alias = [this](QAction *target, const QString &caption, QObject *owner) {
        QAction *a = ribbonAlias(target, caption, owner);
        registerComponent(a);
        return a;
    };

    rpRuta = page("rpRuta", "&Rutas");
    auto *g = group(rpRuta, "rgFichero", "Fichero");
    // The Rutas page opens files through Action1, a command with the same caption as
    // ActionAbrirTrack, while the application menu and quick access bar use ActionAbrirTrack
    // itself.
    g->addAction(act("Action1"));
    g->addAction(act("ActionCerrarRuta"));
    group(rpRuta, "RibbonGroup6", "Conversión")->addAction(act("ActionConversionRutas"));
    g = group(rpRuta, "rgOtros", "Otros");
    // These four view commands appear as small buttons, unlike the group's other commands.
    for (const char *name : {"ActionVerGraficoTrack", "ActionVerGraficoMaps",
                             "ActionVerGraficoPerfil", "ActionVerIBPIndex"})
        g->addAction(act(name), ribbon::ButtonSize::Small);
    group(rpRuta, "sgCerrar", "Salir")->addAction(act("ActionCerrarAplicacion"));

    rpGrafico = page("rpGrafico", "&Gráfico ruta");
    group(rpGrafico, "RibbonGroup4", "-")
        ->addAction(alias(act("ActionVerGraficoTrack"), QStringLiteral("&Track"), this));
    g = group(rpGrafico, "RibbonGroup2", "Gráfico de ruta");
    for (const char *name : {"ActionZoomIn", "ActionZoomOut", "ActionCentrarGraficoRuta"})
        g->addAction(act(name));
    for (const char *name : {"ActionVerGrid", "ActionGraficoEdicion", "ActionGraficoMover",
                             "ActionVerConPuntos", "ActionVerConLineas"})
        g->addAction(act(name), ribbon::ButtonSize::Small);
    g = group(rpGrafico, "RibbonGroup7", "Elementos");
    // Line width runs from 1 to 10 and starts at 1.
    seAnchoLinea = make<QSpinBox>(QStringLiteral("seAnchoLinea"));
    seAnchoLinea->setRange(1, 10);
    seAnchoLinea->setValue(1);
    g->addWidget(labeled(make<QLabel>(QStringLiteral("lblAncho"), QStringLiteral("&Ancho:")),
                         seAnchoLinea, g));
    colbLinea = make<widgets::ColorBox>(QStringLiteral("colbLinea"));
    colbLinea->setSelected(0x0000FF);
    g->addWidget(labeled(make<QLabel>(QStringLiteral("lblColor"), QStringLiteral("&Color:  ")),
                         colbLinea, g));
    colbFondoGrafico = make<widgets::ColorBox>(QStringLiteral("colbFondoGrafico"));
    colbFondoGrafico->setSelected(0xFFFFFF);
    g->addWidget(labeled(make<QLabel>(QStringLiteral("lblFondo"), QStringLiteral("&Fondo:")),
                         colbFondoGrafico, g));
    g = group(rpGrafico, "rgOperacioneGrafico", "Operaciones");
    g->addAction(act("ActionImprimirRuta"));
    g->addAction(act("ActionExporGraficotBMP"));

    rpGoogleMaps = page("rpGoogleMaps", "&Google Maps");
    group(rpGoogleMaps, "rgGMaps", "-")
        ->addAction(alias(act("ActionVerGraficoMaps"), QStringLiteral("&Ruta"), this));
    g = group(rpGoogleMaps, "rgExportarGM", "Operaciones");
    for (const char *name :
         {"ActionVerGoogleEarth", "ActionImprimirGoogleMaps", "ActionGrabarImagen"})
        g->addAction(act(name));

    rpPerfil = page("rpPerfil", "&Perfil de ruta");
    group(rpPerfil, "rgPerfil", "-")
        ->addAction(alias(act("ActionVerGraficoPerfil"), QStringLiteral("&Perfil de ruta"), this));
    g = group(rpPerfil, "rgPerfilOpciones", "Opciones");
    g->addAction(act("ActionPerfilVerRelleno"), ribbon::ButtonSize::Small);
    // After addItems the combo shows its first item, 10%, until something else picks another.
    cbZoomPerfil = make<QComboBox>(QStringLiteral("cbZoomPerfil"));
    cbZoomPerfil->addItems({QStringLiteral("10%"), QStringLiteral("25%"), QStringLiteral("50%"),
                            QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%"),
                            QStringLiteral("200%"), QStringLiteral("400%")});
    g->addWidget(
        labeled(make<QLabel>(QStringLiteral("lblZoomPerfil"), QStringLiteral("&Modificar Zoom:")),
                cbZoomPerfil, g));
    g = group(rpPerfil, "rgPerfilOperacines", "Operaciones");
    g->addAction(act("ActionImprimirPerfil"));
    g->addAction(act("ActionGrabarPerfilImagen"));

    rpIBPIndex = page("rpIBPIndex", "&IBPIndex");
    group(rpIBPIndex, "RibbonGroup3", "-")
        ->addAction(alias(act("ActionVerIBPIndex"), QStringLiteral("&IBPIndex"), this));
    g = group(rpIBPIndex, "rgIBPTest", "Operaciones...");
    for (const char *name : {"ActionImprimirIBPIndex", "ActionGrabarIBPIndex",
                             "ActionRecalcularIBP", "ActionAbrirWebIBPIndex"})
        g->addAction(act(name));

    rpMas = page("rpMas", "Más...");
    g = group(rpMas, "rgTemas", "Cambiar Tema");
    // The tag runs 1 to 3 and is increased inside the loop, so the arrays below are read with tag
    // - 2: on the first pass names[0] is read while tag is 1, the Tag property becomes 1, and
    // previews[0] and themes[0] are read once tag is 2.
    int tag = 1;
    for (QLabel **picture : {&imgTemaObsidian, &imgTemaLuna, &imgTemaSilver}) {
        static const char *names[] = {"imgTemaObsidian", "imgTemaLuna", "imgTemaSilver"};
        *picture = make<QLabel>(QString::fromLatin1(names[tag - 1]));
        (*picture)->setProperty("Tag", tag++);
        (*picture)->setFixedSize(50, 64);
        (*picture)->setScaledContents(true);
        (*picture)->setCursor(Qt::PointingHandCursor);
        static const char *previews[] = {"tema_obsidian", "tema_luna", "tema_silver"};
        (*picture)->setPixmap(
            QPixmap(QStringLiteral(":/pictures/%1.svg").arg(QLatin1String(previews[tag - 2]))));
        static const char *themes[] = {"Tema Obsidian", "Tema Luna", "Tema Silver"};
        nameForScreenReaders(*picture, QString::fromLatin1(themes[tag - 2]));
        g->addWidget(*picture);
    }
    g = group(rpMas, "rgLanguage", "Idioma aplicación");
    // The item order is one that chooseLanguage relies on: es.lng picks item 0, en.lng item 1 and
    // ca.lng item 2.
    outcbIdioma = make<QComboBox>(QStringLiteral("outcbIdioma"));
    outcbIdioma->setEditable(true);
    outcbIdioma->addItems({QStringLiteral("Español / Spanish"), QStringLiteral("Inglés / English"),
                           QStringLiteral("Catalán / Catalan")});
    outcbIdioma->setCurrentIndex(0);
    // Its name leaves out the "out" of the list's, so that the translator's template has it.
    registerComponent(widgets::accessibleNameSlot(outcbIdioma,
                                                  QStringLiteral("cbIdiomaAccessibleName"),
                                                  QStringLiteral("Idioma de la aplicación")));
    g->addWidget(outcbIdioma);
    // A label used as a link; its click handler is Label22Click.
    auto *label22 =
        make<QLabel>(QStringLiteral("Label22"), QStringLiteral("Proponer traducción..."));
    label22->setCursor(Qt::PointingHandCursor);
    g->addWidget(label22);
    // Only now that it has its parent, or the label keeps the application's font for good.
    // 7214336 as a colour value: red 0, green 20, blue 110 (red in the lowest byte).
    label22->setStyleSheet(QStringLiteral("color: %1; text-decoration: underline;")
                               .arg(widgets::ColorBox::toQColor(7214336).name()));
    group(rpMas, "rgInteger", "Internet")->addAction(act("ActionBuscarUpdates"));
    group(rpMas, "rgAcercaDe", "...")->addAction(act("ActionAcercaDe"));
    // The debug group is kept in a field because FormShow shows it only when the debug marker file
    // is in the program folder.
    rgDebug = group(rpMas, "rgDebug", "Debug/Log");
    // Three debug buttons; Button11 is the one the header describes as writing the translator's
    // template.
    for (const auto &[name, caption] : {std::pair{"Button5", "Ver Log"},
                                        {"Button8", "Ver Config"},
                                        {"Button11", "FillCustomIni;"}}) {
        auto *button = make<QToolButton>(QString::fromLatin1(name));
        button->setText(QString::fromLatin1(caption));
        rgDebug->addWidget(button);
    }

    // A page without a tab: it is reached only by selecting it from code.
    rpLog = page("rpLog", "Log", false);
    g = group(rpLog, "rgLog", "Test log");
    for (const auto &[name, caption] : {std::pair{"Button3", "&Config"}, {"Button4", "Log"}}) {
        auto *button = make<QToolButton>(QString::fromLatin1(name));
        button->setText(QString::fromLatin1(caption));
        g->addWidget(button);
    }

    // The application menu offers the open, view and close commands; here opening is the original
    // ActionAbrirTrack, not Action1.
    QMenu *menu = RibbonMain->applicationMenu();
    for (const char *name :
         {"ActionAbrirTrack", "ActionVerGraficoTrack", "ActionVerGraficoMaps",
          "ActionVerGraficoPerfil", "ActionVerIBPIndex", "ActionCerrarAplicacion"})
        menu->addAction(act(name));
    RibbonMain->addQuickAccessAction(act("ActionAbrirTrack"));
}

// Builds the page control inside pnlBack, fills each sheet, then makes pnlBack the central widget;
// the floating information panel is made last, once pnlBack exists.
void TFMain::buildCentralPages() {
    pnlBack = make<QWidget>(QStringLiteral("pnlBack"), this);
    auto *layout = new QVBoxLayout(pnlBack);
    layout->setContentsMargins(0, 0, 0, 0);
    pcCentral = make<QTabWidget>(QStringLiteral("pcCentral"), pnlBack);
    layout->addWidget(pcCentral);
    // The order of the calls below is the order of the sheets in pcCentral, which index-based code
    // such as the log sheet's spoken name depends on.
    auto sheet = [this](QWidget *&field, const char *name, const char *caption) {
        field = make<QWidget>(QString::fromLatin1(name));
        pcCentral->addTab(field, QString::fromUtf8(caption));
    };
    sheet(tsDatosRuta, "tsDatosRuta", "&Datos de la ruta");
    sheet(tsGraficoRuta, "tsGraficoRuta", "Gráfico ruta");
    sheet(tsPerfil, "tsPerfil", "&Perfil de altura");
    sheet(tsGoogleMaps, "tsGoogleMaps", "Google Map");
    sheet(tsConvertir, "tsConvertir", "Conversión de rutas");
    sheet(tsIBPIndex, "tsIBPIndex", "IBP Index");
    sheet(tsLog, "tsLog", "tsLog");
    sheet(tsConfig, "tsConfig", "&Configuración");
    sheet(tsConvert, "tsConvert", "Convertir ruta");
    // The conversion sheet's tab is hidden from the start.
    pcCentral->setTabVisible(pcCentral->indexOf(tsConvertir), false);
    buildDataPage();
    buildDiagramPage();
    buildOtherPages();
    buildConfigPage();
    // The sheet current at start; the deferred start hides every tab but keeps whichever sheet is
    // current and shows it again.
    pcCentral->setCurrentWidget(tsIBPIndex);
    setCentralWidget(pnlBack);
    buildInfoPanel();
}

namespace {

// One header field of the data page: the edit's object name, the record field it shows, and its
// visible label.
struct HeaderEditSpec {
    const char *name;
    const char *field;
    const char *caption;
};

// Eleven fields, laid out four to a row. Every name begins with the five letters "dbedt", which
// buildDataPage cuts off to name each label.
const HeaderEditSpec kHeaderEdits[] = {
    {"dbedtCreator", "creator", "Creador"},
    {"dbedtVersion", "version", "Versión"},
    {"dbedtText", "text", "Texto"},
    {"dbedtHref", "href", "Enlace"},
    {"dbedtXsi", "xsi", "Esquema"},
    {"dbedtName", "name", "Nombre"},
    {"dbedtTime", "time", "Fecha y hora"},
    {"dbedtMaxLat", "maxlat", "Latitud máxima"},
    {"dbedtMaxLon", "maxlon", "Longitud máxima"},
    {"dbedtMinLat", "minlat", "Latitud mínima"},
    {"dbedtMinLon", "minlon", "Longitud mínima"},
};

} // namespace

void TFMain::buildDataPage() {
    auto *layout = new QVBoxLayout(tsDatosRuta);
    auto *header = new QGridLayout;
    int cell = 0;
    // Each edit gets a label component, read-only text, and a DataField property that names the
    // record field it shows.
    for (const HeaderEditSpec &spec : kHeaderEdits) {
        auto *edit = make<widgets::LabeledEdit>(QString::fromLatin1(spec.name), tsDatosRuta);
        edit->editLabel()->setText(QString::fromUtf8(spec.caption));
        // The label is a component of its own: the edit shows its field and writes nothing.
        edit->editLabel()->setObjectName(QStringLiteral("lbl") + edit->objectName().mid(5));
        registerComponent(edit->editLabel());
        edit->edit()->setReadOnly(true);
        edit->setProperty("DataField", QString::fromLatin1(spec.field));
        trackHeaderEdits << edit;
        // Cell n goes to row n / 4 and column n % 4: cell 5 lands at row 1, column 1, and the
        // eleventh field, cell 10, at row 2, column 2, which leaves the last row one field short.
        header->addWidget(edit, cell / 4, cell % 4);
        ++cell;
    }
    layout->addLayout(header);
    // The point grid is for viewing only: no editing triggers, whole rows selected, no row header.
    DBGrid1 = make<QTableView>(QStringLiteral("DBGrid1"), tsDatosRuta);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setWordWrap(false);
    DBGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DBGrid1->verticalHeader()->setVisible(false);
    // Fixed rows one font line plus 4 pixels high, so every point takes the same height.
    DBGrid1->verticalHeader()->setDefaultSectionSize(DBGrid1->fontMetrics().height() + 4);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    nameForScreenReaders(DBGrid1, QStringLiteral("Puntos de la ruta"));
    layout->addWidget(DBGrid1, 1);
    edtDistanciaRuta = make<QLineEdit>(QStringLiteral("edtDistanciaRuta"), tsDatosRuta);
    edtDistanciaRuta->setReadOnly(true);
    nameForScreenReaders(edtDistanciaRuta, QStringLiteral("Distancia de la ruta"));
    layout->addWidget(edtDistanciaRuta);
    mmCuadroMensajes = make<QPlainTextEdit>(QStringLiteral("mmCuadroMensajes"), tsDatosRuta);
    mmCuadroMensajes->setPlainText(
        QStringLiteral("\nArrastra un Track desde el explorador de Windows o utiliza \n"
                       "la opción de <Abrir ruta> del menú de archivo.\n\n"
                       "Comprobando si existen nuevas versiones del programa.\n"
                       "Espere un momento, por favor...\n\n"
                       "Importando los datos del track a la aplicación.\n"
                       "Espere un momento, por favor...\n"));
    // The message box is built but starts hidden; its text stays here until something shows it.
    mmCuadroMensajes->setVisible(false);
    layout->addWidget(mmCuadroMensajes);
    // Developer buttons of the form that nothing shows; the translator's template has them.
    for (const auto &[name, caption] :
         {std::pair{"Button1", "Grabar Track"}, {"Button2", "Grabat puntos"}})
        make<QPushButton>(QString::fromLatin1(name), QString::fromLatin1(caption), tsDatosRuta)
            ->setVisible(false);
}

// Stacks, from top to bottom: the file path strip, the diagram beside the point information panel,
// the animation bar, then the altitude and speed graphs.
void TFMain::buildDiagramPage() {
    auto *layout = new QVBoxLayout(tsGraficoRuta);
    layout->setContentsMargins(0, 0, 0, 0);
    // The title strip: the loaded file's path, above the diagram.
    auto *title = make<QLabel>(QStringLiteral("pnlTitulo"), tsGraficoRuta);
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // One font line plus 8 pixels of height; the path is plain text, so no character in it is read
    // as markup.
    title->setFixedHeight(title->fontMetrics().height() + 8);
    title->setAutoFillBackground(true);
    pnlTitulo = title;
    layout->addWidget(pnlTitulo);
    auto *middle = new QHBoxLayout;
    sgTrack = make<diagram::Diagram>(QStringLiteral("sgTrack"), tsGraficoRuta);
    nameForScreenReaders(sgTrack, QStringLiteral("Gráfico de la ruta"));
    // Stretch 1 gives the diagram all the width left after the point information panel.
    middle->addWidget(sgTrack, 1);
    pnlGraficoDatos = make<QWidget>(QStringLiteral("pnlGraficoDatos"), tsGraficoRuta);
    middle->addWidget(pnlGraficoDatos);
    // The point information panel is built before the animation buttons are given pictures,
    // because pictureAnimationButtons reads sbPlay, sbPause and sbStop.
    buildPointInfo();
    pictureAnimationButtons();
    layout->addLayout(middle, 1);
    pnlAnimacion = make<QWidget>(QStringLiteral("pnlAnimacion"), tsGraficoRuta);
    auto *anim = new QHBoxLayout(pnlAnimacion);
    sbAnimacion = make<QScrollBar>(QStringLiteral("sbAnimacion"), Qt::Horizontal, pnlAnimacion);
    sbAnimacion->setToolTip(QStringLiteral("Posición dentro de la ruta"));
    anim->addWidget(
        labeled(make<QLabel>(QStringLiteral("lblPosicion"), QStringLiteral("Posición:")),
                sbAnimacion, pnlAnimacion),
        1);
    sbVElocidad = make<QScrollBar>(QStringLiteral("sbVElocidad"), Qt::Horizontal, pnlAnimacion);
    // The animation speed runs from 1 to 5 and starts at 2.
    sbVElocidad->setRange(1, 5);
    sbVElocidad->setValue(2);
    sbVElocidad->setToolTip(QStringLiteral("Velocidad de la animación"));
    anim->addWidget(
        labeled(make<QLabel>(QStringLiteral("lblVelAnim"), QStringLiteral("Vel. Anim:")),
                sbVElocidad, pnlAnimacion));
    lblAnim = make<QLabel>(QStringLiteral("lblAnim"), pnlAnimacion);
    anim->addWidget(lblAnim);
    layout->addWidget(pnlAnimacion);
    pnlGraficosAux = make<QWidget>(QStringLiteral("pnlGraficosAux"), tsGraficoRuta);
    // A fixed 120-pixel strip; the two panels are added with equal stretch, so each graph gets
    // half its width.
    pnlGraficosAux->setFixedHeight(120);
    auto *aux = new QHBoxLayout(pnlGraficosAux);
    aux->setContentsMargins(0, 0, 0, 0);
    pnlAuxAltura = make<QWidget>(QStringLiteral("pnlAuxAltura"), pnlGraficosAux);
    pnlAuxVelocidad = make<QWidget>(QStringLiteral("pnlAuxVelocidad"), pnlGraficosAux);
    aux->addWidget(pnlAuxAltura);
    aux->addWidget(pnlAuxVelocidad);
    sgAltura =
        makeAuxGraph(QStringLiteral("sgAltura"), pnlAuxAltura, QStringLiteral("Gráfico de Altura"));
    sgVelocidad = makeAuxGraph(QStringLiteral("sgVelocidad"), pnlAuxVelocidad,
                               QStringLiteral("Gráfico de Velocidad"));
    layout->addWidget(pnlGraficosAux);
}

// The three animation commands have no caption: a picture of our own each, and their hint
// (translated with them) as the name that screen readers say.
void TFMain::pictureAnimationButtons() {
    // Pairs each button with its picture's resource name; each button must already have its
    // default action, which is dereferenced below.
    const struct {
        QToolButton *button;
        const char *picture;
    } buttons[] = {{sbPlay, "anim_play"}, {sbPause, "anim_pause"}, {sbStop, "anim_stop"}};
    for (const auto &b : buttons) {
        QAction *command = b.button->defaultAction();
        command->setIcon(QIcon(QStringLiteral(":/pictures/%1.svg").arg(QLatin1String(b.picture))));
        b.button->setIconSize(QSize(16, 16));
        // The spoken name is the command's tip now and again on every change of the command, so a
        // translated tip reaches screen readers too.
        b.button->setAccessibleName(command->toolTip());
        QToolButton *button = b.button;
        connect(command, &QAction::changed, button,
                [button, command] { button->setAccessibleName(command->toolTip()); });
    }
}

// Fills the panel with a coloured title strip above a diagram that takes the remaining height; the
// strip's name is lblTitulo plus the graph name without its first two letters, so sgAltura gives
// lblTituloAltura.
diagram::Diagram *TFMain::makeAuxGraph(const QString &name, QWidget *panel, const QString &title) {
    auto *box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    auto *strip = make<QLabel>(QStringLiteral("lblTitulo") + name.mid(2), title, panel);
    strip->setStyleSheet(QStringLiteral("background-color: #808000; color: #FFFFFF;"));
    box->addWidget(strip);
    auto *graph = make<diagram::Diagram>(name, panel);
    nameForScreenReaders(graph, title); // the graph is named as its title strip
    // The graph's background is taken from the panel's button-text colour at the moment it is
    // built.
    graph->setBackgroundColor(panel->palette().color(QPalette::ButtonText));
    graph->setShowGrid(false);
    graph->setMinNodeSize(1);
    box->addWidget(graph, 1);
    return graph;
}

void TFMain::buildOtherPages() {
    dbchtPerfil = make<ProfileChart>(QStringLiteral("dbchtPerfil"), tsPerfil);
    nameForScreenReaders(dbchtPerfil, QStringLiteral("Perfil de la ruta"));
    const char *titles[] = {"dbchtPerfilTitulo", "dbchtPerfilEjeAltitud",
                            "dbchtPerfilEjeDistancia"};
    // Names the chart's first three titles and registers them, so they can be found by name;
    // titles() must hold at least three.
    for (int i = 0; i < 3; ++i) {
        dbchtPerfil->titles().at(i)->setObjectName(QString::fromLatin1(titles[i]));
        registerComponent(dbchtPerfil->titles().at(i));
    }
    (new QVBoxLayout(tsPerfil))->addWidget(dbchtPerfil);
    wbMapaGoogle = make<widgets::WebView>(QStringLiteral("wbMapaGoogle"), tsGoogleMaps);
    (new QVBoxLayout(tsGoogleMaps))->addWidget(wbMapaGoogle);

    auto *convertir = new QVBoxLayout(tsConvertir);
    mmConvertTrack = make<QPlainTextEdit>(QStringLiteral("mmConvertTrack"), tsConvertir);
    convertir->addWidget(mmConvertTrack);
    btnGrabarPLT = make<QPushButton>(QStringLiteral("btnGrabarPLT"), tsConvertir);
    btnGrabarKLM = make<QPushButton>(QStringLiteral("btnGrabarKLM"), tsConvertir);
    convertir->addWidget(btnGrabarPLT);
    convertir->addWidget(btnGrabarKLM);

    wbIBPIndex = make<widgets::WebView>(QStringLiteral("wbIBPIndex"), tsIBPIndex);
    auto *ibpIndex = new QVBoxLayout(tsIBPIndex);
    // The page's tool bar stays hidden, as the form has it.
    Refresh = make<QToolButton>(QStringLiteral("Refresh"), tsIBPIndex);
    Refresh->setVisible(false);
    ibpIndex->addWidget(Refresh);
    ibpIndex->addWidget(wbIBPIndex);
    // The waiting square belongs to the IBPindex page: it shows only while that page does.
    pnlanim = make<QFrame>(QStringLiteral("pnlanim"), tsIBPIndex);
    pnlanim->setFixedSize(120, 120);
    pnlanim->setVisible(false);
    imgAnim = make<widgets::AnimatedPicture>(QStringLiteral("imgAnim"), pnlanim);
    // The animated picture fills the whole 120 by 120 square.
    imgAnim->setGeometry(pnlanim->rect());

    mmLog = make<QPlainTextEdit>(QStringLiteral("mmLog"), tsLog);
    mmLog->setReadOnly(true);
    mmLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmLog->setStyleSheet(QStringLiteral("background-color: palette(tooltip-base);"));
    nameForScreenReaders(mmLog, QStringLiteral("Log de la aplicación"));
    (new QVBoxLayout(tsLog))->addWidget(mmLog);
    // The sheet's caption is its name; screen readers say a text of the window instead.
    QTabBar *sheets = pcCentral->tabBar();
    // The tab index is captured once, so the getter and setter below reach the right tab only
    // while the sheets keep the order buildCentralPages gave them.
    const int logTab = pcCentral->indexOf(tsLog);
    sheets->setAccessibleTabName(logTab, QStringLiteral("Log"));
    // The text slot is parented to the log sheet and registered as tsLogAccessibleName, so the log
    // tab's spoken name can be read and set by name like a component.
    auto *logTabName = new widgets::TextSlot(
        [sheets, logTab] { return sheets->accessibleTabName(logTab); },
        [sheets, logTab](const QString &text) { sheets->setAccessibleTabName(logTab, text); },
        tsLog);
    logTabName->setObjectName(QStringLiteral("tsLogAccessibleName"));
    registerComponent(logTabName);

    pnlConvertRuta = make<QWidget>(QStringLiteral("pnlConvertRuta"), tsConvert);
    (new QVBoxLayout(tsConvert))->addWidget(pnlConvertRuta);
    // The conversion page is built only after pnlConvertRuta exists on its sheet.
    buildConversionPage();
}

void TFMain::buildConfigPage() {
    auto *form = new QFormLayout(tsConfig);
    outcbConfigEstilo = make<QComboBox>(QStringLiteral("outcbConfigEstilo"), tsConfig);
    outcbConfigEstilo->setEditable(true);
    // The item order matters: the stored Tema value is an item position, which applyStoredTheme
    // selects and themeListPosition finds again by a text match that ignores case.
    outcbConfigEstilo->addItems({QStringLiteral("Ribbon - Obsidian"),
                                 QStringLiteral("Ribbon - Luna"),
                                 QStringLiteral("Ribbon - Silver")});
    outcbConfigEstilo->setCurrentIndex(0);
    // Each label names its field for screen readers.
    auto label = [this](const char *name, const char *caption, QWidget *field) {
        auto *l = make<QLabel>(QString::fromLatin1(name), QString::fromUtf8(caption), tsConfig);
        l->setBuddy(field);
        return l;
    };
    form->addRow(label("lblConfigEstilo", "Tema de visualización:", outcbConfigEstilo),
                 outcbConfigEstilo);
    cbConfigUpdateInicio = make<QCheckBox>(
        QStringLiteral("cbConfigUpdateInicio"),
        QStringLiteral("&Comprobar actiualizaciones al iniciar la aplicación."), tsConfig);
    // Checked by default: the deferred start then runs the update check with no sender, which says
    // nothing when the program is up to date.
    cbConfigUpdateInicio->setChecked(true);
    form->addRow(cbConfigUpdateInicio);
    edtBabel = make<QLineEdit>(QStringLiteral("edtBabel"), tsConfig);
    form->addRow(label("lblConfigBabel", "GPSBabel:", edtBabel), edtBabel);
    cbAnchoLineaAuto = make<QCheckBox>(QStringLiteral("cbAnchoLineaAuto"),
                                       QStringLiteral("Ancho de línea automático"), tsConfig);
    cbAnchoLineaAuto->setChecked(true);
    form->addRow(cbAnchoLineaAuto);
    // Holds the language file's name, such as en.lng; chooseLanguage treats an empty text as
    // en.lng.
    edtConfigIdioma = make<QLineEdit>(QStringLiteral("edtConfigIdioma"), tsConfig);
    form->addRow(label("lblConfigIdioma", "Idioma de la aplicación: ", edtConfigIdioma),
                 edtConfigIdioma);
}

// Makes the information panel: a fixed 404 by 70 white frame, a child of pnlBack but outside its
// layout, so it floats over the pages; it starts hidden.
void TFMain::buildInfoPanel() {
    pnlArrastrar = make<QFrame>(QStringLiteral("pnlArrastrar"), pnlBack);
    pnlArrastrar->setFixedSize(404, 70);
    pnlArrastrar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pnlArrastrar->setAutoFillBackground(true);
    QPalette white = pnlArrastrar->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    pnlArrastrar->setPalette(white);
    auto *layout = new QHBoxLayout(pnlArrastrar);
    layout->setContentsMargins(2, 2, 2, 2);
    imgPanelInfo = make<QLabel>(QStringLiteral("imgPanelInfo"), pnlArrastrar);
    imgPanelInfo->setFixedWidth(73);
    imgPanelInfo->setAlignment(Qt::AlignCenter);
    layout->addWidget(imgPanelInfo);
    mmPanelInfo = make<QPlainTextEdit>(QStringLiteral("mmPanelInfo"), pnlArrastrar);
    mmPanelInfo->setReadOnly(true);
    mmPanelInfo->setFrameShape(QFrame::NoFrame);
    mmPanelInfo->setFocusPolicy(Qt::NoFocus);
    mmPanelInfo->setToolTip(QStringLiteral("Arrastra un fichero de ruta GPX"));
    nameForScreenReaders(mmPanelInfo, QStringLiteral("Panel de información"));
    mmPanelInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // With wrapping and both scroll bars off, any text longer than the panel is cut off rather
    // than scrolled.
    mmPanelInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mmPanelInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mmPanelInfo->setPlainText(
        QStringLiteral("\nArrastra un Track desde el explorador de Windows o utiliza \n"
                       "la opción de <Abrir ruta> del menú de archivo.\n..."));
    layout->addWidget(mmPanelInfo, 1);
    pnlArrastrar->setVisible(false);
}

void TFMain::buildStatusBar() {
    auto *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar1"));
    registerComponent(bar);
    // Minimum widths of the four status panels in pixels; the last one, at least 50, also gets all
    // the spare width because its stretch is 1.
    const int widths[] = {300, 150, 200, 50};
    for (int i = 0; i < 4; ++i) {
        StatusPanel[i] = new QLabel(bar);
        StatusPanel[i]->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
        StatusPanel[i]->setMinimumWidth(widths[i]);
        // Panel 2 holds the progress bar, inside a layout with 1-pixel margins.
        if (i == 2) {
            pbarMain = make<QProgressBar>(QStringLiteral("pbarMain"), StatusPanel[i]);
            pbarMain->setTextVisible(false);
            nameForScreenReaders(pbarMain, QStringLiteral("Progreso de la carga"));
            // A bar never set stands one below its minimum; the first load counts from 0.
            pbarMain->setValue(0);
            auto *l = new QHBoxLayout(StatusPanel[i]);
            l->setContentsMargins(1, 1, 1, 1);
            l->addWidget(pbarMain);
        }
        // Permanent, so that a hint, which the status bar would show over its ordinary
        // widgets, hides none of them: it goes into panel 0 below.
        bar->addPermanentWidget(StatusPanel[i], i == 3 ? 1 : 0);
    }
    // Panel 0 shows the hint of whatever the pointer is over, and goes empty when it leaves.
    connect(bar, &QStatusBar::messageChanged, this,
            [this](const QString &message) { StatusPanel[0]->setText(message); });
}

// Makes the timer and the file dialogs' settings; these hold a name but show nothing on the
// window.
void TFMain::buildNonVisual() {
    TimerAnim = make<QTimer>(QStringLiteral("TimerAnim"), this);
    // A 50-millisecond interval gives the animation up to 20 ticks per second.
    TimerAnim->setInterval(50);
    using Kind = widgets::FileDialogSpec::Kind;
    odTrack = make<widgets::FileDialogSpec>(QStringLiteral("odTrack"), QStringLiteral("odTrack"),
                                            Kind::Open, this);
    oDialog = make<widgets::FileDialogSpec>(QStringLiteral("oDialog"), QStringLiteral("oDialog"),
                                            Kind::Open, this);
    oDialog->setTitle(QStringLiteral("Seleccione el fichero de ruta"));
    // Until the table of formats gives its list; all files in the language of the moment.
    m_messageTexts->set(
        QStringLiteral("oDialog.Filter"),
        [allFiles = MessageTexts::message(services::messages::FilterAllFiles.key,
                                          services::messages::FilterAllFiles.spanish)] {
            // The filter is pipe-separated pairs of description and pattern; the all-files pair is
            // rebuilt in the language current when the filter is computed.
            return QStringLiteral("GPS eXchange Format (*.gpx)|*.gpx|") + allFiles();
        },
        [this](const QString &filter) { oDialog->setFilter(filter); });
    sDialog = make<widgets::FileDialogSpec>(QStringLiteral("sDialog"), QStringLiteral("sDialog"),
                                            Kind::Save, this);
    sDialog->setTitle(QStringLiteral("Nombre para el fichero destino"));
    sdTrack = make<widgets::FileDialogSpec>(QStringLiteral("sdTrack"), QStringLiteral("sdTrack"),
                                            Kind::Save, this);
    sdTrack->setFilter(QStringLiteral("Ozi Track File (*.plt)|*.plt"));
    spDialog = make<widgets::FileDialogSpec>(QStringLiteral("spDialog"), QStringLiteral("spDialog"),
                                             Kind::SavePicture, this);
    SDPDF = make<widgets::FileDialogSpec>(QStringLiteral("SDPDF"), QStringLiteral("SDPDF"),
                                          Kind::Save, this);
    // The PDF save dialog adds .pdf to a name given without an extension.
    SDPDF->setDefaultExt(QStringLiteral("pdf"));
    SDPDF->setFilter(QStringLiteral("Ficheros PDF (*.pdf)|*.pdf"));
    SDPDF->setTitle(QStringLiteral("Grabar fichero de IBPIndex"));
    psDialog = make<QObject>(QStringLiteral("psDialog"), this);
}
