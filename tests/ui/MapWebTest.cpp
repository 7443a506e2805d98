// The map page and the web view output in the real browser engine (under Xvfb), with map
// tiles from a tile server on 127.0.0.1.
#include "MainWindowFixture.h"

#include "CopyTree.h"
#include "IbpServer.h"
#include "PdfPrintDialogs.h"
#include "RibbonTabsOnScreen.h"
#include "ScopedEnv.h"
#include "TileServer.h"
#include "GpxText.h"

#include "ui/FormLanguage.h"

#include "ribbon/Ribbon.h"
#include "ribbon/RibbonPage.h"
#include "widgets/WebView.h"
#include "track/Procedures.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {

using testsupport::ScopedEnv;

// Upper bound in milliseconds for most waits on the browser engine in this file. QTest::qWaitFor
// and QSignalSpy::wait return as soon as their condition holds, so the bound only costs time on a
// failing or very slow run.
constexpr int kWaitMs = 60000;

using testsupport::copyTree;

// A pixel counts as track red when its red channel is above 190 while green and blue both stay
// below 120. Paler or mixed pixels at the line's edges fall outside these bounds and are not
// counted.
bool isRed(QRgb pixel) {
    return qRed(pixel) > 190 && qGreen(pixel) < 120 && qBlue(pixel) < 120;
}

// The tiles' colours: nothing else on the map looks like them.
const QColor kNormalTile(40, 110, 220);
const QColor kPhysicalTile(70, 180, 70);

// Each channel may differ from the colour by up to 12 either way, inclusive. With kNormalTile (40,
// 110, 220), the pixel (52, 98, 225) matches and (53, 110, 220) does not.
bool near(QRgb pixel, const QColor &colour) {
    return qAbs(qRed(pixel) - colour.red()) <= 12 && qAbs(qGreen(pixel) - colour.green()) <= 12 &&
           qAbs(qBlue(pixel) - colour.blue()) <= 12;
}

/// The share of the picture's pixels that show a tile of that colour.
double tileShare(const QImage &picture, const QColor &colour) {
    // A null picture gives a share of 0 instead of a division by a zero pixel count, so waits on
    // the share simply keep polling.
    if (picture.isNull())
        return 0;
    qint64 count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            count += near(picture.pixel(x, y), colour);
    // The pixel total is taken in qint64 before dividing. For a 1000×800 picture with 500000
    // matching pixels, the share is 0.625.
    return double(count) / (qint64(picture.width()) * picture.height());
}

