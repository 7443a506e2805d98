// Binds the window's commands and controls to their handlers.
#include "ui/FormMain.h"

#include "platform/Ribbon.h"

#include <QAction>
#include <QTabWidget>
#include <QToolButton>

void TFMain::bindActions()
{
    auto on = [this](const char *name, void (TFMain::*handler)()) {
        connect(action(QString::fromLatin1(name)), &QAction::triggered, this,
                [this, handler] { (this->*handler)(); });
    };
    on("ActionAbrirTrack", &TFMain::ActionAbrirTrackExecute);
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
    connect(action(QStringLiteral("ActionBuscarUpdates")), &QAction::triggered, this,
            [this] { ActionBuscarUpdatesExecute(action(QStringLiteral("ActionBuscarUpdates"))); });

    connect(RibbonMain, &platform::Ribbon::tabChanging, this, &TFMain::RibbonMainTabChange);
    connect(RibbonMain, &platform::Ribbon::recentItemClicked, this,
            &TFMain::RibbonMainRecentItemClick);

    auto button = [this](const char *name) {
        return qobject_cast<QToolButton *>(component(QString::fromLatin1(name)));
    };
    connect(button("Button5"), &QToolButton::clicked, this,
            [this] { pcCentral->setCurrentWidget(tsLog); });
    connect(button("Button8"), &QToolButton::clicked, this,
            [this] { pcCentral->setCurrentWidget(tsConfig); });
    bindDiagramPage();
}
