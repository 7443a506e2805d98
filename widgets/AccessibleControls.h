#pragma once

class QComboBox;
class QWidget;

namespace widgets {

/// Puts our own accessibility interfaces in place of Qt's for two kinds of control, once per
/// program:
/// - a tool button bound to a checkable command: pressed or toggled through the accessibility
///   interface it runs the command, as a click does (Qt's own only flips the check mark, so the
///   program never hears of it);
/// - a drop-down list: named by its accessible name or its label, as every other control is
///   (Qt names a list by its current item on Linux), with the item as its value.
void installAccessibleControls();

/// The edit field of an editable list gets the list's spoken name; call again when the list's
/// name or label changes.
void nameListEdit(QComboBox *list);

/// The scroll buttons of every tab bar under `root` get Qt's names for them in the language of
/// the translation installed now (Qt sets them once, when the tab bar is made).
void renameTabScrollButtons(QWidget *root);

} // namespace widgets
