#pragma once

#include <QString>

/// The running program's version: four numbers joined by "." ("0.0.0.0" when it has none).
QString GetVersionAplicacion();
