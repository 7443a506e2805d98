#pragma once

#include "lang/LanguageFile.h"

#include <QString>

#include <memory>

// The language unit: language files of the program folder and the message lookup.
// Main thread only.

/// The language file loaded last, or nullptr before the first load and after a load of a
/// missing file. It lives in the language unit (a function-local static of IniLang2.cpp), so
/// the message lookup is reachable from every subsystem without a window.
const lang::LanguageFile *LangIni();

/// The language file of that name in the program folder, read whole; nullptr when the program
/// folder holds no file of that name (a name with a "/" names none). Throws platform::Exception
/// when the file exists but cannot be read.
std::unique_ptr<lang::LanguageFile> AbrirFicheroIdioma(const QString &fileName);

/// The message of a key of section "Misc" of LangIni into `result`. Each "*|*" of the value
/// stands for a line break (CR LF), a leading one vanishes; an empty or missing value gives the
/// default; with no file loaded the default comes back unchanged.
void LeerTextoMisc(const QString &defaultText, const QString &key, QString &result);

/// The message lookup that the program uses; passes its arguments to LeerTextoMisc.
void TraducirTexto(const QString &defaultText, const QString &key, QString &result);

/// The 1-based position of the last occurrence of `part` in `text`; 0 when there is none (and
/// for an empty part).
int LastPos(const QString &part, const QString &text);

namespace lang {

/// Replaces LangIni with AbrirFicheroIdioma(fileName) and returns the new one. When reading
/// throws, LangIni keeps the file loaded before.
const LanguageFile *loadLangIni(const QString &fileName);

/// The "*|*" joining rule of the message lookup applied to a value of section "Misc".
QString joinMessageLines(const QString &value);

} // namespace lang