/// The box around the picture's red pixels; empty when there are none.
QRect redBox(const QImage &picture) {
    // A default QRect is null, and uniting it with the first 1×1 pixel rectangle gives that pixel
    // alone. The box therefore grows from the first red pixel found and stays empty when there is
    // none.
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (isRed(picture.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Fixture that starts the main window with the real browser engine, a local tile server and the
// program's map script. Its helpers poll pictures of the map view or run page script, each bounded
// by kWaitMs, because the engine draws and answers asynchronously.
class MapWebTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // copyTransformation makes its own assertions. Wrapping it stops SetUp at a fatal failure
        // there, instead of starting the window without what it copies.
        ASSERT_NO_FATAL_FAILURE(copyTransformation());
        // The program's own map script, as the build puts it beside the program.
        copyTree(QStringLiteral(VORTELAN_BIN_DIR "/mapapi"), folder() + QStringLiteral("mapapi"));
        w = &start();
        // A fixed window size gives the map view a known size, which the saved and printed
        // pictures are then compared against.
        w->resize(1000, 800);
        // Messages raised while the window starts are dropped, so each test sees only the dialogs
        // its own steps raise.
        m_dialogs->messages.clear();
    }

    /// Loads the track south of the equator and west of Greenwich and shows its map.
    void showMapOfRio() {
        const QString file = folder() + QStringLiteral("rio.gpx");
        QFile::copy(QStringLiteral(TEST_DATA_DIR "/rio.gpx"), file);
        showMapOf(file);
    }
    void showMapOf(const QString &file) {
        // The spy is made before the track is loaded, so a completion emitted during CargarTrack
        // or the map command is recorded rather than missed by the wait.
        QSignalSpy complete(w->wbMapaGoogle, &widgets::WebView::documentComplete);
        w->CargarTrack(file);
        w->ActionVerGraficoMapsExecute();
        ASSERT_TRUE(complete.wait(kWaitMs));
        // Waiting only proves that a completion came. The second argument of the latest emission
        // must also be true, or the test stops here.
        ASSERT_TRUE(complete.last().at(1).toBool());
    }
    QString writeTrack(const char *name, const QByteArray &text) {
        const QString file = folder() + QString::fromLatin1(name);
        QFile out(file);
        // QFile opened WriteOnly truncates an existing file, so writing the same name again
        // replaces the earlier track whole.
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        return file;
    }

    /// Waits until the map view shows tiles of that colour over most of it; gives the picture.
    QImage tiledMap(const QColor &colour) {
        // The wait's result is deliberately unchecked. On timeout, the last picture taken is
        // returned, and the caller's own share check reports the failure with its numbers.
        QImage picture;
        (void)QTest::qWaitFor( // the callers judge the picture
            [&] {
                picture = w->wbMapaGoogle->drawToPicture();
                return tileShare(picture, colour) > 0.5;
            },
            kWaitMs);
        return picture;
    }

    /// Waits until every tile of the map's view has come in and faded in whole, then until the
    /// view stops changing; gives its picture. A slow tile server leaves squares of bare
    /// background a while after most of the view is tiled.
    QImage fullyTiledMap() {
        // The script walks every Leaflet grid layer and every tile element in the map container.
        // It is done only when no layer is loading, each tile has the loaded class and a computed
        // opacity of exactly 1, and at least one tile exists. The last condition keeps an empty
        // container from counting as finished.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return script(QStringLiteral(
                                  "(function(){var m=map.map_,done=true;m.eachLayer(function(l){"
                                  "if(l instanceof L.GridLayer&&l.isLoading())done=false;});"
                                  "var ts=m.getContainer().querySelectorAll('.leaflet-tile');"
                                  "for(var i=0;i<ts.length;++i)if(!ts[i].classList.contains("
                                  "'leaflet-tile-loaded')||getComputedStyle(ts[i]).opacity!=='1')"
                                  "done=false;return done&&ts.length>0;})()"))
                    .toBool();
            },
            kWaitMs));
        // Even with every tile faded in, the view may still be moving, so the picture is taken
        // only once two successive ones agree.
        return settledMap();
    }

    /// Waits until the map view stops changing (tiles fading in, a pan under way): two
    /// pictures a moment apart that are the same; gives the last.
    QImage settledMap() {
        // The first picture is taken before the loop, so the first comparison already spans one
        // 150 ms pause.
        QImage last = w->wbMapaGoogle->drawToPicture();
        QImage picture;
        (void)QTest::qWaitFor(
            [&] {
                QTest::qWait(150);
                picture = w->wbMapaGoogle->drawToPicture();
                // A null picture never counts as settled, even when the one before it was null
                // too.
                const bool same = !picture.isNull() && picture == last;
                last = picture;
                return same;
            },
            kWaitMs);
        return picture;
    }

    /// Waits until the map view shows the red track, and gives the view's picture.
    QImage drawnMap() {
        QImage picture;
        (void)QTest::qWaitFor(
            [&] {
                picture = w->wbMapaGoogle->drawToPicture();
                // A single red pixel is enough here. How much of the track shows is left to each
                // caller to judge.
                return !picture.isNull() && !redBox(picture).isEmpty();
            },
            kWaitMs);
        return picture;
    }

    // runScript delivers its value through a callback. qWaitFor keeps the event loop turning until
    // the callback has run; if it never does, the test fails and an empty QVariant is returned.
    QVariant script(const QString &text) {
        QVariant result;
        bool done = false;
        w->wbMapaGoogle->runScript(text, [&](const QVariant &value) {
            result = value;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitMs));
        return result;
    }

    // Paths in the program's cache folder, where these tests put their pictures, pages and PDF
    // files.
    QString cacheFile(const char *name) const { return DirCache() + QString::fromLatin1(name); }

    // Like the real sources: the physical tiles end at zoom 17, the normal ones at 19.
    testsupport::TileServer m_tiles{{{"normal", kNormalTile, 19}, {"physical", kPhysicalTile, 17}}};
    // Members are built in declaration order, so m_tiles already exists when these initializers
    // ask it for its tile addresses. Declaring these before m_tiles would read from an unbuilt
    // server.
    ScopedEnv m_normalTiles{"VORTELAN_MAP_TILES_NORMAL", m_tiles.tiles("normal") + " Normal"};
    ScopedEnv m_physicalTiles{"VORTELAN_MAP_TILES_PHYSICAL",
                              m_tiles.tiles("physical") + " Physical"};
    TFMain *w = nullptr;
};

// Tiles point at a closed port here. The page settings are checked, and the track's fit and
// direction are judged from the red pixels alone.
TEST_F(MapWebTest, OfflineMapShowsTheTrackFittedToTheView) {
    // Tiles are asked of a port where nothing listens: the map has no background.
    ScopedEnv closed{"VORTELAN_MAP_TILES_PHYSICAL", "http://127.0.0.1:9/{z}/{x}/{y}.png T"};
    showMapOfRio();
    EXPECT_EQ(w->rpGoogleMaps->caption(), QStringLiteral("&Google Maps"));
    EXPECT_EQ(script(QStringLiteral("document.body.style.overflow")).toString(),
              QStringLiteral("hidden"));
    EXPECT_EQ(script(QStringLiteral("map.getCurrentMapType().getName()")).toString(),
              QStringLiteral("Relieve"));
    EXPECT_TRUE(m_dialogs->messages.empty());

    const QImage picture = drawnMap();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), w->wbMapaGoogle->size());
    // The red box is the extent of the drawn track in view pixels, the basis for both the fit and
    // the direction checks.
    const QRect red = redBox(picture);
    // Fitted: the track runs across most of the view one way or the other.
    EXPECT_GT(
        std::max(double(red.width()) / picture.width(), double(red.height()) / picture.height()),
        0.45)
        << red.width() << "x" << red.height() << " in " << picture.width() << "x"
        << picture.height();
    // The track runs from north-east to south-west.
    EXPECT_TRUE(isRed(picture.pixel(red.right() - 2, red.top() + 2)) ||
                isRed(picture.pixel(red.right() - 4, red.top() + 4)));
    // For a track running north-east to south-west, the box's top-right and bottom-left corners
    // lie on the line. Pixels 2 and 4 steps inward along the diagonal are tried at each corner,
    // and either one being red passes.
    EXPECT_TRUE(isRed(picture.pixel(red.left() + 2, red.bottom() - 2)) ||
                isRed(picture.pixel(red.left() + 4, red.bottom() - 4)));
}

