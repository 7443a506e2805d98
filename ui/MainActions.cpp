// Binds the window's commands and controls to their handlers.
#include "ui/FormMain.h"

#include "ribbon/Ribbon.h"
#include "widgets/HandlerGuard.h"
#include "widgets/WebView.h"
#include "ui/ClickFilter.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

// A push button that shows its command's caption and state and runs it.
void bindToAction(QPushButton *button, QAction *command) {
    // Copies caption, tooltip and enabled state from the action: once now and again on each
    // changed signal, so a button stays disabled while its action is.
    auto follow = [button, command] {
        button->setText(command->text());
        button->setToolTip(command->toolTip());
        button->setEnabled(command->isEnabled());
    };
    follow();
    QObject::connect(command, &QAction::changed, button, follow);
    // The button has no handler of its own: its click triggers the action, whose triggered
    // connection runs the handler.
    QObject::connect(button, &QPushButton::clicked, command, &QAction::trigger);
}

} // namespace

// The lists act on the user's changes only: a choice from the list or an edit of the text.
void TFMain::bindThemeAndLanguage() {
    // Each theme picture passes itself to the handler, which tells the handler which theme was
    // clicked.
    for (QLabel *picture : {imgTemaObsidian, imgTemaLuna, imgTemaSilver})
        ClickFilter::install(picture, [this, picture] { imgChangeTemaClick(picture); });
    // Label22 is found by object name among the components; qobject_cast yields null if it is not
    // a label.
    ClickFilter::install(qobject_cast<QLabel *>(component(QStringLiteral("Label22"))),
                         [this] { Label22Click(); });
    // textActivated comes from a choice in the list and textEdited from typing, and neither comes
    // from a text set in code; lineEdit() exists only for an editable combo box.
    auto onUserChange = [this](QComboBox *list, void (TFMain::*handler)(QObject *)) {
        auto run = [this, list, handler] { (this->*handler)(list); };
        connect(list, &QComboBox::textActivated, this, widgets::guarded(run));
        connect(list->lineEdit(), &QLineEdit::textEdited, this, widgets::guarded(run));
    };
    onUserChange(outcbIdioma, &TFMain::outcbIdiomaChange);
    onUserChange(outcbConfigEstilo, &TFMain::outcbConfigEstiloChange);
    connect(RibbonMain, &ribbon::Ribbon::helpButtonClicked, this,
            widgets::guarded(this, &TFMain::RibbonMainHelpButtonClick));
}

void TFMain::bindActions() {
    // Looks the action up by object name and runs the handler through guarded.
    auto on = [this](const char *name, void (TFMain::*handler)()) {
        connect(action(QString::fromLatin1(name)), &QAction::triggered, this,
                widgets::guarded([this, handler] { (this->*handler)(); }));
    };
    on("ActionAbrirTrack", &TFMain::ActionAbrirTrackExecute);
    // Several actions share one handler, as with the PLT and KML conversions below.
    on("Action1", &TFMain::ActionAbrirTrackExecute);
    on("ActionCerrarRuta", &TFMain::ActionCerrarRutaExecute);
    on("ActionCerrarAplicacion", &TFMain::ActionCerrarAplicacionExecute);
    on("ActionSiguienteTab", &TFMain::ActionSiguienteTabExecute);
    on("ActionVerGraficoTrack", &TFMain::ActionVerGraficoTrackExecute);
    on("ActionVerGraficoMaps", &TFMain::ActionVerGraficoMapsExecute);
    on("ActionVerGraficoPerfil", &TFMain::ActionVerGraficoPerfilExecute);
    on("ActionVerIBPIndex", &TFMain::ActionVerIBPIndexExecute);
    on("ActionVerDatos", &TFMain::ActionVerDatosExecute);
    on("ActionVerGrafico", &TFMain::ActionVerGraficoExecute);
    on("ActionVerPerfil", &TFMain::ActionVerPerfilExecute);
    on("ActionConversionRutas", &TFMain::ActionConversionRutasExecute);
    for (const char *name : {"ActionConvertirRutaPLT", "Action2", "ActionConvertPLT"})
        on(name, &TFMain::ActionConvertirRutaPLTExecute);
    for (const char *name : {"ActionConvertirRutaKML", "Action3", "ActionConvertKML"})
        on(name, &TFMain::ActionConvertirRutaKMLExecute);
    on("ActionVerGoogleEarth", &TFMain::ActionVerGoogleEarthExecute);
    on("ActionRecalcularIBP", &TFMain::ActionRecalcularIBPExecute);
    on("ActionGrabarIBPIndex", &TFMain::ActionGrabarIBPIndexExecute);
    on("ActionAbrirWebIBPIndex", &TFMain::ActionAbrirWebIBPIndexExecute);
    // The IBPindex page's Refresh button and web view are bound here, next to its actions.
    bindIbpIndexPage();
    on("ActionGrabarImagen", &TFMain::ActionGrabarImagenExecute);
    on("ActionImprimirGoogleMaps", &TFMain::ActionImprimirGoogleMapsExecute);
    on("ActionImprimirIBPIndex", &TFMain::ActionImprimirIBPIndexExecute);
    on("ActionImprimirIBP", &TFMain::ActionImprimirIBPExecute);
    connect(wbMapaGoogle, &widgets::WebView::documentComplete, this,
            widgets::guarded([this](const QUrl &url) { wbMapaGoogleDocumentComplete(url); }));
    wbMapaGoogle->setPrintsPicture(true); // the map as it is on screen, whole on the page
    // The PLT and KML save buttons mirror their conversion actions rather than having handlers of
    // their own.
    bindToAction(btnGrabarPLT, action(QStringLiteral("ActionConvertirRutaPLT")));
    bindToAction(btnGrabarKLM, action(QStringLiteral("ActionConvertirRutaKML")));
    // This handler takes the action as its sender, so it is bound with a lambda rather than
    // through on.
    connect(action(QStringLiteral("ActionBuscarUpdates")), &QAction::triggered, this,
            widgets::guarded([this] {
                ActionBuscarUpdatesExecute(action(QStringLiteral("ActionBuscarUpdates")));
            }));

    on("ActionAcercaDe", &TFMain::ActionAcercaDeExecute);
    on("ActionCambiarIdioma", &TFMain::ActionCambiarIdiomaExecute);
    bindThemeAndLanguage();

    connect(RibbonMain, &ribbon::Ribbon::tabChanging, this,
            widgets::guarded(this, &TFMain::RibbonMainTabChange));
    connect(RibbonMain, &ribbon::Ribbon::recentItemClicked, this,
            widgets::guarded(this, &TFMain::RibbonMainRecentItemClick));

    // Finds a tool button by object name; qobject_cast yields null if the component is not a tool
    // button.
    auto button = [this](const char *name) {
        return qobject_cast<QToolButton *>(component(QString::fromLatin1(name)));
    };
    // Button5 and Button8 only switch the central page, and are connected without guarded.
    connect(button("Button5"), &QToolButton::clicked, this,
            [this] { pcCentral->setCurrentWidget(tsLog); });
    connect(button("Button8"), &QToolButton::clicked, this,
            [this] { pcCentral->setCurrentWidget(tsConfig); });
    // The graphs and the diagram page bind their own controls.
    bindGraphs();
    bindDiagramPage();
    connect(button("Button11"), &QToolButton::clicked, this,
            widgets::guarded([this] { Button11Click(component(QStringLiteral("Button11"))); }));
}
