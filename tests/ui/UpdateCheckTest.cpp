// The update check of the main window against an update site on 127.0.0.1.
#include "platform/Errors.h"
#include "platform/FileVersionNote.h"
#include "platform/FormatSettings.h"
#include "widgets/ShellOpen.h"
#include "platform/Signature.h"
#include "services/HandOver.h"
#include "ui/FormLanguage.h"
#include "services/Version.h"

#include "services/VersionInfo.h"

#include <QCloseEvent>
#include <QWindow>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QThread>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include "Files.h"
#include "PeakMemory.h"
#include "LocalHttpServer.h"
#include "QtPrinters.h"
#include "ReadOnlyFolder.h"
#include "ScopedEnv.h"
#include "MainWindowFixture.h"

namespace {

using testsupport::readBytes;
using testsupport::ScopedEnv;
using testsupport::writeFile;

// Writes a program the test runs, executable by its owner only.
void writeProgram(const QString &fileName, const QByteArray &bytes) {
    writeFile(fileName, bytes);
    QFile::setPermissions(fileName,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A small real program (the built Updater) that carries the given version.
QByteArray programOfVersion(const TVersion &version) {
    // Copies the built Updater and stamps the version into it, but signs nothing. The result is a
    // well-formed but unsigned program.
    QByteArray image = readBytes(QStringLiteral(VORTELAN_BIN_DIR "/Updater"));
    platform::stampFileVersion(image, fileVersionOf(version));
    return image;
}

// The release tool, as a release is made.
void runSignTool(const QStringList &arguments) {
    // Runs the sign tool and waits up to 30 s. Its ASSERTs return only from this helper, so
    // callers wrap it in ASSERT_NO_FATAL_FAILURE where it must stop the test, as SetUp does.
    QProcess tool;
    tool.start(QStringLiteral(VORTELAN_SIGN_TOOL), arguments);
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

// The bytes of every file under the folder.
qint64 bytesUnder(const QString &folder) {
    // Sums the sizes of all files below the folder, hidden ones and subfolders included. This
    // bounds what a download left in the cache.
    qint64 total = 0;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        total += files.fileInfo().size();
    }
    return total;
}

class UpdateCheck : public MainWindowTest {
protected:
    // Fixes the short date format so the version file's "DATE: 05/01/2011" parses and is shown
    // back as 05/01/2011. The previous settings are saved and restored in TearDown.
    void SetUp() override {
        MainWindowTest::SetUp();
        m_savedFormats = platform::FormatSettings::programWide();
        platform::FormatSettings::programWide().shortDateFormat = QStringLiteral("dd/MM/yyyy");
        platform::FormatSettings::programWide().dateSeparator = QLatin1Char('/');
        ASSERT_TRUE(m_keys.isValid());
        ASSERT_NO_FATAL_FAILURE(runSignTool({QStringLiteral("keygen"), keyFile()}));
        writeProgram(programFile(), release("1.4.0.67"));
        // Stands in for the Updater: notes its working folder and its arguments.
        writeProgram(folder() + QStringLiteral("Updater"),
                     "#!/bin/sh\npwd > \"$0.ran\"\nprintf '%s\\n' \"$@\" >> \"$0.ran\"\n");
        // End requests and shell-open calls are recorded instead of carried out. The previous
        // handlers are kept for TearDown.
        m_previousEnd = setApplicationEndHandler([this] { ++m_endRequests; });
        m_previousShell = widgets::setShellOpenHandler([this](const QString &f) { m_opened << f; });
        start();
        qputenv("VORTELAN_UPDATE_HOST", m_server.host().toUtf8());
    }
    void TearDown() override {
        // The handlers are restored before the base teardown destroys the window.
        setApplicationEndHandler(m_previousEnd);
        widgets::setShellOpenHandler(m_previousShell);
        qunsetenv("VORTELAN_DOWNLOAD_TIMEOUT");
        MainWindowTest::TearDown();
        platform::FormatSettings::programWide() = m_savedFormats;
    }

    // Serves a version file with VERSION, AUTHOR and DATE lines plus any extra lines. A null
    // program leaves whatever the .ex path served before, so a test can keep a 404 page or a
    // redirect set up earlier.
    void offer(const char *version, const QByteArray &program, const char *extra = "") {
        m_server.serve("/AppUpdates/Vortelan.ver",
                       QByteArray("// VERSION: ") + version +
                           "\r\n// AUTHOR: Team\r\n// DATE: 05/01/2011\r\n" + extra);
        if (!program.isNull())
            m_server.serve("/AppUpdates/Vortelan.ex", program);
    }
    QString keyFile() const { return m_keys.path() + QStringLiteral("/release.key"); }
    // A release of the given version signed with the test's key, made with the release tool.
    QByteArray release(const char *version) const {
        const QString file =
            m_keys.path() + QStringLiteral("/Vortelan-") + QString::fromLatin1(version);
        if (!QFile::exists(file)) {
            QFile::copy(QStringLiteral(VORTELAN_BIN_DIR "/Updater"), file);
            runSignTool({QStringLiteral("stamp"), file, QString::fromLatin1(version)});
            runSignTool({QStringLiteral("sign"), keyFile(), file});
        }
        return readBytes(file);
    }
    QByteArray signedNewer() const { return release("1.4.1.0"); }
    // Passing the window as sender acts as the ribbon command. Passing nullptr acts as the check
    // made at start, which shows no up-to-date box (see UpToDateBoxOnlyWhenTheCheckWasAskedFor).
    void check(bool fromRibbon = true) {
        m_dialogs->messages.clear();
        m_window->ActionBuscarUpdatesExecute(fromRibbon ? m_window.get() : nullptr);
    }
    // What the stand-in Updater wrote once it ran: its working folder, then its arguments.
    QStringList updaterRun() const {
        const QString ran = folder() + QStringLiteral("Updater.ran");
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 5000 && readBytes(ran).count('\n') < 3)
            QThread::msleep(10);
        return QString::fromUtf8(readBytes(ran)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // True if the server was asked for the program file at any point.
    bool downloadedProgram() const {
        for (const std::string &path : m_server.paths())
            if (path == "/AppUpdates/Vortelan.ex")
                return true;
        return false;
    }
    QString cacheFile() const { return folder() + QStringLiteral("cache/Vortelan.ex"); }
    // The window started again on a track, as a double-click on the track starts it.
    QString restartWithTrack() {
        if (!QFile::exists(folder() + QStringLiteral("GpxDS.dll")))
            copyTransformation();
        const QString track = folder() + QStringLiteral("ruta.gpx");
        QFile::copy(QStringLiteral(SERVICES_DATA_DIR "/ruta.gpx"), track);
        m_formData.reset();
        FormData = nullptr;
        m_window.reset();
        m_dialogs->messages.clear();
        start({track});
        return track;
    }
    void expectTrackShown(const QString &track) {
        EXPECT_EQ(m_window->TrackPath(), track);
        EXPECT_TRUE(FormData && FormData->cdsPoints.active());
        EXPECT_GT(m_window->DBGrid1->model()->rowCount(), 0);
        EXPECT_TRUE(m_window->pcCentral->isVisible());
        EXPECT_EQ(m_window->pcCentral->currentWidget(), m_window->tsDatosRuta);
        // The accepted-types string must have been filled, which shows the transformation was
        // loaded.
        EXPECT_TRUE(m_window->StrAcceptTypes.startsWith(QStringLiteral("(GPX ,KML ,")))
            << m_window->StrAcceptTypes.toStdString();
    }
    // The box that ends a check whose new program was not installed, and the status bar after.
    void expectNotInstalledBox(const QString &text, widgets::MessageType type) {
        // Two messages: the download question and then this box. The status bar must be back to
        // the running version.
        ASSERT_EQ(m_dialogs->messages.size(), 2u) << "the question, then the box";
        EXPECT_EQ(m_dialogs->messages[1].text, text);
        EXPECT_EQ(m_dialogs->messages[1].type, type);
        EXPECT_EQ(m_dialogs->messages[1].buttons, unsigned(widgets::Ok));
        EXPECT_EQ(m_window->StatusPanel[1]->text(), QStringLiteral("v. 1.4.0.67"));
    }
    // The version in the text is the advertised one, so cases advertising another version pass it
    // in.
    void expectRefusedBox(const char *version = "1.4.1.0") {
        expectNotInstalledBox(QStringLiteral("Se ha descargado la nueva versión %1, pero no se "
                                             "instala: el fichero no lleva la firma de este "
                                             "programa o no es la versión anunciada.")
                                  .arg(QLatin1String(version)),
                              widgets::MessageType::Warning);
    }
    void expectDownloadFailedBox() {
        expectNotInstalledBox(QStringLiteral("No se ha podido descargar la nueva versión 1.4.1.0 "
                                             "del programa.\r\nInténtelo de nuevo más tarde."),
                              widgets::MessageType::Error);
    }

    platform::FormatSettings m_savedFormats;
    // Holds the signing key and every release built by release().
    QTemporaryDir m_keys;
    testsupport::LocalHttpServer m_server;
    // Counts end requests: 1 means the program asked to end so the Updater could replace it.
    int m_endRequests = 0;
    QStringList m_opened;
    ApplicationEndHandler m_previousEnd;
    widgets::ShellOpenHandler m_previousShell;
};

TEST_F(UpdateCheck, NewerSignedVersionIsHandedToTheUpdaterAfterYes) {
    offer("1.4.1.0", signedNewer());
    writeFile(folder() + QStringLiteral("Vortelan.old"), "stale backup");
    m_dialogs->answers = {widgets::Yes};
    check();

    // With one answer scripted, a close question would have appeared as a second message. Ending
    // for the Updater must not ask it.
    ASSERT_EQ(m_dialogs->messages.size(), 1u); // the question; no close question follows
    EXPECT_EQ(m_dialogs->messages[0].text,
              QStringLiteral("Existe una versión nueva en la web:\r\nVersión: 1.4.1.0\r\n"
                             "Fecha:  05/01/2011\r\n\r\n¿Desea descargarla?"));
    EXPECT_EQ(m_dialogs->messages[0].buttons, unsigned(widgets::Yes | widgets::No));
    EXPECT_EQ(readBytes(cacheFile()), signedNewer());
    EXPECT_TRUE(log().contains(QStringLiteral("Fichero descargado correctamente...")));
    // The Updater runs in the program folder and is given the program to replace and the
    // downloaded file.
    EXPECT_EQ(updaterRun(), QStringList({m_folder.path(), programFile(), cacheFile()}));
    // A backup left from an earlier update is removed before the hand-over.
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("Vortelan.old")));
    EXPECT_EQ(m_endRequests, 1);
    EXPECT_EQ(m_window->StatusPanel[1]->text(), QStringLiteral("Existe versión nueva..."));

    // The program ends without closing its window: the settings are written as it goes.
    QFile::remove(iniFile());
    m_formData.reset();
    FormData = nullptr;
    m_window.reset();
    EXPECT_TRUE(QFile::exists(iniFile()));
    EXPECT_TRUE(QFile::exists(cacheFile()));
}

TEST_F(UpdateCheck, MissingUpdaterStillEndsTheProgram) {
    // Without an Updater, the program still asks to end after the download is saved.
    QFile::remove(folder() + QStringLiteral("Updater"));
    offer("1.4.1.0", signedNewer());
    m_dialogs->answers = {widgets::Yes};
    check();
    EXPECT_EQ(m_endRequests, 1);
    EXPECT_EQ(m_dialogs->messages.size(), 1u);
    EXPECT_EQ(readBytes(cacheFile()), signedNewer());
}

TEST_F(UpdateCheck, FileThatFailsTheVerificationIsNotHandedOver) {
    const QByteArray newer = programOfVersion({1, 4, 1, 0});
    const QByteArray good = signedNewer();
    const struct {
        const char *name;
        // Serving the 404 page first and then offering a null program keeps that error page as the
        // download.
        QByteArray program; // null: the site has none and answers with its error page
    } cases[] = {
        {"signed by another key", platform::signBytes(newer, platform::newSecretKey())},
        {"unsigned", newer},
        {"truncated", good.left(good.size() - 20)},
        {"html error page", QByteArray()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_server.serve("/AppUpdates/Vortelan.ex", "<html><body>Not Found</body></html>", 404);
        offer("1.4.1.0", c.program);
        m_dialogs->answers = {widgets::Yes};
        // The log only grows, so each case expects exactly one more refusal line than before it
        // ran.
        const int before = log().count(QStringLiteral("no se instala"));
        check();
        EXPECT_TRUE(downloadedProgram());
        EXPECT_EQ(log().count(QStringLiteral("El fichero descargado no lleva una firma válida "
                                             "del mismo firmante que el programa: no se instala.")),
                  before + 1);
        EXPECT_EQ(m_endRequests, 0);
        expectRefusedBox();
    }
    // Gives a wrongly launched Updater time to write its file before its absence is checked.
    QThread::msleep(100);
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("Updater.ran")));
}

TEST_F(UpdateCheck, SignedReleaseThatIsNotTheAdvertisedNewerOneIsRefused) {
    const struct {
        const char *name;
        const char *advertised;
        QByteArray program;
    } cases[] = {
        {"an older release", "1.4.1.0", release("1.3.0.0")},
        {"the running release served again", "1.4.1.0", readBytes(programFile())},
        {"a newer release than the one advertised", "1.4.1.0", release("1.4.2.0")},
        {"an old release advertised as very new", "9.0.0.0", release("0.9.0.0")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        offer(c.advertised, c.program);
        m_dialogs->answers = {widgets::Yes};
        check();
        // The refused file is still downloaded into the cache; only the hand-over is withheld.
        ASSERT_EQ(readBytes(cacheFile()), c.program);
        EXPECT_TRUE(log().endsWith(QStringLiteral(" y no la %1 anunciada, más nueva que la "
                                                  "1.4.0.67 instalada: no se instala.")
                                       .arg(QString::fromLatin1(c.advertised))))
            << log().right(300).toStdString();
        EXPECT_EQ(m_endRequests, 0);
        expectRefusedBox(c.advertised);
    }
    QThread::msleep(100);
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("Updater.ran")));
    // release() rereads the cached bytes, so an untouched program file must equal them exactly.
    EXPECT_EQ(readBytes(programFile()), release("1.4.0.67")) << "the program is untouched";
}