// Six confirmed names go through the picture command. Only the ones ending in png, Jpg and bmp are
// expected to be written, and each must match the view's size and still show much of the track.
TEST_F(MapWebTest, SavedPicturesHoldTheViewAtItsSize) {
    showMapOfRio();
    ASSERT_FALSE(drawnMap().isNull());
    const QString names[] = {cacheFile("map.png"),  cacheFile("map.Jpg"),  cacheFile("map.bmp"),
                             cacheFile("map.PNG2"), cacheFile("map.jpeg"), cacheFile("map.gif")};
    for (const QString &name : names)
        m_dialogs->files.push_back(name);
    for (int i = 0; i < 6; ++i)
        w->action(QStringLiteral("ActionGrabarImagen"))->trigger();
    // The index advances with each confirmed dialog, written or not. Starting from 1, six
    // confirmations leave it at 1 + 6 = 7.
    EXPECT_EQ(w->ImageIndex, 7);

    const struct {
        const char *file;
        const char *format;
    } written[] = {{"map.png", "png"}, {"map.Jpg", "jpeg"}, {"map.bmp", "bmp"}};
    for (const auto &c : written) {
        const QString file = cacheFile(c.file);
        QImage image;
        // Loading with the named format checks that each file's content really is of the kind its
        // suffix asked for, whatever the suffix's letter case.
        ASSERT_TRUE(image.load(file, c.format)) << c.file;
        EXPECT_EQ(image.size(), w->wbMapaGoogle->size()) << c.file;
        // More than a quarter of the image's width in red shows that the saved picture holds the
        // drawn track, not a blank or partly drawn view.
        EXPECT_GT(redBox(image).width(), image.width() / 4) << c.file;
    }
    // Baseline JPEG: a start-of-frame 0 marker, no progressive one.
    QFile jpeg(cacheFile("map.Jpg"));
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    const QByteArray bytes = jpeg.readAll();
    EXPECT_TRUE(bytes.contains("\xFF\xC0"));
    EXPECT_FALSE(bytes.contains("\xFF\xC2"));
    for (const char *nothing : {"map.PNG2", "map.jpeg", "map.gif"})
        EXPECT_FALSE(QFile::exists(cacheFile(nothing))) << nothing;
}

// Each print command is run with print dialogs that write a PDF file. Only the command's own view
// may report a finished print, and the file must begin with the PDF signature.
TEST_F(MapWebTest, PrintCommandsPrintTheirOwnPageToPdf) {
    showMapOfRio();
    QFile ibp(cacheFile("ibp-test.html"));
    ASSERT_TRUE(ibp.open(QIODevice::WriteOnly));
    ibp.write("<html><body><h1>IBP 42</h1></body></html>");
    ibp.close();
    w->wbIBPIndex->Navigate(ibp.fileName());

    const struct {
        const char *action;
        widgets::WebView *printed;
        widgets::WebView *untouched;
    } cases[] = {{"ActionImprimirGoogleMaps", w->wbMapaGoogle, w->wbIBPIndex},
                 {"ActionImprimirIBPIndex", w->wbIBPIndex, w->wbMapaGoogle},
                 {"ActionImprimirIBP", w->wbIBPIndex, w->wbMapaGoogle}};
    for (const auto &c : cases) {
        const QString pdf = cacheFile(c.action) + QStringLiteral(".pdf");
        // setDialogs hands back the dialogs it replaces. They are put back before any ASSERT,
        // because a failing ASSERT returns from the test at once and would otherwise leave the PDF
        // dialogs in place.
        auto previous = widgets::setDialogs(std::make_unique<PdfPrintDialogs>(pdf));
        QSignalSpy printed(c.printed, &widgets::WebView::printFinished);
        QSignalSpy untouched(c.untouched, &widgets::WebView::printFinished);
        w->action(QString::fromLatin1(c.action))->trigger();
        const bool done = printed.wait(kWaitMs);
        widgets::setDialogs(std::move(previous));
        ASSERT_TRUE(done) << c.action;
        EXPECT_TRUE(printed.last().at(0).toBool()) << c.action;
        // The other view's spy must stay empty, so a command that printed the wrong view, or both,
        // fails here.
        EXPECT_TRUE(untouched.isEmpty()) << c.action;
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.action;
        EXPECT_TRUE(file.read(5).startsWith("%PDF-")) << c.action;
    }
}

} // namespace

namespace {

/// Prints on A4 paper, portrait, into a PDF file.
class A4PdfDialogs : public PdfPrintDialogs {
public:
    using PdfPrintDialogs::PdfPrintDialogs;
    // The base setup runs first, then paper and orientation are forced to A4 portrait. Setup
    // reports success whatever the base returned, so the print always proceeds.
    bool printerSetup(QPrinter &printer) override {
        PdfPrintDialogs::printerSetup(printer);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(QPageLayout::Portrait);
        return true;
    }
};

/// The first page of a PDF file as a picture (through poppler's pdftoppm).
QImage pdfPage(const QString &pdf) {
    // findExecutable gives an empty string when the tool is not on the PATH. The failure is
    // recorded, but the function goes on and returns a null image, which the caller's assertion
    // then stops at.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    EXPECT_FALSE(tool.isEmpty()) << "pdftoppm (poppler-utils) is needed";
    QProcess process;
    // With -singlefile, pdftoppm writes one PNG named after the output root plus ".png". The PDF's
    // own path serves as that root, so the 60-dpi picture lands beside it.
    process.start(tool, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                         QStringLiteral("-singlefile"), pdf, pdf});
    EXPECT_TRUE(process.waitForFinished(60000));
    return QImage(pdf + QStringLiteral(".png"));
}

