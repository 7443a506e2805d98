// The update check of the main window against an update site on 127.0.0.1.
#include "platform/Errors.h"
#include "platform/FileVersionNote.h"
#include "platform/FormatSettings.h"
#include "widgets/ShellOpen.h"
#include "platform/Signature.h"
#include "services/HandOver.h"
#include "services/Version.h"

#include "services/VersionInfo.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QThread>

#include "PeakMemory.h"
#include "LocalHttpServer.h"
#include "QtPrinters.h"
#include "ReadOnlyFolder.h"
#include "ScopedEnv.h"
#include "MainWindowFixture.h"

namespace {

using testsupport::ScopedEnv;

QByteArray readBytes(const QString &fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString &fileName, const QByteArray &bytes,
                QFileDevice::Permissions permissions = QFileDevice::ReadOwner |
                                                       QFileDevice::WriteOwner |
                                                       QFileDevice::ExeOwner) {
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    QFile::setPermissions(fileName, permissions);
}

// A small real program (the built Updater) that carries the given version.
QByteArray programOfVersion(const TVersion &version) {
    QByteArray image = readBytes(QStringLiteral(VORTELAN_BIN_DIR "/Updater"));
    platform::stampFileVersion(image, fileVersionOf(version));
    return image;
}

// The release tool, as a release is made.
void runSignTool(const QStringList &arguments) {
    QProcess tool;
    tool.start(QStringLiteral(VORTELAN_SIGN_TOOL), arguments);
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

// The bytes of every file under the folder.
qint64 bytesUnder(const QString &folder) {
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
    void SetUp() override {
        MainWindowTest::SetUp();
        m_savedFormats = platform::FormatSettings::programWide();
        platform::FormatSettings::programWide().shortDateFormat = QStringLiteral("dd/MM/yyyy");
        platform::FormatSettings::programWide().dateSeparator = QLatin1Char('/');
        ASSERT_TRUE(m_keys.isValid());
        ASSERT_NO_FATAL_FAILURE(runSignTool({QStringLiteral("keygen"), keyFile()}));
        writeBytes(programFile(), release("1.4.0.67"));
        // Stands in for the Updater: notes its working folder and its arguments.
        writeBytes(folder() + QStringLiteral("Updater"),
                   "#!/bin/sh\npwd > \"$0.ran\"\nprintf '%s\\n' \"$@\" >> \"$0.ran\"\n");
        m_previousEnd = setApplicationEndHandler([this] { ++m_endRequests; });
        m_previousShell = widgets::setShellOpenHandler([this](const QString &f) { m_opened << f; });
        start();
        qputenv("VORTELAN_UPDATE_HOST", m_server.host().toUtf8());
    }
    void TearDown() override {
        setApplicationEndHandler(m_previousEnd);
        widgets::setShellOpenHandler(m_previousShell);
        qunsetenv("VORTELAN_DOWNLOAD_TIMEOUT");
        MainWindowTest::TearDown();
        platform::FormatSettings::programWide() = m_savedFormats;
    }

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
    bool downloadedProgram() const {
        for (const std::string &path : m_server.paths())
            if (path == "/AppUpdates/Vortelan.ex")
                return true;
        return false;
    }
    QString cacheFile() const { return folder() + QStringLiteral("cache/Vortelan.ex"); }

    platform::FormatSettings m_savedFormats;
    QTemporaryDir m_keys;
    testsupport::LocalHttpServer m_server;
    int m_endRequests = 0;
    QStringList m_opened;
    ApplicationEndHandler m_previousEnd;
    widgets::ShellOpenHandler m_previousShell;
};

TEST_F(UpdateCheck, NewerSignedVersionIsHandedToTheUpdaterAfterYes) {
    offer("1.4.1.0", signedNewer());
    writeBytes(folder() + QStringLiteral("Vortelan.old"), "stale backup");
    m_dialogs->answers = {widgets::Yes};
    check();

    ASSERT_EQ(m_dialogs->messages.size(), 1u); // the question; no close question follows
    EXPECT_EQ(m_dialogs->messages[0].text,
              QStringLiteral("Existe una versión nueva en la web:\r\nVersión: 1.4.1.0\r\n"
                             "Fecha:  05/01/2011\r\n\r\n¿Desea descargarla?"));
    EXPECT_EQ(m_dialogs->messages[0].buttons, unsigned(widgets::Yes | widgets::No));
    EXPECT_EQ(readBytes(cacheFile()), signedNewer());
    EXPECT_TRUE(log().contains(QStringLiteral("Fichero descargado correctamente...")));
    EXPECT_EQ(updaterRun(), QStringList({m_folder.path(), programFile(), cacheFile()}));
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
        const int before = log().count(QStringLiteral("no se instala"));
        check();
        EXPECT_TRUE(downloadedProgram());
        EXPECT_EQ(log().count(QStringLiteral("El fichero descargado no lleva una firma válida "
                                             "del mismo firmante que el programa: no se instala.")),
                  before + 1);
        EXPECT_EQ(m_endRequests, 0);
    }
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
        ASSERT_EQ(readBytes(cacheFile()), c.program);
        EXPECT_TRUE(log().endsWith(QStringLiteral(" y no la %1 anunciada, más nueva que la "
                                                  "1.4.0.67 instalada: no se instala.")
                                       .arg(QString::fromLatin1(c.advertised))))
            << log().right(300).toStdString();
        EXPECT_EQ(m_endRequests, 0);
    }
    QThread::msleep(100);
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("Updater.ran")));
    EXPECT_EQ(readBytes(programFile()), release("1.4.0.67")) << "the program is untouched";
}

