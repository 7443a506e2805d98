// The map page of the main window, without the browser engine (offscreen).
#include "ui/MainWindowFixture.h"

#include "Golden.h"
#include "ScopedEnv.h"
#include "platform/FileDialogSpec.h"
#include "platform/Ribbon.h"
#include "platform/RibbonPage.h"
#include "platform/WebView.h"
#include "track/Procedures.h"

#include <QAction>
#include <QDir>
#include <QTabWidget>
#include <QUrl>

// Unregisters the compiled-in map template so that loading it fails; restoreMapTemplate must
// follow so that later tests still find it.
static void dropMapTemplate() {
    Q_CLEANUP_RESOURCE(mappage);
}
static void restoreMapTemplate() {
    Q_INIT_RESOURCE(mappage);
}

namespace {

using testsupport::ScopedEnv;

// The message shown when the page cannot be written; %1 takes the file error text, as the missing
// cache test shows.
const QString kCreateError = QStringLiteral(
    "Se ha producido un error crear el mapa. Consulta con el Administrador del sistema. \r\n"
    "Error: %1");
const QString kNoTemplate =
    QStringLiteral("No se ha podido acceder a la página para mostrar el mapa.");

// Each test starts from a started main window with the transformation copied in and no start-up
// messages left, so message checks count only what the test itself caused.
class MapPageTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(copyTransformation());
        w = &start();
        m_dialogs->messages.clear();
    }

    // Copies the sample track into the fixture's folder before loading it, so the load works on a
    // copy.
    QString loadRio() {
        const QString file = folder() + QStringLiteral("rio.gpx");
        QFile::copy(QStringLiteral(TEST_DATA_DIR "/rio.gpx"), file);
        w->CargarTrack(file);
        return file;
    }
    // Map files live in the cache folder: ~map.html is the built page and ~dat.html the working
    // copy the view is sent to.
    QString page(const char *name) const { return DirCache() + QString::fromLatin1(name); }
    QUrl workingPage() const { return QUrl::fromLocalFile(page("~dat.html")); }
    // Removing both files lets a test tell whether a later build wrote them again.
    void removePages() {
        QFile::remove(page("~dat.html"));
        QFile::remove(page("~map.html"));
    }

    // Points the map script address at a local address for every test in this fixture.
    ScopedEnv m_endpoint{"VORTELAN_MAP_VENDOR_URL", "http://127.0.0.1:9"};
    TFMain *w = nullptr;
};

TEST_F(MapPageTest, TrackLoadWritesThePageAndSendsTheMapToIt) {
    loadRio();
    EXPECT_TRUE(m_dialogs->messages.empty()) << m_dialogs->messageTexts().join('\n').toStdString();
    const QByteArray map = testsupport::readBytes(page("~map.html"));
    // A point line with the comma that marks it as not the first one, followed by the blank line
    // that ends the point text.
    EXPECT_TRUE(map.contains("          ,new GLatLng(-22.9500000,-43.2300000)\r\n\r\n"));
    EXPECT_EQ(testsupport::readBytes(page("~dat.html")), map);
    EXPECT_EQ(w->wbMapaGoogle->url(), workingPage());
    EXPECT_EQ(w->pcCentral->currentWidget(), w->tsDatosRuta);
    // The map page was never on screen: no browser was started for it.
    settle();
    // settle() lets pending events run; even then the hidden map view has no engine.
    EXPECT_FALSE(w->wbMapaGoogle->engineCreated());
}

TEST_F(MapPageTest, BuildGivesBackThePageThatWasActive) {
    loadRio();
    w->pcCentral->setCurrentWidget(w->tsPerfil);
    // Compare with the next test: here the window has finished its start, so the build leaves the
    // current tab alone.
    w->CargarGoogleMaps();
    EXPECT_EQ(w->pcCentral->currentWidget(), w->tsPerfil);
}

TEST_F(MapPageTest, BeforeTheDeferredStartOnlyTheMapPageIsShown) {
    loadRio();
    removePages();
    // With DoneVisualization false, the build only switches to the map tab and writes no page,
    // which the removed files make visible.
    w->DoneVisualization = false;
    w->pcCentral->setCurrentWidget(w->tsPerfil);
    w->CargarGoogleMaps();
    EXPECT_EQ(w->pcCentral->currentWidget(), w->tsGoogleMaps);
    EXPECT_FALSE(QFile::exists(page("~dat.html")));
}

