// The update check: version file, question, download, verification and hand-over.
#include "ui/FormMain.h"

#include "lang/Language.h"
#include "lang/Messages.h"
#include "widgets/Dialogs.h"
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

// An installed program whose folder cannot be written cannot be replaced by the Updater: the
// user is told so instead of being offered a download that could not be installed.
void showCannotReplaceBox(const QString &version, const QString &date) {
    widgets::dialogs().messageBox(
        lang::fillPlaceholders(lang::message(QStringLiteral("_STR_MI_NOREPLACE")),
                               {version, date, QDir::toNativeSeparators(DirAplicacion())}),
        widgets::MessageType::Information, widgets::Ok);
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

void TFMain::ActionBuscarUpdatesExecute(QObject *sender) {
    const bool silent = sender == nullptr;
    const PanelRestore restore(*this, pnlArrastrar->isVisible());
    MostrarPanelInfo(tiUpdate, true);
    const auto log = [this](const QString &line) { _Log(line, false); };

    TVersion actual;
    GetVersionFichero(platform::programFilePath(), actual);
    VersionInfo remote;
    if (!LeerInfoVersionWeb(remote.Autor, remote.Web, remote.Fecha, remote.Version, remote.Aviso,
                            remote.AvisoWeb, log)) {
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
    const bool replaceable = programFileCanBeReplaced();
    const auto refuseToReplace = [&] {
        log(QStringLiteral("No se puede reemplazar el programa: su carpeta no admite escritura."));
        showCannotReplaceBox(version, date);
    };
    // A notice's question leads to its web page, which needs no replacement.
    if (!notice && !replaceable) {
        StatusPanel[1]->setText(lang::message(QStringLiteral("_STR_MI_NEWVERSION")));
        refuseToReplace();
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

    if (!replaceable) {
        refuseToReplace();
        return;
    }

    const QString name = updateFileName(QStringLiteral(".ex"));
    const QString destination = DirCache() + name;
    QDir().mkpath(QFileInfo(destination).absolutePath());
    if (!DescargarFichero(updateBaseAddress() + name, destination, largestProgramDownload())) {
        log(QStringLiteral("No se ha podido descargar el fichero."));
        return;
    }
    if (!QFileInfo::exists(destination))
        return;
    log(QStringLiteral("Fichero descargado correctamente..."));
    if (isFitToInstall(destination, remote.Version, actual, log))
        LanzarActualizador(destination);
}

void TFMain::showUpToDateBox() {
    widgets::dialogs().messageBox(lang::message(QStringLiteral("_STR_MAIN_TITLE")) +
                                      GetVersionAplicacion() + QStringLiteral("\r\n") +
                                      lang::message(QStringLiteral("_STR_MI_ERORUPDATE")),
                                  widgets::MessageType::Information, widgets::Ok);
}
