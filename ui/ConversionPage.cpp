// The conversion page: the table of formats, the page's controls and GPSBabel runs.
#include "ui/FormMain.h"

#include "lang/Messages.h"
#include "widgets/FileDialogSpec.h"
#include "platform/FileNames.h"
#include "widgets/TextSlot.h"
#include "services/BabelConversion.h"
#include "services/ConversionFormats.h"
#include "ui/FormMainMake_p.h"
#include "ui/MainConversionHost.h"
#include "ui/MessageTexts.h"
#include "widgets/HandlerGuard.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The text the output box shows until a conversion succeeds; the page is built with it and the
// clear button puts it back.
const char kCommandPlaceholder[] = "Comando utilizado...";

void errorBox(const QString &text) {
    widgets::dialogs().messageBox(text, widgets::MessageType::Error, widgets::Ok);
}

// True only for an existing regular file, so a folder or an empty name gives false.
bool isExistingFile(const QString &name) {
    return QFileInfo(name).isFile();
}

// The path's folder with its trailing "/", or empty when the path names none.
QString folderOf(const QString &path) {
    // Only '/' counts as a separator. For example, "C:/tracks/a.gpx" gives "C:/tracks/", and
    // "a.gpx" gives an empty string.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

// An edit with a button at its right end; the button runs `onClick`. Gives the button.
template <class Slot>
QWidget *addRightButton(QLineEdit *edit, QStyle::StandardPixmap icon, Slot onClick) {
    // Qt shows the action through a tool button inside the edit. The action gets the edit's name
    // plus "RightButton", and the edit is the connection's context, so the click stops being
    // delivered once the edit is destroyed.
    QAction *button =
        edit->addAction(edit->style()->standardIcon(icon), QLineEdit::TrailingPosition);
    button->setObjectName(edit->objectName() + QStringLiteral("RightButton"));
    QObject::connect(button, &QAction::triggered, edit, widgets::guarded(std::move(onClick)));
    // Finds the tool button that shows the action and gives it the same name, so the caller can
    // label it for screen readers. Without such a button the result is nullptr.
    for (QObject *shown : button->associatedObjects())
        if (auto *widget = qobject_cast<QToolButton *>(shown)) {
            widget->setObjectName(button->objectName());
            return widget;
        }
    return nullptr;
}

} // namespace

