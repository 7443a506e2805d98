// The IBPindex page of the main window against a stand-in service on 127.0.0.1.
#include "MainWindowFixture.h"

#include "Golden.h"
#include "IbpServer.h"
#include "LocalHttpServer.h"
#include "QtPrinters.h"
#include "ScopedEnv.h"
#include "widgets/AnimatedPicture.h"
#include "ui/FormLanguage.h"
#include "widgets/FileDialogSpec.h"
#include "widgets/LabeledEdit.h"
#include "widgets/PropertyAdapter.h"
#include "ribbon/RibbonPage.h"
#include "widgets/ShellOpen.h"
#include "platform/TextFile.h"
#include "widgets/WebView.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QThread>
#include <QWebEngineView>

using testsupport::IbpServer;
using testsupport::readBytes;
using namespace std::chrono_literals;

namespace {

using testsupport::ScopedEnv;

// Runs the event loop in slices of at most 10 ms until the predicate holds, and returns false once
// more than `ms` have passed. Results that workers post to the GUI thread are delivered only
// inside processEvents, so the predicate sees those changes only while this loop runs.
template <class Predicate> bool waitUntil(Predicate done, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms)
            return false;
        // Without this call, queued ends of requests and animation timers would never run, and a
        // predicate that watches window state would stay false until the time-out.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// Builds a reply with two relative links carrying the same id. For example, reply(3) links
// ../analizado_ifr.asp?id=3 and ../analizado_pdf.asp?id=3, and the window resolves them against
// the base address.
QByteArray reply(int id) {
    return QStringLiteral("<a href=\"../analizado_ifr.asp?id=%1\">r</a>"
                          "<a href=\"../analizado_pdf.asp?id=%1\">p</a>")
        .arg(id)
        .toUtf8();
}

class IbpIndexPageTest : public MainWindowTest {
protected:
    // The transformation is copied, the reply is set and the base address is put in the
    // environment before start(), so the first request already goes to the local server.
    // ASSERT_NO_FATAL_FAILURE stops SetUp if the copy failed.
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(copyTransformation());
        m_server.setReply(readBytes(QStringLiteral(SERVICES_DATA_DIR "/ibp_reply.html")));
        pointAt(m_server.base());
        w = &start();
        w->resize(1000, 700);
        // Start-up may show messages, so clearing them lets each test see only the dialogs it
        // caused.
        m_dialogs->messages.clear();
    }
    // The server releases any held or delayed answer before the window is torn down, so requests
    // still waiting on it can end.
    void TearDown() override {
        m_server.release();
        MainWindowTest::TearDown();
    }

    QString base() const { return m_server.base(); }
    // Resetting first destroys the previous guard before the new one reads the environment, so two
    // guards for the same variable never overlap. Tests call this again between requests to switch
    // addresses.
    void pointAt(const QString &address) {
        m_base.reset();
        m_base = std::make_unique<ScopedEnv>("VORTELAN_IBPINDEX_BASE", address.toUtf8());
    }
    // The track is copied into the working folder only once. Later calls return the existing path,
    // so each test uploads the same bytes.
    QString trackFile(const QString &name = QStringLiteral("ruta.gpx")) {
        const QString path = folder() + name;
        if (!QFileInfo::exists(path)) {
            EXPECT_TRUE(QFile::copy(QStringLiteral(SERVICES_DATA_DIR "/ruta.gpx"), path));
        }
        return path;
    }
    // Loading a track is what starts a request to the service (the tests then count its posts).
    void loadTrack() { w->CargarTrack(trackFile()); }
    // Waits up to the default 10 s for the window to report no web worker threads still pending.
    bool workersEnd() {
        return waitUntil([this] { return w->pendingWebThreads() == 0; });
    }
    QString sheetCaption() const {
        return widgets::textProperty(w->tsIBPIndex, QStringLiteral("Caption"));
    }
    // The last element after splitting on newlines. When the log ends with a newline, this is an
    // empty string.
    QString lastLogLine() const { return log().split(QLatin1Char('\n')).last(); }
    // Grid step in pixels for sampling the window. The box found can fall short of the real square
    // by up to kStep - 1 pixels on an edge, so the tests allow that much.
    static constexpr int kStep = 3;
    /// Where the waiting square shows in the window: the bounding box of the points where it
    /// is the widget on top (empty when it shows nowhere).
    QRect squareOnScreen() const {
        // A null QRect united with a 1x1 rectangle becomes that rectangle, so the box grows from
        // the first point that hits the square.
        QRect found;
        for (int y = 0; y < w->height(); y += kStep)
            for (int x = 0; x < w->width(); x += kStep) {
                const QWidget *top = w->childAt(x, y);
                // A point counts when the topmost child is either the panel or the animated
                // picture inside it.
                if (top && (top == w->pnlanim || top == static_cast<QWidget *>(w->imgAnim)))
                    found |= QRect(x, y, 1, 1);
            }
        return found;
    }
    // Names of the rewritten result copies in the cache folder, matched by ~res*.html.
    QStringList resultCopies() const {
        return QDir(folder() + QStringLiteral("cache"))
            .entryList({QStringLiteral("~res*.html")}, QDir::Files);
    }