TEST_F(UpdateCheck, HugeFilesEndTheCheckQuicklyAndWriteNothingBeyondTheirBounds) {
    // A 200 MB version file and a 1 GiB program. The program bound must sit below a quarter of
    // that, so stopping at the bound is clearly visible.
    constexpr qint64 kVersionFile = 200 * 1000 * 1000;
    constexpr qint64 kProgram = qint64(1) << 30;
    const qint64 programBound = largestProgramDownload();
    ASSERT_GT(programBound, 0);
    ASSERT_LT(programBound, kProgram / 4);
    const QString cache = folder() + QStringLiteral("cache");
    // Each pass is run with a declared length and with chunked transfer. The limit must hold
    // whether or not the size is known in advance.
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "with a Content-Length" : "chunked");
        // A version file of nothing but WEB lines: every one read would be a log line.
        m_server.serveGenerated("/AppUpdates/Vortelan.ver", kVersionFile,
                                "// WEB: http://w.example/\r\n", announced);
        QElapsedTimer clock;
        clock.start();
        // Peak memory must grow by under 8 MiB and the check must end within 20 s. The download
        // must stop early, not be read whole.
        const qint64 growth = testsupport::peakGrowthKiB([&] { check(); });
        EXPECT_LT(clock.elapsed(), 20000);
        EXPECT_LT(growth, 8 * 1024) << "KiB";
        EXPECT_TRUE(log().endsWith(QStringLiteral("No se ha descargdado el fichero.\n"
                                                  "No se encuentra actualizacion")));
        // Stopping early also keeps the WEB lines from being logged one by one.
        EXPECT_FALSE(log().contains(QStringLiteral("PAGINA WEB")));
        // What was kept of the version file may not pass its byte limit.
        EXPECT_LE(bytesUnder(cache), kVersionFileMaxBytes);

        // A newer version whose program file never ends.
        offer("1.4.1.0", QByteArray());
        // The generated content starts with an ELF header and never reaches its end within the
        // bound.
        m_server.serveGenerated("/AppUpdates/Vortelan.ex", kProgram,
                                "\x7f"
                                "ELF-and-more",
                                announced);
        m_dialogs->answers = {widgets::Yes};
        clock.restart();
        const qint64 downloadGrowth = testsupport::peakGrowthKiB([&] { check(); });
        EXPECT_LT(clock.elapsed(), 20000);
        EXPECT_LT(downloadGrowth, 8 * 1024) << "KiB";
        EXPECT_TRUE(log().endsWith(QStringLiteral("No se ha podido descargar el fichero.")));
        expectDownloadFailedBox();
        EXPECT_LE(QFileInfo(cacheFile()).size(), programBound);
        // The cache holds at most the truncated program plus the truncated version file.
        EXPECT_LE(bytesUnder(cache), programBound + kVersionFileMaxBytes);
        EXPECT_EQ(m_endRequests, 0);
    }
}

