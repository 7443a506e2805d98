/*
 * Tests that FillCustomIni writes a translator template and a combo-box file. The template holds
 * one INI section of component texts for each named form it is given. The combo-box file holds the
 * forms' combo-box lines. Each test builds fake forms, sometimes changes one text or name, runs
 * FillCustomIni and reads the files back through the fixture's paths. The checks are either
 * whole-file comparisons with golden copies or single keys read with the fixture's helpers. Each
 * run deletes and rebuilds both files, so later runs leave nothing from earlier ones.
 */
#include "FakeForm.h"
#include "Golden.h"
#include "LangTestSupport.h"

#include "ui/FormLanguage.h"
#include "ui/TranslatorTemplate.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "track/Procedures.h"

#include <QDir>

#include <cstdlib>
#include <functional>
#include <vector>

namespace {

class TranslatorTemplateTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        // The combo-box file is saved in this cache folder. Without the folder FillCustomIni
        // throws, as AComboBoxFileThatCannotBeSavedRaises shows by removing it.
        ASSERT_TRUE(QDir().mkpath(DirCache()));
    }

    QString value(const QString &key) const {
        return platform::IniFile(customIniFileName())
            .readString(QStringLiteral("FTest"), QStringLiteral("FTest.") + key,
                        QStringLiteral("<none>"));
    }
    // Unlike value, takes the full key with its "FTest." prefix.
    bool hasKey(const QString &key) const {
        return platform::IniFile(customIniFileName()).keyExists(QStringLiteral("FTest"), key);
    }
};

TEST_F(TranslatorTemplateTest, AFormsTextsMatchTheGoldenTemplateAndComboBoxLines) {
    FakeForm form;
    FillCustomIni({&form});
    EXPECT_TRUE(testsupport::matchesGolden(testsupport::readBytes(customIniFileName()),
                                           QStringLiteral(TEST_DATA_DIR "/Custom.ini")));
    EXPECT_TRUE(testsupport::matchesGolden(testsupport::readBytes(comboBoxFileName()),
                                           QStringLiteral(TEST_DATA_DIR "/ComboBox.txt")));
}

// The template must be loadable as a language file: copied to xx.lng and loaded onto a form with
// other texts, it puts back the first form's texts, memo lines included.
TEST_F(TranslatorTemplateTest, TheTemplateReadsBackAsALanguageFile) {
    FakeForm form;
    FillCustomIni({&form});
    FakeForm other;
    other.lblTitulo->setText(QStringLiteral("cambiado"));
    other.mmInfo->setPlainText(QStringLiteral("x\ny\nz"));
    QFile::copy(customIniFileName(), path(QStringLiteral("xx.lng")));
    CargarIdioma(other, QStringLiteral("xx.lng"));
    EXPECT_EQ(other.lblTitulo->text(), QStringLiteral("Título original"));
    EXPECT_EQ(other.mmInfo->toPlainText(), QStringLiteral("uno\ndos\ntres"));
}

