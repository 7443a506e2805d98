// The update check: version file, question, download, verification and hand-over.
#include "ui/FormMain.h"

#include "lang/Language.h"
#include "lang/Messages.h"
#include "widgets/Dialogs.h"
#include "widgets/HeldInputWait.h"
#include "platform/ProgramFolder.h"
#include "widgets/ShellOpen.h"
#include "services/Download.h"
#include "services/HandOver.h"
#include "services/VersionInfo.h"
#include "track/Procedures.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QUrl>

namespace {

// Runs the last step of the check at whichever end it comes to, an error included.
class PanelRestore {
public:
    PanelRestore(TFMain &window, bool dropShown) : m_window(window), m_dropShown(dropShown) {}
    ~PanelRestore() {
        try {
            m_window.MostrarPanelInfo(TFMain::tiUpdate, false);
            if (m_dropShown)
                m_window.MostrarPanelInfo(TFMain::tiArrastre, true);
        } catch (...) {
            // Leaving the panel as it is beats ending the program from a destructor.
        }
    }
    PanelRestore(const PanelRestore &) = delete;
    PanelRestore &operator=(const PanelRestore &) = delete;

private:
    TFMain &m_window;
    bool m_dropShown;
};

// The notice's address comes from the update site: only a web page is opened, never a local
// file or a program.
void openNoticePage(const QString &address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (url.isValid() &&
        (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
        widgets::shellOpen(url.toString());
}

// A program that could not install what it downloads says so instead of offering the
// download: an installed program whose folder cannot be written, which the Updater cannot
// replace, and a build without the release signature, which can verify no update.
enum class CannotInstall { No, ReadOnlyFolder, Unsigned };

CannotInstall whyItCannotInstall() {
    if (!programFileCanBeReplaced())
        return CannotInstall::ReadOnlyFolder;
    if (!runningProgramIsSigned())
        return CannotInstall::Unsigned;
    return CannotInstall::No;
}

void showCannotInstallBox(CannotInstall why, const QString &version, const QString &date,
                          const VersionLog &log) {
    if (why == CannotInstall::ReadOnlyFolder) {
        log(QStringLiteral("No se puede reemplazar el programa: su carpeta no admite escritura."));
        widgets::dialogs().messageBox(
            lang::fillPlaceholders(lang::message(QStringLiteral("_STR_MI_NOREPLACE")),
                                   {version, date, QDir::toNativeSeparators(DirAplicacion())}),
            widgets::MessageType::Information, widgets::Ok);
        return;
    }
    log(QStringLiteral("No se puede instalar la nueva versión: el programa no lleva firma."));
    widgets::dialogs().messageBox(
        lang::fillPlaceholders(lang::message(QStringLiteral("_STR_MI_NOSIGNED")), {version, date}),
        widgets::MessageType::Information, widgets::Ok);
}

void showUpdateFailedBox(const char *key, const QString &version, widgets::MessageType type) {
    widgets::dialogs().messageBox(
        lang::fillPlaceholders(lang::message(QString::fromLatin1(key)), {version}), type,
        widgets::Ok);
}

// Signed by our key is not enough: an older release, or this one served again, is refused too.
bool isFitToInstall(const QString &file, const TVersion &advertised, const TVersion &running,
                    const VersionLog &log) {
    if (!ProgramaFirmadoPorElMismoFirmante(file)) {
        log(QStringLiteral("El fichero descargado no lleva una firma válida del mismo firmante "
                           "que el programa: no se instala."));
        return false;
    }
    if (!isTheAdvertisedNewerRelease(file, advertised, running)) {
        TVersion carried;
        GetVersionFichero(file, carried);
        log(QStringLiteral("El fichero descargado lleva la versión %1 y no la %2 anunciada, más "
                           "nueva que la %3 instalada: no se instala.")
                .arg(VersionToStr(carried), VersionToStr(advertised), VersionToStr(running)));
        return false;
    }
    return true;
}

} // namespace

namespace {

// The version file as the check reads it; false when there is none to read. The window keeps
// painting while the site answers, and the user's input waits for the end.
bool readVersionFile(VersionInfo &remote, bool silent, const VersionLog &log) {
    widgets::HeldInputWait held;
    try {
        return LeerInfoVersionWeb(remote.Autor, remote.Web, remote.Fecha, remote.Version,
                                  remote.Aviso, remote.AvisoWeb, log, held.stepper());
    } catch (const std::exception &error) {
        // A version file that cannot be read is a failed check; asked for, its error is shown.
        if (!silent)
            throw;
        log(QStringLiteral("No se puede leer el fichero de version: ") +
            QString::fromUtf8(error.what()));
        return false;
    }
}

// Downloads the new program and hands it over; at any other end the user is told, and the
// status bar no longer announces a version that did not come.
void downloadAndHandOver(TFMain &window, const TVersion &advertised, const TVersion &running,
                         const VersionLog &log) {
    const QString version = VersionToStr(advertised);
    const auto notInstalled = [&](const char *messageKey, widgets::MessageType type) {
        window.StatusPanel[1]->setText(QStringLiteral("v. ") + GetVersionAplicacion());
        showUpdateFailedBox(messageKey, version, type);
    };
    const QString name = updateFileName(QStringLiteral(".ex"));
    const QString destination = DirCache() + name;
    QDir().mkpath(QFileInfo(destination).absolutePath());
    bool downloaded = false;
    {
        widgets::HeldInputWait held;
        downloaded =
            DescargarFichero(updateBaseAddress() + name, destination, largestProgramDownload(),
                             kProgramDownloadBounds, held.stepper());
    }
    if (!downloaded) {
        log(QStringLiteral("No se ha podido descargar el fichero."));
        notInstalled("_STR_MI_ERRDOWNLOAD", widgets::MessageType::Error);
        return;
    }
    if (!QFileInfo::exists(destination)) {
        notInstalled("_STR_MI_ERRDOWNLOAD", widgets::MessageType::Error);
        return;
    }
    log(QStringLiteral("Fichero descargado correctamente..."));
    if (!isFitToInstall(destination, advertised, running, log)) {
        notInstalled("_STR_MI_REFUSEDUPD", widgets::MessageType::Warning);
        return;
    }
    LanzarActualizador(destination);
}

} // namespace

void TFMain::ActionBuscarUpdatesExecute(QObject *sender) {
    const bool silent = sender == nullptr;
    const PanelRestore restore(*this, pnlArrastrar->isVisible());
    MostrarPanelInfo(tiUpdate, true);
    const auto log = [this](const QString &line) { _Log(line, false); };

    TVersion actual;
    GetVersionFichero(platform::programFilePath(), actual);
    VersionInfo remote;
    if (!readVersionFile(remote, silent, log)) {
        log(QStringLiteral("No se encuentra actualizacion"));
        if (!silent)
            showUpToDateBox();
        return;
    }
    const QString version = VersionToStr(remote.Version);
    const QString date = shortDateText(remote.Fecha);
    log(QStringLiteral("Encontrada info de version..."));
    log(QStringLiteral("Versión: ") + version);
    log(QStringLiteral("Autor: ") + remote.Autor);
    log(QStringLiteral("Web: ") + remote.Web);
    log(QStringLiteral("Fecha: ") + date);

    if (CompararVersiones(actual, remote.Version) != 2) {
        log(QStringLiteral("Ya está actualizado"));
        if (!silent)
            showUpToDateBox();
        return;
    }

    const bool notice = !remote.Aviso.isEmpty();
    const CannotInstall cannotInstall = whyItCannotInstall();
    // A notice's question leads to its web page, which needs nothing installed.
    if (!notice && cannotInstall != CannotInstall::No) {
        StatusPanel[1]->setText(lang::message(QStringLiteral("_STR_MI_NEWVERSION")));
        showCannotInstallBox(cannotInstall, version, date, log);
        return;
    }
    const QString key =
        notice ? QStringLiteral("_STR_MI_QUESTIONUPD") : QStringLiteral("_STR_MI_QUESTIONDES");
    // The notice is added after the placeholders are filled, so a "%" in it stays as it is.
    QString question = lang::fillPlaceholders(lang::message(key), {version, date});
    if (notice)
        question += remote.Aviso;
    const unsigned answer = widgets::dialogs().messageBox(
        question, widgets::MessageType::Confirmation, widgets::Yes | widgets::No);
    if (notice && answer == widgets::Yes) {
        openNoticePage(remote.AvisoWeb);
        return;
    }
    StatusPanel[1]->setText(lang::message(QStringLiteral("_STR_MI_NEWVERSION")));
    if (answer == widgets::No) {
        log(QStringLiteral("Descarga cancelada."));
        return;
    }
    if (cannotInstall != CannotInstall::No) {
        showCannotInstallBox(cannotInstall, version, date, log);
        return;
    }
    downloadAndHandOver(*this, remote.Version, actual, log);
}

void TFMain::showUpToDateBox() {
    widgets::dialogs().messageBox(lang::message(QStringLiteral("_STR_MAIN_TITLE")) +
                                      GetVersionAplicacion() + QStringLiteral("\r\n") +
                                      lang::message(QStringLiteral("_STR_MI_ERORUPDATE")),
                                  widgets::MessageType::Information, widgets::Ok);
}