// Fills pnlConvertRuta from top to bottom: input file, output format, same-folder box, output
// file, a row of two buttons and the command log.
void TFMain::buildConversionPage() {
    auto *layout = new QVBoxLayout(pnlConvertRuta);
    _edtFileName = make<QLineEdit>(QStringLiteral("_edtFileName"), pnlConvertRuta);
    nameForScreenReaders(_edtFileName, QStringLiteral("Fichero de ruta"));
    nameForScreenReaders(addRightButton(_edtFileName, QStyle::SP_DirOpenIcon,
                                        [this] { _edtFileNameRightButtonClick(); }),
                         QStringLiteral("Seleccionar el fichero de ruta"));
    layout->addWidget(_edtFileName);

    // Being editable lets the user type a format name, and NoInsert keeps typing from adding
    // items; the edit text doubles as the prompt.
    _cbSalida = make<QComboBox>(QStringLiteral("_cbSalida"), pnlConvertRuta);
    _cbSalida->setEditable(true);
    _cbSalida->setInsertPolicy(QComboBox::NoInsert);
    _cbSalida->setEditText(QStringLiteral("Selecciona formato de destino..."));
    // The prompt is a text of the page: a new one replaces it while no format is chosen.
    auto *prompt = new widgets::TextSlot(
        [this] { return _cbSalida->property("prompt").toString(); },
        [this](const QString &text) {
            // A new prompt replaces the shown text only while no item is chosen and the old prompt
            // is still showing. A typed "gpx" therefore stays, but the property always takes the
            // new prompt.
            if (_cbSalida->currentIndex() < 0 &&
                _cbSalida->currentText() == _cbSalida->property("prompt").toString())
                _cbSalida->setEditText(text);
            _cbSalida->setProperty("prompt", text);
        },
        _cbSalida);
    // Seeds the property before any new text arrives; with an empty property the first comparison
    // would fail and the old prompt would stay.
    _cbSalida->setProperty("prompt", _cbSalida->currentText());
    prompt->setObjectName(QStringLiteral("_cbSalidaPrompt"));
    registerComponent(prompt);
    // The format list and the output edit stay off until _edtFileNameChange finds an existing
    // input file.
    _cbSalida->setEnabled(false);
    nameForScreenReaders(_cbSalida, QStringLiteral("Formato de salida"));
    layout->addWidget(_cbSalida);

    cbMismoDir =
        make<QCheckBox>(QStringLiteral("cbMismoDir"),
                        QStringLiteral("&Mismo directorio que el original"), pnlConvertRuta);
    cbMismoDir->setChecked(true);
    layout->addWidget(cbMismoDir);

    _edtFicheroSalida = make<QLineEdit>(QStringLiteral("_edtFicheroSalida"), pnlConvertRuta);
    nameForScreenReaders(_edtFicheroSalida, QStringLiteral("Fichero destino"));
    nameForScreenReaders(addRightButton(_edtFicheroSalida, QStyle::SP_DialogSaveButton,
                                        [this] { _edtFicheroSalidaRightButtonClick(); }),
                         QStringLiteral("Seleccionar el fichero destino"));
    layout->addWidget(_edtFicheroSalida);

    auto *buttons = new QHBoxLayout;
    _btnConvert =
        make<QPushButton>(QStringLiteral("_btnConvert"),
                          QStringLiteral("&Iniciar el proceso de conversión..."), pnlConvertRuta);
    // Off until _cbSalidaChange or the save dialog has produced an output file name.
    _btnConvert->setEnabled(false);
    _btnLimpiarConvert =
        make<QPushButton>(QStringLiteral("_btnLimpiarConvert"),
                          QStringLiteral("&Limpiar datos de conversión"), pnlConvertRuta);
    buttons->addWidget(_btnConvert);
    buttons->addWidget(_btnLimpiarConvert);
    layout->addLayout(buttons);

    mmOutput = make<QPlainTextEdit>(QStringLiteral("mmOutput"), pnlConvertRuta);
    nameForScreenReaders(mmOutput, QStringLiteral("Comando utilizado"));
    mmOutput->setReadOnly(true);
    mmOutput->setStyleSheet(
        QStringLiteral("QPlainTextEdit { color: lime; background-color: black; }"));
    mmOutput->setPlainText(QString::fromLatin1(kCommandPlaceholder));
    // Stretch factor 1 gives the log all the height the other rows leave.
    layout->addWidget(mmOutput, 1);
    // Developer buttons of the form that nothing shows; the translator's template has them.
    for (const char *name : {"Button6", "Button7"})
        make<QPushButton>(QString::fromLatin1(name), QStringLiteral("test"), pnlConvertRuta)
            ->setVisible(false);

    // textChanged also fires for setText and clear by code, so prefilling or clearing the input
    // reruns the enabling logic.
    connect(_edtFileName, &QLineEdit::textChanged, this,
            widgets::guarded(this, &TFMain::_edtFileNameChange));
    // A choice or a typed text of the user's; texts set by code (the language file, the
    // clear button) run nothing.
    connect(_cbSalida, &QComboBox::activated, this,
            widgets::guarded(this, &TFMain::_cbSalidaChange));
    // textEdited fires only for the user's typing, not for setEditText, and activated only for a
    // choice in the list.
    connect(_cbSalida->lineEdit(), &QLineEdit::textEdited, this,
            widgets::guarded(this, &TFMain::_cbSalidaChange));
    connect(_btnConvert, &QPushButton::clicked, this,
            widgets::guarded(this, &TFMain::_btnConvertClick));
    connect(_btnLimpiarConvert, &QPushButton::clicked, this,
            widgets::guarded(this, &TFMain::_btnLimpiarConvertClick));
}

