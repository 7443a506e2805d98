/*
 * Writes the translator's template from the live forms. Each form's translatable texts (title,
 * captions, hints, edit and dialog texts, filters, list items) go into the ini section named after
 * the form, under keys built as Form.Component.Property. Each combo box of a form also gets a pair
 * of save and restore lines, and every form's lines go together into a separate text file. The
 * misc constants come last. Both files are deleted first, so the template holds only this run's
 * texts.
 */
#include "ui/TranslatorTemplate.h"

#include "platform/ProgramFolder.h"

#include "ui/FormLanguage.h"
#include "lang/MiscConstants.h"
#include "platform/IniFile.h"
#include "widgets/PropertyAdapter.h"
#include "platform/TextFile.h"
#include "track/Procedures.h"

#include <QComboBox>
#include <QFile>
#include <QObject>
#include <QStringList>

namespace {

const QString kCaption = QStringLiteral("Caption");
const QString kHint = QStringLiteral("Hint");

// Compares the first three characters, lowercased. A name shorter than three is compared whole, so
// "ou" is kept.
bool isLeftOut(const QObject *component) {
    return component->objectName().left(3).toLower() == QLatin1String("out");
}

// The save and restore lines of one form's combo boxes.
class ComboBoxLines {
public:
    // The index is the combo's order within the form. The third combo, "cbX", gives "  cc [2] :=
    // cbX.ItemIndex ;" and "  cbX.ItemIndex := cc [2] ;".
    void note(const QString &name) {
        const int j = m_save.size();
        m_save << QStringLiteral("  cc [%1] := %2.ItemIndex ;").arg(j).arg(name);
        m_restore << QStringLiteral("  %1.ItemIndex := cc [%2] ;").arg(name).arg(j);
    }

    bool isEmpty() const { return m_save.isEmpty(); }

    // A blank line, a separator of "//" and 59 dashes, the "[form]" header and an array sized to
    // the combo count. Three combos give "array [0..2]". The save lines, a marker line and the
    // restore lines follow. Callers check isEmpty() first.
    QStringList block(const QString &form) const {
        QStringList lines{
            QStringLiteral(" "), QStringLiteral("//") + QString(59, u'-'), u'[' + form + u']',
            QStringLiteral("  cc : array [0..%1] of Integer ;").arg(m_save.size() - 1)};
        lines << m_save
              << QStringLiteral("<<<<<< Código de - Code of IniLang2:  fillProps([Form],CL) ")
              << m_restore;
        return lines;
    }

private:
    QStringList m_save;
    QStringList m_restore;
};

class FormWriter {
public:
    FormWriter(platform::IniFile &ini, const QString &form) : m_ini(ini), m_form(form) {}

    // The title is written only when it differs from the form name, under the key "Form.Caption".
    void writeTitle(QObject *formObject) {
        const QString caption = GetPropTexto(formObject, kCaption);
        if (caption != m_form && TienePropiedad(formObject, kCaption))
            m_ini.writeString(m_form, m_form + QStringLiteral(".Caption"), caption);
    }

    void writeComponent(QObject *c, ComboBoxLines &combos) {
        const QString name = c->objectName();
        const QString caption = GetPropTexto(c, kCaption);
        // A caption is skipped when it is empty, equals the component's name, or is "-".
        if (TienePropiedad(c, kCaption) && !caption.isEmpty() && caption != name &&
            caption != QLatin1String("-"))
            write(c, QStringLiteral("Caption"), caption);
        const QString hint = GetPropTexto(c, kHint);
        if (!hint.isEmpty() && TienePropiedad(c, kHint))
            write(c, QStringLiteral("Hint"), hint);
        const bool dialog = widgets::isFileDialog(c);
        // Text is written only for edits and file dialogs, and a filter only for file dialogs.
        if (TienePropiedad(c, QStringLiteral("text")) && (widgets::isEdit(c) || dialog))
            write(c, QStringLiteral("Text"), GetPropTexto(c, QStringLiteral("Text")));
        // Written unchanged first and then with "* |*": the second value replaces the first.
        if (TienePropiedad(c, QStringLiteral("filter")) && dialog)
            write(c, QStringLiteral("Filter"),
                  GetPropTexto(c, QStringLiteral("Filter"))
                      .replace(QLatin1String("*|*"), QLatin1String("* |*")));
        if (qobject_cast<QComboBox *>(c))
            combos.note(name);
        writeItems(c);
    }

private:
    void write(const QObject *c, const QString &suffix, const QString &value) {
        // The section is the form name. For example, a button "btnOk" on form "FMain" gets the key
        // "FMain.btnOk.Caption".
        m_ini.writeString(m_form, m_form + u'.' + c->objectName() + u'.' + suffix, value);
    }