TEST_F(MapPageTest, TrackWithoutPointsLeavesTheMapAsItWas) {
    loadRio();
    removePages();
    // With no point records the build stops before writing, so neither file comes back and the
    // view keeps the page from the load.
    FormData->cdsPoints.emptyDataSet();
    w->CargarGoogleMaps();
    EXPECT_FALSE(QFile::exists(page("~dat.html")));
    EXPECT_FALSE(QFile::exists(page("~map.html")));
    EXPECT_EQ(w->wbMapaGoogle->url(), workingPage());
    EXPECT_TRUE(m_dialogs->messages.empty());
}

TEST_F(MapPageTest, MissingCacheFolderIsReportedAndTheWindowGoesOn) {
    loadRio();
    // Removing the cache folder makes writing the page fail. The error arrives as a single Ok-only
    // error message carrying the system's file error text, not as an exception.
    ASSERT_TRUE(QDir(DirCache()).removeRecursively());
    w->pcCentral->setCurrentWidget(w->tsPerfil);
    EXPECT_NO_THROW(w->CargarGoogleMaps());
    ASSERT_EQ(m_dialogs->messages.size(), 1u);
    EXPECT_EQ(m_dialogs->messages[0].text, kCreateError.arg("No such file or directory"));
    EXPECT_EQ(m_dialogs->messages[0].type, platform::MessageType::Error);
    EXPECT_EQ(m_dialogs->messages[0].buttons, unsigned(platform::Ok));
    EXPECT_EQ(w->wbMapaGoogle->url(), workingPage()); // not sent anywhere new
    EXPECT_EQ(w->pcCentral->currentWidget(), w->tsPerfil);
}

TEST_F(MapPageTest, MissingTemplateIsReportedWithoutTheLoadersText) {
    loadRio();
    removePages();
    // The template is registered again right after the build, before any check, so later tests
    // still find it.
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
    // Closing the track sends both views to about:blank. The caption changes only when that blank
    // page reports it has completed, which happens during settle().
    w->action(QStringLiteral("ActionCerrarRuta"))->trigger();
    EXPECT_EQ(w->rpGoogleMaps->caption(), QStringLiteral("Generando..."));
    EXPECT_EQ(w->wbMapaGoogle->url(), QUrl(QStringLiteral("about:blank")));
    EXPECT_EQ(w->wbIBPIndex->url(), QUrl(QStringLiteral("about:blank")));
    settle(); // the blank page completes
    EXPECT_EQ(w->rpGoogleMaps->caption(), QStringLiteral("&Google Maps"));
    EXPECT_FALSE(w->wbMapaGoogle->engineCreated());
    EXPECT_FALSE(w->wbIBPIndex->engineCreated());
}

TEST_F(MapPageTest, PictureDialogProposesNumberedNamesInTheCache) {
    loadRio();
    // Answers for three dialogs in turn: an empty name stands for a cancel, then come two
    // confirmed names.
    m_dialogs->files = {QString(), page("a.png"), page("b.gif")};
    for (int i = 0; i < 3; ++i)
        w->action(QStringLiteral("ActionGrabarImagen"))->trigger();
    ASSERT_EQ(m_dialogs->fileRequests.size(), 3u);
    const platform::FileDialogRequest &first = m_dialogs->fileRequests[0];
    EXPECT_EQ(first.objectName, QStringLiteral("spDialog"));
    EXPECT_EQ(first.title, QStringLiteral("Guardar imagen del mapa..."));
    EXPECT_EQ(first.filter, QStringLiteral("Bitmap (*.bmp)|*.bmp|Jpeg image (*.jpg)|*.jpg|"
                                           "Portable Network Graphics (*.png)|*.png"));
    EXPECT_EQ(first.filterIndex, 2);
    EXPECT_EQ(first.defaultExt, QStringLiteral("png"));
    // A cancelled dialog keeps the number; a confirmed one advances it, written or not.
    EXPECT_EQ(first.fileName, page("Image1"));
    EXPECT_EQ(m_dialogs->fileRequests[1].fileName, page("Image1"));
    EXPECT_EQ(m_dialogs->fileRequests[2].fileName, page("Image2"));
    // Trace: the cancel proposes Image1 and keeps 1; a.png proposes Image1 and moves the index to
    // 2; b.gif proposes Image2 and moves it to 3.
    EXPECT_EQ(w->ImageIndex, 3);
    // The map page was never shown: there is no view to draw.
    EXPECT_FALSE(QFile::exists(page("a.png")));
}

} // namespace
