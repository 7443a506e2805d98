// The conversion page of the main window, with the real table of formats and GPSBabel.
#include "MainWindowFixture.h"
#include "Files.h"

#include "platform/Errors.h"
#include "widgets/FileDialogSpec.h"
#include "track/Procedures.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

using testsupport::writeFile;

// Descriptions exactly as the output list shows them. kPrompt is the list's text before any format
// is chosen.
const QString kKml = QStringLiteral("Google Earth Keyhole Markup Language (*.KML)");
const QString kGpx = QStringLiteral("GPS Exchange Format (*.GPX)");
const QString kPrompt = QStringLiteral("Selecciona formato de destino...");

class ConversionPageTest : public MainWindowTest {
protected:
    /// Copies a fixture of tests/services/data into the program folder.
    QString fixture(const char *source, const QString &name) {
        // Returns the path in the program folder, where the window reads the file and writes
        // converted files beside it.
        const QString target = folder() + name;
        QFile::copy(QStringLiteral(SERVICES_DATA_DIR "/") + QLatin1String(source), target);
        return target;
    }
    // setCurrentIndex alone does not emit activated, the signal of a user's choice, so it is
    // emitted here by hand to reach the page's handler.
    static void choose(TFMain &w, const QString &description) {
        const int index = w._cbSalida->findText(description);
        ASSERT_GE(index, 0) << description.toStdString();
        w._cbSalida->setCurrentIndex(index);
        emit w._cbSalida->activated(index);
    }
    // setEditText does not emit textEdited, the signal of a user's typing, so it is emitted here
    // to run the page's reaction to typed text.
    static void type(TFMain &w, const QString &text) {
        w._cbSalida->setEditText(text);
        emit w._cbSalida->lineEdit()->textEdited(text);
    }
    // Triggers the action named after the edit plus "RightButton", which is the browse button at
    // the edit's right end.
    static void clickRightButton(QLineEdit *edit) {
        auto *button =
            edit->findChild<QAction *>(edit->objectName() + QStringLiteral("RightButton"));
        ASSERT_NE(button, nullptr);
        button->trigger();
    }
    // Gives null when no message was shown, so tests can assert before reading the text.
    const ScriptedDialogs::Message *lastMessage() {
        return m_dialogs->messages.empty() ? nullptr : &m_dialogs->messages.back();
    }
};

TEST_F(ConversionPageTest, TheTableFillsTheOutputListTheOpenFilterAndTheAcceptedTypes) {
    TFMain &w = start();
    EXPECT_TRUE(m_dialogs->messages.empty()) << m_dialogs->messageTexts().join(u'|').toStdString();
    // Ten formats from the table. No format is chosen yet, and the list is disabled until an input
    // file names one.
    EXPECT_EQ(w._cbSalida->count(), 10);
    EXPECT_EQ(w._cbSalida->currentIndex(), -1);
    EXPECT_EQ(w._cbSalida->currentText(), kPrompt);
    EXPECT_FALSE(w._cbSalida->isEnabled());
    ASSERT_EQ(w.ConvertList->size(), 10);
    // Each entry of ConvertList is "description=code"; the code is what goes after -i or -o.
    EXPECT_EQ(w.ConvertList->at(0), QStringLiteral("GPS Exchange Format (*.GPX)=gpx"));
    EXPECT_EQ(w.StrAcceptTypes,
              QStringLiteral("(GPX ,KML ,PLT ,TCX ,GDB ,FIT ,NMEA ,IGC ,CSV ,GTM)"));
    // The filter starts with "all files", then one "description|pattern" pair per format in table
    // order. Index 1 selects the first pair.
    EXPECT_TRUE(w.oDialog->filter().startsWith(
        QStringLiteral("Todos los ficheros (*.*)|*.*|GPS Exchange Format (*.GPX)|*.gpx|"
                       "Google Earth Keyhole Markup Language (*.KML)|*.kml|")));
    EXPECT_EQ(w.oDialog->filterIndex(), 1);
    // The information panel, shown before the table was read, is shown again with the types.
    EXPECT_TRUE(w.mmPanelInfo->toPlainText().endsWith(w.StrAcceptTypes));
    EXPECT_TRUE(w.action(QStringLiteral("ActionConversionRutas"))->isEnabled());
    EXPECT_TRUE(QFileInfo(w.edtBabel->text()).isFile()) << w.edtBabel->text().toStdString();
    // The page's built-in state.
    EXPECT_TRUE(w.cbMismoDir->isChecked());
    EXPECT_FALSE(w._btnConvert->isEnabled());
    EXPECT_TRUE(w._btnLimpiarConvert->isEnabled());
    EXPECT_EQ(w.mmOutput->toPlainText(), QStringLiteral("Comando utilizado..."));
    EXPECT_TRUE(w.mmOutput->isReadOnly());
}

