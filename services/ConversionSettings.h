#pragma once

#include <QString>

namespace services {

/// Where a conversion finds its table, its program and its cache folder.
struct ConversionSettings {
    QString programFolder;  ///< ends with "/"; holds "DataCnv.s3db"
    QString babelPath;      ///< the GPSBabel path as the configuration page holds it
    bool debugMode = false; ///< each conversion saves its command line as "convert.cmd"
    QString cacheFolder;    ///< ends with "/"; where "convert.cmd" goes

    QString databasePath() const { return programFolder + QStringLiteral("DataCnv.s3db"); }

    /// The running program's settings: DirAplicacion() as program folder, DirCache().
    static ConversionSettings forProgram(const QString &babelPath, bool debugMode);
};

} // namespace services