TEST_F(UpdateCheck, ProgramInAFolderThatCannotBeWrittenIsToldInsteadOfDownloading) {
    QTemporaryDir home;
    // The configuration and cache folders are moved into a temporary home, so the cached version
    // file can be found there.
    const ScopedEnv config("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    const ScopedEnv cache("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    offer("1.4.1.0", signedNewer());
    const ReadOnlyFolder installed(m_folder.path());
    // Skips the test where the folder cannot be made read-only.
    if (!installed.ok())
        GTEST_SKIP() << "no way to make a folder read-only here";

    check(false); // as at start
    ASSERT_EQ(m_dialogs->messages.size(), 1u);
    EXPECT_EQ(m_dialogs->messages[0].type, widgets::MessageType::Information);
    EXPECT_EQ(m_dialogs->messages[0].buttons, unsigned(widgets::Ok));
    EXPECT_EQ(m_dialogs->messages[0].text,
              QStringLiteral("Existe una versión nueva en la web:\r\nVersión: 1.4.1.0\r\n"
                             "Fecha:  05/01/2011\r\n\r\nEl programa no puede reemplazarse a sí "
                             "mismo: no se puede escribir en su carpeta\r\n") +
                  folder() +
                  QStringLiteral("\r\nInstale la nueva versión del mismo modo en que instaló "
                                 "esta."));
    EXPECT_FALSE(downloadedProgram());
    // With the program folder read-only, the version file is cached under the user's cache folder
    // instead.
    EXPECT_TRUE(QFile::exists(home.path() + QStringLiteral("/cache/Vortelan/cache/Vortelan.ver")));
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("cache/Vortelan.ver")));
    EXPECT_EQ(m_endRequests, 0);

    // A notice still offers its web page: that needs no new program file.
    offer("1.4.1.0", signedNewer(), "// AVISO: x\r\n// AVISOWEB: http://n.example/\r\n");
    m_dialogs->answers = {widgets::Yes};
    check();
    ASSERT_EQ(m_dialogs->messages.size(), 1u);
    EXPECT_TRUE(m_dialogs->messages[0].text.endsWith(QStringLiteral("AVISO:  x")));
    EXPECT_EQ(m_opened, QStringList{QStringLiteral("http://n.example/")});
    EXPECT_FALSE(downloadedProgram());
}

