// A main window with the program's ribbon, for looking at the ribbon's styles by eye.
//   ribbon_demo [--ribbon-style NAME] [--tab N] [--no-track] [--grab FILE.png] [--grab-menu
//   FILE.png]
#include "ribbon/Ribbon.h"

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>

namespace {

// Describes one ribbon button. The name becomes the action's object name, the caption is UTF-8
// text whose '&' marks the mnemonic, and the size picks the button's size.
struct Command {
    const char *name;
    const char *caption;
    ribbon::ButtonSize size;
};

// The action is parented to owner, so owner deletes it. The caption is decoded as UTF-8 so that
// accented captions such as "Conversión" keep their letters.
QAction *makeAction(QObject *owner, const Command &command) {
    auto *action = new QAction(QString::fromUtf8(command.caption), owner);
    action->setObjectName(QLatin1String(command.name));
    return action;
}

// Each command becomes a new action, added to the group in list order at its own size.
void addCommands(ribbon::RibbonGroup *group, QObject *owner,
                 std::initializer_list<Command> commands) {
    for (const Command &command : commands)
        group->addAction(makeAction(owner, command), command.size);
}

// The box has no parent until a group's addWidget takes it. The buddy link lets the label's
// mnemonic, such as Alt+A for "&Ancho:", move the focus to the control. The margins are 2 px left
// and right and none at the top and bottom.
QWidget *labelled(const QString &caption, QWidget *control) {
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(2, 0, 2, 0);
    auto *label = new QLabel(caption);
    label->setBuddy(control);
    layout->addWidget(label);
    layout->addWidget(control);
    return box;
}

// Builds the demo ribbon in call order: six pages of groups, a page added with a third argument of
// false, then the application menu, recent items and quick access. Every action made here is
// parented to the window.
void buildRibbon(ribbon::Ribbon &ribbon, QMainWindow &window) {
    using ribbon::ButtonSize;
    // These short names keep each command list to one entry per line.
    const auto L = ButtonSize::Large;
    const auto S = ButtonSize::Small;
    ribbon.setCaption(QStringLiteral("Vortelan v.1.0.0.0"));

    auto *ruta = ribbon.addPage("rpRuta", "&Rutas");
    // Built on its own because the same action goes to three places: the Fichero group, the
    // application menu and the quick access bar. Its icon comes from the window's current style.
    QAction *abrir = makeAction(&window, {"Action1", "&Abrir ruta...", L});
    abrir->setIcon(window.style()->standardIcon(QStyle::SP_DialogOpenButton));
    auto *fichero = ruta->addGroup("rgFichero", "Fichero");
    // No size is passed here, so the group's default size applies to this button, unlike every
    // other button added through addCommands.
    fichero->addAction(abrir);
    addCommands(fichero, &window, {{"ActionCerrarRuta", "&Limpiar ruta", L}});
    addCommands(ruta->addGroup("RibbonGroup6", "Conversión"), &window,
                {{"ActionConvertir", "C&onvertir ruta...", L}});
    addCommands(ruta->addGroup("rgOtros", "Otros"), &window,
                {{"ActionVerGraficoTrack", "&Ver Track", L},
                 {"ActionVerGraficoMaps", "V&er Google Maps", L},
                 {"ActionVerGraficoPerfil", "Ver &Perfil de ruta", L},
                 {"ActionVerIBPIndex", "Ver &IBPIndex", L}});
    addCommands(ruta->addGroup("sgCerrar", "Salir"), &window,
                {{"ActionCerrarAplicacion", "&Cerrar aplicación", L}});

    auto *grafico = ribbon.addPage("rpGrafico", "&Gráfico ruta");
    addCommands(grafico->addGroup("RibbonGroup4", "-"), &window, {{"ActionTrack", "&Track", L}});
    addCommands(grafico->addGroup("RibbonGroup2", "Gráfico de ruta"), &window,
                {{"ActionZoomIn", "Zoom &In", L},
                 {"ActionZoomOut", "Zoom &Out", L},
                 {"ActionCentrarGraficoRuta", "&Centrar gráfico del track", L},
                 {"ActionVerGrid", "Ver/Ocultar &Grid", S},
                 {"ActionGraficoEdicion", "Modo &Edición", S},
                 {"ActionGraficoMover", "&Mover", S},
                 {"ActionVerConPuntos", "Ruta con &puntos", S},
                 {"ActionVerConLineas", "Ruta con &línea", S}});
    // Holds controls instead of actions: a spin box limited to 1..10 and two colour combo boxes,
    // each wrapped by labelled so it gets a caption.
    auto *elementos = grafico->addGroup("RibbonGroup7", "Elementos");
    auto *ancho = new QSpinBox;
    ancho->setRange(1, 10);
    elementos->addWidget(labelled("&Ancho:", ancho));
    auto *linea = new QComboBox;
    linea->addItems({"Rojo", "Azul", "Verde"});
    elementos->addWidget(labelled("&Color:  ", linea));
    auto *fondo = new QComboBox;
    fondo->addItems({"Blanco", "Negro"});
    elementos->addWidget(labelled("&Fondo:", fondo));
    addCommands(grafico->addGroup("rgOperacioneGrafico", "Operaciones"), &window,
                {{"ActionImprimirRuta", "&Imprimir gráfico", L},
                 {"ActionExporGraficotBMP", "&Grabar como imagen", L}});

    auto *maps = ribbon.addPage("rpGoogleMaps", "&Google Maps");
    addCommands(maps->addGroup("rgGMaps", "-"), &window, {{"ActionRutaMaps", "&Ruta", L}});
    addCommands(maps->addGroup("rgExportarGM", "Operaciones"), &window,
                {{"ActionVerGoogleEarth", "&Ver en Google Earth", L},
                 {"ActionImprimirGoogleMaps", "&Imprimir Mapa de Google", L},
                 {"ActionGrabarImagen", "&Grabar como Imagen", L}});

    auto *perfil = ribbon.addPage("rpPerfil", "&Perfil de ruta");
    addCommands(perfil->addGroup("rgPerfil", "-"), &window,
                {{"ActionPerfil", "&Perfil de ruta", L}});
    auto *opciones = perfil->addGroup("rgPerfilOpciones", "Opciones");
    // The only checkable command in the demo. It starts checked and is shown small, which lets the
    // checked look be judged by eye.
    QAction *relleno = makeAction(&window, {"ActionPerfilVerRelleno", "&Ver relleno", S});
    relleno->setCheckable(true);
    relleno->setChecked(true);
    opciones->addAction(relleno, S);
    auto *zoom = new QComboBox;
    zoom->addItems({"10%", "25%", "50%", "75%", "100%", "150%", "200%", "400%"});
    opciones->addWidget(labelled("&Modificar Zoom:", zoom));
    addCommands(perfil->addGroup("rgPerfilOperacines", "Operaciones"), &window,
                {{"ActionImprimirPerfil", "&Imprimir Perfil", L},
                 {"ActionGrabarPerfilImagen", "&Grabar como imagen", L}});

    auto *ibp = ribbon.addPage("rpIBPIndex", "&IBPIndex");
    addCommands(ibp->addGroup("RibbonGroup3", "-"), &window, {{"ActionIBP", "&IBPIndex", L}});
    addCommands(ibp->addGroup("rgIBPTest", "Operaciones..."), &window,
                {{"ActionImprimirIBPIndex", "I&mprimir IBPIndex", L},
                 {"ActionGrabarIBPIndex", "&Grabar IPBIndex en PDF", L},
                 {"ActionRecalcularIBP", "Recalcular &IBPIndex", L},
                 {"ActionAcercaIBP", "&Acerca de IBPIndex...", L}});

    auto *mas = ribbon.addPage("rpMas", "Más...");
    auto *temas = mas->addGroup("rgTemas", "Cambiar Tema");
    // Three empty framed labels of a fixed 50×64 px. No picture is set, so only the styled frame
    // shows; the object names are what identify them.
    for (const char *name : {"imgTemaObsidian", "imgTemaLuna", "imgTemaSilver"}) {
        auto *picture = new QLabel;
        picture->setObjectName(QLatin1String(name));
        picture->setFixedSize(50, 64);
        picture->setFrameShape(QFrame::StyledPanel);
        temas->addWidget(picture);
    }
    auto *idioma = mas->addGroup("rgLanguage", "Idioma aplicación");
    auto *idiomas = new QComboBox;
    idiomas->addItems({"Español / Spanish", "Inglés / English", "Catalán / Catalan"});
    idioma->addWidget(idiomas);
    // Rich text in a plain QLabel: the text appears underlined and is not connected to anything.
    idioma->addWidget(new QLabel("<u>Proponer traducción...</u>"));
    addCommands(mas->addGroup("rgInteger", "Internet"), &window,
                {{"ActionBuscarUpdates", "Buscar &actualizaciones", L}});
    addCommands(mas->addGroup("rgAcercaDe", "..."), &window,
                {{"ActionAcercaDe", "&Acerca de...", L}});
    // Added and then hidden, so the page holds a group that must not appear.
    mas->addGroup("rgDebug", "Debug/Log")->setVisible(false);

    // The only page added with false as its third argument; it gets a single empty group.
    ribbon.addPage("rpLog", "Log", false)->addGroup("rgLog", "Test log");

    // The first entry reuses the abrir action, so it shares that action's icon and state. The
    // other entries are new actions that QMenu::addAction creates from plain captions, and they
    // are not connected to anything.
    QMenu *menu = ribbon.applicationMenu();
    menu->addAction(abrir);
    for (const char *caption :
         {"&Ver Track", "V&er Google Maps", "Ver &Perfil de ruta", "Ver &IBPIndex"})
        menu->addAction(QString::fromUtf8(caption));
    menu->addSeparator();
    menu->addAction(QStringLiteral("&Cerrar aplicación"));
    // Each recent item has a display name and a full path. The second contains '&', which shows
    // whether the text is taken as a mnemonic.
    ribbon.addRecentItem("sierra.gpx", "/home/ana/rutas/sierra.gpx");
    ribbon.addRecentItem("costa & faro.gpx", "/home/ana/rutas/costa & faro.gpx");
    ribbon.addQuickAccessAction(abrir);
}

} // namespace

