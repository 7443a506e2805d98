/*
 * Puts its own accessibility interfaces in place of Qt's for two kinds of control and fixes names
 * that screen readers hear. controlFactory is installed once. It returns a CommandButtonAccessible
 * for a tool button whose default action is checkable and a ListAccessible for any combo box;
 * otherwise it returns null so Qt uses its own interface. Names pass through withoutMnemonic, and
 * listName gives a list's name, which nameListEdit also copies to an editable list's edit field.
 * renameTabScrollButtons stands apart and names tab bars' scroll buttons.
 */
#include "widgets/AccessibleControls.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QToolButton>

namespace widgets {
namespace {

// "&Ver Track" reads "Ver Track"; "&&" stands for "&".
QString withoutMnemonic(const QString &text) {
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&')) {
            // A lone '&', including a trailing one, is dropped; a doubled one skips its first '&'
            // and keeps the second, so "A&&B" reads "A&B".
            if (i + 1 >= text.size() || text[i + 1] != QLatin1Char('&'))
                continue;
            ++i;
        }
        result += text[i];
    }
    return result;
}

/// A tool button that stands for a checkable command. Both its actions click it, so the
/// command runs and sets its own mark, whatever the reader calls the action.
class CommandButtonAccessible : public QAccessibleWidget {
public:
    explicit CommandButtonAccessible(QToolButton *button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // The interface always reports the button as checkable and mirrors its check mark, so
        // readers announce the command's state even when it is off.
        s.checkable = true;
        s.checked = button()->isChecked();
        s.pressed = button()->isDown();
        return s;
    }

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        // The name falls back in order: the accessible name, then the button's text, then the
        // default action's text.
        QString name = button()->accessibleName();
        if (name.isEmpty())
            name = button()->text();
        if (name.isEmpty() && button()->defaultAction())
            name = button()->defaultAction()->text();
        return withoutMnemonic(name);
    }

    QStringList actionNames() const override {
        QStringList names;
        // A disabled button offers only the base class's actions.
        if (button()->isEnabled())
            names << toggleAction() << pressAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &name) override {
        if (name == toggleAction() || name == pressAction()) {
            // click() goes through the default action, so the command's handler runs and sets the
            // mark. A disabled button ignores the request, yet the action still counts as handled.
            if (button()->isEnabled())
                button()->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    QStringList keyBindingsForAction(const QString &name) const override {
        // Toggle and press have no key bindings of their own to report.
        if (name == toggleAction() || name == pressAction())
            return {};
        return QAccessibleWidget::keyBindingsForAction(name);
    }

private:
    // The static_cast holds because controlFactory builds this interface only for a QToolButton.
    QToolButton *button() const { return static_cast<QToolButton *>(widget()); }
};

// What a list is called: its accessible name, else the text of the label that names it.
QString listName(const QComboBox *list) {
    QString name = list->accessibleName();
    if (name.isEmpty() && list->parentWidget()) {
        // Every sibling is scanned; when several labels name the list, the last one in child order
        // wins.
        for (const QObject *sibling : list->parentWidget()->children()) {
            const auto *label = qobject_cast<const QLabel *>(sibling);
            if (label && label->buddy() == list)
                name = label->text();
        }
    }
    return withoutMnemonic(name).trimmed();
}

/// A drop-down list: its pop-up view and, when editable, its edit field are its children, as
/// in Qt's own.
class ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(QComboBox *list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return currentText();
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        const QString name = listName(list());
        // A list with no accessible name and no label falls back to its current text.
        return name.isEmpty() ? currentText() : name;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        // Expanded follows the pop-up view's visibility; a list without a view counts as
        // collapsed.
        s.expanded = list()->view() && list()->view()->isVisible();
        s.collapsed = !s.expanded;
        s.editable = list()->isEditable();
        s.hasPopup = true;
        return s;
    }

    // Child 0 is always the pop-up view; child 1, the edit field, exists only while the list is
    // editable.
    int childCount() const override { return list()->isEditable() ? 2 : 1; }

    QAccessibleInterface *child(int index) const override {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(list()->view());
        if (index == 1 && list()->isEditable())
            return QAccessible::queryAccessibleInterface(list()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override {
        if (!child)
            return -1;
        if (child->object() == list()->view())
            return 0;
        if (list()->isEditable() && child->object() == list()->lineEdit())
            return 1;
        return -1;
    }

    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &name) override {
        if (name == showMenuAction() || name == pressAction()) {
            // Both actions toggle the pop-up, hiding it when shown and showing it otherwise.
            if (list()->view() && list()->view()->isVisible())
                list()->hidePopup();
            else
                list()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    // No action reports a key binding here, the base class's actions included.
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QComboBox *list() const { return static_cast<QComboBox *>(widget()); }
    QString currentText() const {
        // An editable list reports the typed text, which may not match any item.
        return list()->isEditable() && list()->lineEdit() ? list()->lineEdit()->text()
                                                          : list()->currentText();
    }
};

// Qt asks the factory for each object that needs an interface. A tool button without a checkable
// default action gets nullptr and keeps Qt's interface.
QAccessibleInterface *controlFactory(const QString &className, QObject *object) {
    if (className == QLatin1String("QToolButton")) {
        auto *button = qobject_cast<QToolButton *>(object);
        if (button && button->defaultAction() && button->defaultAction()->isCheckable())
            return new CommandButtonAccessible(button);
    } else if (className == QLatin1String("QComboBox")) {
        if (auto *list = qobject_cast<QComboBox *>(object))
            return new ListAccessible(list);
    }
    return nullptr;
}

} // namespace

void installAccessibleControls() {
    // The static flag makes repeated calls add no second factory.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(controlFactory);
}

void nameListEdit(QComboBox *list) {
    // A list that is not editable has no edit field to name.
    if (!list->lineEdit())
        return;
    list->lineEdit()->setAccessibleName(listName(list));
}

void renameTabScrollButtons(QWidget *root) {
    for (QTabBar *bar : root->findChildren<QTabBar *>()) {
        for (QToolButton *button :
             bar->findChildren<QToolButton *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (button->objectName() == QLatin1String("ScrollLeftButton"))
                button->setAccessibleName(QTabBar::tr("Scroll Left"));
            else if (button->objectName() == QLatin1String("ScrollRightButton"))
                button->setAccessibleName(QTabBar::tr("Scroll Right"));
        }
    }
}

} // namespace widgets