TEST_F(UpdateCheck, UnsignedRunningProgramSaysItCannotInstallInsteadOfDownloading) {
    // The running program is replaced by an unsigned copy of the same version.
    writeProgram(programFile(), programOfVersion({1, 4, 0, 67}));
    offer("1.4.1.0", signedNewer());
    m_dialogs->answers = {widgets::Yes};
    check();
    ASSERT_EQ(m_dialogs->messages.size(), 1u);
    EXPECT_EQ(m_dialogs->messages[0].type, widgets::MessageType::Information);
    EXPECT_EQ(m_dialogs->messages[0].buttons, unsigned(widgets::Ok));
    EXPECT_EQ(m_dialogs->messages[0].text,
              QStringLiteral("Existe una versión nueva en la web:\r\nVersión: 1.4.1.0\r\n"
                             "Fecha:  05/01/2011\r\n\r\nEsta copia del programa no lleva firma: "
                             "no puede comprobar ni instalar nuevas versiones por sí misma.\r\n"
                             "Instale la nueva versión del mismo modo en que instaló esta."));
    EXPECT_FALSE(downloadedProgram());
    EXPECT_TRUE(log().endsWith(
        QStringLiteral("No se puede instalar la nueva versión: el programa no lleva firma.")));
    EXPECT_EQ(m_endRequests, 0);

    // A notice still offers its web page.
    offer("1.4.1.0", signedNewer(), "// AVISO: x\r\n// AVISOWEB: http://n.example/\r\n");
    m_dialogs->answers = {widgets::Yes};
    check();
    ASSERT_EQ(m_dialogs->messages.size(), 1u);
    // With a notice the box becomes a confirmation again, and Yes opens the notice page.
    EXPECT_EQ(m_dialogs->messages[0].type, widgets::MessageType::Confirmation);
    EXPECT_EQ(m_opened, QStringList{QStringLiteral("http://n.example/")});
    EXPECT_FALSE(downloadedProgram());
}

