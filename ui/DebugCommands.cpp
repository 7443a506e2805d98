// The developer commands of the "Debug/Log" ribbon group.
#include "ui/FormMain.h"

#include "lang/TranslatorTemplate.h"

void TFMain::Button11Click(QObject *sender) {
    Q_UNUSED(sender);
    // The forms the application owns, in creation order. The data form has no text
    // properties, so it writes nothing; the about window joins the list once it exists.
    FillCustomIni({this});
}
