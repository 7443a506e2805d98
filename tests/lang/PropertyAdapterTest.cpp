/*
 * Tests the adapter that reads and writes the text properties of form components by names such as
 * Caption, Hint, Text, Filter and Title, matched in any letter case. FakeForm supplies one
 * component of each kind used here. It also tests the platform helpers for the label attached to a
 * labeled edit, for type checks, and for indexed item lists: memo lines, combo items, grid columns
 * and list items.
 */
#include "FakeForm.h"

#include "lang/FormLanguage.h"
#include "platform/Errors.h"
#include "widgets/PropertyAdapter.h"

#include <gtest/gtest.h>

namespace {

using platform::ItemList;

// Which names exist depends on the component kind. Labels have Caption and Hint but no Text, edits
// have Text but no Caption, and memos and list boxes have neither. File dialogs have Filter and
// Title only, and a page control has no Caption while its page does. A name that does not exist
// reads as empty.
TEST(PropertyAdapter, FindsTextPropertiesByNameInAnyLetterCase) {
    FakeForm f;
    // Selecting the second item makes the combo's Text read as that item.
    f.cbLista->setCurrentIndex(1);
    const struct {
        QObject *component;
        const char *name;
        bool has;
        const char *value;
    } cases[] = {
        {&f, "Caption", true, "Formulario"},
        {f.actAbrir, "Caption", true, "&Abrir"},
        {f.actAbrir, "CAPTION", true, "&Abrir"},
        {f.actAbrir, "Hint", true, ""},
        {f.actAbrir, "Text", false, ""},
        {f.lblTitulo, "caption", true, "Título original"},
        {f.lblTitulo, "Text", false, ""},
        {f.lblTitulo, "hint", true, ""},
        {f.btnAceptar, "Caption", true, "Aceptar"},
        {f.cbOpcion, "Caption", true, "Opción"},
        {f.gbGrupo, "Caption", true, "Grupo"},
        {f.edtNombre, "text", true, "nombre"},
        {f.edtNombre, "Caption", false, ""},
        {f.ledRuta, "Text", true, ""},
        {f.ledRuta, "Caption", false, ""},
        {f.mmInfo, "Text", false, ""},
        {f.mmInfo, "Caption", false, ""},
        {f.cbLista, "Text", true, "verde"},
        {f.dbgPuntos, "Caption", false, ""},
        {f.lbElementos, "Text", false, ""},
        {f.pcPaginas, "Caption", false, ""},
        {f.tsDos, "Caption", true, "Página 2"},
        {f.odTrack, "Filter", true, "GPX (*.gpx)|*.gpx"},
        {f.odTrack, "title", true, ""},
        {f.odTrack, "Caption", false, ""},
        {f.odTrack, "Hint", false, ""},
        {f.edtNombre, "Filter", false, ""},
        {f.rpRuta, "Caption", true, "&Rutas"},
        {f.rpRuta, "Hint", true, ""},
        {f.lblTitulo, "objectName", false, ""},
        {f.lblTitulo, "", false, ""},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(TienePropiedad(c.component, name), c.has)
            << c.component->objectName().toStdString() << "." << c.name;
        EXPECT_EQ(GetPropTexto(c.component, name), QString::fromUtf8(c.value))
            << c.component->objectName().toStdString() << "." << c.name;
    }
}

// An empty value is ignored, and so is a name the component does not have, so the label keeps its
// original text.
TEST(PropertyAdapter, SetPropTextoIgnoresEmptyValuesAndMissingProperties) {
    FakeForm f;
    SetPropTexto(f.lblTitulo, QStringLiteral("Caption"), QString());
    SetPropTexto(f.lblTitulo, QStringLiteral("Text"), QStringLiteral("x"));
    SetPropTexto(f.lblTitulo, QStringLiteral("Nothing"), QStringLiteral("x"));
    EXPECT_EQ(f.lblTitulo->text(), QStringLiteral("Título original"));

    // Hint on a widget sets both the tool tip and the status tip.
    SetPropTexto(f.mmInfo, QStringLiteral("hint"), QStringLiteral("Memo hint"));
    EXPECT_EQ(f.mmInfo->toolTip(), QStringLiteral("Memo hint"));
    EXPECT_EQ(f.mmInfo->statusTip(), QStringLiteral("Memo hint"));
    SetPropTexto(f.odTrack, QStringLiteral("TITLE"), QStringLiteral("Abrir track"));
    EXPECT_EQ(f.odTrack->title(), QStringLiteral("Abrir track"));
    SetPropTexto(&f, QStringLiteral("caption"), QStringLiteral("Ventana"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Ventana"));
}

// A component with no object name reports no property, yet GetPropTexto still reads its text. A
// null component gives false and an empty string.
TEST(PropertyAdapter, AComponentWithoutANameHasNoProperty) {
    FakeForm f;
    QLabel unnamed(QStringLiteral("x"), &f);
    EXPECT_FALSE(TienePropiedad(&unnamed, QStringLiteral("Caption")));
    EXPECT_EQ(GetPropTexto(&unnamed, QStringLiteral("Caption")), QStringLiteral("x"));
    EXPECT_FALSE(TienePropiedad(nullptr, QStringLiteral("Caption")));
    EXPECT_EQ(GetPropTexto(nullptr, QStringLiteral("Caption")), QString());
}

TEST(PropertyAdapter, AttachedLabelOnlyOnALabeledEdit) {
    FakeForm f;
    platform::setEditLabelCaption(f.ledRuta, QStringLiteral("&Ruta:"));
    EXPECT_EQ(f.ledRuta->editLabel()->text(), QStringLiteral("&Ruta:"));
    // setEditLabelCaption accepts only a labeled edit. Any other object must throw
    // platform::Exception with the typecast message.
    for (QObject *other :
         {static_cast<QObject *>(f.edtNombre), static_cast<QObject *>(f.actAbrir)}) {
        try {
            platform::setEditLabelCaption(other, QStringLiteral("x"));
            // ADD_FAILURE marks the failure but goes on, so each object in the loop is still
            // tried.
            ADD_FAILURE() << "no error for " << other->objectName().toStdString();
        } catch (const platform::Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Invalid class typecast"));
        }
    }
    EXPECT_TRUE(platform::isEdit(f.ledRuta));
    EXPECT_TRUE(platform::isEdit(f.edtNombre));
    EXPECT_FALSE(platform::isEdit(f.mmInfo));
    EXPECT_FALSE(platform::isEdit(f.cbLista));
    EXPECT_TRUE(platform::isFileDialog(f.odTrack));
    EXPECT_FALSE(platform::isFileDialog(f.rpRuta));
}

// Index 1 reads the second item. Index count and index -1 are out of range, so reading gives an
// empty string, writing is ignored and the count stays the same. Components with no list report
// None and a count of 0.
TEST(PropertyAdapter, IndexedTextsOfEachKind) {
    FakeForm f;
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
        EXPECT_EQ(platform::itemListOf(c.component), c.kind);
        EXPECT_EQ(platform::itemCount(c.component), c.count);
        EXPECT_EQ(platform::itemText(c.component, 1), QString::fromUtf8(c.second));
        EXPECT_EQ(platform::itemText(c.component, c.count), QString());
        platform::setItemText(c.component, 1, QStringLiteral("new"));
        platform::setItemText(c.component, c.count, QStringLiteral("beyond"));
        platform::setItemText(c.component, -1, QStringLiteral("before"));
        EXPECT_EQ(platform::itemCount(c.component), c.count);
        // Only a list with a second item can show the write at index 1. For None kinds that write
        // was ignored.
        if (c.count > 1) {
            EXPECT_EQ(platform::itemText(c.component, 1), QStringLiteral("new"));
        }
    }
    // Only the second memo line changed, and the out-of-range writes added no lines.
    EXPECT_EQ(f.mmInfo->toPlainText(), QStringLiteral("uno\nnew\ntres"));
}

// The empty line after a final newline is not counted, but inner empty lines are. "a\n" gives 1,
// "a\n\n" gives 2 and "\n\n\n..." gives 4.
TEST(PropertyAdapter, MemoLinesDoNotCountATrailingEmptyLine) {
    const struct {
        const char *text;
        int lines;
    } cases[] = {{"", 0}, {"a", 1}, {"a\n", 1}, {"\na", 2}, {"a\n\n", 2}, {"\n\n\n...", 4}};
    for (const auto &c : cases) {
        QPlainTextEdit memo(QString::fromUtf8(c.text));
        EXPECT_EQ(platform::itemCount(&memo), c.lines) << c.text;
    }
    QTextEdit rich;
    rich.setPlainText(QStringLiteral("x\ny"));
    platform::setItemText(&rich, 0, QString());
    EXPECT_EQ(rich.toPlainText(), QStringLiteral("\ny"));
}

} // namespace