TEST_F(UpdateCheck, NoDownloadsNothing) {
    offer("1.4.1.0", signedNewer());
    m_dialogs->answers = {widgets::No};
    check();
    EXPECT_TRUE(log().endsWith(QStringLiteral("Descarga cancelada.")));
    EXPECT_FALSE(downloadedProgram());
    // Declining still leaves the status bar saying a newer version exists.
    EXPECT_EQ(m_window->StatusPanel[1]->text(), QStringLiteral("Existe versión nueva..."));
    EXPECT_EQ(m_endRequests, 0);
}

TEST_F(UpdateCheck, NoticeAndYesOpensTheNoticesPageInstead) {
    // The notice text contains "%s". It must come through in the box exactly as written.
    offer("2.0.0.0", signedNewer(),
          "// AVISO: Lea 100%s antes\r\n// AVISOWEB: http://n.example/\r\n");
    const QString status = m_window->StatusPanel[1]->text();
    m_dialogs->answers = {widgets::Yes};
    check();
    ASSERT_EQ(m_dialogs->messages.size(), 1u);
    EXPECT_EQ(m_dialogs->messages[0].text,
              QStringLiteral("Existe una versión nueva en la web:\r\nVersión: 2.0.0.0\r\n"
                             "Fecha:  05/01/2011\r\n¿Desea descargarla?\r\n\r\nAVISO:  Lea 100%s "
                             "antes"));
    EXPECT_EQ(m_opened, QStringList{QStringLiteral("http://n.example/")});
    EXPECT_FALSE(downloadedProgram());
    // With a notice, the status bar keeps its text from before the check.
    EXPECT_EQ(m_window->StatusPanel[1]->text(), status);
    EXPECT_TRUE(log().endsWith(QStringLiteral("Fecha: 05/01/2011")));
}

