// The map page of the main window, without the browser engine (offscreen).
#include "MainWindowFixture.h"

#include "Golden.h"
#include "ScopedEnv.h"
#include "widgets/FileDialogSpec.h"
#include "ribbon/Ribbon.h"
#include "ribbon/RibbonPage.h"
#include "widgets/WebView.h"
#include "track/Procedures.h"

#include <QAction>
#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <thread>

#include <sys/stat.h>

static void dropMapTemplate() {
    Q_CLEANUP_RESOURCE(mappage);
}
static void restoreMapTemplate() {
    Q_INIT_RESOURCE(mappage);
}

namespace {

using testsupport::ScopedEnv;

const QString kCreateError = QStringLiteral(
    "Se ha producido un error crear el mapa. Consulta con el Administrador del sistema. \r\n"
    "Error: %1");
const QString kNoTemplate =
    QStringLiteral("No se ha podido acceder a la página para mostrar el mapa.");

class MapPageTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(copyTransformation());
        w = &start();
        m_dialogs->messages.clear();
    }

    QString loadRio() {
        const QString file = folder() + QStringLiteral("rio.gpx");
        QFile::copy(QStringLiteral(TEST_DATA_DIR "/rio.gpx"), file);
        w->CargarTrack(file);
        return file;
    }
    QString page(const char *name) const { return DirCache() + QString::fromLatin1(name); }
    QUrl workingPage() const { return QUrl::fromLocalFile(page("~dat.html")); }
    /// A track file of these <trkpt> elements.
    QString writeTrack(const char *points) {
        const QString file = folder() + QStringLiteral("points.gpx");
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" "
                             "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><name>P</name>"
                             "<trkseg>") +
                  points + "</trkseg></trk></gpx>\n");
        return file;
    }
    void removePages() {
        QFile::remove(page("~dat.html"));
        QFile::remove(page("~map.html"));
    }

    ScopedEnv m_endpoint{"VORTELAN_MAP_VENDOR_URL", "http://127.0.0.1:9"};
    TFMain *w = nullptr;
};

TEST_F(MapPageTest, TrackLoadWritesThePageAndSendsTheMapToIt) {
    loadRio();
    EXPECT_TRUE(m_dialogs->messages.empty()) << m_dialogs->messageTexts().join('\n').toStdString();
    const QByteArray map = testsupport::readBytes(page("~map.html"));
    EXPECT_TRUE(map.contains("          ,new GLatLng(-22.9500000,-43.2300000)\r\n\r\n"));
    EXPECT_EQ(testsupport::readBytes(page("~dat.html")), map);
    EXPECT_EQ(w->wbMapaGoogle->url(), workingPage());
    EXPECT_EQ(w->pcCentral->currentWidget(), w->tsDatosRuta);
    // The browser starts with the first track, so that both pages load unseen.
    EXPECT_TRUE(w->wbMapaGoogle->engineCreated());
    EXPECT_TRUE(w->wbIBPIndex->engineCreated());
}

TEST_F(MapPageTest, NoBrowserStartsInAWindowWithoutATrack) {
    settle();
    w->ActionVerGraficoMapsExecute();
    settle();
    EXPECT_FALSE(w->wbMapaGoogle->engineCreated());
    EXPECT_FALSE(w->wbIBPIndex->engineCreated());
}

// Blanks around a coordinate are legal in the attribute; the data page shows such points and
// the map draws every one of them.
TEST_F(MapPageTest, PaddedCoordinatesKeepEveryPointOnTheMap) {
    const char *const tracks[] = {
        "<trkpt lat=\" 40.4318000\" lon=\" -3.6883000 \"></trkpt>"
        "<trkpt lat=\"40.4319000 \" lon=\"\t-3.6884000\"></trkpt>"
        "<trkpt lat=\" 40.4320000\" lon=\" -3.6885000\"></trkpt>",
        "<trkpt lat=\"40.4318000\" lon=\"-3.6883000\"></trkpt>"
        "<trkpt lat=\" 40.4319000\" lon=\"-3.6884000\"></trkpt>"
        "<trkpt lat=\"40.4320000\" lon=\"-3.6885000\"></trkpt>",
    };
    for (const char *points : tracks) {
        removePages();
        const QString file = writeTrack(points);
        w->CargarTrack(file);
        EXPECT_TRUE(m_dialogs->messages.empty())
            << m_dialogs->messageTexts().join('\n').toStdString();
        const QByteArray map = testsupport::readBytes(page("~map.html"));
        const qsizetype lines =
            map.count("\n          new GLatLng(") + map.count("\n          ,new GLatLng(");
        EXPECT_EQ(lines, w->DBGrid1->model()->rowCount()) << points;
        EXPECT_EQ(lines, 3) << points;
        EXPECT_TRUE(map.contains("          new GLatLng(40.4318000,-3.6883000)\r\n")) << points;
        w->action(QStringLiteral("ActionCerrarRuta"))->trigger();
    }
}

