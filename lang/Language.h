#pragma once

#include "lang/IniLang2.h"

#include <QString>

/// The translated message of a key ("_STR_..."), or the default when the loaded language
/// file has none.
inline QString TraducirTexto(const QString &key, const QString &defaultText) {
    QString result;
    TraducirTexto(defaultText, key, result);
    return result;
}
