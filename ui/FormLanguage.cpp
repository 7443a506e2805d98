/*
 * Applies a language file's texts to the components of forms. CargarIdioma loads a file and hands
 * it to fillProps, which walks each form in turn: the form's title is set first, then each
 * component gets a ComponentKeys that builds keys of the shape <form>.<component>.<suffix> in the
 * section named after the form. applyToComponent then sets the text properties and, depending on
 * the component's item-list kind, its memo lines or its items. Empty values leave a text as it is,
 * so a file only has to list what it translates.
 */
#include "ui/FormLanguage.h"

#include "lang/IniLang2.h"
#include "widgets/PropertyAdapter.h"

#include <QObject>

namespace {

// The keys of one component of one form: "<form>.<component>.<suffix>" in section <form>.
class ComponentKeys {
public:
    // Keeps a reference to the file, which has to outlive the keys; applyToForm makes one for each
    // component. For form Main and component btnOk, the prefix is 'Main.btnOk.'.
    ComponentKeys(const lang::LanguageFile &file, const QString &form, const QObject *component)
        : m_file(file), m_section(form), m_prefix(form + u'.' + component->objectName() + u'.') {}

    QString read(const QString &suffix, const QString &defaultValue = QString()) const {
        return m_file.readString(m_section, m_prefix + suffix, defaultValue);
    }

    // For list "lines" and index 2, the suffix is 'lines[2]'.
    QString readItem(const char *list, int index, const QString &defaultValue = QString()) const {
        return read(QStringLiteral("%1[%2]").arg(QLatin1String(list)).arg(index), defaultValue);
    }

private:
    const lang::LanguageFile &m_file;
    QString m_section;
    QString m_prefix;
};

// The default 'fsdef' marks a key the file does not give: any other value read, an empty one
// included, replaces line i.
void applyMemoLines(QObject *memo, const ComponentKeys &keys) {
    const QString keep = QStringLiteral("fsdef");
    for (int i = 0; i < widgets::itemCount(memo); ++i) {
        const QString value = keys.readItem("lines", i, keep);
        if (value != keep)
            widgets::setItemText(memo, i, value);
    }
}

// Unlike memo lines, an empty value is skipped here, so an item keeps its text; only indexes below
// the current count are read.
void applyItems(QObject *component, const ComponentKeys &keys) {
    for (int i = 0; i < widgets::itemCount(component); ++i) {
        const QString value = keys.readItem("items", i);
        if (!value.isEmpty())
            widgets::setItemText(component, i, value);
    }
}

void applyToComponent(QObject *component, const ComponentKeys &keys) {
    for (const char *prop : {"Caption", "Hint", "Text"}) {
        const QString name = QLatin1String(prop);
        SetPropTexto(component, name, keys.read(name));
    }
    const QString label = keys.read(QStringLiteral("EditLabel.Caption"));
    if (!label.isEmpty())
        widgets::setEditLabelCaption(component, label);
    // Only file dialogs have a filter.
    SetPropTexto(component, QStringLiteral("Filter"), keys.read(QStringLiteral("Filter")));
    // Combo items, grid columns and list items all read 'items[i]' keys, while memos read
    // 'lines[i]'.
    switch (widgets::itemListOf(component)) {
    case widgets::ItemList::MemoLines:
        applyMemoLines(component, keys);
        break;
    case widgets::ItemList::ComboItems:
    case widgets::ItemList::GridColumns:
    case widgets::ItemList::ListItems:
        applyItems(component, keys);
        break;
    case widgets::ItemList::None:
        break;
    }
}

void applyToForm(platform::ComponentOwner &form, const lang::LanguageFile &file) {
    const QString name = form.formName();
    const QString title = file.readString(name, name + QStringLiteral(".Caption"), QString());
    if (!title.isEmpty())
        widgets::setTextProperty(form.formObject(), QStringLiteral("Caption"), title);
    // Components are visited in the form's order, and null entries are skipped.
    for (QObject *component : form.components())
        if (component)
            applyToComponent(component, ComponentKeys(file, name, component));
}

} // namespace

void CargarIdioma(platform::ComponentOwner &form, const QString &fileName) {
    // When loadLangIni returns null, the form is left unchanged.
    if (const lang::LanguageFile *file = lang::loadLangIni(fileName))
        fillProps({&form}, file);
}

void fillProps(const QList<platform::ComponentOwner *> &forms, const lang::LanguageFile *file) {
    if (!file)
        return;
    for (platform::ComponentOwner *form : forms)
        if (form)
            applyToForm(*form, *file);
}

QString GetPropTexto(const QObject *component, const QString &propName) {
    return widgets::textProperty(component, propName);
}

void SetPropTexto(QObject *component, const QString &propName, const QString &value) {
    // An empty value is ignored, so an empty entry in a file never clears a property.
    if (!value.isEmpty())
        widgets::setTextProperty(component, propName, value);
}

bool TienePropiedad(const QObject *component, const QString &propName) {
    // Returns false for a null component or one without an object name, before the property is
    // looked up.
    return component && !component->objectName().isEmpty() &&
           widgets::hasTextProperty(component, propName);
}