// Parses the options, builds the window around the ribbon, and then applies the style, the tab and
// the optional page hiding. After that it either runs normally or takes one or two screenshots and
// quits.
int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    // --ribbon-style defaults to "Ribbon - Luna" and --tab defaults to "0". --no-track is a plain
    // flag. --grab and --grab-menu each need a file name and have no default.
    parser.addOptions({{"ribbon-style", "Ribbon style name.", "name", "Ribbon - Luna"},
                       {"tab", "Tab index to show.", "index", "0"},
                       {"no-track", "Hide the track pages."},
                       {"grab", "Save the window as a picture and quit.", "file"},
                       {"grab-menu", "Save the application menu as a picture.", "file"}});
    // QCommandLineParser::process ends the program on an unknown option, a missing value, --help
    // or --version.
    parser.process(app);

    QMainWindow window;
    window.setFont(QFont(QStringLiteral("Tahoma"), 8)); // the main window's font
    window.resize(838, 400);
    // The ribbon is made without a parent. setMenuWidget gives it to the window, which then
    // deletes it.
    auto *ribbon = new ribbon::Ribbon;
    buildRibbon(*ribbon, window);
    window.setMenuWidget(ribbon);
    // An empty central widget, so the window shows only the ribbon and the status bar.
    window.setCentralWidget(new QWidget);
    window.statusBar()->showMessage(QStringLiteral("..."));
    // Style and tab are applied after buildRibbon, so they act on pages that already exist. A
    // --tab value that is not a number reads as 0 through toInt.
    ribbon->setStyleName(parser.value("ribbon-style"));
    ribbon->setTabIndex(parser.value("tab").toInt());
    // Hides four pages by object name, and these names must match the ones given to addPage in
    // buildRibbon.
    if (parser.isSet("no-track")) {
        for (const char *name : {"rpPerfil", "rpGoogleMaps", "rpGrafico", "rpIBPIndex"})
            ribbon->findChild<ribbon::RibbonPage *>(QLatin1String(name))->setVisible(false);
    }
    window.show();

    // Without a grab option this is an ordinary interactive run.
    if (!parser.isSet("grab") && !parser.isSet("grab-menu"))
        return app.exec();
    // The 300 ms delay lets the event loop lay out and paint the shown window before it is
    // grabbed. The lambda captures by reference, which holds because app.exec() below does not
    // return before the lambda runs.
    QTimer::singleShot(300, [&] {
        if (parser.isSet("grab"))
            window.grab().save(parser.value("grab"));
        if (parser.isSet("grab-menu")) {
            QMenu *menu = ribbon->applicationMenu();
            // The menu is opened at point (5, 44) of the ribbon, mapped to screen coordinates. A
            // second 300 ms wait lets it appear before the grab. The file name is copied into the
            // lambda, and the early return leaves the quit to that later timer.
            menu->popup(ribbon->mapToGlobal(QPoint(5, 44)));
            QTimer::singleShot(300, [&app, menu, file = parser.value("grab-menu")] {
                menu->grab().save(file);
                app.quit();
            });
            return;
        }
        // Reached when only --grab was given.
        app.quit();
    });
    return app.exec();
}