/// The box around the pixels of one tile colour.
QRect tileBox(const QImage &picture, const QColor &colour) {
    // Same growth from a null rectangle as in redBox, but matching one tile colour within near's
    // tolerance.
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (near(picture.pixel(x, y), colour))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

// Map tests that need the tile server's pictures, the map's type control and the page's own
// script. The helpers act on the page the way a user, or the page itself, would.
class MapTilesTest : public MapWebTest {
protected:
    /// Clicks the map's type control on the type of that name, as the user does.
    void chooseType(const QString &name) {
        // The name is passed as a single-quoted script literal. The script clicks the input of the
        // first base-layer label whose trimmed text equals it, and reports whether such a label
        // was found.
        const QVariant found = script(
            QStringLiteral("(function(n){var ls=document.querySelectorAll("
                           "'.leaflet-control-layers-base label');for(var i=0;i<ls.length;++i)"
                           "if(ls[i].textContent.trim()===n){ls[i].querySelector('input').click();"
                           "return true;}return false;})(%1)")
                .arg(QStringLiteral("'") + name + QStringLiteral("'")));
        EXPECT_TRUE(found.toBool()) << name.toStdString();
    }
    /// Waits until the spied view has completed the document at `url`.
    bool completes(QSignalSpy &complete, const QUrl &url) {
        // The whole record of emissions is searched, not only the latest, since other documents
        // may complete in the same view before or after the awaited one. qWaitFor keeps the event
        // loop turning, so the spy goes on recording meanwhile.
        return QTest::qWaitFor(
            [&] {
                for (const QList<QVariant> &event : complete)
                    if (event.at(0).toUrl() == url && event.at(1).toBool())
                        return true;
                return false;
            },
            kWaitMs);
    }
    QString typeNames() {
        // The labels are joined with '|' in the control's order, for example "Mapa|Relieve".
        return script(
                   QStringLiteral(
                       "Array.prototype.map.call(document.querySelectorAll('.leaflet-control-"
                       "layers-base label'),function(l){return l.textContent.trim();}).join('|')"))
            .toString();
    }

    /// Runs in `view`'s document: loads a picture from `address`; gives "loaded" or "blocked".
    QString pictureOutcome(widgets::WebView *view, const QString &address) {
        bool started = false;
        // This script only marks 'waiting' and starts the load. Its callback tells that the script
        // ran, not that the picture came in.
        view->runScript(
            QStringLiteral("window.vtlOutcome='waiting';var p=new Image();"
                           "p.onload=function(){window.vtlOutcome='loaded';};"
                           "p.onerror=function(){window.vtlOutcome='blocked';};p.src='%1';")
                .arg(address),
            [&](const QVariant &) { started = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return started; }, kWaitMs));
        QString outcome;
        (void)QTest::qWaitFor( // the callers judge the outcome
            [&] {
                bool done = false;
                // Each poll runs a short script and waits for its answer; the outer wait repeats
                // until the value leaves 'waiting'. On timeout, the last value read, possibly
                // "waiting" or empty, is returned for the caller to judge.
                view->runScript(QStringLiteral("window.vtlOutcome"), [&](const QVariant &v) {
                    outcome = v.toString();
                    done = true;
                });
                return QTest::qWaitFor([&] { return done; }, kWaitMs) &&
                       outcome != QLatin1String("waiting");
            },
            kWaitMs);
        return outcome;
    }
};

TEST_F(MapTilesTest, TilesShowInTheViewInASavedPictureAndForEachType) {
    showMapOfRio();
    const QImage shown = tiledMap(kPhysicalTile);
    EXPECT_GT(tileShare(shown, kPhysicalTile), 0.5);
    EXPECT_FALSE(redBox(shown).isEmpty());
    // The tile server counts requests per path. Physical tiles must have been asked for, and
    // normal ones not at all while the physical type is shown.
    EXPECT_GT(m_tiles.count("/physical/"), 0);
    EXPECT_EQ(m_tiles.count("/normal/"), 0) << "only the shown type's tiles";

    m_dialogs->files.push_back(cacheFile("tiles.png"));
    w->action(QStringLiteral("ActionGrabarImagen"))->trigger();
    QImage saved;
    ASSERT_TRUE(saved.load(cacheFile("tiles.png"), "png"));
    EXPECT_GT(tileShare(saved, kPhysicalTile), 0.5);
    EXPECT_FALSE(redBox(saved).isEmpty());

    // Switching to the normal type must bring in its colour over most of the view, along with the
    // first normal-tile requests.
    chooseType(QStringLiteral("Mapa"));
    EXPECT_GT(tileShare(tiledMap(kNormalTile), kNormalTile), 0.5);
    EXPECT_GT(m_tiles.count("/normal/"), 0);
}

