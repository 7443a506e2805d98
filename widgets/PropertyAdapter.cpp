/*
 * Maps text-property names and indexed item texts onto Qt widgets and our own components.
 * accessorOf turns a component and name into an Accessor, a pair of read and write closures: a
 * readable, writable string property declared by one of our own classes wins, and otherwise propOf
 * picks the Caption, Hint or Text mapping of Qt's classes. The public text functions only build an
 * Accessor and call it, so hasTextProperty, textProperty and setTextProperty agree on what exists.
 * The item functions test the class in the same order (memo, combo box, grid, list), so
 * itemListOf, itemCount, itemText and setItemText pick the same kind.
 */
#include "widgets/PropertyAdapter.h"

#include "platform/Errors.h"
#include "widgets/FileDialogSpec.h"
#include "widgets/LabeledEdit.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeView>

#include <functional>
#include <optional>

namespace widgets {
namespace {

enum class Prop { Caption, Hint, Text, Other };

// Letter case is ignored, so "caption" and "CAPTION" both give Caption; any other name, "Filter"
// included, is Other, and only a property of our own classes can answer it.
Prop propOf(const QString &name) {
    if (name.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0)
        return Prop::Caption;
    if (name.compare(QLatin1String("Hint"), Qt::CaseInsensitive) == 0)
        return Prop::Hint;
    if (name.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0)
        return Prop::Text;
    return Prop::Other;
}

// Qt's own classes are named "Q" followed by a capital; ours live in namespaces or start with T.
bool isQtClass(const QMetaObject *meta) {
    // Only the first two characters are read; a one-letter name has its terminator at name[1],
    // which fails the range test.
    const char *name = meta->className();
    return name[0] == 'Q' && name[1] >= 'A' && name[1] <= 'Z';
}

// A string property declared by one of our own classes of the component's class chain.
std::optional<QMetaProperty> ownProperty(const QObject *component, const QString &name) {
    // Walks from the most derived class upwards and stops at the first Qt class, so properties
    // that Qt declares, such as objectName, are never found here; propertyOffset limits each class
    // to the properties it declares itself.
    for (const QMetaObject *meta = component->metaObject(); meta && !isQtClass(meta);
         meta = meta->superClass()) {
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty p = meta->property(i);
            // Only a QString property that can be both read and written counts, so the Accessor
            // built from it has a working read and write.
            if (p.metaType().id() == QMetaType::QString && p.isReadable() && p.isWritable() &&
                name.compare(QLatin1String(p.name()), Qt::CaseInsensitive) == 0)
                return p;
        }
    }
    return std::nullopt;
}

// The tab widget that shows the widget as one of its pages, if any.
QTabWidget *tabWidgetOfPage(const QWidget *page) {
    // A QTabWidget keeps its pages in an inner QStackedWidget, so a page's parent is the stack and
    // the tab widget is the stack's parent.
    QWidget *stack = page->parentWidget();
    if (!qobject_cast<QStackedWidget *>(stack))
        return nullptr;
    auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget());
    // indexOf confirms that the widget is one of the tabs' pages and not some other child of a
    // stack inside a tab widget.
    return tabs && tabs->indexOf(const_cast<QWidget *>(page)) >= 0 ? tabs : nullptr;
}

// One mapped property: how to read it and how to write it.
struct Accessor {
    std::function<QString()> get;
    std::function<void(const QString &)> set;
};

std::optional<Accessor> captionOf(QObject *c) {
    // QAction is no widget, and QLabel and QAbstractButton are tested before the general widget
    // cases, so a label that is also a window gives its text, not its window title.
    if (auto *a = qobject_cast<QAction *>(c))
        return Accessor{[a] { return a->text(); }, [a](const QString &v) { a->setText(v); }};
    if (auto *l = qobject_cast<QLabel *>(c))
        return Accessor{[l] { return l->text(); }, [l](const QString &v) { l->setText(v); }};
    if (auto *b = qobject_cast<QAbstractButton *>(c))
        return Accessor{[b] { return b->text(); }, [b](const QString &v) { b->setText(v); }};
    if (auto *g = qobject_cast<QGroupBox *>(c))
        return Accessor{[g] { return g->title(); }, [g](const QString &v) { g->setTitle(v); }};
    auto *w = qobject_cast<QWidget *>(c);
    if (!w)
        return std::nullopt;
    // The tab index is looked up again on each call, so the accessor still finds the right tab
    // after the tabs have been reordered.
    if (QTabWidget *tabs = tabWidgetOfPage(w))
        return Accessor{[tabs, w] { return tabs->tabText(tabs->indexOf(w)); },
                        [tabs, w](const QString &v) { tabs->setTabText(tabs->indexOf(w), v); }};
    // A widget that is neither a tab page nor a window has no caption, so hasTextProperty is false
    // for it.
    if (w->isWindow())
        return Accessor{[w] { return w->windowTitle(); },
                        [w](const QString &v) { w->setWindowTitle(v); }};
    return std::nullopt;
}

