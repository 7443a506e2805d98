// Entry points into the parts of the window that are still to come: each does nothing yet.
#include "ui/FormMain.h"

void TFMain::CargarGoogleMaps() {}