    /// The state every end of a request leaves, whatever came back.
    void expectResultState(const QString &page) {
        // The ribbon page's caption is restored from the waiting text, whatever the reply was.
        EXPECT_EQ(w->rpIBPIndex->caption(), QStringLiteral("&IBPIndex"));
        EXPECT_EQ(sheetCaption(), QStringLiteral("IBP Index"));
        EXPECT_TRUE(w->pnlanim->isHidden());
        EXPECT_EQ(lastLogLine(), QStringLiteral("NAVIGATE: ") + page);
        EXPECT_EQ(w->IBPIndexPage, page);
        // An empty page leaves the browser on about:blank. Otherwise the browser shows exactly the
        // stored address.
        EXPECT_EQ(w->wbIBPIndex->url().toString(), page.isEmpty() ? "about:blank" : page);
    }

    // The local IBPindex server. Tests set its reply, delay and mode, and read back the posts and
    // gets it received.
    IbpServer m_server;
    // Holds the guard for VORTELAN_IBPINDEX_BASE. pointAt replaces it.
    std::unique_ptr<ScopedEnv> m_base;
    // Points to the window made by start(). The fixture owns it.
    TFMain *w = nullptr;
};

TEST_F(IbpIndexPageTest, ALoadWaitsOnAnAnimatedSquareThenShowsTheResultPage) {
    // The delay keeps the request open, so the waiting state can be checked right after the load
    // returns.
    m_server.setDelay(400ms);
    loadTrack();

    // Waiting: the page's caption, a blank browser and the animated square on the page.
    EXPECT_EQ(sheetCaption(), QStringLiteral("Calculando..."));
    EXPECT_EQ(w->rpIBPIndex->caption(), QStringLiteral("Calculando..."));
    EXPECT_EQ(w->wbIBPIndex->url().toString(), QStringLiteral("about:blank"));
    EXPECT_FALSE(w->pnlanim->isHidden());
    EXPECT_TRUE(w->imgAnim->isAnimating());

    // Once the worker has ended, the animation must have stopped.
    ASSERT_TRUE(workersEnd());
    EXPECT_FALSE(w->imgAnim->isAnimating());
    // The ../ prefix is resolved against the base, and the reply's &amp; is kept as written,
    // giving base + analizado_ifr.asp?id=7&amp;lang=es.
    const QString page = base() + QStringLiteral("analizado_ifr.asp?id=7&amp;lang=es");
    expectResultState(page);
    EXPECT_EQ(w->IBPIndexPDFFilename, base() + QStringLiteral("analizado_pdf.asp?id=7"));
    EXPECT_TRUE(m_dialogs->messages.empty());

    // Exactly one multipart post, with a single part whose file name and bytes are those of the
    // track.
    const auto posts = m_server.posts();
    ASSERT_EQ(posts.size(), 1u);
    ASSERT_EQ(posts[0].parts.size(), 1u);
    EXPECT_EQ(posts[0].parts[0].filename, "ruta.gpx");
    EXPECT_EQ(QByteArray::fromStdString(posts[0].parts[0].content), readBytes(trackFile()));

    // The cache holds the reply as received and one copy of the rewritten page.
    const QString cache = folder() + QStringLiteral("cache/");
    const QByteArray received = readBytes(QStringLiteral(SERVICES_DATA_DIR "/ibp_reply.html"));
    // The cached reply is the received bytes followed by CRLF.
    EXPECT_EQ(readBytes(cache + QStringLiteral("ibp.html")), received + "\r\n");
    const QStringList copies = resultCopies();
    ASSERT_EQ(copies.size(), 1);
    // The name allows ~res and a number from 0 to 999 with no leading zero. For example,
    // ~res0.html and ~res42.html match, but ~res042.html does not.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^~res([0-9]|[1-9][0-9]{1,2})\\.html$"))
                    .match(copies[0])
                    .hasMatch())
        << copies[0].toStdString();
    const QByteArray copy = readBytes(cache + copies[0]);
    // The rewritten copy ends in </html> and CRLF, and its stylesheet link is made absolute on the
    // base address.
    EXPECT_TRUE(copy.endsWith("</html>\r\n"));
    EXPECT_TRUE(copy.contains("href=\"" + base().toUtf8() + "iestilos.css\""));

    // On its page the browser asks the service for the result page.
    w->ActionVerIBPIndexExecute();
    // The browser parses &amp; as a parameter separator, so the server records a parameter named
    // amp;lang. The string must equal the server's record of path and query exactly.
    const std::string asked = "/analizado_ifr.asp?amp;lang=es&id=7"; // the query as written
    EXPECT_TRUE(waitUntil(
        [&] {
            const auto gets = m_server.gets();
            return std::find(gets.begin(), gets.end(), asked) != gets.end();
        },
        30000));
}

