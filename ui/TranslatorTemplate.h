#pragma once

#include "platform/ComponentOwner.h"
#include "platform/Errors.h"

#include <QList>
#include <QString>

// The translator's template: a language file holding every translatable text of the running
// program, and beside it the developer's lines that keep combo-box selections across a
// language change. Main thread only.

/// "Custom.ini" in the program folder.
QString customIniFileName();

/// "ComboBox.txt" in the cache folder.
QString comboBoxFileName();

/// Deletes both files and writes them anew from the current texts of the forms (in the order
/// the application created them; null entries are skipped), then adds section "Misc" from the
/// source files of the program folder. Components whose name begins with "out" (any letter
/// case) are left out. Throws TemplateWriteError with the text "Unable to write to <path>" when
/// the template cannot be written, and with the file error when "ComboBox.txt" cannot be saved.
void FillCustomIni(const QList<platform::ComponentOwner *> &forms);

/// The template or its combo-box lines could not be written (a full disk, no free inodes).
class TemplateWriteError : public platform::Exception {
public:
    using platform::Exception::Exception;
};
