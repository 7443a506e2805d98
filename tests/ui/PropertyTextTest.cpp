/*
 * Tests the functions that read and write component texts by the property names the language files
 * use: TienePropiedad, GetPropTexto and SetPropTexto, applied to a FakeForm. Names match
 * regardless of letter case, and each widget kind exposes only some of Caption, Hint, Text, Filter
 * and title. A property can exist and still read empty. Writing skips empty values and names a
 * component does not have. An unnamed component or a null one reports no property.
 */
#include "FakeForm.h"

#include "ui/FormLanguage.h"

#include <gtest/gtest.h>

namespace {

// The text properties as the language files name them, on top of the property adapter.
TEST(PropertyAdapter, FindsTextPropertiesByNameInAnyLetterCase) {
    FakeForm f;
    // Index 1 selects the item whose text is the "verde" expected for cbLista's Text.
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
    // Both functions get the same name for each case, and a failure names the component and
    // property in the message.
    for (const auto &c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(TienePropiedad(c.component, name), c.has)
            << c.component->objectName().toStdString() << "." << c.name;
        EXPECT_EQ(GetPropTexto(c.component, name), QString::fromUtf8(c.value))
            << c.component->objectName().toStdString() << "." << c.name;
    }
}

TEST(PropertyAdapter, SetPropTextoIgnoresEmptyValuesAndMissingProperties) {
    FakeForm f;
    // An empty value leaves Caption alone, a label has no Text, and an unknown name is ignored, so
    // the label keeps its first text.
    SetPropTexto(f.lblTitulo, QStringLiteral("Caption"), QString());
    SetPropTexto(f.lblTitulo, QStringLiteral("Text"), QStringLiteral("x"));
    SetPropTexto(f.lblTitulo, QStringLiteral("Nothing"), QStringLiteral("x"));
    EXPECT_EQ(f.lblTitulo->text(), QStringLiteral("Título original"));

    SetPropTexto(f.mmInfo, QStringLiteral("hint"), QStringLiteral("Memo hint"));
    // Setting a hint fills both the tool tip and the status tip.
    EXPECT_EQ(f.mmInfo->toolTip(), QStringLiteral("Memo hint"));
    EXPECT_EQ(f.mmInfo->statusTip(), QStringLiteral("Memo hint"));
    // Writing also matches names regardless of case, for the dialog's title as well as the form's
    // caption.
    SetPropTexto(f.odTrack, QStringLiteral("TITLE"), QStringLiteral("Abrir track"));
    EXPECT_EQ(f.odTrack->title(), QStringLiteral("Abrir track"));
    SetPropTexto(&f, QStringLiteral("caption"), QStringLiteral("Ventana"));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Ventana"));
}

TEST(PropertyAdapter, AComponentWithoutANameHasNoProperty) {
    FakeForm f;
    QLabel unnamed(QStringLiteral("x"), &f);
    // Without an object name the component reports no property, yet its text can still be read. A
    // null component gives false and an empty string.
    EXPECT_FALSE(TienePropiedad(&unnamed, QStringLiteral("Caption")));
    EXPECT_EQ(GetPropTexto(&unnamed, QStringLiteral("Caption")), QStringLiteral("x"));
    EXPECT_FALSE(TienePropiedad(nullptr, QStringLiteral("Caption")));
    EXPECT_EQ(GetPropTexto(nullptr, QStringLiteral("Caption")), QString());
}

} // namespace
