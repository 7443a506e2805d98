// Entry points into the parts of the window that are still to come: each does nothing yet.
#include "ui/FormMain.h"

#include "platform/Ribbon.h"
#include "track/Procedures.h"

#include <QComboBox>
#include <QFileInfo>


void TFMain::CargarGoogleMaps() {}

void TFMain::LanzarIBPIndex() {}

// The close-route command's share of the web views.
void TFMain::navigateWebViewsBlank() {}

void TFMain::outcbConfigEstiloChange(QObject *sender)
{
    Q_UNUSED(sender);
    const int position = outcbConfigEstilo->currentIndex();
    if (position >= 0 && position <= 2)
        RibbonMain->setStyleName(outcbConfigEstilo->itemText(position));
}

void TFMain::ActionBuscarUpdatesExecute(QObject *sender) { Q_UNUSED(sender); }