TEST_F(MapTilesTest, NoOtherPageAndNoOtherAddressReachesTheNetwork) {
    showMapOfRio();
    tiledMap(kPhysicalTile);
    // Waiting until pendingWebThreads() is 0 keeps the window's outstanding work out of the
    // request counts checked below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->pendingWebThreads() == 0; }, kWaitMs));
    // A local page in the IBPindex view, as the view's result copies are.
    QFile local(cacheFile("local.html"));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write("<html><body>IBP</body></html>");
    local.close();
    QSignalSpy complete(w->wbIBPIndex, &widgets::WebView::documentComplete);
    w->wbIBPIndex->Navigate(local.fileName());
    ASSERT_TRUE(completes(complete, QUrl::fromLocalFile(local.fileName())));

    const struct {
        widgets::WebView *view;
        const char *path;
        const char *outcome;
    } cases[] = {
        {w->wbIBPIndex, "/physical/2/1/1.png", "blocked"}, // even a tile address
        {w->wbMapaGoogle, "/elsewhere.png", "blocked"},    // the tile host, but no tile
        {w->wbMapaGoogle, "/physical/2/1/2.png", "loaded"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(pictureOutcome(c.view, m_tiles.address(c.path)), QLatin1String(c.outcome))
            << c.path;
        // The server's count tells whether a request left the view: 1 for the picture that loaded,
        // 0 for each blocked one. A "blocked" outcome caused by a failed fetch on the server would
        // still fail here.
        EXPECT_EQ(m_tiles.count(c.path), c.outcome == std::string("loaded") ? 1 : 0) << c.path;
    }
}

// Five points 0.00002° apart in latitude and 0.00001° in longitude. The map must open at zoom 18,
// one level past the physical server's last level of 17, and still be mostly covered by tiles in
// both types.
TEST_F(MapTilesTest, AShortTrackOpensOnTilesInBothTypes) {
    std::vector<GpxPoint> points;
    for (int i = 0; i < 5; ++i) // about two metres apart, west of Greenwich
        points.push_back({40.4318 + 0.00002 * i, -3.6883 + 0.00001 * i, "650.0", 5 * i});
    showMapOf(writeTrack("short.gpx", gpxText(points)));
    EXPECT_EQ(script(QStringLiteral("map.getZoom()")).toInt(), 18);
    EXPECT_GT(tileShare(tiledMap(kPhysicalTile), kPhysicalTile), 0.5);
    chooseType(QStringLiteral("Mapa"));
    EXPECT_GT(tileShare(tiledMap(kNormalTile), kNormalTile), 0.5);
}

TEST_F(MapTilesTest, BothPagesLoadAfterATrackLoadUnseenAndTheMapTabIsNamed) {
    testsupport::IbpServer ibp;
    QFile reply(QStringLiteral(SERVICES_DATA_DIR "/ibp_reply.html"));
    ASSERT_TRUE(reply.open(QIODevice::ReadOnly));
    ibp.setReply(reply.readAll());
    ScopedEnv base{"VORTELAN_IBPINDEX_BASE", ibp.base().toUtf8()};
    settle();
    // settle() runs the startup's pending work first, so the check covers a window that has
    // finished starting, not just one caught early.
    EXPECT_FALSE(w->wbMapaGoogle->engineCreated()) << "no browser before a track";
    EXPECT_FALSE(w->wbIBPIndex->engineCreated());

    const QString file = folder() + QStringLiteral("rio.gpx");
    QFile::copy(QStringLiteral(TEST_DATA_DIR "/rio.gpx"), file);
    QSignalSpy complete(w->wbMapaGoogle, &widgets::WebView::documentComplete);
    w->CargarTrack(file);
    // The wait is for the working page ~dat.html specifically, since the view may complete other
    // documents on the way.
    ASSERT_TRUE(completes(complete, QUrl::fromLocalFile(cacheFile("~dat.html"))));
    EXPECT_TRUE(testsupport::shownTabCaptions(w->RibbonMain->tabBar())
                    .contains(QStringLiteral("&Google Maps")));
    // rfind with position 0 only matches at the start, so this is a starts-with test on each GET
    // path the server received.
    const auto resultFetched = [&] {
        for (const std::string &get : ibp.gets())
            if (get.rfind("/analizado_ifr.asp", 0) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor(resultFetched, kWaitMs));
    // Neither tab is in front and both views stay hidden, so the map and the IBPindex result were
    // loaded unseen.
    EXPECT_NE(w->pcCentral->currentWidget(), w->tsGoogleMaps);
    EXPECT_NE(w->pcCentral->currentWidget(), w->tsIBPIndex);
    EXPECT_FALSE(w->wbMapaGoogle->isVisible());
    EXPECT_FALSE(w->wbIBPIndex->isVisible());
    ibp.release();

    // Shown at last, the map is fitted to the size it is shown at.
    w->ActionVerGraficoMapsExecute();
    // The fit is measured only after the map is shown, since it must match the size the view has
    // on screen.
    const auto fitted = [&] {
        const QImage picture = w->wbMapaGoogle->drawToPicture();
        const QRect red = redBox(picture);
        return !picture.isNull() && std::max(double(red.width()) / picture.width(),
                                             double(red.height()) / picture.height()) > 0.45;
    };
    EXPECT_TRUE(QTest::qWaitFor(fitted, kWaitMs));
}

// Each language file is copied into the test folder and loaded. The map is then rebuilt, and its
// type control and current type must carry that language's names.
TEST_F(MapTilesTest, TypeNamesFollowTheProgramsLanguage) {
    showMapOfRio();
    const struct {
        const char *file;
        const char *names;
        const char *current;
    } cases[] = {{"en.lng", "Map|Terrain", "Terrain"},
                 {"ca.lng", "Mapa|Relleu", "Relleu"},
                 {"es.lng", "Mapa|Relieve", "Relieve"}};
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.file);
        QFile::copy(QStringLiteral(VORTELAN_BIN_DIR "/") + name, folder() + name);
        ::CargarIdioma(*w, name);
        QSignalSpy complete(w->wbMapaGoogle, &widgets::WebView::documentComplete);
        w->CargarGoogleMaps();
        ASSERT_TRUE(complete.wait(kWaitMs)) << c.file;
        EXPECT_EQ(typeNames(), QLatin1String(c.names)) << c.file;
        EXPECT_EQ(script(QStringLiteral("map.getCurrentMapType().getName()")).toString(),
                  QLatin1String(c.current))
            << c.file;
    }
}

