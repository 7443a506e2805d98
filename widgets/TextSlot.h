#pragma once

#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>
#include <utility>

namespace widgets {

/// A text that belongs to no component of its own (a chart title, the prompt of a list), made a
/// component so that the language files reach it: its "Caption" reads and sets the text.
class TextSlot : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)

public:
    TextSlot(std::function<QString()> get, std::function<void(const QString &)> set,
             QObject *parent)
        : QObject(parent), m_get(std::move(get)), m_set(std::move(set)) {}

    QString caption() const { return m_get(); }
    void setCaption(const QString &text) { m_set(text); }

private:
    std::function<QString()> m_get;
    std::function<void(const QString &)> m_set;
};

/// The name that screen readers say for a control that has no caption of its own (a picture,
/// a table, a diagram), as a text the language files reach: the slot is named `slotName`.
inline TextSlot *accessibleNameSlot(QWidget *control, const QString &slotName,
                                    const QString &name) {
    control->setAccessibleName(name);
    auto *slot =
        new TextSlot([control] { return control->accessibleName(); },
                     [control](const QString &text) { control->setAccessibleName(text); }, control);
    slot->setObjectName(slotName);
    return slot;
}

} // namespace widgets
