/*
 * Tests that loading a language file puts its texts on a form's widgets and into the message
 * table. `textsOf` reads back every visible text of a `FakeForm` in a fixed order, so whole forms
 * can be compared as one list. The fixture's `apply` writes `t.lng` with a `[FTest]` section and
 * loads it onto its own form through `CargarIdioma`. The tests cover each kind of key, file
 * encodings, empty and out-of-range values, combo edit texts, a type error that stops `fillProps`,
 * reloading or missing files, damaged bytes, and null forms or files passed to `fillProps`.
 */
#include "FakeForm.h"
#include "LangTestSupport.h"

#include "ui/FormLanguage.h"
#include "lang/IniLang2.h"
#include "lang/Messages.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Every text of the form as the user sees it, read through Qt directly.
QStringList textsOf(const FakeForm &f) {
    // The order of this list is the contract for the expected lists below. It has the fixed texts
    // first, then every item of `cbLista`, `outcbIdioma` and `lbElementos` in turn.
    QStringList t = {
        f.windowTitle(),
        f.actAbrir->text(),
        f.actAbrir->toolTip(),
        f.actAbrir->statusTip(),
        f.lblTitulo->text(),
        f.lblTitulo->toolTip(),
        f.btnAceptar->text(),
        f.cbOpcion->text(),
        f.gbGrupo->title(),
        f.edtNombre->text(),
        f.ledRuta->editLabel()->text(),
        f.ledRuta->text(),
        f.mmInfo->toPlainText(),
        f.cbLista->currentText(),
        f.outcbIdioma->currentText(),
        f.puntosModel->headerData(0, Qt::Horizontal).toString(),
        f.puntosModel->headerData(1, Qt::Horizontal).toString(),
        f.pcPaginas->tabText(0),
        f.pcPaginas->tabText(1),
        f.odTrack->filter(),
        f.odTrack->title(),
        f.rpRuta->caption(),
    };
    for (int i = 0; i < f.cbLista->count(); ++i)
        t << f.cbLista->itemText(i);
    for (int i = 0; i < f.outcbIdioma->count(); ++i)
        t << f.outcbIdioma->itemText(i);
    for (int i = 0; i < f.lbElementos->count(); ++i)
        t << f.lbElementos->item(i)->text();
    return t;
}

class FormLanguage : public ProgramFolderTest {
protected:
    // Starts the file with a UTF-8 byte order mark and the `[FTest]` header, so `formSection`
    // holds only key lines. `rest` follows after a newline, which lets a test add further sections
    // such as `[Misc]`.
    void apply(const QByteArray &formSection, const QByteArray &rest = QByteArray()) {
        writeFile(QStringLiteral("t.lng"), "\xEF\xBB\xBF[FTest]\n" + formSection + "\n" + rest);
        CargarIdioma(form, QStringLiteral("t.lng"));
    }

    FakeForm form;
};

