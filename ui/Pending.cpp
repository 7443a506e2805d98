// Entry points into the parts of the window that are still to come: each does nothing yet.
#include "ui/FormMain.h"

#include "platform/Ribbon.h"
#include "track/Procedures.h"

#include <QComboBox>
#include <QFileInfo>

void TFMain::setTipoRuta(TTipoRuta value) { FTipoRuta = value; }

// Track views built by the load, each once its own part stands.
void TFMain::CrearGraficoRuta() {}

void TFMain::CrearGraficoAltura() {}

void TFMain::CrearGraficoVelocidad() {}

void TFMain::PintarPerfil() {}

void TFMain::CargarGoogleMaps() {}

void TFMain::LanzarIBPIndex() {}

// The close-route command's share of the web views, the profile chart and the diagrams.
void TFMain::navigateWebViewsBlank() {}

void TFMain::clearChartAndDiagrams() {}

// Stands in for ImportarTrack until the conversion page exists: it names the GPX file beside
// the source as the conversion would, and fails as a conversion without a format table does.
void TFMain::MarcarPuntoGraficos(int index) { Q_UNUSED(index); }

void TFMain::AjustarGraficoAncho(QWidget *graph) { Q_UNUSED(graph); }

void TFMain::ActionBuscarUpdatesExecute(QObject *sender) { Q_UNUSED(sender); }