TEST_F(IbpIndexPageTest, TheWaitingSquareShowsOnlyOnTheIbpIndexPage) {
    // A held answer keeps the request open for this whole test.
    m_server.setDelay(300s); // until released below, however slow the machine
    loadTrack();
    // A load leaves the central control on the route data sheet, with the table header shown.
    ASSERT_EQ(w->pcCentral->currentWidget(), w->tsDatosRuta);
    ASSERT_TRUE(w->DBGrid1->horizontalHeader()->isVisible());

    // The data page a load ends on: its fields and its table's header are not covered.
    const QRect square = squareOnScreen();
    EXPECT_TRUE(square.isEmpty()) << "square at " << square.x() << "," << square.y();
    // Each labelled edit on the data sheet, plus the table header, is checked at its centre. The
    // topmost widget there must be the widget itself or one of its children.
    QList<QWidget *> dataPage{w->DBGrid1->horizontalHeader()};
    for (QWidget *edit : w->tsDatosRuta->findChildren<widgets::LabeledEdit *>())
        dataPage << edit;
    for (QWidget *shown : dataPage) {
        const QPoint centre = shown->mapTo(w, shown->rect().center());
        QWidget *top = w->childAt(centre);
        EXPECT_TRUE(top == shown || shown->isAncestorOf(top))
            << shown->metaObject()->className() << " " << shown->objectName().toStdString()
            << " is covered";
    }

    // On its own page the white square waits over the browser, placed by the window's size.
    w->ActionVerIBPIndexExecute();
    // The change of page is applied through the event loop before the square is sampled.
    settle();
    ASSERT_EQ(w->pcCentral->currentWidget(), w->tsIBPIndex);
    const QRect shown = squareOnScreen();
    // The panel's full rectangle in window coordinates, which the sampled box must lie within.
    const QRect whole(w->pnlanim->mapTo(w, QPoint(0, 0)), w->pnlanim->size());
    EXPECT_TRUE(whole.contains(shown));
    EXPECT_GE(shown.width(), whole.width() - kStep);
    EXPECT_GE(shown.height(), whole.height() - kStep);
    EXPECT_EQ(whole.width(), whole.height());
    // The square is centred across and has its centre at one third of the height. For the 1000x700
    // window and a 100 px square, the position would be (500 - 50, 233 - 50) = (450, 183).
    EXPECT_EQ(w->pnlanim->pos(),
              QPoint(w->width() / 2 - whole.width() / 2, w->height() / 3 - whole.height() / 2));
    // A white square with a ring of dots going round in it.
    const auto squarePixels = [&] { return w->grab(whole).toImage(); };
    const QImage shot = squarePixels();
    EXPECT_EQ(QColor(shot.pixel(shot.rect().center())), QColor(Qt::white));
    EXPECT_EQ(QColor(shot.pixel(3, 3)), QColor(Qt::white));
    // Counts every pixel that is not pure white, that is, the dots.
    int coloured = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            coloured += QColor(shot.pixel(x, y)) != QColor(Qt::white);
    const int area = shot.width() * shot.height();
    // Between 2% and 25% of the area is coloured. For a 100x100 square that means more than 200
    // and fewer than 2500 pixels.
    EXPECT_GT(coloured, area / 50) << "of " << area << " pixels";
    EXPECT_LT(coloured, area / 4);
    // The picture must change within 2 s, which shows that the animation is running and not just
    // drawn once.
    EXPECT_TRUE(waitUntil([&] { return squarePixels() != shot; }, 2000)) << "the dots go round";

    // "Limpiar ruta" while it waits leaves no square over the empty window.
    w->ActionCerrarRutaExecute();
    settle();
    EXPECT_TRUE(squareOnScreen().isEmpty());
    EXPECT_FALSE(w->imgAnim->isAnimating());
    // The answer is released only after the checks, so the worker was still running while they
    // ran.
    m_server.release();
    ASSERT_TRUE(workersEnd());
    EXPECT_TRUE(w->pnlanim->isHidden());
}