// Loads the format table through the conversion service, then fills the combo, the conversion
// list, the open dialog's filter and the accepted types. The route-conversion action is disabled
// when GPSBabel is missing.
void TFMain::CargarFormatosConversion() {
    MainConversionHost host(*this);
    const services::ConversionFormats formats =
        services::CargarFormatosConversion(host.settings(), host);
    edtBabel->setText(formats.babelPath);
    if (!formats.babelExists)
        action(QStringLiteral("ActionConversionRutas"))->setEnabled(false);

    // The list fills without a choice: the combo keeps showing its prompt.
    const QString prompt = _cbSalida->currentText();
    _cbSalida->addItems(formats.outputItems);
    _cbSalida->setCurrentIndex(-1);
    _cbSalida->setEditText(prompt);
    *ConvertList << formats.convertList;
    if (formats.filterAssigned) {
        // The table's own entries follow the first one, all files, which the language names.
        const QString allFiles = services::messages::FilterAllFiles.text(host);
        // rows keeps the filter after its first allFiles.size() characters, the all-files entry in
        // the current language. When the language changes, the getter puts the new translation
        // before the same rows, and the setter hands the result to the open dialog.
        m_messageTexts->set(
            QStringLiteral("oDialog.Filter"),
            [rows = formats.filter.mid(allFiles.size()),
             first = MessageTexts::message(services::messages::FilterAllFiles.key,
                                           services::messages::FilterAllFiles.spanish)] {
                return first() + rows;
            },
            [this](const QString &filter) { oDialog->setFilter(filter); });
        oDialog->setFilterIndex(1);
    }
    // Set even when loading reported an error.
    StrAcceptTypes = formats.strAcceptTypes;
    // On an error the drag panel is not refreshed.
    if (!formats.error.isEmpty()) {
        errorBox(formats.error);
        return;
    }
    // Shows the drag panel again only when it is the current, visible one, so it lists the types
    // just loaded.
    if (ActualPanelInfo == tiArrastre && !pnlArrastrar->isHidden())
        MostrarPanelInfo(tiArrastre, true);
}

void TFMain::ComprobarConversion() {
    // An item counts as selected while the combo shows its text, typed or chosen.
    const int index = _cbSalida->findText(_cbSalida->currentText(), Qt::MatchFixedString);
    MainConversionHost host(*this);
    const services::ConversionCheck check = services::ComprobarConversion(
        host, _edtFileName->text(), index, index >= 0 ? _cbSalida->itemText(index) : QString(),
        *ConvertList, StrIn, StrOut);
    if (check.error.isEmpty())
        return;
    errorBox(check.error);
    // The check asks for the format list to take focus so the user can pick another entry.
    if (check.focusOutputList)
        _cbSalida->setFocus();
}

services::ConversionResult TFMain::ConvertirFichero(const QString &inputFile,
                                                    const QString &outputFile,
                                                    const QString &outputDescription) {
    MainConversionHost host(*this);
    return services::ConvertirFichero(host.settings(), host, inputFile, outputFile,
                                      outputDescription);
}

bool TFMain::ImportarTrack(const QString &file, QString &gpxName) {
    MainConversionHost host(*this);
    return services::ImportarTrack(host.settings(), host, file, gpxName);
}

void TFMain::ActionConversionRutasExecute() {
    MostrarPanelInfo(tiArrastre, false);
    // setText fires textChanged, so _edtFileNameChange enables the format list for the track.
    if (isExistingFile(FTrackPath))
        _edtFileName->setText(FTrackPath);
    pcCentral->setCurrentWidget(tsConvert);
    // The command works without a track, also after a closed route has hidden the pages.
    pcCentral->setVisible(true);
}

