/*
 * Translation stub: every lookup returns the default text and ignores the key.
 */
#include "lang/Language.h"

QString TraducirTexto(const QString &key, const QString &defaultText)
{
    Q_UNUSED(key);
    return defaultText;
}