TEST_F(UpdateCheck, NoticeWithAnAddressThatIsNoWebPageOpensNothing) {
    // The notice address is not an http address, so Yes must open nothing.
    offer("2.0.0.0", signedNewer(), "// AVISO: x\r\n// AVISOWEB: file:///etc/passwd\r\n");
    m_dialogs->answers = {widgets::Yes};
    check();
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_FALSE(downloadedProgram());
}

TEST_F(UpdateCheck, UpToDateBoxOnlyWhenTheCheckWasAskedFor) {
    const QString box = QStringLiteral("Vortelan  v. 1.4.0.67\r\nNo hay ninguna actualización "
                                       "disponible para la aplicación.");
    const struct {
        const char *name;
        const char *version; // null: no version file on the site
        const char *lastLog;
    } cases[] = {
        {"no version file", nullptr, "No se encuentra actualizacion"},
        {"same version", "1.4.0.67", "Ya está actualizado"},
        {"older version", "1.3.9.99", "Ya está actualizado"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the version file first lets each case start from a site that has none.
        m_server.serve("/AppUpdates/Vortelan.ver", "", 404);
        if (c.version)
            offer(c.version, signedNewer());
        check(true);
        // Asked for from the ribbon, every case without a newer version shows the same up-to-date
        // box.
        EXPECT_EQ(m_dialogs->messageTexts(), QStringList{box});
        EXPECT_EQ(m_dialogs->messages[0].type, widgets::MessageType::Information);
        // The same check made as at start shows nothing.
        check(false);
        EXPECT_TRUE(m_dialogs->messages.empty());
        EXPECT_TRUE(log().endsWith(QString::fromUtf8(c.lastLog)));
    }
    EXPECT_FALSE(downloadedProgram());
}

TEST_F(UpdateCheck, NoServerAndASilentServerEndTheCheck) {
    // One second per download, so both hosts end the check quickly.
    qputenv("VORTELAN_DOWNLOAD_TIMEOUT", "1");
    testsupport::SilentServer silent;
    // A closed port refuses at once. The silent server accepts but never answers, so only the
    // timeout ends that check.
    for (const QString &host : {testsupport::closedHost(), silent.host()}) {
        SCOPED_TRACE(host.toStdString());
        qputenv("VORTELAN_UPDATE_HOST", host.toUtf8());
        QElapsedTimer timer;
        timer.start();
        check(true);
        EXPECT_LT(timer.elapsed(), 8000);
        // The single message is the up-to-date box, since the check came from the ribbon.
        EXPECT_EQ(m_dialogs->messages.size(), 1u);
        EXPECT_TRUE(log().endsWith(QStringLiteral("No se encuentra actualizacion")));
    }
}

TEST_F(UpdateCheck, TheDropPanelComesBackOnlyWhenItWasShown) {
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        // The check shows its own panel while it runs. Afterwards the drop panel must come back
        // only if it was showing before.
        m_window->MostrarPanelInfo(TFMain::tiArrastre, shown);
        check(false);
        EXPECT_EQ(m_window->pnlArrastrar->isVisible(), shown);
        EXPECT_EQ(m_window->ActualPanelInfo, shown ? TFMain::tiArrastre : TFMain::tiUpdate);
    }
}

