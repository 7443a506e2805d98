// The map page and the web view output in the real browser engine, offline (under Xvfb).
#include "ui/MainWindowFixture.h"

#include "PdfPrintDialogs.h"
#include "ScopedEnv.h"

#include "platform/Ribbon.h"
#include "platform/RibbonPage.h"
#include "platform/WebView.h"
#include "track/Procedures.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QImage>
#include <QPrinter>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

namespace {

using testsupport::ScopedEnv;

// Upper bound for every wait on the browser engine: page load, drawing, scripts and printing.
constexpr int kWaitMs = 60000;

/// Copies a folder tree.
void copyTree(const QString &from, const QString &to) {
    // Walks only files, in every subfolder, so empty folders are not recreated.
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The target keeps the path relative to 'from': a file '/b/mapapi/js/a.js' copied from
        // '/b/mapapi' to '/f/mapapi' lands at '/f/mapapi/js/a.js'.
        const QString target = to + file.mid(from.size());
        // QFile::copy does not create folders, so the parent folder is made first.
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

bool isRed(QRgb pixel) {
    // Counts only strong red with weak green and blue: (200, 100, 100) is red, while (180, 0, 0)
    // and (200, 130, 0) are not.
    return qRed(pixel) > 190 && qGreen(pixel) < 120 && qBlue(pixel) < 120;
}

/// The box around the picture's red pixels; empty when there are none.
QRect redBox(const QImage &picture) {
    // A default QRect is null, and uniting it with a pixel gives that pixel. For example, red at
    // (3, 5) and (10, 2) grows the box to x 3..10, y 2..5.
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (isRed(picture.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

class MapWebTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Ends SetUp if the helper hit a fatal failure, before the window starts.
        ASSERT_NO_FATAL_FAILURE(copyTransformation());
        // The program's own map script, as the build puts it beside the program.
        copyTree(QStringLiteral(VORTELAN_BIN_DIR "/mapapi"), folder() + QStringLiteral("mapapi"));
        // The script is copied before start(), so the program folder already holds it when the
        // window starts.
        w = &start();
        // A fixed view size, so drawn pictures and saved images can be compared with the view's
        // size.
        w->resize(1000, 800);
        // Messages from start-up are dropped, so the tests check only those raised afterwards.
        m_dialogs->messages.clear();
    }

    /// Loads the track south of the equator and west of Greenwich and shows its map.
    void showMapOfRio() {
        const QString file = folder() + QStringLiteral("rio.gpx");
        QFile::copy(QStringLiteral(TEST_DATA_DIR "/rio.gpx"), file);
        w->CargarTrack(file);
        // The spy exists before the map action runs, so a documentComplete sent during the action
        // is still caught.
        QSignalSpy complete(w->wbMapaGoogle, &platform::WebView::documentComplete);
        w->ActionVerGraficoMapsExecute();
        ASSERT_TRUE(complete.wait(kWaitMs));
        // The second argument of documentComplete must be true; the signal arriving is not enough.
        ASSERT_TRUE(complete.last().at(1).toBool());
    }

    /// Waits until the map view shows the red track, and gives the view's picture.
    QImage drawnMap() {
        QImage picture;
        // Polls because the page may finish loading before the track is drawn. On timeout the last
        // picture is returned, null or without red, and the callers' checks then fail.
        QTest::qWaitFor(
            [&] {
                picture = w->wbMapaGoogle->drawToPicture();
                return !picture.isNull() && !redBox(picture).isEmpty();
            },
            kWaitMs);
        return picture;
    }

    QVariant script(const QString &text) {
        QVariant result;
        bool done = false;
        // runScript answers through a callback. The wait below spins the event loop until the
        // callback sets done.
        w->wbMapaGoogle->runScript(text, [&](const QVariant &value) {
            result = value;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitMs));
        // If no answer arrives in time, the result is an invalid QVariant.
        return result;
    }

    QString cacheFile(const char *name) const { return DirCache() + QString::fromLatin1(name); }

    // Tiles are asked of a port where nothing listens: the map has no background.
    ScopedEnv m_normalTiles{"VORTELAN_MAP_TILES_NORMAL", "http://127.0.0.1:9/{z}/{x}/{y}.png T"};
    // Members are built before SetUp runs, so both tile settings are in place when start() opens
    // the window.
    ScopedEnv m_physicalTiles{"VORTELAN_MAP_TILES_PHYSICAL",
                              "http://127.0.0.1:9/{z}/{x}/{y}.png T"};
    // Set in SetUp to the window that start() returns.
    TFMain *w = nullptr;
};

TEST_F(MapWebTest, OfflineMapShowsTheTrackFittedToTheView) {
    showMapOfRio();
    EXPECT_EQ(w->rpGoogleMaps->caption(), QStringLiteral("&Google Maps"));
    EXPECT_EQ(script(QStringLiteral("document.body.style.overflow")).toString(),
              QStringLiteral("hidden"));
    EXPECT_EQ(script(QStringLiteral("map.getCurrentMapType().getName()")).toString(),
              QStringLiteral("Relieve"));
    // Loading the track and showing the map raised no message.
    EXPECT_TRUE(m_dialogs->messages.empty());

    const QImage picture = drawnMap();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), w->wbMapaGoogle->size());
    // Fitted means the red box spans more than 45% of the view on at least one side. A box 500
    // pixels wide in a 1000-pixel-wide view gives 0.5 and passes.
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
    // Same check at the bottom-left corner, two or four pixels inward, so a line that misses the
    // box's very corner still counts.
    EXPECT_TRUE(isRed(picture.pixel(red.left() + 2, red.bottom() - 2)) ||
                isRed(picture.pixel(red.left() + 4, red.bottom() - 4)));
}

TEST_F(MapWebTest, SavedPicturesHoldTheViewAtItsSize) {
    showMapOfRio();
    ASSERT_FALSE(drawnMap().isNull());
    // Six names for six saves, handed out in this order.
    const QString names[] = {cacheFile("map.png"),  cacheFile("map.Jpg"),  cacheFile("map.bmp"),
                             cacheFile("map.PNG2"), cacheFile("map.jpeg"), cacheFile("map.gif")};
    for (const QString &name : names)
        m_dialogs->files.push_back(name);
    for (int i = 0; i < 6; ++i)
        w->action(QStringLiteral("ActionGrabarImagen"))->trigger();
    // After six saves the counter stands at 7.
    EXPECT_EQ(w->ImageIndex, 7);

    const struct {
        const char *file;
        const char *format;
    } written[] = {{"map.png", "png"}, {"map.Jpg", "jpeg"}, {"map.bmp", "bmp"}};
    for (const auto &c : written) {
        const QString file = cacheFile(c.file);
        QImage image;
        ASSERT_TRUE(image.load(file, c.format)) << c.file;
        EXPECT_EQ(image.size(), w->wbMapaGoogle->size()) << c.file;
        // A red box wider than a quarter of the image shows the saved file holds the track, not a
        // blank view.
        EXPECT_GT(redBox(image).width(), image.width() / 4) << c.file;
    }
    // Baseline JPEG: a start-of-frame 0 marker, no progressive one.
    QFile jpeg(cacheFile("map.Jpg"));
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
    const QByteArray bytes = jpeg.readAll();
    EXPECT_TRUE(bytes.contains("\xFF\xC0"));
    EXPECT_FALSE(bytes.contains("\xFF\xC2"));
    // 'PNG2', 'jpeg' and 'gif' write nothing, so 'jpeg' is refused even though 'Jpg' is taken.
    for (const char *nothing : {"map.PNG2", "map.jpeg", "map.gif"})
        EXPECT_FALSE(QFile::exists(cacheFile(nothing))) << nothing;
}

TEST_F(MapWebTest, PrintCommandsPrintTheirOwnPageToPdf) {
    showMapOfRio();
    // A small page of its own in the cache, so the IBP view has something to print.
    QFile ibp(cacheFile("ibp-test.html"));
    ASSERT_TRUE(ibp.open(QIODevice::WriteOnly));
    ibp.write("<html><body><h1>IBP 42</h1></body></html>");
    ibp.close();
    w->wbIBPIndex->Navigate(ibp.fileName());

    // Two of the three commands print the IBP view; the map view must stay untouched for them.
    const struct {
        const char *action;
        platform::WebView *printed;
        platform::WebView *untouched;
    } cases[] = {{"ActionImprimirGoogleMaps", w->wbMapaGoogle, w->wbIBPIndex},
                 {"ActionImprimirIBPIndex", w->wbIBPIndex, w->wbMapaGoogle},
                 {"ActionImprimirIBP", w->wbIBPIndex, w->wbMapaGoogle}};
    for (const auto &c : cases) {
        const QString pdf = cacheFile(c.action) + QStringLiteral(".pdf");
        // Swaps in dialogs that print to this PDF and keeps the previous ones to put back.
        auto previous = platform::setDialogs(std::make_unique<PdfPrintDialogs>(pdf));
        QSignalSpy printed(c.printed, &platform::WebView::printFinished);
        QSignalSpy untouched(c.untouched, &platform::WebView::printFinished);
        w->action(QString::fromLatin1(c.action))->trigger();
        const bool done = printed.wait(kWaitMs);
        // The previous dialogs are restored before any assertion, so a failing case cannot leave
        // the PDF dialogs in place for later cases or tests.
        platform::setDialogs(std::move(previous));
        ASSERT_TRUE(done) << c.action;
        // The first argument of printFinished reports whether printing succeeded.
        EXPECT_TRUE(printed.last().at(0).toBool()) << c.action;
        // The other view must not print: each command prints only its own page.
        EXPECT_TRUE(untouched.isEmpty()) << c.action;
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.action;
        // Only the first five bytes are checked, for the PDF header.
        EXPECT_TRUE(file.read(5).startsWith("%PDF-")) << c.action;
    }
}

} // namespace