std::optional<Accessor> hintOf(QObject *c) {
    // Reading gives the status tip, but writing sets both tips, so after a write either tip holds
    // the same value.
    if (auto *a = qobject_cast<QAction *>(c))
        return Accessor{[a] { return a->statusTip(); },
                        [a](const QString &v) {
                            a->setStatusTip(v);
                            a->setToolTip(v);
                        }};
    // Every widget gets a hint, even one without a tool tip, so hasTextProperty(w, "Hint") is true
    // for any widget.
    if (auto *w = qobject_cast<QWidget *>(c))
        return Accessor{[w] { return w->toolTip(); },
                        [w](const QString &v) {
                            w->setToolTip(v);
                            w->setStatusTip(v);
                        }};
    return std::nullopt;
}

// A data-bound edit shows its field and has no text of its own, like a data-aware control.
bool isDataBound(const QObject *c) {
    // An absent property gives an invalid QVariant whose string is empty, so only a non-empty
    // field name counts as bound.
    return !c->property("DataField").toString().isEmpty();
}

std::optional<Accessor> textOf(QObject *c) {
    // Tested before the classes, so a bound edit has no Text at all and textProperty gives an
    // empty string for it.
    if (isDataBound(c))
        return std::nullopt;
    // LabeledEdit is a widget holding a QLineEdit, not a QLineEdit, so it needs its own case; its
    // setText also shows the start of a long text.
    if (auto *e = qobject_cast<LabeledEdit *>(c))
        return Accessor{[e] { return e->text(); }, [e](const QString &v) { e->setText(v); }};
    if (auto *e = qobject_cast<QLineEdit *>(c))
        return Accessor{[e] { return e->text(); }, [e](const QString &v) { e->setText(v); }};
    // setCurrentText selects a matching item, or on an editable box sets the edit text.
    if (auto *b = qobject_cast<QComboBox *>(c))
        return Accessor{[b] { return b->currentText(); },
                        [b](const QString &v) { b->setCurrentText(v); }};
    return std::nullopt;
}

std::optional<Accessor> accessorOf(const QObject *component, const QString &name) {
    if (!component)
        return std::nullopt;
    // The const is cast away because the same closures serve setTextProperty, which writes through
    // them.
    auto *c = const_cast<QObject *>(component);
    if (const std::optional<QMetaProperty> p = ownProperty(c, name)) {
        const QMetaProperty prop = *p;
        // The QMetaProperty is copied into both closures, which hold only the object pointer and
        // that copy.
        return Accessor{[c, prop] { return prop.read(c).toString(); },
                        [c, prop](const QString &v) { prop.write(c, v); }};
    }
    switch (propOf(name)) {
    case Prop::Caption:
        return captionOf(c);
    case Prop::Hint:
        return hintOf(c);
    case Prop::Text:
        return textOf(c);
    case Prop::Other:
        break;
    }
    return std::nullopt;
}

// QPlainTextEdit and QTextEdit share no base class that gives the document, so both are tried.
QTextDocument *memoDocument(const QObject *c) {
    if (auto *m = qobject_cast<const QPlainTextEdit *>(c))
        return m->document();
    if (auto *m = qobject_cast<const QTextEdit *>(c))
        return m->document();
    return nullptr;
}

// Any other item view, QListWidget included, gives no grid model.
QAbstractItemModel *gridModel(const QObject *c) {
    if (auto *v = qobject_cast<const QTableView *>(c))
        return v->model();
    if (auto *v = qobject_cast<const QTreeView *>(c))
        return v->model();
    return nullptr;
}

int memoLineCount(const QTextDocument *doc) {
    const int blocks = doc->blockCount();
    // A document always has at least one block: an empty memo is one empty block and counts zero;
    // "a\nb" counts two; "a\nb\n" has three blocks, the last empty, and also counts two.
    return doc->lastBlock().text().isEmpty() ? blocks - 1 : blocks;
}