// The texts the program makes from its messages follow each change of language at once, with no
// new load: the open dialog's filter, the distance field, the IBPindex captions while the
// request waits, the map's type names and its layer control's tooltip.
TEST_F(MapTilesTest, TextsMadeFromMessagesFollowEachLanguageChange) {
    // Silent mode leaves the IBPindex request waiting, as asserted below through
    // pendingWebThreads(). This keeps its calculating captions on screen throughout.
    testsupport::IbpServer ibp;
    ibp.setMode(testsupport::IbpServer::Mode::Silent);
    ScopedEnv base{"VORTELAN_IBPINDEX_BASE", ibp.base().toUtf8()};
    for (const char *name : {"es.lng", "en.lng", "ca.lng"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(VORTELAN_BIN_DIR "/") + QLatin1String(name),
                                folder() + QLatin1String(name)));
    // setCurrentIndex alone does not emit textActivated, which Qt sends only for a user's choice.
    // Emitting it by hand runs the window's language change just as picking the item would.
    const auto choose = [this](int position) {
        w->outcbIdioma->setCurrentIndex(position);
        emit w->outcbIdioma->textActivated(w->outcbIdioma->itemText(position));
    };
    choose(0);
    showMapOfRio();
    tiledMap(kPhysicalTile);
    ASSERT_EQ(w->pendingWebThreads(), 1) << "the request waits";

    // Positions run 1, 2, then 0, so every step is a real change and the last one returns to the
    // starting language. All texts are checked without reloading the track or the map.
    const struct {
        int position;
        const char *allFiles, *metres, *calculating, *types, *layers;
    } cases[] = {
        {1, "All files (*.*)", "metres", "Calculating...", "Map|Terrain", "Layers"},
        {2, "Tots els fitxers (*.*)", "metres", "S'està calculant...", "Mapa|Relleu", "Capes"},
        {0, "Todos los ficheros (*.*)", "metros", "Calculando...", "Mapa|Relieve", "Capas"},
    };
    for (const auto &c : cases) {
        const std::string language = w->outcbIdioma->itemText(c.position).toStdString();
        choose(c.position);
        m_dialogs->fileRequests.clear();
        w->action(QStringLiteral("ActionAbrirTrack"))->trigger(); // cancelled
        ASSERT_EQ(m_dialogs->fileRequests.size(), 1u) << language;
        EXPECT_TRUE(m_dialogs->fileRequests.back().filter.startsWith(QString::fromUtf8(c.allFiles) +
                                                                     QStringLiteral("|*.*|")))
            << language << ": " << m_dialogs->fileRequests.back().filter.toStdString();
        EXPECT_EQ(w->edtDistanciaRuta->text(),
                  QString::number(w->DistanciaTotal) + u' ' + QString::fromUtf8(c.metres))
            << language;
        EXPECT_EQ(w->pcCentral->tabText(w->pcCentral->indexOf(w->tsIBPIndex)),
                  QString::fromUtf8(c.calculating))
            << language;
        EXPECT_EQ(w->rpIBPIndex->caption(), QString::fromUtf8(c.calculating)) << language;
        EXPECT_EQ(typeNames(), QString::fromUtf8(c.types)) << language;
        // The current type's name is the second in the list, so the map stays on the same type
        // across every change.
        EXPECT_EQ(script(QStringLiteral("map.getCurrentMapType().getName()")).toString(),
                  QString::fromUtf8(c.types).section(u'|', 1))
            << language;
        EXPECT_EQ(
            script(QStringLiteral("document.querySelector('.leaflet-control-layers-toggle').title"))
                .toString(),
            QString::fromUtf8(c.layers))
            << language;
    }
    ibp.release();
}

TEST_F(MapTilesTest, AProgramFolderNamedWithEntityTextStillLoadsTheMapScript) {
    // The folder name holds entity text, spaces and double quotes. The URL handed to the program
    // is fully percent-encoded, and the map script must still load from it, seen through
    // GBrowserIsCompatible and a drawn track.
    const QString odd = folder() + QStringLiteral("R&amp;D \"maps\"/");
    copyTree(QStringLiteral(VORTELAN_BIN_DIR "/mapapi"), odd + QStringLiteral("mapapi"));
    ScopedEnv endpoint{
        "VORTELAN_MAP_VENDOR_URL",
        QUrl::fromLocalFile(odd + QStringLiteral("mapapi")).toString(QUrl::FullyEncoded).toUtf8()};
    showMapOfRio();
    EXPECT_TRUE(script(QStringLiteral("GBrowserIsCompatible()")).toBool());
    EXPECT_FALSE(redBox(drawnMap()).isEmpty());
}

