/*
 * Builds the running program's conversion settings from its application and cache folders.
 */
#include "services/ConversionSettings.h"

#include "track/Procedures.h"

namespace services {

ConversionSettings ConversionSettings::forProgram(const QString &babelPath, bool debugMode) {
    return {DirAplicacion(), babelPath, debugMode, DirCache()};
}

} // namespace services