void setComboItem(QComboBox *box, int index, const QString &text) {
    // Renaming the current item can change the shown text; on an editable box the text shown
    // before is put back, while a plain box shows the new item text.
    const bool keepEditText = box->isEditable();
    const QString shown = box->currentText();
    box->setItemText(index, text);
    if (keepEditText && box->currentText() != shown)
        box->setEditText(shown);
}

} // namespace

bool hasTextProperty(const QObject *component, const QString &name) {
    // A new Accessor is built on each call, so a component is judged by its state at that moment,
    // for example after it gains a DataField.
    return accessorOf(component, name).has_value();
}

QString textProperty(const QObject *component, const QString &name) {
    const std::optional<Accessor> a = accessorOf(component, name);
    // Without an accessor the result is a null QString, which compares equal to an empty one.
    return a ? a->get() : QString();
}

void setTextProperty(QObject *component, const QString &name, const QString &value) {
    if (const std::optional<Accessor> a = accessorOf(component, name))
        a->set(value);
}

bool isLabeledEdit(const QObject *component) {
    return qobject_cast<const LabeledEdit *>(component) != nullptr;
}

void setEditLabelCaption(QObject *component, const QString &caption) {
    auto *edit = qobject_cast<LabeledEdit *>(component);
    // Unlike setTextProperty, which does nothing for an unsuited component, a wrong component here
    // throws.
    if (!edit)
        throw platform::Exception(QStringLiteral("Invalid class typecast"));
    edit->editLabel()->setText(caption);
}

bool isEdit(const QObject *component) {
    return qobject_cast<const QLineEdit *>(component) || isLabeledEdit(component);
}

bool isFileDialog(const QObject *component) {
    return qobject_cast<const FileDialogSpec *>(component) != nullptr;
}

ItemList itemListOf(const QObject *component) {
    if (memoDocument(component))
        return ItemList::MemoLines;
    if (qobject_cast<const QComboBox *>(component))
        return ItemList::ComboItems;
    // QListWidget is a list view, neither table nor tree, so it falls through to ListItems.
    if (qobject_cast<const QTableView *>(component) || qobject_cast<const QTreeView *>(component))
        return ItemList::GridColumns;
    if (qobject_cast<const QListWidget *>(component))
        return ItemList::ListItems;
    return ItemList::None;
}

int itemCount(const QObject *component) {
    if (const QTextDocument *doc = memoDocument(component))
        return memoLineCount(doc);
    if (auto *box = qobject_cast<const QComboBox *>(component))
        return box->count();
    // Grid items are columns of the view's model; a view without a model falls through the
    // remaining tests and counts 0.
    if (const QAbstractItemModel *model = gridModel(component))
        return model->columnCount();
    if (auto *list = qobject_cast<const QListWidget *>(component))
        return list->count();
    return 0;
}

QString itemText(const QObject *component, int index) {
    // Every index is checked against itemCount first, so the branches below need no checks of
    // their own, and a memo's uncounted trailing empty line stays out of reach.
    if (index < 0 || index >= itemCount(component))
        return QString();
    if (const QTextDocument *doc = memoDocument(component))
        return doc->findBlockByNumber(index).text();
    if (auto *box = qobject_cast<const QComboBox *>(component))
        return box->itemText(index);
    if (const QAbstractItemModel *model = gridModel(component))
        return model->headerData(index, Qt::Horizontal, Qt::DisplayRole).toString();
    if (auto *list = qobject_cast<const QListWidget *>(component))
        return list->item(index)->text();
    return QString();
}

void setItemText(QObject *component, int index, const QString &text) {
    if (index < 0 || index >= itemCount(component))
        return;
    if (QTextDocument *doc = memoDocument(component)) {
        // The cursor starts at the block's start; EndOfBlock with KeepAnchor selects the whole
        // line, and insertText replaces it but keeps the block separator, so the line count
        // changes only when the new text holds line breaks.
        QTextCursor cursor(doc->findBlockByNumber(index));
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(text);
    } else if (auto *box = qobject_cast<QComboBox *>(component)) {
        setComboItem(box, index, text);
    } else if (QAbstractItemModel *model = gridModel(component)) {
        // The returned bool is ignored, so a model that refuses header data leaves the title as it
        // was.
        model->setHeaderData(index, Qt::Horizontal, text, Qt::DisplayRole);
    } else if (auto *list = qobject_cast<QListWidget *>(component)) {
        list->item(index)->setText(text);
    }
}

} // namespace widgets