TEST_F(MapTilesTest, APrintedMapHoldsTheWholeViewAndTheScreenStaysAsItWas) {
    showMapOfRio();
    tiledMap(kPhysicalTile);
    // tiledMap first waits for the tile colour to cover half the view, then fullyTiledMap for
    // every tile and a still view. This makes the screen picture compared with the paper a final
    // one.
    const QImage before = fullyTiledMap();
    const QString pdf = cacheFile("map.pdf");
    auto previous = widgets::setDialogs(std::make_unique<A4PdfDialogs>(pdf));
    QSignalSpy printed(w->wbMapaGoogle, &widgets::WebView::printFinished);
    w->action(QStringLiteral("ActionImprimirGoogleMaps"))->trigger();
    const bool done = printed.wait(kWaitMs);
    widgets::setDialogs(std::move(previous));
    ASSERT_TRUE(done);
    EXPECT_TRUE(printed.last().at(0).toBool());

    // On paper: the view whole, its tiles and its track where the screen has them.
    const QImage page = pdfPage(pdf);
    ASSERT_FALSE(page.isNull());
    // The map's extent on the page is the box of physical-tile pixels, since nothing else on the
    // map has that colour.
    const QRect map = tileBox(page, kPhysicalTile);
    ASSERT_FALSE(map.isEmpty());
    // The printed map must keep the view's width-to-height ratio within 0.05, so the view was
    // neither cropped nor stretched on paper.
    EXPECT_NEAR(double(map.width()) / map.height(), double(before.width()) / before.height(), 0.05);
    EXPECT_GT(map.width(), page.width() * 0.8);
    EXPECT_GT(tileShare(page.copy(map), kPhysicalTile), 0.5);
    const QRect onScreen = redBox(before);
    const QRect onPaper = redBox(page);
    // Scale from screen pixels to page pixels. For example, a 900-pixel view printed 450 pixels
    // wide gives 0.5, and a track starting 100 pixels from the view's left edge must then start 50
    // ± 4 pixels from the map's left edge.
    const double scale = double(map.width()) / before.width();
    EXPECT_NEAR(onPaper.left() - map.left(), onScreen.left() * scale, 4);
    EXPECT_NEAR(onPaper.bottom() - map.top(), onScreen.bottom() * scale, 4);

    // On screen: nothing moved.
    EXPECT_EQ(redBox(settledMap()), onScreen);
}

namespace {

/// The page's script that gives the track layer's points as a list [lat, lng, lat, lng, ...]
/// of those numbers, or null when the map holds no track.
QString trackPointsScript(const QString &indexes) {
    // The script takes the first layer of the Leaflet map that has a track_ member and reads each
    // index from its lat and lng arrays. A negative index counts from the end: -1 with count
    // 100000 reads 99999. The answer is a JSON string, parsed on the C++ side.
    return QStringLiteral("(function(){var ls=map.map_._layers;for(var k in ls){var t=ls[k].track_;"
                          "if(t){var out=[];[%1].forEach(function(i){i=i<0?t.count+i:i;"
                          "out.push(t.lat[i],t.lng[i]);});return JSON.stringify({count:t.count,"
                          "points:out});}}return null;})()")
        .arg(indexes);
}

/// Web Mercator y of a latitude in pixels of zoom level 0.
double mercatorY(double lat) {
    // At latitude 0 the tangent is 1 and y is 0; y grows northward without bound toward the poles.
    // Differences of y thus measure a box's height at zoom 0, where the world is 256 pixels wide.
    return 256 * std::log(std::tan(M_PI / 4 + lat * M_PI / 360)) / (2 * M_PI);
}

/// The largest whole zoom level at which the box fits into a map of that size.
int fittingZoom(double south, double west, double north, double east, QSizeF map) {
    // The zoom is the base-2 log of the smaller size ratio, rounded down. For the Rio loop's 0.1°
    // box near 23° S, width ≈ 0.0711 and height ≈ 0.0772. A 1000×700 view gives min(14062, 9067) =
    // 9067, log2 ≈ 13.15, so zoom 13.
    const double width = 256 * (east - west) / 360, height = mercatorY(north) - mercatorY(south);
    return int(std::floor(std::log2(std::min(map.width() / width, map.height() / height))));
}

} // namespace