// Keys left out keep the form's own texts in the expected list, such as `dos`, `Latitud`, `Página
// 2`, `verde` and `b`. The `Title` of `odTrack` and a `Caption` on `pcPaginas` are not applied.
TEST_F(FormLanguage, AppliesEveryKindOfKeyToItsWidget) {
    apply("FTest.Caption=Test form\n"
          "FTest.actAbrir.Caption=&Open\n"
          "FTest.actAbrir.Hint=Open a track file\n"
          "FTest.lblTitulo.Caption=Title\n"
          "FTest.lblTitulo.Hint=The title\n"
          "FTest.btnAceptar.Caption=OK\n"
          "FTest.cbOpcion.Caption=Option\n"
          "FTest.gbGrupo.Caption=Group\n"
          "FTest.edtNombre.Text=name\n"
          "FTest.ledRuta.EditLabel.Caption=Path:\n"
          "FTest.ledRuta.Text=/tmp\n"
          "FTest.mmInfo.Lines[0]=one\n"
          "FTest.mmInfo.Lines[2]=three\n"
          "FTest.cbLista.Items[0]=red\n"
          "FTest.cbLista.Items[2]=blue\n"
          "FTest.outcbIdioma.Items[1]=English\n"
          "FTest.dbgPuntos.Items[1]=Longitude\n"
          "FTest.lbElementos.Items[0]=A\n"
          "FTest.tsUno.Caption=Page one\n"
          "FTest.odTrack.Filter=GPX files (*.gpx)|*.gpx\n"
          "FTest.odTrack.Title=ignored: not a key of the language files\n"
          "FTest.rpRuta.Caption=&Routes\n"
          "FTest.pcPaginas.Caption=no such property\n");
    // `Hint` fills both the tool tip and the status tip of the action, so `Open a track file`
    // appears twice. Translating item 1 of `outcbIdioma` leaves its current text at the old
    // `Inglés / English`.
    const QStringList expected = {"Test form",
                                  "&Open",
                                  "Open a track file",
                                  "Open a track file",
                                  "Title",
                                  "The title",
                                  "OK",
                                  "Option",
                                  "Group",
                                  "name",
                                  "Path:",
                                  "/tmp",
                                  "one\ndos\nthree",
                                  "red",
                                  "Inglés / English",
                                  "Latitud",
                                  "Longitude",
                                  "Page one",
                                  "Página 2",
                                  "GPX files (*.gpx)|*.gpx",
                                  "",
                                  "&Routes",
                                  "red",
                                  "verde",
                                  "blue",
                                  "Español / Spanish",
                                  "English",
                                  "Catalán / Catalan",
                                  "A",
                                  "b"};
    EXPECT_EQ(textsOf(form), expected);
    // The label's `Hint` also sets its status tip, which `textsOf` does not read.
    EXPECT_EQ(form.lblTitulo->statusTip(), QStringLiteral("The title"));
}

// Each fixture file holds the same texts in a different encoding or letter case, so every form
// must read back the same as the first one loaded.
TEST_F(FormLanguage, EveryEncodingAndLetterCaseAppliesTheSameTexts) {
    std::unique_ptr<FakeForm> reference;
    for (const char *name :
         {"utf8bom.lng", "upper.lng", "utf16le.lng", "utf16be.lng", "cp1252.lng"}) {
        SCOPED_TRACE(name);
        installFixture(QLatin1String(name));
        auto f = std::make_unique<FakeForm>();
        CargarIdioma(*f, QLatin1String(name));
        EXPECT_EQ(f->lblTitulo->text(), QStringLiteral("Título"));
        EXPECT_EQ(f->actAbrir->text(), QStringLiteral("&Abrir ruta…"));
        EXPECT_EQ(f->rpRuta->caption(), QStringLiteral("&Rutas €"));
        EXPECT_EQ(f->lbElementos->item(1)->text(), QStringLiteral("Élément"));
        EXPECT_EQ(f->puntosModel->headerData(0, Qt::Horizontal).toString(),
                  QStringLiteral("Latitud (°)"));
        EXPECT_EQ(lang::message(QStringLiteral("_STR_MI_METERS")), QStringLiteral("metros ñ"));
        // The first form is kept as the reference that every later encoding is compared against.
        if (!reference)
            reference = std::move(f);
        else
            EXPECT_EQ(textsOf(*f), textsOf(*reference));
    }
    // Compares against the fixture's untranslated form, which shows that the files did change
    // texts rather than all leaving them alone.
    EXPECT_NE(textsOf(*reference), textsOf(form));
}

TEST_F(FormLanguage, EmptyValuesKeepTextsAndMemoLinesFollowTheirOwnRule) {
    apply("FTest.Caption=\n"
          "FTest.lblTitulo.Caption=\n"
          "FTest.edtNombre.Text=\n"
          "FTest.cbLista.Items[0]=\n"
          "FTest.cbLista.Items[3]=beyond the items\n"
          "FTest.lbElementos.Items[-1]=x\n"
          "FTest.ledRuta.EditLabel.Caption=\n"
          "FTest.lblTitulo.EditLabel.Caption=\n"
          "FTest.mmInfo.Lines[0]=fsdef\n"
          "FTest.mmInfo.Lines[1]=\n"
          "FTest.mmInfo.Lines[2]=FSDEF\n"
          "FTest.mmInfo.Lines[3]=a file cannot add lines\n"
          "FTest.btnAceptar.Caption=One*|*Two\n");
    // The form, label, edit and first combo item keep their own texts despite empty values.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Formulario"));
    EXPECT_EQ(form.lblTitulo->text(), QStringLiteral("Título original"));
    EXPECT_EQ(form.edtNombre->text(), QStringLiteral("nombre"));
    EXPECT_EQ(form.cbLista->count(), 3);
    EXPECT_EQ(form.cbLista->itemText(0), QStringLiteral("rojo"));
    EXPECT_EQ(form.lbElementos->count(), 2);
    EXPECT_EQ(form.ledRuta->editLabel()->text(), QStringLiteral("Ruta:"));
    EXPECT_EQ(form.mmInfo->toPlainText(), QStringLiteral("uno\n\nFSDEF"));
    // `*|*` gets no special handling in a caption and is kept literally.
    EXPECT_EQ(form.btnAceptar->text(), QStringLiteral("One*|*Two"));
}

