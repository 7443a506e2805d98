#pragma once

#include "lang/LanguageFile.h"
#include "platform/ComponentOwner.h"

#include <QList>
#include <QString>

class QObject;

// Applying language files to forms. Main thread only.

/// Loads the language file of that name from the program folder into LangIni and, when there
/// is one, applies it to the form; a missing file leaves LangIni empty and the form unchanged.
/// Throws what AbrirFicheroIdioma and fillProps throw.
void CargarIdioma(platform::ComponentOwner &form, const QString &fileName);

/// Applies the file to each form of the list in order (null entries are skipped): the form's
/// title, then for each component in the form's order its Caption, Hint, Text,
/// EditLabel.Caption, Filter, memo lines, combo-box items, grid column titles and list items.
/// Throws platform::Exception "Invalid class typecast" for an EditLabel.Caption value on a
/// component that is not a labeled edit; what was applied before it stays.
void fillProps(const QList<platform::ComponentOwner *> &forms, const lang::LanguageFile *file);

/// The component's text property of that name (letter case ignored), "" when it has none.
QString GetPropTexto(const QObject *component, const QString &propName);

/// Sets the text property; nothing when the value is empty or the component has no such
/// property.
void SetPropTexto(QObject *component, const QString &propName, const QString &value);

/// True when the component has the text property and a non-empty name.
bool TienePropiedad(const QObject *component, const QString &propName);