TEST_F(IbpIndexPageTest, AddressesOfALatin1ReplyReachTheBrowserAndThePdfDownloadByteForByte) {
    // The reply carries the byte 0xF1 raw, not encoded, inside both link queries.
    m_server.setReply("<html><a href=\"../analizado_ifr.asp?ruta=Monta\xf1"
                      "a\">r</a>"
                      "<a href=\"../analizado_pdf.asp?ruta=Monta\xf1"
                      "a\">p</a></html>");
    loadTrack();
    ASSERT_TRUE(workersEnd());
    // The stored address percent-encodes that single byte as %F1, one escape per byte.
    EXPECT_EQ(w->IBPIndexPage, base() + QStringLiteral("analizado_ifr.asp?ruta=Monta%F1a"));
    EXPECT_EQ(w->wbIBPIndex->url().toEncoded(),
              base().toUtf8() + "analizado_ifr.asp?ruta=Monta%F1a");

    // The queued answer for the save dialog, so the PDF command goes ahead and downloads.
    m_dialogs->files.push_back(folder() + QStringLiteral("informe.pdf"));
    w->action(QStringLiteral("ActionGrabarIBPIndex"))->trigger();
    const auto gets = m_server.gets();
    // The server must receive the raw byte 0xF1 back in the PDF path, unchanged from the reply.
    EXPECT_NE(std::find(gets.begin(), gets.end(),
                        "/analizado_pdf.asp?ruta=Monta\xf1"
                        "a"),
              gets.end());
}

TEST_F(IbpIndexPageTest, FailuresEndQuietlyWithEmptyAddresses) {
    // A host that refuses connections, used for the refused case.
    const QString closed = QStringLiteral("http://") + testsupport::closedHost() + "/";
    // The time-out is set to 1 so that the silent-server case ends within the wait.
    ScopedEnv timeout("VORTELAN_IBPINDEX_TIMEOUT", "1");
    loadTrack();
    // The first request, made by the load, ends before the cases start. Each case then starts its
    // own request with RefreshClick.
    ASSERT_TRUE(workersEnd());
    enum Kind { Refused, Error500, Silent, NoLinks, Deleted };
    const struct {
        const char *what;
        Kind kind;
    } cases[] = {{"connection refused", Refused},
                 {"HTTP 500", Error500},
                 {"a server that never answers", Silent},
                 {"a reply without links", NoLinks},
                 {"the track deleted before the post", Deleted}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        pointAt(c.kind == Refused ? closed : base());
        m_server.setMode(c.kind == Error500 ? IbpServer::Mode::Error500
                         : c.kind == Silent ? IbpServer::Mode::Silent
                                            : IbpServer::Mode::Reply);
        m_server.setReply(c.kind == NoLinks ? QByteArray("<html>Ocupado</html>") : reply(3));
        // Stale values prove that every failing end clears both addresses and does not keep the
        // old ones.
        w->IBPIndexPage = QStringLiteral("left from before");
        w->IBPIndexPDFFilename = QStringLiteral("left from before");
        if (c.kind == Deleted) {
            // This file is never created, so the track is gone before the post.
            const QString gone = folder() + QStringLiteral("borrada.gpx");
            w->setTrackPath(gone);
        } else {
            w->setTrackPath(trackFile());
        }
        w->RefreshClick(nullptr);
        // The waiting square shows even for requests that will fail.
        EXPECT_FALSE(w->pnlanim->isHidden());
        ASSERT_TRUE(workersEnd());
        expectResultState(QString());
        EXPECT_TRUE(w->IBPIndexPDFFilename.isEmpty());
        EXPECT_TRUE(m_dialogs->messages.empty());
        // The PDF command then asks nothing.
        w->action(QStringLiteral("ActionGrabarIBPIndex"))->trigger();
        EXPECT_TRUE(m_dialogs->fileRequests.empty());
        // Reloading passes the empty address on: the page stays blank.
        w->ActionRecalcularIBPExecute();
        EXPECT_EQ(lastLogLine(), QStringLiteral("cargando: "));
        EXPECT_EQ(w->wbIBPIndex->url().toString(), QStringLiteral("about:blank"));
    }
    // None of the failures closes the window.
    EXPECT_TRUE(w->isVisible());
}

