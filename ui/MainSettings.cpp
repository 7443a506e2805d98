// What the settings file keeps of the main window.
#include "ui/FormMain.h"

#include "widgets/ColorBox.h"
#include "platform/FormStorage.h"
#include "widgets/WidgetPlacement.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>

// Sets up a new FormStorage, replacing any earlier one, that saves into the "Config" ini section.
// It registers four plain stored values with text defaults, then a set of component properties.
// Each property is a getter and setter pair that reads or writes the state of one widget or
// action. Last, it gives the storage a WidgetPlacement owned by this window.
void TFMain::setUpStorage() {
    using Kind = platform::StoredProperty::Kind;
    fStorage = std::make_unique<platform::FormStorage>();
    fStorage->setIniSection(QStringLiteral("Config"));
    fStorage->addStoredValue(QStringLiteral("Idioma"), QString());
    fStorage->addStoredValue(QStringLiteral("GPSBabel"), QString());
    fStorage->addStoredValue(QStringLiteral("IdiomaTexto"), QStringLiteral("0"));
    fStorage->addStoredValue(QStringLiteral("Tema"), QStringLiteral("-1"));

    // Builds each property from Latin-1 component and property names, a kind and the two
    // callbacks. The helpers below capture this lambda by reference, so they are only valid inside
    // this function, which is the only place they are called.
    auto add = [this](const char *component, const char *property, Kind kind,
                      std::function<QVariant()> get, std::function<void(const QVariant &)> set) {
        fStorage->addProperty({QString::fromLatin1(component), QString::fromLatin1(property), kind,
                               std::move(get), std::move(set)});
    };
    add(
        "outcbConfigEstilo", "Items", Kind::StringList,
        [this] {
            QStringList items;
            for (int i = 0; i < outcbConfigEstilo->count(); ++i)
                items << outcbConfigEstilo->itemText(i);
            return QVariant(items);
        },
        [this](const QVariant &v) {
            // The list is rebuilt from the stored items, and the earlier text is put back
            // afterwards, because clear() would otherwise drop what the combo showed.
            const QString text = outcbConfigEstilo->currentText();
            outcbConfigEstilo->clear();
            outcbConfigEstilo->addItems(v.toStringList());
            outcbConfigEstilo->setEditText(text);
        });
    add(
        "seAnchoLinea", "Value", Kind::Integer, [this] { return QVariant(seAnchoLinea->value()); },
        [this](const QVariant &v) { seAnchoLinea->setValue(v.toInt()); });
    // The colour is stored as the integer value of its TColor and cast back when loaded.
    add(
        "colbLinea", "Selected", Kind::Integer,
        [this] { return QVariant(static_cast<int>(colbLinea->selected())); },
        [this](const QVariant &v) { colbLinea->setSelected(static_cast<TColor>(v.toInt())); });
    auto checkBox = [&add](const char *name, QCheckBox *box) {
        add(
            name, "Checked", Kind::Boolean, [box] { return QVariant(box->isChecked()); },
            [box](const QVariant &v) { box->setChecked(v.toBool()); });
    };
    auto checkAction = [&add](const char *name, QAction *a) {
        add(
            name, "Checked", Kind::Boolean, [a] { return QVariant(a->isChecked()); },
            [a](const QVariant &v) { a->setChecked(v.toBool()); });
    };
    checkBox("cbConfigUpdateInicio", cbConfigUpdateInicio);
    checkAction("ActionVerConLineas", action(QStringLiteral("ActionVerConLineas")));
    checkAction("ActionVerConPuntos", action(QStringLiteral("ActionVerConPuntos")));
    add(
        "edtBabel", "Text", Kind::Text, [this] { return QVariant(edtBabel->text()); },
        [this](const QVariant &v) { edtBabel->setText(v.toString()); });
    add(
        "TimerAnim", "Interval", Kind::Integer, [this] { return QVariant(TimerAnim->interval()); },
        [this](const QVariant &v) { TimerAnim->setInterval(v.toInt()); });
    add(
        "sbVElocidad", "Position", Kind::Integer, [this] { return QVariant(sbVElocidad->value()); },
        [this](const QVariant &v) { sbVElocidad->setValue(v.toInt()); });
    checkBox("cbAnchoLineaAuto", cbAnchoLineaAuto);
    // Tag is a dynamic property that stays invalid until something sets it, so an unset Tag is
    // saved as 0 rather than as an empty value.
    add(
        "edtConfigIdioma", "Tag", Kind::Integer,
        [this] {
            return edtConfigIdioma->property("Tag").isValid() ? edtConfigIdioma->property("Tag")
                                                              : QVariant(0);
        },
        [this](const QVariant &v) { edtConfigIdioma->setProperty("Tag", v.toInt()); });
    // Saves the index that findText gives for the current text, which is -1 when that text is not
    // one of the items; loading -1 leaves the combo with no current item.
    add(
        "outcbIdioma", "ItemIndex", Kind::Integer,
        [this] { return QVariant(outcbIdioma->findText(outcbIdioma->currentText())); },
        [this](const QVariant &v) { outcbIdioma->setCurrentIndex(v.toInt()); });

    // The storage gets only a raw pointer, while m_placement keeps ownership, so the placement
    // must live as long as fStorage uses it.
    m_placement = std::make_unique<widgets::WidgetPlacement>(this);
    fStorage->setPlacement(m_placement.get());
}