TEST_F(UpdateCheck, ConversionErrorReachesTheCallerWithThePanelRestored) {
    // The version part "1.x" cannot be converted. From the ribbon this error is thrown to the
    // caller, but the panel is still restored.
    m_server.serve("/AppUpdates/Vortelan.ver", "// VERSION: 1.x.0.0\r\n");
    m_window->MostrarPanelInfo(TFMain::tiArrastre, true);
    EXPECT_THROW(check(true), platform::ConvertError);
    EXPECT_TRUE(m_dialogs->messages.empty());
    EXPECT_TRUE(m_window->pnlArrastrar->isVisible());
    EXPECT_EQ(m_window->ActualPanelInfo, TFMain::tiArrastre);
}

TEST_F(UpdateCheck, AProgramThatCannotBeFetchedIsToldInTheWindowsLanguage) {
    // The site names its program file but sends the download somewhere nothing answers.
    const auto offerUnreachable = [this] {
        offer("1.4.1.0", QByteArray());
        m_server.redirect("/AppUpdates/Vortelan.ex",
                          "http://" + testsupport::closedHost().toStdString() + "/Vortelan.ex");
    };
    offerUnreachable();
    m_dialogs->answers = {widgets::Yes};
    check();
    EXPECT_TRUE(log().endsWith(QStringLiteral("No se ha podido descargar el fichero.")));
    expectDownloadFailedBox();

    const struct {
        const char *file;
        QString failed, refused;
    } languages[] = {
        {"en.lng",
         "The new version 1.4.1.0 of the program could not be downloaded.\r\nPlease try again "
         "later.",
         "The new version 1.4.1.0 was downloaded but is not installed: the file does not carry "
         "the signature of this program or is not the version announced."},
        {"ca.lng",
         "No s'ha pogut baixar la versió nova 1.4.1.0 del programa.\r\nTorneu-ho a provar més "
         "tard.",
         "S'ha baixat la versió nova 1.4.1.0, però no s'instal·la: el fitxer no porta la signatura "
         "d'aquest programa o no és la versió anunciada."},
    };
    for (const auto &language : languages) {
        SCOPED_TRACE(language.file);
        const QString name = QString::fromLatin1(language.file);
        // Each language file is copied into the program folder and loaded onto the window. Both
        // the download-failed and the refused boxes must then appear in that language.
        QFile::copy(QStringLiteral(VORTELAN_BIN_DIR "/") + name, folder() + name);
        ::CargarIdioma(*m_window, name);
        offerUnreachable();
        m_dialogs->answers = {widgets::Yes};
        check();
        ASSERT_EQ(m_dialogs->messages.size(), 2u);
        EXPECT_EQ(m_dialogs->messages[1].text, language.failed);
        offer("1.4.1.0", release("1.3.0.0"));
        m_dialogs->answers = {widgets::Yes};
        check();
        ASSERT_EQ(m_dialogs->messages.size(), 2u);
        EXPECT_EQ(m_dialogs->messages[1].text, language.refused);
    }
    EXPECT_EQ(m_endRequests, 0);
}

TEST_F(UpdateCheck, AVersionFileThatCannotBeReadAtStartLetsTheTrackOpen) {
    const struct {
        const char *name;
        QByteArray file;
    } cases[] = {
        {"a version part that is no number", "// VERSION: 1.x.0.0\r\n"},
        {"a date the short date format cannot read",
         "// VERSION: 1.5.0.0\r\n// DATE: 45/99/2011\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_server.serve("/AppUpdates/Vortelan.ver", c.file);
        const QString track = restartWithTrack();
        // At start the error is logged rather than thrown or shown, so the track still opens.
        EXPECT_TRUE(m_dialogs->messages.empty());
        EXPECT_TRUE(log().contains(QStringLiteral("No se puede leer el fichero de version: ")));
        EXPECT_TRUE(log().contains(QStringLiteral("No se encuentra actualizacion")));
        EXPECT_FALSE(downloadedProgram());
        expectTrackShown(track);
    }
}

// Counts what the window paints while the deferred start runs; a timer asks it to repaint.
class PaintCounter : public QObject {
public:
    PaintCounter() {
        // Filters every event of the application, so paints on any widget are seen.
        QCoreApplication::instance()->installEventFilter(this);
        m_repaint.setInterval(100);
        // Asks each visible top-level window to repaint every 100 ms. A running event loop then
        // paints about ten times a second, and a long gap means the loop was blocked.
        QObject::connect(&m_repaint, &QTimer::timeout, [] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->isVisible())
                    top->update();
        });
        m_repaint.start();
        m_clock.start();
    }
    ~PaintCounter() override { QCoreApplication::instance()->removeEventFilter(this); }
    int paints() const { return m_paints; }
    qint64 longestGapMs() const { return m_longestGap; }

