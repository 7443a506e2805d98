#pragma once

#include <QString>

/// The translated message of a key ("_STR_..."), or the default when none is loaded.
QString TraducirTexto(const QString &key, const QString &defaultText);