void TFMain::_edtFileNameChange() {
    const bool exists = isExistingFile(_edtFileName->text());
    _cbSalida->setEnabled(exists);
    _edtFicheroSalida->setEnabled(exists);
    // A present file does not enable the convert button; that waits for a format and an output
    // name.
    if (!exists)
        _btnConvert->setEnabled(false);
}

void TFMain::_edtFileNameRightButtonClick() {
    oDialog->setTitle(lang::message(QStringLiteral("_STR_TITLE_OPENTRACK")));
    // The name is taken only when the dialog is accepted and the file exists.
    if (oDialog->execute() && isExistingFile(oDialog->fileName()))
        _edtFileName->setText(oDialog->fileName());
}

void TFMain::_cbSalidaChange() {
    // The check runs before StrOut is read for the new extension.
    ComprobarConversion();
    const QString extension = QLatin1Char('.') + StrOut;
    // A typed output name is kept and passed to changeFileExt with the new extension. With no name
    // and the same-folder box checked, the name comes from the input path instead.
    if (!_edtFicheroSalida->text().isEmpty())
        _edtFicheroSalida->setText(platform::changeFileExt(_edtFicheroSalida->text(), extension));
    else if (cbMismoDir->isChecked())
        _edtFicheroSalida->setText(platform::changeFileExt(_edtFileName->text(), extension));
    // This only ever enables the button, once an output name exists.
    if (!_edtFicheroSalida->text().isEmpty())
        _btnConvert->setEnabled(true);
}

void TFMain::_edtFicheroSalidaRightButtonClick() {
    ComprobarConversion();
    // The folder comes from the open dialog's last file, not from the input edit.
    if (cbMismoDir->isChecked())
        sDialog->setInitialDir(folderOf(oDialog->fileName()));
    sDialog->setFileName(
        platform::changeFileExt(_edtFileName->text(), QLatin1Char('.') + StrOut.toLower()));
    sDialog->setDefaultExt(StrOut);
    sDialog->setTitle(lang::message(QStringLiteral("_STR_TITLE_SAVEDEST")));
    const bool confirmed = sDialog->execute();
    if (confirmed)
        _edtFicheroSalida->setText(sDialog->fileName());
    // A cancelled dialog still leaves the button on when an output name was already there.
    _btnConvert->setEnabled(confirmed || !_edtFicheroSalida->text().isEmpty());
}

void TFMain::_btnConvertClick() {
    // The check only reports: the conversion runs whatever it finds.
    ComprobarConversion();
    // The check finds the chosen format without regard to letter case; the table is looked up
    // by the list's own text, so that both agree on what was chosen.
    const int index = _cbSalida->findText(_cbSalida->currentText(), Qt::MatchFixedString);
    // With no matching item, the typed text itself is the description.
    const QString description = index >= 0 ? _cbSalida->itemText(index) : _cbSalida->currentText();
    const services::ConversionResult result =
        ConvertirFichero(_edtFileName->text(), _edtFicheroSalida->text(), description);
    MainConversionHost host(*this);
    // A refusal shows its reason. A success shows the command line in the log, and any other
    // outcome gives a warning and an empty log.
    if (result.refused) {
        errorBox(result.reason);
    } else if (result.converted) {
        widgets::dialogs().messageBox(services::messages::ConvertOk.text(host),
                                      widgets::MessageType::Information, widgets::Ok);
        mmOutput->setPlainText(result.commandLine);
    } else {
        host.showWarning(services::conversionWarning(host, result));
        mmOutput->clear();
    }
}

void TFMain::_btnLimpiarConvertClick() {
    mmOutput->setPlainText(QString::fromLatin1(kCommandPlaceholder));
    // Clearing fires textChanged; since the empty name is no file, _edtFileNameChange turns the
    // format list and output edit off.
    _edtFileName->clear();
    _edtFicheroSalida->clear();
    // Selects the first format rather than the prompt. activated is not emitted for this, so
    // _cbSalidaChange does not run.
    _cbSalida->setCurrentIndex(0);
    _btnConvert->setEnabled(false);
    _edtFileName->setFocus();
}