protected:
    // Each widget paint raises the count and records the longest time since the previous paint.
    // The first gap is measured from construction.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            ++m_paints;
            m_longestGap = std::max(m_longestGap, m_clock.elapsed() - m_last);
            m_last = m_clock.elapsed();
        }
        // Returning false lets every event go on to its widget.
        return false;
    }

private:
    QTimer m_repaint;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longestGap = 0;
    int m_paints = 0;
};

TEST_F(UpdateCheck, ATricklingSiteNeitherFreezesTheWindowNorKeepsTheTrackFromOpening) {
    // One byte every 0.4 s of a length that would take hours.
    const struct {
        const char *name;
        bool programTrickles; // else the version file trickles
        qint64 boundMs;
        const char *lastLog;
    } cases[] = {
        {"the version file", false, kVersionFileBounds.totalSeconds * 1000,
         "No se encuentra actualizacion"},
        {"the program file", true, kProgramDownloadBounds.slowSeconds * 1000,
         "No se ha podido descargar el fichero."},
    };
    QString logAtCloseQuestion;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.programTrickles) {
            offer("1.4.1.0", QByteArray());
            m_server.serveTrickle("/AppUpdates/Vortelan.ex", 60000,
                                  "\x7f"
                                  "ELF",
                                  400);
            m_dialogs->answers = {widgets::Yes};
        } else {
            // The version file trickles. A close event is posted 2 s in, and the scripted No keeps
            // the window open.
            m_server.serveTrickle("/AppUpdates/Vortelan.ver", 60000, "// WEB: x\r\n", 400);
            // The user closes the window while it waits: it is asked once the check is over.
            QTimer::singleShot(2000, [this] {
                QCoreApplication::postEvent(m_window->windowHandle(), new QCloseEvent);
            });
            m_dialogs->answers = {widgets::No};
        }
        // Records the log when the close question appears, to show it was asked only after the
        // check had ended.
        m_dialogs->onMessage = [&](const ScriptedDialogs::Message &message) {
            if (message.text == QStringLiteral("¿Realmente desea cerrar la aplicación?"))
                logAtCloseQuestion = log();
        };
        QElapsedTimer clock;
        clock.start();
        const PaintCounter painted;
        const QString track = restartWithTrack();
        const qint64 took = clock.elapsed();
        // The window stays busy for the download limit, give or take: no less than 0.5 s under it
        // and under 5 s over it.
        EXPECT_GE(took, c.boundMs - 500);
        EXPECT_LT(took, c.boundMs + 5000) << "ms until the window takes input again";
        // At least one paint per second of waiting, and never a full second without one.
        EXPECT_GT(painted.paints(), int(c.boundMs / 1000));
        EXPECT_LT(painted.longestGapMs(), 1000) << "ms without painting";
        EXPECT_TRUE(log().contains(QString::fromUtf8(c.lastLog)));
        if (c.programTrickles) {
            expectDownloadFailedBox();
        } else {
            // Only the close question appears: no up-to-date box, since the check at start stays
            // silent.
            ASSERT_EQ(m_dialogs->messages.size(), 1u) << "the close question alone";
            EXPECT_TRUE(
                logAtCloseQuestion.contains(QStringLiteral("No se encuentra actualizacion")))
                << "asked before the check had ended";
        }
        // The callback captures local variables, so it is cleared before they go out of scope.
        m_dialogs->onMessage = nullptr;
        expectTrackShown(track);
    }
}

TEST_F(UpdateCheck, CheckAtStartAsksAboutANewerVersion) {
    offer("1.4.1.0", signedNewer());
    // The window is restarted with the newer version already offered, so the check at start finds
    // it and asks.
    m_formData.reset();
    FormData = nullptr;
    m_window.reset();
    m_dialogs->answers = {widgets::No};
    m_dialogs->messages.clear();
    start();
    ASSERT_EQ(m_dialogs->messages.size(), 1u);
    EXPECT_TRUE(m_dialogs->messages[0].text.contains(QStringLiteral("Versión: 1.4.1.0")));
    EXPECT_TRUE(log().contains(QStringLiteral("Descarga cancelada.")));
}

} // namespace