// Each case starts from a fresh form, changes one thing and reads one key, so one case cannot
// affect another.
TEST_F(TranslatorTemplateTest, KeysFollowTheTextsOfTheMoment) {
    struct Case {
        const char *what;
        std::function<void(FakeForm &)> change;
        const char *key;
        const char *expected; // "<none>" when no key is written
    };
    const std::vector<Case> cases = {
        {"title equal to the form name", [](FakeForm &f) { f.setWindowTitle("FTest"); }, "Caption",
         "<none>"},
        {"caption equal to the name", [](FakeForm &f) { f.btnAceptar->setText("btnAceptar"); },
         "btnAceptar.Caption", "<none>"},
        {"caption \"-\"", [](FakeForm &f) { f.btnAceptar->setText("-"); }, "btnAceptar.Caption",
         "<none>"},
        {"empty edit", [](FakeForm &f) { f.edtNombre->clear(); }, "edtNombre.Text", ""},
        {"hint", [](FakeForm &f) { f.btnAceptar->setToolTip("Pulsa"); }, "btnAceptar.Hint",
         "Pulsa"},
        {"filter with *|*", [](FakeForm &f) { f.odTrack->setFilter("GPX|*.gpx|Todos|*|*.*"); },
         "odTrack.Filter", "GPX|*.gpx|Todos|* |*.*"},
        {"memo ended by its name", [](FakeForm &f) { f.mmInfo->setPlainText("uno\nmmInfo\ntres"); },
         "mmInfo.Lines[1]", "<none>"},
        {"memo beginning with its name", [](FakeForm &f) { f.mmInfo->setPlainText("mmInfo\ndos"); },
         "mmInfo.Lines[0]", "<none>"},
        {"empty combo item", [](FakeForm &f) { f.cbLista->setItemText(1, ""); }, "cbLista.Items[1]",
         ""},
    };
    // A failing case is named by its description, streamed after the comparison.
    for (const Case &c : cases) {
        FakeForm form;
        c.change(form);
        FillCustomIni({&form});
        EXPECT_EQ(value(QLatin1String(c.key)), QLatin1String(c.expected)) << c.what;
    }
}

// Runs once for each capitalisation of the "out" prefix, to show the exclusion ignores case.
TEST_F(TranslatorTemplateTest, ComponentsNamedOutInAnyCaseWriteNothing) {
    for (const char *prefix : {"out", "Out", "OUT"}) {
        FakeForm form;
        // The form's only other combo box goes too, so no combo-box lines are left.
        form.cbLista->setObjectName(QLatin1String(prefix) + QStringLiteral("cbLista"));
        form.btnAceptar->setObjectName(QLatin1String(prefix) + QStringLiteral("Aceptar"));
        form.mmInfo->setObjectName(QLatin1String(prefix) + QStringLiteral("Info"));
        FillCustomIni({&form});
        const QString ini = QString::fromLatin1(testsupport::readBytes(customIniFileName()));
        // No key may start with the renamed components' names, whatever the case of their prefix.
        EXPECT_FALSE(ini.contains(QStringLiteral("FTest.") + QLatin1String(prefix))) << prefix;
        // The form's component named outcbIdioma never shows up either.
        EXPECT_FALSE(ini.contains(QStringLiteral("FTest.outcbIdioma")));
        // Components without the prefix are still written, so the exclusion is not emptying the
        // whole section.
        EXPECT_TRUE(ini.contains(QStringLiteral("FTest.lblTitulo.Caption")));
        // With no combo box left to write, the combo-box file is not created at all.
        EXPECT_FALSE(QFile::exists(comboBoxFileName())) << prefix;
    }
}

// A second run with a different form must drop keys and files that only the first run produced.
TEST_F(TranslatorTemplateTest, EachRunDeletesAndRebuildsBothFiles) {
    FakeForm first;
    FillCustomIni({&first});
    ASSERT_TRUE(QFile::exists(comboBoxFileName()));
    ASSERT_TRUE(hasKey(QStringLiteral("FTest.cbLista.Items[2]")));

    FakeForm second;
    second.cbLista->setObjectName(QStringLiteral("outLista"));
    second.lblTitulo->setText(QStringLiteral("nuevo"));
    FillCustomIni({&second});
    // Items[2] came from the first form's combo box; once that box is named out, the key must be
    // gone, not left over.
    EXPECT_FALSE(hasKey(QStringLiteral("FTest.cbLista.Items[2]")));
    EXPECT_EQ(value(QStringLiteral("lblTitulo.Caption")), QStringLiteral("nuevo"));
    EXPECT_FALSE(QFile::exists(comboBoxFileName()));
}