TEST_F(ConversionPageTest, ConvertingAGpxToKmlWritesTheFileAndShowsTheCommandAsSaved) {
    // The debug marker is written before start, because the mode is fixed when the window starts.
    writeFile(folder() + TFMain::debugMarkerFileName(), "");
    const QString input = fixture("ruta.gpx", QStringLiteral("ruta.gpx"));
    TFMain &w = start();
    w.setTrackPath(input);
    // With a track path set, the command opens the conversion page and fills the input edit with
    // that path.
    w.action(QStringLiteral("ActionConversionRutas"))->trigger();
    EXPECT_EQ(w.pcCentral->currentWidget(), w.tsConvert);
    EXPECT_TRUE(w.pnlArrastrar->isHidden());
    EXPECT_EQ(w._edtFileName->text(), input);
    EXPECT_TRUE(w._cbSalida->isEnabled());
    EXPECT_TRUE(w._edtFicheroSalida->isEnabled());

    choose(w, kKml);
    // The output name is the input's base name plus the format code as its extension, in the
    // input's folder, because "same folder" is ticked by default.
    const QString output = folder() + QStringLiteral("ruta.KML");
    EXPECT_EQ(w._edtFicheroSalida->text(), output);
    EXPECT_EQ(w.StrOut, QStringLiteral("KML"));
    EXPECT_TRUE(w._btnConvert->isEnabled());
    EXPECT_TRUE(m_dialogs->messages.empty());

    w._btnConvert->click();
    ASSERT_NE(lastMessage(), nullptr);
    EXPECT_EQ(lastMessage()->text, QStringLiteral("El fichero se ha convertido correctamente."));
    EXPECT_EQ(lastMessage()->type, widgets::MessageType::Information);
    QFile kml(output);
    ASSERT_TRUE(kml.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kml.readAll().contains("<kml"));
    // The expected command line: the quoted GPSBabel path, -t, the input with -i gpx, the -x
    // filter, and the output with -o kml.
    const QString command =
        QLatin1Char('"') + w.edtBabel->text() + QStringLiteral("\" -t -i gpx -f \"") + input +
        QStringLiteral("\" -x nuketypes,waypoints,routes -o kml -F \"") + output + QLatin1Char('"');
    EXPECT_EQ(w.mmOutput->toPlainText(), command);
    EXPECT_TRUE(log().contains(QStringLiteral("Comando de conversión: ") + command));
    QFile saved(DirCache() + QStringLiteral("convert.cmd"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The command is also saved to convert.cmd in the cache folder, ending in CRLF.
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), command + QStringLiteral("\r\n"));
}

TEST_F(ConversionPageTest, ConvertingAGpxOntoItselfIsRefusedAndTheFileKeepsItsData) {
    // The upper-case name makes the GPX output name, input base plus ".GPX", equal to the input
    // path exactly.
    const QString input = fixture("ruta.gpx", QStringLiteral("RUTA.GPX"));
    QFile original(input);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    TFMain &w = start();
    w._edtFileName->setText(input);
    choose(w, kGpx);
    EXPECT_EQ(w._edtFicheroSalida->text(), input);
    // Clears the warning that the choice itself raised, so only the conversion's messages are
    // checked.
    m_dialogs->messages.clear();

    w._btnConvert->click();
    // Two errors in order: the same-format warning from the check the button repeats, then the
    // refusal to write over the input.
    EXPECT_EQ(m_dialogs->messageTexts(),
              QStringList({QStringLiteral("Error; El formato de entrada y de salida parecen ser "
                                          "el mismo."),
                           QStringLiteral("Error; El fichero de salida es el mismo que el de "
                                          "entrada: un fichero no se convierte sobre sí mismo.")}));
    EXPECT_EQ(lastMessage()->type, widgets::MessageType::Error);
    ASSERT_TRUE(original.seek(0));
    EXPECT_EQ(original.readAll(), before);
    EXPECT_EQ(w.mmOutput->toPlainText(), QStringLiteral("Comando utilizado..."));
}

