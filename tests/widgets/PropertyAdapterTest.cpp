/*
 * Tests the widgets property adapter on the components of a FakeForm. Setting an attached label's
 * caption works only on the labeled edit; every other component raises platform::Exception. isEdit
 * and isFileDialog sort components by kind. itemListOf, itemCount, itemText and setItemText give
 * one indexed access to memo lines, combo items, grid columns and list items. Reads outside the
 * range return an empty string, writes outside it change nothing, and components without items
 * report None with a count of zero.
 */
#include "FakeForm.h"

#include "platform/Errors.h"
#include "widgets/PropertyAdapter.h"

#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

using widgets::ItemList;

TEST(PropertyAdapter, AttachedLabelOnlyOnALabeledEdit) {
    FakeForm f;
    // Only ledRuta has an editLabel(), so this is the one component whose caption can be set.
    widgets::setEditLabelCaption(f.ledRuta, QStringLiteral("&Ruta:"));
    EXPECT_EQ(f.ledRuta->editLabel()->text(), QStringLiteral("&Ruta:"));
    // A plain edit and an action must both throw. ADD_FAILURE records the case where the call
    // returns without throwing.
    for (QObject *other :
         {static_cast<QObject *>(f.edtNombre), static_cast<QObject *>(f.actAbrir)}) {
        try {
            widgets::setEditLabelCaption(other, QStringLiteral("x"));
            ADD_FAILURE() << "no error for " << other->objectName().toStdString();
        } catch (const platform::Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Invalid class typecast"));
        }
    }
    // Both the labeled and the plain edit count as edits; the memo and the combo do not.
    EXPECT_TRUE(widgets::isEdit(f.ledRuta));
    EXPECT_TRUE(widgets::isEdit(f.edtNombre));
    EXPECT_FALSE(widgets::isEdit(f.mmInfo));
    EXPECT_FALSE(widgets::isEdit(f.cbLista));
    EXPECT_TRUE(widgets::isFileDialog(f.odTrack));
    EXPECT_FALSE(widgets::isFileDialog(f.rpRuta));
}

TEST(PropertyAdapter, IndexedTextsOfEachKind) {
    FakeForm f;
    // count is the number of items each component starts with, and second is the text at index 1;
    // components with no item list expect 0 and an empty string.
    const struct {
        QObject *component;
        ItemList kind;
        int count;
        const char *second;
    } cases[] = {
        {f.mmInfo, ItemList::MemoLines, 3, "dos"},
        {f.cbLista, ItemList::ComboItems, 3, "verde"},
        {f.dbgPuntos, ItemList::GridColumns, 2, "Longitud"},
        {f.lbElementos, ItemList::ListItems, 2, "b"},
        {f.edtNombre, ItemList::None, 0, ""},
        {f.actAbrir, ItemList::None, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.component->objectName().toStdString());
        EXPECT_EQ(widgets::itemListOf(c.component), c.kind);
        EXPECT_EQ(widgets::itemCount(c.component), c.count);
        EXPECT_EQ(widgets::itemText(c.component, 1), QString::fromUtf8(c.second));
        // An index equal to count is one past the last item, so it reads as empty.
        EXPECT_EQ(widgets::itemText(c.component, c.count), QString());
        // Only index 1 is in range, and only when the component has items; the writes at count and
        // at -1 must be ignored, which the unchanged count confirms.
        widgets::setItemText(c.component, 1, QStringLiteral("new"));
        widgets::setItemText(c.component, c.count, QStringLiteral("beyond"));
        widgets::setItemText(c.component, -1, QStringLiteral("before"));
        EXPECT_EQ(widgets::itemCount(c.component), c.count);
        if (c.count > 1) {
            EXPECT_EQ(widgets::itemText(c.component, 1), QStringLiteral("new"));
        }
    }
    // Only the memo's second line was replaced; the first and third keep their text.
    EXPECT_EQ(f.mmInfo->toPlainText(), QStringLiteral("uno\nnew\ntres"));
}

TEST(PropertyAdapter, MemoLinesDoNotCountATrailingEmptyLine) {
    const struct {
        const char *text;
        int lines;
    } cases[] = {{"", 0}, {"a", 1}, {"a\n", 1}, {"\na", 2}, {"a\n\n", 2}, {"\n\n\n...", 4}};
    for (const auto &c : cases) {
        QPlainTextEdit memo(QString::fromUtf8(c.text));
        EXPECT_EQ(widgets::itemCount(&memo), c.lines) << c.text;
    }
    QTextEdit rich;
    rich.setPlainText(QStringLiteral("x\ny"));
    widgets::setItemText(&rich, 0, QString());
    EXPECT_EQ(rich.toPlainText(), QStringLiteral("\ny"));
}

} // namespace