// Sections follow the order of the list given, not the form names: FB comes before FA. The null
// pointer and the form with an empty name are skipped.
TEST_F(TranslatorTemplateTest, FormsGetSectionsInOrderAndUnnamedFormsNone) {
    FakeForm a(QStringLiteral("FB")), b(QStringLiteral("FA")), unnamed{QString()};
    FillCustomIni({&a, nullptr, &unnamed, &b});
    const QByteArray bytes = testsupport::readBytes(customIniFileName());
    EXPECT_LT(bytes.indexOf("[FB]"), bytes.indexOf("[FA]"));
    // The first section starts the file with no line break before it, so two sections give exactly
    // one "\r\n[".
    EXPECT_EQ(bytes.count("\r\n["), 1) << "two sections, nothing for the unnamed form";
    const QByteArray combos = testsupport::readBytes(comboBoxFileName());
    EXPECT_LT(combos.indexOf("[FB]"), combos.indexOf("[FA]"));
}

TEST_F(TranslatorTemplateTest, AnUnwritableTemplateFolderRaisesTheWriteError) {
    // A program folder that cannot be written sends the template to the user's configuration
    // folder; here neither can be written.
    const QString missing = path(QStringLiteral("no/such/folder/"));
    // The program file is placed in a folder that does not exist, and the configuration folder is
    // pointed at one that does not exist either. Both write attempts then fail.
    platform::setProgramFileOverride(missing + QStringLiteral("Vortelan"));
    setenv("XDG_CONFIG_HOME", qPrintable(path(QStringLiteral("no/config"))), 1);
    FakeForm form;
    try {
        FillCustomIni({&form});
        ADD_FAILURE() << "no error";
    } catch (const platform::Exception &e) {
        // The error names the last place tried: the Vortelan folder under the configuration
        // folder.
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Unable to write to ") + path(QStringLiteral("no/config")) +
                      QStringLiteral("/Vortelan/Custom.ini"));
    }
    // Put back for the tests that follow. The EXPECTs above do not abort the test, so this line is
    // reached after a failure too.
    unsetenv("XDG_CONFIG_HOME");
}

TEST_F(TranslatorTemplateTest, AComboBoxFileThatCannotBeSavedRaises) {
    // Removing the cache folder made in SetUp leaves the combo-box file nowhere to be saved.
    ASSERT_TRUE(QDir(DirCache()).removeRecursively());
    FakeForm form;
    EXPECT_THROW(FillCustomIni({&form}), platform::Exception);
}

TEST_F(TranslatorTemplateTest, MiscHoldsTheMessageTablesOfTheSourcesButNotTheLanguageUnit) {
    // The message text spans two C string literals with an escaped CRLF in the first. The template
    // joins the literals and stores the line break as "*|*".
    writeFile(QStringLiteral("Main.cpp"), "namespace {\r\nconst Message kTable[] = {\r\n"
                                          "    {\"_STR_A\", \"Primera\\r\\n\"\r\n"
                                          "        \"segunda\"},\r\n};\r\n}\r\n");
    writeFile(QStringLiteral("IniLang2.cpp"), "const Message kTable[] = {\r\n"
                                              "    {\"_STR_B\", \"no\"},\r\n};\r\n");
    writeFile(QStringLiteral("Other.pas"), "const\r\n  _STR_C = 'no';\r\n");
    FakeForm form;
    FillCustomIni({&form});
    const platform::IniFile ini(customIniFileName());
    // Only Main.cpp contributes. The table in IniLang2.cpp and the constant in the .pas file are
    // both left out.
    EXPECT_EQ(ini.readString("Misc", "_STR_A", "<none>"), QStringLiteral("Primera*|*segunda"));
    EXPECT_FALSE(ini.keyExists("Misc", "_STR_B"));
    EXPECT_FALSE(ini.keyExists("Misc", "_STR_C"));
}

// The program folder holds no source files here, so no Misc section may be written, not even an
// empty one.
TEST_F(TranslatorTemplateTest, NoSourcesGiveNoMiscSection) {
    FakeForm form;
    FillCustomIni({&form});
    EXPECT_FALSE(platform::IniFile(customIniFileName()).sectionExists("Misc"));
}

} // namespace
