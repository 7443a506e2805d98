#pragma once

#include "services/ConversionHost.h"
#include "services/ConversionSettings.h"

#include <QString>
#include <QStringList>

namespace services {

/// What loading the table of formats gives the main window.
struct ConversionFormats {
    QString babelPath;           ///< the GPSBabel path, defaulted when it was empty
    bool babelExists = false;    ///< false: the conversion command is to be disabled
    QStringList outputItems;     ///< one description per row, for the output list
    QStringList convertList;     ///< one "description=code" per row, in table order
    QString filter;              ///< the open dialog's filter: all files, then one pair per row
    bool filterAssigned = false; ///< the filter (with index 0) replaces the dialog's own
    QString strAcceptTypes;      ///< "(GPX ,KML ,PLT)"; lacks ")" after an error
    QString error;               ///< not empty: the text of the error box; nothing else follows
};

/// The GPSBabel a fresh installation uses: "gpsbabel" in the program folder, or the one on
/// the PATH when the program folder holds none.
QString defaultBabelPath(const QString &programFolder);

/// Reads the table of formats once at start and builds the lists, the filter and the
/// accepted types from it; logs the filter after each row. A table that cannot be read
/// gives `error` ("Error al acceder a los datos de Conversión; " CR LF and the reason).
ConversionFormats CargarFormatosConversion(const ConversionSettings &settings,
                                           ConversionHost &host);

/// The value that a "name=value" list holds under the name, letter case ignored; empty when
/// no entry has that name.
QString convertListValue(const QStringList &list, const QString &name);

/// The result of checking the conversion page's choices.
struct ConversionCheck {
    QString error;                ///< the error box's text; empty when every test passed
    bool focusOutputList = false; ///< the input focus goes to the output list
};

/// Checks the page's choices in order and stops at the first that fails. Sets `strIn` (the
/// input extension) and `strOut` (the output code) as far as the check gets.
/// `selectedIndex` is -1 when no output format is selected.
ConversionCheck ComprobarConversion(const ConversionHost &host, const QString &inputFile,
                                    int selectedIndex, const QString &selectedText,
                                    const QStringList &convertList, QString &strIn,
                                    QString &strOut);

} // namespace services