TEST_F(UpdateCheck, HugeFilesEndTheCheckQuicklyAndWriteNothingBeyondTheirBounds) {
    constexpr qint64 kVersionFile = 200 * 1000 * 1000;
    constexpr qint64 kProgram = qint64(1) << 30;
    const qint64 programBound = largestProgramDownload();
    ASSERT_GT(programBound, 0);
    ASSERT_LT(programBound, kProgram / 4);
    const QString cache = folder() + QStringLiteral("cache");
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "with a Content-Length" : "chunked");
        // A version file of nothing but WEB lines: every one read would be a log line.
        m_server.serveGenerated("/AppUpdates/Vortelan.ver", kVersionFile,
                                "// WEB: http://w.example/\r\n", announced);
        QElapsedTimer clock;
        clock.start();
        const qint64 growth = testsupport::peakGrowthKiB([&] { check(); });
        EXPECT_LT(clock.elapsed(), 20000);
        EXPECT_LT(growth, 8 * 1024) << "KiB";
        EXPECT_TRUE(log().endsWith(QStringLiteral("No se ha descargdado el fichero.\n"
                                                  "No se encuentra actualizacion")));
        EXPECT_FALSE(log().contains(QStringLiteral("PAGINA WEB")));
        EXPECT_LE(bytesUnder(cache), kVersionFileMaxBytes);

        // A newer version whose program file never ends.
        offer("1.4.1.0", QByteArray());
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
        EXPECT_LE(QFileInfo(cacheFile()).size(), programBound);
        EXPECT_LE(bytesUnder(cache), programBound + kVersionFileMaxBytes);
        EXPECT_EQ(m_endRequests, 0);
    }
}

TEST_F(UpdateCheck, ProgramInAFolderThatCannotBeWrittenIsToldInsteadOfDownloading) {
    QTemporaryDir home;
    const ScopedEnv config("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    const ScopedEnv cache("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    offer("1.4.1.0", signedNewer());
    const ReadOnlyFolder installed(m_folder.path());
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

TEST_F(UpdateCheck, UnsignedRunningProgramAcceptsNothing) {
    writeBytes(programFile(), programOfVersion({1, 4, 0, 67}));
    offer("1.4.1.0", signedNewer());
    m_dialogs->answers = {widgets::Yes};
    check();
    EXPECT_TRUE(downloadedProgram());
    EXPECT_TRUE(log().endsWith(QStringLiteral("no se instala.")));
    EXPECT_EQ(m_endRequests, 0);
}

TEST_F(UpdateCheck, NoDownloadsNothing) {
    offer("1.4.1.0", signedNewer());
    m_dialogs->answers = {widgets::No};
    check();
    EXPECT_TRUE(log().endsWith(QStringLiteral("Descarga cancelada.")));
    EXPECT_FALSE(downloadedProgram());
    EXPECT_EQ(m_window->StatusPanel[1]->text(), QStringLiteral("Existe versión nueva..."));
    EXPECT_EQ(m_endRequests, 0);
}

TEST_F(UpdateCheck, NoticeAndYesOpensTheNoticesPageInstead) {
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
    EXPECT_EQ(m_window->StatusPanel[1]->text(), status);
    EXPECT_TRUE(log().endsWith(QStringLiteral("Fecha: 05/01/2011")));
}

TEST_F(UpdateCheck, NoticeWithAnAddressThatIsNoWebPageOpensNothing) {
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
        m_server.serve("/AppUpdates/Vortelan.ver", "", 404);
        if (c.version)
            offer(c.version, signedNewer());
        check(true);
        EXPECT_EQ(m_dialogs->messageTexts(), QStringList{box});
        EXPECT_EQ(m_dialogs->messages[0].type, widgets::MessageType::Information);
        check(false);
        EXPECT_TRUE(m_dialogs->messages.empty());
        EXPECT_TRUE(log().endsWith(QString::fromUtf8(c.lastLog)));
    }
    EXPECT_FALSE(downloadedProgram());
}

TEST_F(UpdateCheck, NoServerAndASilentServerEndTheCheck) {
    qputenv("VORTELAN_DOWNLOAD_TIMEOUT", "1");
    testsupport::SilentServer silent;
    for (const QString &host : {testsupport::closedHost(), silent.host()}) {
        SCOPED_TRACE(host.toStdString());
        qputenv("VORTELAN_UPDATE_HOST", host.toUtf8());
        QElapsedTimer timer;
        timer.start();
        check(true);
        EXPECT_LT(timer.elapsed(), 8000);
        EXPECT_EQ(m_dialogs->messages.size(), 1u);
        EXPECT_TRUE(log().endsWith(QStringLiteral("No se encuentra actualizacion")));
    }
}

TEST_F(UpdateCheck, TheDropPanelComesBackOnlyWhenItWasShown) {
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        m_window->MostrarPanelInfo(TFMain::tiArrastre, shown);
        check(false);
        EXPECT_EQ(m_window->pnlArrastrar->isVisible(), shown);
        EXPECT_EQ(m_window->ActualPanelInfo, shown ? TFMain::tiArrastre : TFMain::tiUpdate);
    }
}

TEST_F(UpdateCheck, ConversionErrorReachesTheCallerWithThePanelRestored) {
    m_server.serve("/AppUpdates/Vortelan.ver", "// VERSION: 1.x.0.0\r\n");
    m_window->MostrarPanelInfo(TFMain::tiArrastre, true);
    EXPECT_THROW(check(true), platform::ConvertError);
    EXPECT_TRUE(m_dialogs->messages.empty());
    EXPECT_TRUE(m_window->pnlArrastrar->isVisible());
    EXPECT_EQ(m_window->ActualPanelInfo, TFMain::tiArrastre);
}

TEST_F(UpdateCheck, CheckAtStartAsksAboutANewerVersion) {
    offer("1.4.1.0", signedNewer());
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
