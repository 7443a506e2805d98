// Entry points into the parts of the window that are still to come: each does nothing yet.
#include "ui/FormMain.h"

#include "platform/Ribbon.h"

#include <QComboBox>

bool TFMain::trackRecordSetOpen() const { return false; }

void TFMain::CargarTrack(const QString &fileName) { Q_UNUSED(fileName); }

void TFMain::ActionAbrirTrackExecute() {}

void TFMain::ActionCerrarRutaExecute() {}

void TFMain::RibbonMainRecentItemClick(const QString &caption, const QString &fileName)
{
    Q_UNUSED(caption);
    Q_UNUSED(fileName);
}

void TFMain::AnadirReciente(const QString &fileName) { Q_UNUSED(fileName); }

void TFMain::MarcarPuntoGraficos(int index) { Q_UNUSED(index); }

void TFMain::AjustarGraficoAncho(QWidget *graph) { Q_UNUSED(graph); }

void TFMain::outcbConfigEstiloChange(QObject *sender)
{
    Q_UNUSED(sender);
    const int position = outcbConfigEstilo->currentIndex();
    if (position >= 0 && position <= 2)
        RibbonMain->setStyleName(outcbConfigEstilo->itemText(position));
}

void TFMain::CargarFormatosConversion() {}

void TFMain::ActionBuscarUpdatesExecute(QObject *sender) { Q_UNUSED(sender); }

void TFMain::Button11Click(QObject *sender) { Q_UNUSED(sender); }