TEST_F(IbpIndexPageTest, OfTwoLoadsOnlyTheLoadedTracksRequestShowsItsResult) {
    const struct {
        const char *name;
        std::chrono::milliseconds firstDelay, secondDelay;
        // Drives whether the route is closed between the two loads.
        bool closeRouteBetween; // the open command; a dropped file is loaded straight away
    } cases[] = {
        {"opened, the first reply last", 1200ms, 0ms, true},
        {"dropped, the first reply last", 1200ms, 0ms, false},
        {"opened, the second reply last", 300ms, 1200ms, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        w->ActionCerrarRutaExecute();
        const int before = int(m_server.posts().size());
        // The delays count from the second post, so a slow load cannot reorder the ends.
        m_server.holdAnswersUntilPosts(before + 2);
        // Answers are handed out in post order: the first post gets reply(1) after firstDelay, and
        // the second gets reply(2) after secondDelay.
        m_server.queueAnswer(c.firstDelay, reply(1));
        m_server.queueAnswer(c.secondDelay, reply(2));
        w->CargarTrack(trackFile(QStringLiteral("primera.gpx")));
        // Waiting for the first post before the second load fixes the order in which the server
        // sees the posts.
        ASSERT_TRUE(waitUntil([&] { return int(m_server.posts().size()) == before + 1; }));
        if (c.closeRouteBetween)
            w->ActionCerrarRutaExecute();
        const QString second = trackFile(QStringLiteral("segunda.gpx"));
        w->CargarTrack(second);
        // The first worker is not cancelled. Both are still pending, and only the result of the
        // current track's request may show.
        EXPECT_EQ(w->pendingWebThreads(), 2);
        ASSERT_TRUE(workersEnd());
        settle();
        ASSERT_EQ(int(m_server.posts().size()), before + 2);
        // The last post is the second track, and it is still the loaded one.
        EXPECT_EQ(m_server.posts().back().parts.at(0).filename, "segunda.gpx");
        EXPECT_EQ(w->TrackPath(), second);
        const QString page = base() + QStringLiteral("analizado_ifr.asp?id=2");
        EXPECT_EQ(w->rpIBPIndex->caption(), QStringLiteral("&IBPIndex"));
        EXPECT_EQ(sheetCaption(), QStringLiteral("IBP Index"));
        EXPECT_TRUE(w->pnlanim->isHidden());
        EXPECT_EQ(lastLogLine(), QStringLiteral("NAVIGATE: ") + page);
        EXPECT_EQ(w->IBPIndexPage, page);
        // The engine goes to the result page. (The view's own address follows the load that
        // ended last, and a blank page asked for on the way may end after it was asked.)
        const auto *engine = w->wbIBPIndex->findChild<QWebEngineView *>();
        ASSERT_TRUE(engine);
        EXPECT_TRUE(waitUntil([&] { return engine->url().toString() == page; }))
            << engine->url().toString().toStdString(); // it commits once the server answers
        EXPECT_EQ(w->IBPIndexPDFFilename, base() + QStringLiteral("analizado_pdf.asp?id=2"));
        // Exactly one navigation. The other reply's end changed nothing.
        EXPECT_EQ(log().count(QStringLiteral("NAVIGATE: ")), 1);
        // Clearing the log lets the next case count its own NAVIGATE line.
        w->mmLog->clear();
    }
}

TEST_F(IbpIndexPageTest, AReplyThatComesAfterLimpiarRutaChangesNothing) {
    m_server.setDelay(600ms);
    loadTrack();
    // Waiting for the post makes the route close while the request is in flight.
    ASSERT_TRUE(waitUntil([this] { return !m_server.posts().empty(); }));
    w->ActionCerrarRutaExecute();
    ASSERT_TRUE(workersEnd());
    settle();
    EXPECT_TRUE(w->IBPIndexPage.isEmpty());
    EXPECT_TRUE(w->IBPIndexPDFFilename.isEmpty());
    EXPECT_EQ(w->wbIBPIndex->url().toString(), QStringLiteral("about:blank"));
    // The late reply does not even restore the caption; it keeps the waiting text.
    EXPECT_EQ(w->rpIBPIndex->caption(), QStringLiteral("Calculando..."));
    EXPECT_TRUE(w->pnlanim->isHidden());
    EXPECT_FALSE(log().contains(QStringLiteral("NAVIGATE: ")));
    // No rewritten result copy is written for a dropped reply.
    EXPECT_TRUE(resultCopies().isEmpty());
    // The PDF command has nothing to save.
    w->action(QStringLiteral("ActionGrabarIBPIndex"))->trigger();
    EXPECT_TRUE(m_dialogs->fileRequests.empty());
}

TEST_F(IbpIndexPageTest, FileDialogTitlesFollowTheProgramsLanguage) {
    const struct {
        const char *file;
        // Titles in the order the four commands below open their dialogs.
        QStringList titles; // open a track, conversion input and output, IBPindex report
    } languages[] = {
        {"en.lng",
         {"Select the route file", "Select the route file", "Name for the destination file",
          "Save IBPIndex file"}},
        {"ca.lng",
         {"Seleccioneu el fitxer de ruta", "Seleccioneu el fitxer de ruta",
          "Nom per al fitxer de destinació", "Desa el fitxer d'IBPIndex"}},
        {"es.lng",
         {"Seleccione el fichero de ruta", "Seleccione el fichero de ruta",
          "Nombre para el fichero destino", "Grabar fichero de IBPIndex"}},
    };
    loadTrack(); // the report's command is a track command
    ASSERT_TRUE(workersEnd());
    for (const auto &language : languages) {
        SCOPED_TRACE(language.file);
        const QString name = QString::fromLatin1(language.file);
        // Puts the shipped language file where CargarIdioma looks for it. The copy's result is not
        // checked.
        QFile::copy(QStringLiteral(VORTELAN_BIN_DIR "/") + name, folder() + name);
        ::CargarIdioma(*w, name);
        m_dialogs->fileRequests.clear();
        // Four empty answers cancel each of the four dialogs.
        m_dialogs->files = {QString(), QString(), QString(), QString()}; // each one cancelled
        // The PDF address must be non-empty, or the report command would open no dialog.
        w->IBPIndexPDFFilename = base() + QStringLiteral("analizado_pdf.asp?id=1");
        w->ActionAbrirTrackExecute();
        w->_edtFileNameRightButtonClick();
        w->_edtFicheroSalidaRightButtonClick();
        w->action(QStringLiteral("ActionGrabarIBPIndex"))->trigger();
        QStringList titles;
        for (const widgets::FileDialogRequest &request : m_dialogs->fileRequests)
            titles << request.title;
        EXPECT_EQ(titles, language.titles);
    }
}

TEST_F(IbpIndexPageTest, ClosingWhileARequestRunsNeitherHangsNorCrashes) {
    // With a silent server, each request would otherwise wait out its time-out.
    m_server.setMode(IbpServer::Mode::Silent); // with the built-in two-minute time-out
    loadTrack();
    // A second load gives two requests running at the same time.
    loadTrack();
    ASSERT_TRUE(waitUntil([this] { return m_server.posts().size() == 2; }));
    QElapsedTimer clock;
    clock.start();
    // Answering Yes closes the window. Then the form data and the window are destroyed and the
    // globals that point to them are cleared.
    closeAnswering(widgets::Yes);
    m_formData.reset();
    FormData = nullptr;
    m_window.reset();
    FMain = nullptr;
    // Closing must not wait out the requests' time-out; 6 s is far below it.
    EXPECT_LT(clock.elapsed(), 6000);
    settle();
}

TEST_F(IbpIndexPageTest, AnEndStillQueuedWhenTheWindowClosesIsDropped) {
    loadTrack();
    // The worker ends and its end waits in the queue while the close step runs.
    ASSERT_TRUE(waitUntil([this] { return !m_server.posts().empty(); }));
    // Sleeping without processing events lets the worker end and queue its result, which is not
    // yet delivered.
    QThread::msleep(300);
    // The close step runs while that end is still queued.
    w->FormClose();
    // Closing leaves no pending workers right away.
    EXPECT_EQ(w->pendingWebThreads(), 0);
    // Delivering the queued end now must change nothing.
    settle();
    EXPECT_TRUE(w->IBPIndexPage.isEmpty());
    EXPECT_FALSE(log().contains(QStringLiteral("NAVIGATE: ")));
}

TEST_F(IbpIndexPageTest, PdfReloadAndTheServicesSite) {
    testsupport::LocalHttpServer files;
    // The body served for the PDF path, which the download must write unchanged.
    files.serve("/analizado_pdf.asp", "%PDF-1.4 informe");
    loadTrack();
    ASSERT_TRUE(workersEnd());
    // Points the PDF command at the local file server instead of the IBPindex server.
    w->IBPIndexPDFFilename = files.url(QStringLiteral("/analizado_pdf.asp"));

    const QString chosen = folder() + QStringLiteral("informe.pdf");
    m_dialogs->files.push_back(chosen);
    w->action(QStringLiteral("ActionGrabarIBPIndex"))->trigger();
    ASSERT_EQ(m_dialogs->fileRequests.size(), 1u);
    const widgets::FileDialogRequest &asked = m_dialogs->fileRequests[0];
    // The dialog proposes the track's name with a .pdf extension in the working folder.
    EXPECT_EQ(asked.fileName, folder() + QStringLiteral("ruta.pdf"));
    EXPECT_EQ(asked.filter, QStringLiteral("Ficheros PDF (*.pdf)|*.pdf"));
    EXPECT_EQ(asked.defaultExt, QStringLiteral("pdf"));
    EXPECT_EQ(asked.title, QStringLiteral("Grabar fichero de IBPIndex"));
    EXPECT_EQ(readBytes(chosen), QByteArray("%PDF-1.4 informe"));
    EXPECT_TRUE(m_dialogs->messages.empty()) << "the download reports nothing";

    // A cancelled dialog downloads nothing.
    m_dialogs->files.push_back(QString());
    w->action(QStringLiteral("ActionGrabarIBPIndex"))->trigger();
    // Still one request, from the first save only.
    EXPECT_EQ(files.requests().size(), 1u);

    w->IBPIndexPage = base() + QStringLiteral("analizado_ifr.asp?id=5");
    // Reloading navigates to the stored page without posting the track again.
    w->action(QStringLiteral("ActionRecalcularIBP"))->trigger();
    EXPECT_EQ(lastLogLine(), QStringLiteral("cargando: ") + w->IBPIndexPage);
    EXPECT_EQ(w->wbIBPIndex->url().toString(), w->IBPIndexPage);
    EXPECT_EQ(m_server.posts().size(), 1u) << "nothing is posted again";

    QStringList opened;
    // The shell-open handler is replaced so the call is recorded instead of opening a browser. The
    // previous handler is restored right after.
    const auto previous = widgets::setShellOpenHandler([&](const QString &f) { opened << f; });
    w->action(QStringLiteral("ActionAbrirWebIBPIndex"))->trigger();
    widgets::setShellOpenHandler(previous);
    // The site command opens the base address itself.
    EXPECT_EQ(opened, QStringList{base()});
}

} // namespace