// A `Text` key sets the combo's edit text, and the `Items` key that follows does not overwrite it.
TEST_F(FormLanguage, TranslatingComboItemsKeepsTheEditText) {
    apply("FTest.outcbIdioma.Text=Inglés\n"
          "FTest.outcbIdioma.Items[1]=English\n"
          "FTest.cbLista.Text=azul\n");
    EXPECT_EQ(form.outcbIdioma->currentText(), QStringLiteral("Inglés"));
    EXPECT_EQ(form.outcbIdioma->itemText(1), QStringLiteral("English"));
    // A `Text` that matches an item selects that item: `azul` gives index 2.
    EXPECT_EQ(form.cbLista->currentIndex(), 2);
}

// `EditLabel` on a plain label raises `Invalid class typecast`. The keys before it stay applied,
// those after it are not, and the second form in the list is never reached.
TEST_F(FormLanguage, AttachedLabelOfAnotherKindOfComponentStopsTheLoad) {
    FakeForm second(QStringLiteral("FTest"));
    writeFile(QStringLiteral("t.lng"), "[FTest]\n"
                                       "FTest.actAbrir.Caption=applied\n"
                                       "FTest.lblTitulo.Caption=also applied\n"
                                       "FTest.lblTitulo.EditLabel.Caption=Label\n"
                                       "FTest.lblTitulo.Filter=not reached\n"
                                       "FTest.btnAceptar.Caption=not reached\n");
    // Opened directly so that `fillProps` can be called on a list of two forms.
    const std::unique_ptr<lang::LanguageFile> file = AbrirFicheroIdioma(QStringLiteral("t.lng"));
    ASSERT_NE(file, nullptr);
    try {
        fillProps({&form, &second}, file.get());
        FAIL() << "no error";
    } catch (const platform::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid class typecast"));
    }
    EXPECT_EQ(form.actAbrir->text(), QStringLiteral("applied"));
    EXPECT_EQ(form.lblTitulo->text(), QStringLiteral("also applied"));
    EXPECT_EQ(form.btnAceptar->text(), QStringLiteral("Aceptar"));
    EXPECT_EQ(second.actAbrir->text(), QStringLiteral("&Abrir"));

    // CargarIdioma lets it through too, with the file loaded.
    EXPECT_THROW(CargarIdioma(second, QStringLiteral("t.lng")), platform::Exception);
    EXPECT_NE(LangIni(), nullptr);
}

// A new file does not reset the form, so keys it leaves out keep the previous file's texts.
// Messages, however, fall back to their defaults when the new file lacks them.
TEST_F(FormLanguage, ASecondFileChangesOnlyWhatItNamesAndAMissingOneNothing) {
    apply("FTest.lblTitulo.Caption=Title\nFTest.btnAceptar.Caption=OK\n",
          "[Misc]\n_STR_MI_SALIR=Quit?\n");
    EXPECT_EQ(lang::message(QStringLiteral("_STR_MI_SALIR")), QStringLiteral("Quit?"));
    apply("FTest.btnAceptar.Caption=D'acord\n");
    EXPECT_EQ(form.lblTitulo->text(), QStringLiteral("Title"));
    EXPECT_EQ(form.btnAceptar->text(), QStringLiteral("D'acord"));
    EXPECT_EQ(lang::message(QStringLiteral("_STR_MI_SALIR")),
              QStringLiteral("¿Realmente desea cerrar la aplicación?"));

    apply("FTest.btnAceptar.Caption=OK\n", "[Misc]\n_STR_MI_SALIR=Quit?\n");
    const QStringList before = textsOf(form);
    // No `ca.lng` is written in the folder, so this load finds no file. The form keeps every text,
    // `LangIni` becomes null, and each message returns to its table default.
    CargarIdioma(form, QStringLiteral("ca.lng"));
    EXPECT_EQ(textsOf(form), before);
    EXPECT_EQ(LangIni(), nullptr);
    for (const lang::MessageDefault &m : lang::messageTable())
        EXPECT_EQ(lang::message(m.key), m.text) << m.key.toStdString();
}