    void writeItems(const QObject *c) {
        const widgets::ItemList kind = widgets::itemListOf(c);
        if (kind == widgets::ItemList::None)
            return;
        const bool memo = kind == widgets::ItemList::MemoLines;
        // Memos write "Lines[0]", "Lines[1]" and so on, and other lists write "Items[0]" onwards.
        const QString list = memo ? QStringLiteral("Lines[%1]") : QStringLiteral("Items[%1]");
        // A list box writes its items a second time with the same values: nothing changes.
        for (int i = 0; i < widgets::itemCount(c); ++i) {
            const QString text = widgets::itemText(c, i);
            if (memo && text == c->objectName())
                break; // a line equal to the memo's name ends it
            write(c, list.arg(i), text);
        }
    }

    platform::IniFile &m_ini;
    QString m_form;
};

void removeIfExists(const QString &fileName) {
    if (QFile::exists(fileName))
        QFile::remove(fileName); // one that cannot be deleted is written into
}

} // namespace

QString customIniFileName() {
    return platform::writeFolders().settings + QStringLiteral("Custom.ini");
}

QString comboBoxFileName() {
    return DirCache() + QStringLiteral("ComboBox.txt");
}

namespace {

void writeTemplate(const QList<platform::ComponentOwner *> &forms);

} // namespace

// TemplateWriteError derives from platform::Exception, so it is caught first and passed on
// unchanged. Any other platform::Exception is rewrapped with its message, and other exceptions
// pass through untouched.
void FillCustomIni(const QList<platform::ComponentOwner *> &forms) {
    try {
        writeTemplate(forms);
    } catch (const TemplateWriteError &) {
        throw;
    } catch (const platform::Exception &e) {
        throw TemplateWriteError(e.message());
    }
}

namespace {

void writeTemplate(const QList<platform::ComponentOwner *> &forms) {
    // Deleted before the ini object opens it, so no key from an earlier run survives.
    removeIfExists(customIniFileName());
    platform::IniFile ini(customIniFileName());
    removeIfExists(comboBoxFileName());
    QStringList comboLines;
    // Forms that are null or have no name are skipped. Components that are null, unnamed or left
    // out are skipped.
    for (platform::ComponentOwner *form : forms) {
        if (!form || form->formName().isEmpty())
            continue;
        FormWriter writer(ini, form->formName());
        writer.writeTitle(form->formObject());
        ComboBoxLines combos;
        for (QObject *c : form->components())
            if (c && !c->objectName().isEmpty() && !isLeftOut(c))
                writer.writeComponent(c, combos);
        // Each form's keys reach the file before the next form is walked.
        ini.save(platform::TextEncoding::Windows1252);
        // A form's combo block is added only after its keys are saved, and only when it has a
        // combo.
        if (!combos.isEmpty())
            comboLines << combos.block(form->formName());
    }
    // The combo file is written only when some form had a combo, ending with a blank line.
    // Otherwise it stays deleted.
    if (!comboLines.isEmpty()) {
        comboLines << QStringLiteral(" ");
        platform::saveLines(comboBoxFileName(), comboLines, platform::TextEncoding::Windows1252);
    }
    // The misc constants go in after every form and are stored by a final save.
    FillMiscConstantes(ini);
    ini.save(platform::TextEncoding::Windows1252);
}

} // namespace