TEST_F(ConversionPageTest, AFormatTypedInOtherLetterCaseConvertsAsTheListedOne) {
    const QString input = fixture("ruta.gpx", QStringLiteral("ruta.gpx"));
    TFMain &w = start();
    w._edtFileName->setText(input);
    // The lower-case text must still match the listed description and give the KML extension.
    type(w, kKml.toLower());
    EXPECT_TRUE(m_dialogs->messages.empty()) << m_dialogs->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(w._edtFicheroSalida->text(), folder() + QStringLiteral("ruta.KML"));

    w._btnConvert->click();
    ASSERT_NE(lastMessage(), nullptr);
    EXPECT_EQ(lastMessage()->text, QStringLiteral("El fichero se ha convertido correctamente."));
    EXPECT_TRUE(QFileInfo::exists(folder() + QStringLiteral("ruta.KML")));
}

TEST_F(ConversionPageTest, AConversionWhoseOutputNeverAppearsWarnsAndEmptiesTheMemo) {
    const QString input = fixture("ruta.gpx", QStringLiteral("ruta.gpx"));
    TFMain &w = start();
    w._edtFileName->setText(input);
    choose(w, kKml);
    // A folder that does not exist, so GPSBabel writes no file and the page reports the failure.
    const QString output = folder() + QStringLiteral("nowhere/ruta.KML");
    w._edtFicheroSalida->setText(output);
    w._btnConvert->click();
    ASSERT_NE(lastMessage(), nullptr);
    const QString prefix =
        QStringLiteral("Parece que ha ocurrido un problema al realizar la conversión.\r\nError: ");
    EXPECT_TRUE(lastMessage()->text.startsWith(prefix)) << lastMessage()->text.toStdString();
    // Longer than the prefix: the error's own text follows "Error: ".
    EXPECT_GT(lastMessage()->text.size(), prefix.size());
    EXPECT_EQ(lastMessage()->type, widgets::MessageType::Warning);
    EXPECT_TRUE(w.mmOutput->toPlainText().isEmpty());
    EXPECT_FALSE(QFile::exists(output));
}

TEST_F(ConversionPageTest, AMissingTableShowsTheDataErrorAndTheWindowGoesOn) {
    // Removing the format table makes its reading fail at start.
    QFile::remove(folder() + QStringLiteral("DataCnv.s3db"));
    TFMain &w = start();
    ASSERT_EQ(m_dialogs->messages.size(), 1u);
    const QString prefix = QStringLiteral("Error al acceder a los datos de Conversión; \r\n");
    EXPECT_TRUE(m_dialogs->messages[0].text.startsWith(prefix))
        << m_dialogs->messages[0].text.toStdString();
    EXPECT_GT(m_dialogs->messages[0].text.size(), prefix.size());
    EXPECT_EQ(m_dialogs->messages[0].type, widgets::MessageType::Error);
    EXPECT_EQ(w._cbSalida->count(), 0);
    EXPECT_EQ(w.oDialog->filter(),
              QStringLiteral("GPS eXchange Format (*.gpx)|*.gpx|Todos los ficheros (*.*)|*.*"));
    // Only the opening parenthesis is left, because no types were read to follow it.
    EXPECT_EQ(w.StrAcceptTypes, QStringLiteral("("));
    // The rest of the deferred start ran, and the page still opens and clears.
    EXPECT_TRUE(log().contains(QStringLiteral("RibbonMain.Tabs.Count: ")));
    w.action(QStringLiteral("ActionConversionRutas"))->trigger();
    EXPECT_EQ(w.pcCentral->currentWidget(), w.tsConvert);
    w._btnLimpiarConvert->click();
    // Still one message: opening and clearing the page add none.
    EXPECT_EQ(m_dialogs->messages.size(), 1u);
}