// Coordinates the rest of the program reads but whose first 12 characters are no number (cut
// inside the exponent) give no point line: the map says so instead of staying blank.
TEST_F(MapPageTest, ATrackWithoutAPointLineIsReported) {
    w->CargarTrack(writeTrack("<trkpt lat=\"4.04318000e+01\" lon=\"-3.6883\"></trkpt>"
                              "<trkpt lat=\"4.04319000e+01\" lon=\"-3.6884\"></trkpt>"));
    ASSERT_EQ(m_dialogs->messages.size(), 1u);
    EXPECT_TRUE(m_dialogs->messages[0].text.startsWith(
        QStringLiteral("Se ha producido un error crear al generar el mapa. ")))
        << m_dialogs->messages[0].text.toStdString();
    EXPECT_EQ(m_dialogs->messages[0].type, widgets::MessageType::Error);
    EXPECT_FALSE(QFile::exists(page("~dat.html")));
}

TEST_F(MapPageTest, BuildGivesBackThePageThatWasActive) {
    loadRio();
    w->pcCentral->setCurrentWidget(w->tsPerfil);
    w->CargarGoogleMaps();
    EXPECT_EQ(w->pcCentral->currentWidget(), w->tsPerfil);
}

TEST_F(MapPageTest, BeforeTheDeferredStartOnlyTheMapPageIsShown) {
    loadRio();
    removePages();
    w->DoneVisualization = false;
    w->pcCentral->setCurrentWidget(w->tsPerfil);
    w->CargarGoogleMaps();
    EXPECT_EQ(w->pcCentral->currentWidget(), w->tsGoogleMaps);
    EXPECT_FALSE(QFile::exists(page("~dat.html")));
}

