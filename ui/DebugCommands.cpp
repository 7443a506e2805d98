// The developer commands of the "Debug/Log" ribbon group.
#include "ui/FormMain.h"

#include "ui/TranslatorTemplate.h"
#include "ui/FormSplash.h"

#include <QLineEdit>

#include <memory>

void TFMain::Button11Click(QObject *sender) {
    Q_UNUSED(sender);
    // The forms of the application in creation order. The data form has no text properties and
    // writes nothing. The about window's texts belong in the template whether or not one is
    // open: without one, a window that is never shown stands in for it while the template is
    // written.
    auto *splash = qobject_cast<TFSplash *>(FSplash.data());
    std::unique_ptr<TFSplash> standIn;
    if (!splash) {
        standIn = std::make_unique<TFSplash>(edtConfigIdioma->text());
        splash = standIn.get();
    }
    FillCustomIni({this, splash});
}