TEST_F(ConversionPageTest, TheConversionCommandIsDisabledWhenGpsBabelIsMissing) {
    const QString missing = folder() + QStringLiteral("no/gpsbabel");
    // An INI file with CRLF lines that points GPSBabel at a path that does not exist.
    writeFile(iniFile(), "[Config]\r\nGPSBabel=" + missing.toUtf8() + "\r\n");
    TFMain &w = start();
    EXPECT_EQ(w.edtBabel->text(), missing);
    EXPECT_FALSE(w.action(QStringLiteral("ActionConversionRutas"))->isEnabled());
    EXPECT_TRUE(m_dialogs->messages.empty());
    // The table is still read; only the command is disabled.
    EXPECT_EQ(w._cbSalida->count(), 10);
}

TEST_F(ConversionPageTest, TheInputNameGovernsTheOutputChoiceAndTheClearResetsThePage) {
    const QString input = fixture("ruta.gpx", QStringLiteral("ruta.gpx"));
    TFMain &w = start();
    w._edtFileName->setText(input);
    choose(w, kKml);
    ASSERT_TRUE(w._btnConvert->isEnabled());

    // A name of a file that does not exist disables the format choice, the output edit and the
    // button together.
    w._edtFileName->setText(folder() + QStringLiteral("gone.gpx"));
    EXPECT_FALSE(w._cbSalida->isEnabled());
    EXPECT_FALSE(w._edtFicheroSalida->isEnabled());
    EXPECT_FALSE(w._btnConvert->isEnabled());

    w._edtFileName->setText(input);
    // A text set by code, as a language file sets it, is no choice of a format.
    w._cbSalida->setCurrentText(QStringLiteral("Selecciona el formato..."));
    w.mmOutput->setPlainText(QStringLiteral("x"));
    w._btnLimpiarConvert->click();
    EXPECT_TRUE(m_dialogs->messages.empty()) << m_dialogs->messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(w._edtFileName->text().isEmpty());
    EXPECT_TRUE(w._edtFicheroSalida->text().isEmpty());
    // After clearing, the list holds the first entry, which is GPX.
    EXPECT_EQ(w._cbSalida->currentIndex(), 0);
    EXPECT_EQ(w._cbSalida->currentText(), kGpx);
    EXPECT_FALSE(w._cbSalida->isEnabled());
    EXPECT_FALSE(w._btnConvert->isEnabled());
    EXPECT_EQ(w.mmOutput->toPlainText(), QStringLiteral("Comando utilizado..."));
}

TEST_F(ConversionPageTest, AChoiceOfFormatNamesTheOutputOrReportsWhatIsWrong) {
    const QString input = fixture("ruta.gpx", QStringLiteral("RUTA.gpx"));
    TFMain &w = start();
    w._edtFileName->setText(input);

    // Not ticked and no output name: the name stays empty and the button as it was.
    w.cbMismoDir->setChecked(false);
    choose(w, kKml);
    EXPECT_TRUE(w._edtFicheroSalida->text().isEmpty());
    EXPECT_FALSE(w._btnConvert->isEnabled());

    // An output name gets the new code as its extension.
    w._edtFicheroSalida->setText(folder() + QStringLiteral("salida.txt"));
    // The ".txt" extension is replaced by the new code: "salida.txt" becomes "salida.PLT".
    choose(w, QStringLiteral("OziExplorer Track (*.PLT)"));
    EXPECT_EQ(w._edtFicheroSalida->text(), folder() + QStringLiteral("salida.PLT"));
    EXPECT_TRUE(w._btnConvert->isEnabled());
    EXPECT_TRUE(m_dialogs->messages.empty());

    const struct {
        const char *typed;
        const char *message;
    } cases[] = {
        {"GPS Exchange Format (*.GPX)",
         "Error; El formato de entrada y de salida parecen ser el mismo."},
        {"no such format", "No se ha seleccionado un formato de salida."},
    };
    // Each typed text raises its own error. The first names the input's own format; the second
    // matches no listed format.
    for (const auto &c : cases) {
        m_dialogs->messages.clear();
        type(w, QString::fromUtf8(c.typed));
        ASSERT_NE(lastMessage(), nullptr) << c.typed;
        EXPECT_EQ(lastMessage()->text, QString::fromUtf8(c.message)) << c.typed;
        EXPECT_EQ(lastMessage()->type, widgets::MessageType::Error);
    }
    // The input format is taken from the input name "RUTA.gpx", in upper case.
    EXPECT_EQ(w.StrIn, QStringLiteral("GPX"));
}