TEST_F(MapWebTest, AHundredThousandPointTrackIsDrawnWholeAtItsFittedZoom) {
    std::vector<GpxPoint> points; // a loop of about 11 km around a point near Rio
    const int count = 100000;
    for (int i = 0; i < count; ++i) {
        // A circle of 0.05° around its centre, sampled evenly by angle. The elevation text varies
        // with seven waves around the loop.
        const double a = 2 * M_PI * i / count;
        points.push_back({-22.95 + 0.05 * std::sin(a), -43.2 + 0.05 * std::cos(a),
                          QByteArray::number(20 + 5 * std::sin(7 * a), 'f', 1), i % 36000});
    }
    showMapOf(writeTrack("loop.gpx", gpxText(points)));
    const QImage picture = drawnMap();
    ASSERT_FALSE(picture.isNull());

    // Every point reached the map, as written.
    const QJsonObject track =
        QJsonDocument::fromJson(
            script(trackPointsScript(QStringLiteral("0,25000,50000,75000,-1"))).toByteArray())
            .object();
    EXPECT_EQ(track[QStringLiteral("count")].toInt(), count);
    const QJsonArray read = track[QStringLiteral("points")].toArray();
    // Five sampled indexes, each giving a latitude and a longitude, make 10 numbers.
    ASSERT_EQ(read.size(), 10);
    const int sampled[] = {0, 25000, 50000, 75000, count - 1};
    for (int k = 0; k < 5; ++k) {
        const GpxPoint &p = points[size_t(sampled[k])];
        // Each coordinate read back must equal its value rounded to 7 decimals. Point 0, for
        // instance, sits at latitude -22.9500000 and longitude -43.1500000.
        EXPECT_EQ(read[2 * k].toDouble(), QByteArray::number(p.lat, 'f', 7).toDouble()) << k;
        EXPECT_EQ(read[2 * k + 1].toDouble(), QByteArray::number(p.lon, 'f', 7).toDouble()) << k;
    }

    // Fitted to the view at the zoom that holds the loop, and drawn there: red pixels on the
    // loop's points all round it, none at its centre.
    const QVariantList size =
        script(QStringLiteral("[map.map_.getSize().x, map.map_.getSize().y]")).toList();
    ASSERT_EQ(size.size(), 2);
    // The box passed is the loop's extent, its centre ± 0.05 in each coordinate, fitted into the
    // map's own size as the page reports it.
    EXPECT_EQ(
        script(QStringLiteral("map.getZoom()")).toInt(),
        fittingZoom(-23.0, -43.25, -22.9, -43.15, QSizeF(size[0].toDouble(), size[1].toDouble())));
    // Every 6250th point, 16 in all around the loop, is placed through the map's own projection. A
    // red pixel must appear at it or among its eight neighbours.
    for (int i = 0; i < count; i += count / 16) {
        const QVariantList at =
            script(QStringLiteral("(function(){var p=map.map_.latLngToContainerPoint([%1,%2]);"
                                  "return [Math.round(p.x),Math.round(p.y)];})()")
                       .arg(points[size_t(i)].lat, 0, 'f', 7)
                       .arg(points[size_t(i)].lon, 0, 'f', 7))
                .toList();
        ASSERT_EQ(at.size(), 2);
        const QPoint p(at[0].toInt(), at[1].toInt());
        ASSERT_TRUE(picture.rect().contains(p)) << i;
        bool red = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                red = red || isRed(picture.pixel(p + QPoint(dx, dy)));
        EXPECT_TRUE(red) << "point " << i << " at " << p.x() << "," << p.y();
    }
    // The loop is hollow, so the centre of its red box stays unpainted. Its shorter side spanning
    // over a third of the view's height shows the loop is drawn at a large scale.
    const QRect box = redBox(picture);
    EXPECT_FALSE(isRed(picture.pixel(box.center())));
    EXPECT_GT(std::min(box.width(), box.height()), picture.height() / 3);
}

TEST_F(MapWebTest, TracksAcrossTheAntimeridianAreFittedAsTheShortTracksTheyAre) {
    struct Case {
        const char *name;
        std::vector<std::pair<double, double>> points; // latitude, longitude as read
        double south, west, north, east;               // the box, longitudes unwrapped
    } cases[] = {
        {"short diagonal",
         {{-16.000, 179.990}, {-16.005, 179.999}, {-16.010, -179.990}},
         -16.010,
         179.990,
         -16.000,
         180.010},
        {"L shape",
         {{-16.000, 179.985}, {-16.000, -179.995}, {-16.000, -179.985}, {-16.010, -179.985}},
         -16.010,
         179.985,
         -16.000,
         180.015},
        {"crossing twice",
         {{52.000, 179.990}, {52.005, -179.990}, {52.010, 179.992}},
         52.000,
         179.990,
         52.010,
         180.010},
    };
    for (const Case &c : cases) {
        std::vector<GpxPoint> points;
        for (const auto &p : c.points)
            points.push_back({p.first, p.second, "10.0", 60 * int(points.size())});
        showMapOf(writeTrack("meridian.gpx", gpxText(points)));
        const QImage picture = drawnMap();
        ASSERT_FALSE(picture.isNull()) << c.name;
        const QVariantList size =
            script(QStringLiteral("[map.map_.getSize().x, map.map_.getSize().y]")).toList();
        ASSERT_EQ(size.size(), 2);
        // The expected zoom uses unwrapped longitudes. The short diagonal spans 0.02° (179.990 to
        // 180.010), a zoom-0 width of 256·0.02/360 ≈ 0.0142 pixels, which gives a high zoom. Taken
        // as read, 179.990 to -179.990 would span 359.98°.
        EXPECT_EQ(script(QStringLiteral("map.getZoom()")).toInt(),
                  fittingZoom(c.south, c.west, c.north, c.east,
                              QSizeF(size[0].toDouble(), size[1].toDouble())))
            << c.name;
        const QRect box = redBox(picture);
        // A track fitted as the short track it is fills at least 30% of the view one way or the
        // other.
        EXPECT_GT(std::max(double(box.width()) / picture.width(),
                           double(box.height()) / picture.height()),
                  0.3)
            << c.name << ": " << box.width() << "x" << box.height();
        EXPECT_TRUE(picture.rect().contains(box)) << c.name;
    }
}