// A cache folder that takes the page slowly (here the finished page is a pipe, which takes
// the text only as the window reads it): the window handles its events while the page is
// written, with the page it had in front, refuses to close the route whose records the page
// is made of, and sends the browser to the page once it is whole.
TEST_F(MapPageTest, TheWindowHandlesItsEventsWhileThePageIsWritten) {
    loadRio();
    removePages();
    const QByteArray pipeName = QFile::encodeName(page("~map.html"));
    ASSERT_EQ(::mkfifo(pipeName.constData(), 0600), 0);
    w->pcCentral->setCurrentWidget(w->tsPerfil);
    std::atomic<bool> served{false};
    bool built = false;
    QWidget *inFront = nullptr;
    QByteArray piped;
    QTimer::singleShot(0, w, [&] {
        if (built)
            return;
        served = true;
        inFront = w->pcCentral->currentWidget();
        w->action(QStringLiteral("ActionCerrarRuta"))->trigger(); // the page reads the records
        QFile pipe(page("~map.html"));
        if (pipe.open(QIODevice::ReadOnly))
            piped = pipe.readAll();
    });
    // A window that never turned would leave the writer waiting for ever: this reader takes the
    // page in its place after a long while, and the test fails instead of hanging.
    std::thread rescue([&] {
        for (int i = 0; i < 3000 && !served; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (served)
            return;
        QFile pipe(page("~map.html"));
        if (pipe.open(QIODevice::ReadOnly))
            pipe.readAll();
    });
    w->CargarGoogleMaps();
    built = true;
    rescue.join();
    QFile::remove(page("~map.html"));
    EXPECT_TRUE(served) << "no event was handled while the page was written";
    EXPECT_EQ(inFront, w->tsPerfil);
    EXPECT_TRUE(FormData->cdsPoints.active());
    EXPECT_FALSE(w->TrackPath().isEmpty());
    EXPECT_TRUE(w->mmLog->toPlainText().contains(QStringLiteral("Carga de ruta en curso")));
    EXPECT_EQ(w->pcCentral->currentWidget(), w->tsPerfil);
    const QByteArray working = testsupport::readBytes(page("~dat.html"));
    EXPECT_TRUE(working.contains("          ,new GLatLng(-22.9500000,-43.2300000)\r\n\r\n"));
    EXPECT_EQ(piped, working);
    EXPECT_EQ(w->wbMapaGoogle->url(), workingPage());
    EXPECT_TRUE(m_dialogs->messages.empty()) << m_dialogs->messageTexts().join('\n').toStdString();
}

TEST_F(MapPageTest, TrackWithoutPointsLeavesTheMapAsItWas) {
    loadRio();
    removePages();
    FormData->cdsPoints.emptyDataSet();
    w->CargarGoogleMaps();
    EXPECT_FALSE(QFile::exists(page("~dat.html")));
    EXPECT_FALSE(QFile::exists(page("~map.html")));
    EXPECT_EQ(w->wbMapaGoogle->url(), workingPage());
    EXPECT_TRUE(m_dialogs->messages.empty());
}

TEST_F(MapPageTest, MissingCacheFolderIsReportedAndTheWindowGoesOn) {
    loadRio();
    ASSERT_TRUE(QDir(DirCache()).removeRecursively());
    w->pcCentral->setCurrentWidget(w->tsPerfil);
    EXPECT_NO_THROW(w->CargarGoogleMaps());
    ASSERT_EQ(m_dialogs->messages.size(), 1u);
    EXPECT_EQ(m_dialogs->messages[0].text, kCreateError.arg("No such file or directory"));
    EXPECT_EQ(m_dialogs->messages[0].type, widgets::MessageType::Error);
    EXPECT_EQ(m_dialogs->messages[0].buttons, unsigned(widgets::Ok));
    EXPECT_EQ(w->wbMapaGoogle->url(), workingPage()); // not sent anywhere new
    EXPECT_EQ(w->pcCentral->currentWidget(), w->tsPerfil);
}

TEST_F(MapPageTest, MissingTemplateIsReportedWithoutTheLoadersText) {
    loadRio();
    removePages();
    dropMapTemplate();
    w->CargarGoogleMaps();
    restoreMapTemplate();
    EXPECT_EQ(m_dialogs->messageTexts(), QStringList{kNoTemplate});
    EXPECT_FALSE(QFile::exists(page("~dat.html")));
    EXPECT_EQ(w->wbMapaGoogle->url(), workingPage());
}

TEST_F(MapPageTest, EveryCompletedDocumentNamesTheMapPage) {
    loadRio();
    EXPECT_EQ(w->rpGoogleMaps->caption(), QStringLiteral("Generando..."));
    w->action(QStringLiteral("ActionCerrarRuta"))->trigger();
    EXPECT_EQ(w->rpGoogleMaps->caption(), QStringLiteral("Generando..."));
    EXPECT_EQ(w->wbMapaGoogle->url(), QUrl(QStringLiteral("about:blank")));
    EXPECT_EQ(w->wbIBPIndex->url(), QUrl(QStringLiteral("about:blank")));
    // The blank page completes.
    const QDeadlineTimer deadline(30000);
    while (w->rpGoogleMaps->caption() != QLatin1String("&Google Maps") && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(w->rpGoogleMaps->caption(), QStringLiteral("&Google Maps"));
}

/// A home folder of the test's own, in which the pictures folder may or may not exist.
class PicturesFolderTest : public MapPageTest {
protected:
    QString home() const { return folder() + QStringLiteral("home/"); }
    /// The user's XDG folder list naming `pictures` (a path from the home folder).
    void namePicturesFolder(const QString &pictures) {
        QDir().mkpath(home() + QStringLiteral(".config"));
        QFile dirs(home() + QStringLiteral(".config/user-dirs.dirs"));
        ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_PICTURES_DIR=\"$HOME/" + pictures.toUtf8() + "\"\n");
    }
    /// What the map and the diagram picture commands propose, both cancelled.
    std::pair<QString, QString> proposedNames() {
        m_dialogs->fileRequests.clear();
        w->action(QStringLiteral("ActionGrabarImagen"))->trigger();
        w->action(QStringLiteral("ActionExporGraficotBMP"))->trigger();
        EXPECT_EQ(m_dialogs->fileRequests.size(), 2u);
        if (m_dialogs->fileRequests.size() != 2)
            return {};
        return {m_dialogs->fileRequests[0].fileName, m_dialogs->fileRequests[1].fileName};
    }

    ScopedEnv m_home{"HOME", QByteArray()};
    ScopedEnv m_config{"XDG_CONFIG_HOME", QByteArray()};
    void SetUp() override {
        MapPageTest::SetUp();
        QDir().mkpath(home());
        m_home.set(QFile::encodeName(home()));
    }
};

TEST_F(PicturesFolderTest, PicturesAreProposedInAFolderThatExistsAndStays) {
    loadRio();
    const struct {
        const char *name;
        const char *userDirs;   // the pictures folder the XDG list names, if any
        const char *make;       // a folder made in the home folder, if any
        const char *proposedIn; // from the home folder
    } cases[] = {
        {"no pictures folder", nullptr, nullptr, ""},
        {"the usual pictures folder", nullptr, "Pictures", "Pictures/"},
        {"a pictures folder of the user's language", "Fotos", "Fotos", "Fotos/"},
        {"a named pictures folder that is missing", "Bilder", nullptr, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(home()).removeRecursively();
        QDir().mkpath(home());
        if (c.userDirs)
            namePicturesFolder(QString::fromUtf8(c.userDirs));
        if (c.make)
            QDir().mkpath(home() + QString::fromUtf8(c.make));
        const auto [map, diagram] = proposedNames();
        const QString expected = home() + QString::fromUtf8(c.proposedIn);
        EXPECT_EQ(map, expected + QStringLiteral("Image1"));
        EXPECT_EQ(diagram, expected + QStringLiteral("ruta1.bmp"));
        EXPECT_TRUE(QFileInfo(QFileInfo(diagram).path()).isDir());
    }

    // Pictures saved under the proposed names are still there after the program closed, which
    // removes its cache folder.
    QDir().mkpath(home() + QStringLiteral("Pictures"));
    const auto [map, diagram] = proposedNames();
    m_dialogs->files = {map + QStringLiteral(".png"), diagram};
    w->action(QStringLiteral("ActionGrabarImagen"))->trigger();
    w->action(QStringLiteral("ActionExporGraficotBMP"))->trigger();
    const QString cache = DirCache();
    closeAnswering(widgets::Yes);
    ASSERT_FALSE(QFileInfo::exists(cache));
    for (const QString &picture : {map + QStringLiteral(".png"), diagram}) {
        QImage image;
        EXPECT_TRUE(image.load(picture)) << picture.toStdString();
        EXPECT_FALSE(image.isNull());
    }
}

TEST_F(MapPageTest, PictureDialogProposesNumberedNames) {
    loadRio();
    m_dialogs->files = {QString(), page("a.png"), page("b.gif")};
    for (int i = 0; i < 3; ++i)
        w->action(QStringLiteral("ActionGrabarImagen"))->trigger();
    ASSERT_EQ(m_dialogs->fileRequests.size(), 3u);
    const widgets::FileDialogRequest &first = m_dialogs->fileRequests[0];
    EXPECT_EQ(first.objectName, QStringLiteral("spDialog"));
    EXPECT_EQ(first.title, QStringLiteral("Guardar imagen del mapa..."));
    EXPECT_EQ(first.filter, QStringLiteral("Bitmap (*.bmp)|*.bmp|Jpeg image (*.jpg)|*.jpg|"
                                           "Portable Network Graphics (*.png)|*.png"));
    EXPECT_EQ(first.filterIndex, 2);
    EXPECT_EQ(first.defaultExt, QStringLiteral("png"));
    // A cancelled dialog keeps the number; a confirmed one advances it, written or not.
    const QString pictures = platform::picturesFolder();
    EXPECT_EQ(first.fileName, pictures + QStringLiteral("Image1"));
    EXPECT_EQ(m_dialogs->fileRequests[1].fileName, pictures + QStringLiteral("Image1"));
    EXPECT_EQ(m_dialogs->fileRequests[2].fileName, pictures + QStringLiteral("Image2"));
    EXPECT_EQ(w->ImageIndex, 3);
    // The map has its document from the load on; a name of another kind writes nothing.
    EXPECT_TRUE(QFile::exists(page("a.png")));
    EXPECT_FALSE(QFile::exists(page("b.gif")));
}

} // namespace