TEST_F(ConversionPageTest, TheFileDialogsProposeNamesAndSetTheOutput) {
    const QString input = fixture("ruta.gpx", QStringLiteral("ruta.gpx"));
    TFMain &w = start();
    // The scripted dialogs answer each file request with the next queued name and record the
    // request.
    m_dialogs->files.push_back(input);
    clickRightButton(w._edtFileName);
    ASSERT_EQ(m_dialogs->fileRequests.size(), 1u);
    EXPECT_EQ(m_dialogs->fileRequests[0].objectName, QStringLiteral("oDialog"));
    EXPECT_EQ(m_dialogs->fileRequests[0].title, QStringLiteral("Seleccione el fichero de ruta"));
    EXPECT_EQ(w._edtFileName->text(), input);

    w.cbMismoDir->setChecked(false);
    choose(w, kKml);
    w.cbMismoDir->setChecked(true);
    // An empty answer acts as a cancelled dialog.
    m_dialogs->files.push_back(QString()); // cancelled: nothing to convert into yet
    clickRightButton(w._edtFicheroSalida);
    ASSERT_EQ(m_dialogs->fileRequests.size(), 2u);
    const widgets::FileDialogRequest &save = m_dialogs->fileRequests[1];
    EXPECT_EQ(save.objectName, QStringLiteral("sDialog"));
    EXPECT_EQ(save.title, QStringLiteral("Nombre para el fichero destino"));
    // The proposed name takes a lower-case extension, while the default extension is the format
    // code as listed.
    EXPECT_EQ(save.fileName, folder() + QStringLiteral("ruta.kml"));
    EXPECT_EQ(save.defaultExt, QStringLiteral("KML"));
    EXPECT_EQ(save.initialDir, folder());
    // Cancelling leaves the output empty, so the button stays disabled.
    EXPECT_FALSE(w._btnConvert->isEnabled());

    const QString chosen = folder() + QStringLiteral("elegido.kml");
    m_dialogs->files.push_back(chosen);
    clickRightButton(w._edtFicheroSalida);
    EXPECT_EQ(w._edtFicheroSalida->text(), chosen);
    EXPECT_TRUE(w._btnConvert->isEnabled());
}

TEST_F(ConversionPageTest, ImportingATrackWritesTheGpxTwinOrWarns) {
    const QString plt = fixture("ruta.plt", QStringLiteral("RUTA.PLT"));
    TFMain &w = start();
    QString gpx;
    // Converts the PLT to a GPX beside it and returns that path through `gpx`.
    EXPECT_TRUE(w.ImportarTrack(plt, gpx));
    EXPECT_EQ(gpx, folder() + QStringLiteral("RUTA.GPX"));
    EXPECT_TRUE(QFileInfo(gpx).isFile());
    EXPECT_TRUE(log().contains(QStringLiteral("Tipo origen: ozi")));
    EXPECT_TRUE(m_dialogs->messages.empty());

    const QString missing = folder() + QStringLiteral("missing.plt");
    EXPECT_FALSE(w.ImportarTrack(missing, gpx));
    // The twin path is set even when the conversion fails, before the warning.
    EXPECT_EQ(gpx, folder() + QStringLiteral("missing.GPX"));
    ASSERT_NE(lastMessage(), nullptr);
    EXPECT_EQ(lastMessage()->type, widgets::MessageType::Warning);
    EXPECT_TRUE(lastMessage()->text.startsWith(
        QStringLiteral("Parece que ha ocurrido un problema al realizar la conversión.")));
}

} // namespace

namespace {

TEST_F(ConversionPageTest, AFormatTheTableDoesNotListEndsInTheRunErrorAndKeepsTheMemo) {
    const QString input = fixture("ruta.gpx", QStringLiteral("ruta.gpx"));
    TFMain &w = start();
    w._edtFileName->setText(input);
    choose(w, kKml);
    // Typed after a valid choice, so the button's own checks run with a format the table does not
    // list.
    type(w, QStringLiteral("Formato inventado"));
    w.mmOutput->setPlainText(QStringLiteral("earlier command"));
    // The error goes on to the application's default handler.
    EXPECT_THROW(w._btnConvertClick(), platform::Exception);
    // The memo keeps its earlier text, because the run stopped before writing a command.
    EXPECT_EQ(w.mmOutput->toPlainText(), QStringLiteral("earlier command"));
}

} // namespace
