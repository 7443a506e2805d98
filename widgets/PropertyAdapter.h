#pragma once

#include <QString>

class QObject;

namespace widgets {

/// Text properties of components by the names the language files use, letter case ignored:
/// "Caption", "Hint", "Text" and "Filter". A string Q_PROPERTY that one of our own classes
/// declares (a ribbon page's "caption", a file dialog's "filter" and "title"...) wins over the
/// mapping of Qt's classes, which is:
///   Caption  QAction text, QLabel text, QAbstractButton text, QGroupBox title, the tab text of
///            a QTabWidget page, the window title of a window
///   Hint     QAction status tip (setting it sets the tool tip too), QWidget tool tip (setting it
///            sets the status tip too)
///   Text     QLineEdit and LabeledEdit text, QComboBox current text; an edit bound to a data
///            field (a non-empty "DataField" property) has none
bool hasTextProperty(const QObject *component, const QString &name);

/// The property's value; "" when the component has no such property.
QString textProperty(const QObject *component, const QString &name);

/// Sets the property, empty values included; nothing when the component has no such property.
void setTextProperty(QObject *component, const QString &name, const QString &value);

/// True for a LabeledEdit.
bool isLabeledEdit(const QObject *component);

/// Sets the caption of a labeled edit's attached label. Throws platform::Exception
/// "Invalid class typecast" when the component is not a labeled edit.
void setEditLabelCaption(QObject *component, const QString &caption);

/// A one-line edit (QLineEdit, LabeledEdit).
bool isEdit(const QObject *component);

/// A file dialog component (FileDialogSpec).
bool isFileDialog(const QObject *component);

/// The indexed texts a component holds.
enum class ItemList {
    None,
    MemoLines,   ///< lines of a QPlainTextEdit or QTextEdit
    ComboItems,  ///< items of a QComboBox
    GridColumns, ///< horizontal header titles of a QTableView or QTreeView
    ListItems,   ///< items of a QListWidget
};

ItemList itemListOf(const QObject *component);

/// Number of indexed texts. A memo's trailing empty line is not counted, so an empty memo has
/// no lines and "a\nb\n" has two.
int itemCount(const QObject *component);

/// Text i (0-based); "" when out of range.
QString itemText(const QObject *component, int index);

/// Replaces text i; nothing when out of range. Replacing an item of an editable combo box keeps
/// the text shown in its edit field.
void setItemText(QObject *component, int index, const QString &text);

} // namespace widgets