// Every case must still leave `LangIni` set, applying whatever keys it can recognise.
TEST_F(FormLanguage, DamagedFilesLoadWhatTheyCan) {
    QByteArray garbage;
    // 131 is odd, so over each 256 consecutive values of `i` this produces every byte value
    // exactly once, control and high bytes included.
    for (int i = 0; i < 2000; ++i)
        garbage.append(static_cast<char>((i * 131 + 7) % 256));
    // 65 × 1024 + 3 bytes, just over 64 KiB. The long caption is expected in full (`title` is
    // null), and the key after it is still read.
    const QByteArray longValue(65 * 1024 + 3, 'L');
    const struct {
        const char *name;
        QByteArray bytes;
        const char *title;  // expected lblTitulo caption
        const char *button; // expected btnAceptar caption
        const char *meters; // expected message
    } cases[] = {
        {"garbage around the keys",
         garbage + "\n[FTest]\nFTest.lblTitulo.Caption=T\n" + garbage +
             "\n[Misc]\n_STR_MI_METERS=m\n" + garbage,
         "T", "Aceptar", "m"},
        {"garbage only", garbage, "Título original", "Aceptar", "metros"},
        {"no form section", "[Other]\nFTest.lblTitulo.Caption=T\n[Misc]\n_STR_MI_METERS=m\n",
         "Título original", "Aceptar", "m"},
        {"no Misc section", "[FTest]\nFTest.btnAceptar.Caption=B\n", "Título original", "B",
         "metros"},
        {"a line over 64 KiB",
         "[FTest]\nFTest.lblTitulo.Caption=" + longValue + "\r\nFTest.btnAceptar.Caption=B\r\n",
         nullptr, "B", "metros"},
        {"a utf-16 mark and odd bytes", QByteArray("\xFF\xFE[\0F\0", 6) + garbage,
         "Título original", "Aceptar", "metros"},
        {"empty file", QByteArray(), "Título original", "Aceptar", "metros"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeForm f;
        writeFile(QStringLiteral("d.lng"), c.bytes);
        CargarIdioma(f, QStringLiteral("d.lng"));
        // A damaged or empty file still counts as loaded.
        ASSERT_NE(LangIni(), nullptr);
        EXPECT_EQ(f.lblTitulo->text(), c.title ? QString::fromUtf8(c.title) : QString(longValue));
        EXPECT_EQ(f.btnAceptar->text(), QString::fromUtf8(c.button));
        EXPECT_EQ(lang::message(QStringLiteral("_STR_MI_METERS")), QString::fromUtf8(c.meters));
    }
}

// A null file leaves the forms as they are. Null entries in the form list are skipped, and each
// form takes only the keys of its own section.
TEST_F(FormLanguage, FillPropsSkipsMissingFormsAndFiles) {
    FakeForm other(QStringLiteral("FOther"));
    writeFile(QStringLiteral("t.lng"), "[FTest]\nFTest.btnAceptar.Caption=B\n"
                                       "[FOther]\nFOther.btnAceptar.Caption=C\n");
    const std::unique_ptr<lang::LanguageFile> file = AbrirFicheroIdioma(QStringLiteral("t.lng"));
    fillProps({&form, nullptr}, nullptr);
    EXPECT_EQ(form.btnAceptar->text(), QStringLiteral("Aceptar"));
    fillProps({nullptr, &other, &form}, file.get());
    EXPECT_EQ(form.btnAceptar->text(), QStringLiteral("B"));
    EXPECT_EQ(other.btnAceptar->text(), QStringLiteral("C"));
}

} // namespace
