// The web view layer on the real browser engine (run under Xvfb).
#include "PdfPrintDialogs.h"
#include "widgets/WebView.h"

#include <QFile>
#include <QScreen>
#include <QWindow>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <gtest/gtest.h>

namespace {

constexpr int kWaitMs = 30000;

class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_window.resize(400, 300);
        auto *layout = new QVBoxLayout(&m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        m_view = new widgets::WebView(&m_window);
        m_view->setObjectName(QStringLiteral("wbTest"));
        layout->addWidget(m_view);
    }

    /// A page filled red, with a strip of blue on top so a picture shows it is the page.
    QString redPage() {
        const QString file = m_dir.filePath(QStringLiteral("red.html"));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("<html><body style=\"margin:0;background:#ff0000\">"
                  "<div style=\"height:20px;background:#0000ff\"></div>"
                  "<div style=\"width:3000px;height:10px\"></div></body></html>");
        return file;
    }

    void showAndLoad(const QString &target) {
        QSignalSpy complete(m_view, &widgets::WebView::documentComplete);
        m_window.show();
        m_view->Navigate(target);
        ASSERT_TRUE(complete.wait(kWaitMs));
        ASSERT_TRUE(complete.last().at(1).toBool());
    }

    QVariant script(const QString &text) {
        QVariant result;
        bool done = false;
        m_view->runScript(text, [&](const QVariant &value) {
            result = value;
            done = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, kWaitMs));
        return result;
    }

    /// Waits until the view's picture shows the page's first frame.
    QImage paintedPicture(QRgb expected, QPoint at) {
        QImage picture;
        (void)QTest::qWaitFor(
            [&] {
                picture = m_view->drawToPicture();
                return !picture.isNull() && picture.pixel(at) == expected;
            },
            kWaitMs);
        return picture;
    }

    QTemporaryDir m_dir;
    QWidget m_window;
    widgets::WebView *m_view = nullptr;
};

TEST(WebAddressTest, TextWithASchemeIsAnAddressOtherTextAPath) {
    const struct {
        const char *target;
        const char *url;
    } cases[] = {
        {"about:blank", "about:blank"},
        {"/tmp/cache/~dat.html", "file:///tmp/cache/~dat.html"},
        {"/tmp/a b/x.html", "file:///tmp/a%20b/x.html"},
        {"http://127.0.0.1:8080/calculando.htm", "http://127.0.0.1:8080/calculando.htm"},
        {"file:///tmp/x.html", "file:///tmp/x.html"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(widgets::webAddress(QString::fromUtf8(c.target)).toString(QUrl::FullyEncoded),
                  QString::fromUtf8(c.url))
            << c.target;
}

// With the engine's frames composed through GL, every repaint of the window was composed
// through the (software) GL driver: seconds of a screen reader's questions went unanswered
// while the walk animation played, and a map's zoom cost several times as much.
TEST_F(WebViewTest, APageDrawsWhileTheWindowStaysAPlainPicture) {
    showAndLoad(redPage());
    const QImage picture = paintedPicture(qRgb(255, 0, 0), QPoint(200, 150));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.pixel(200, 150), qRgb(255, 0, 0));
    EXPECT_EQ(picture.pixel(200, 5), qRgb(0, 0, 255));

    ASSERT_NE(m_window.windowHandle(), nullptr);
    EXPECT_EQ(m_window.windowHandle()->surfaceType(), QSurface::RasterSurface);
    // And the screen shows the page, not only the engine's picture.
    QColor shown;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            shown = m_window.screen()->grabWindow(m_window.winId()).toImage().pixelColor(200, 150);
            return shown == QColor(255, 0, 0);
        },
        kWaitMs))
        << qPrintable(shown.name());
}

TEST_F(WebViewTest, NoEngineUntilTheViewIsOnScreenWithADocument) {
    QSignalSpy complete(m_view, &widgets::WebView::documentComplete);
    m_view->Navigate(QStringLiteral("about:blank"));
    ASSERT_TRUE(complete.wait(kWaitMs));
    EXPECT_EQ(complete.last().at(0).toUrl(), QUrl(QStringLiteral("about:blank")));
    EXPECT_FALSE(m_view->engineCreated());

    // A document sent to a hidden view waits; so does one whose view is shown only for a
    // moment while the window builds.
    m_view->Navigate(redPage());
    QTest::qWait(50);
    EXPECT_FALSE(m_view->engineCreated());
    m_window.show();
    m_view->hide();
    QTest::qWait(50);
    EXPECT_FALSE(m_view->engineCreated());
    EXPECT_TRUE(m_view->drawToPicture().isNull());

    m_view->show();
    ASSERT_TRUE(complete.wait(kWaitMs));
    EXPECT_TRUE(m_view->engineCreated());
    EXPECT_EQ(complete.last().at(0).toUrl(), QUrl::fromLocalFile(redPage()));
}

TEST_F(WebViewTest, BodyStyleAndPictureOfTheShownPage) {
    showAndLoad(redPage());
    m_view->setBodyStyle(QStringLiteral("overflow"), QStringLiteral("hidden"));
    EXPECT_EQ(script(QStringLiteral("document.body.style.overflow")).toString(),
              QStringLiteral("hidden"));

    const QImage picture = paintedPicture(qRgb(255, 0, 0), QPoint(200, 150));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), m_view->size());
    EXPECT_EQ(picture.pixel(200, 150), qRgb(255, 0, 0));
    EXPECT_EQ(picture.pixel(200, 5), qRgb(0, 0, 255));
}

TEST_F(WebViewTest, BlankAfterAPageCompletesAndClearsTheDocument) {
    showAndLoad(redPage());
    QSignalSpy complete(m_view, &widgets::WebView::documentComplete);
    m_view->Navigate(QStringLiteral("about:blank"));
    ASSERT_TRUE(complete.wait(kWaitMs));
    EXPECT_EQ(complete.last().at(0).toUrl(), QUrl(QStringLiteral("about:blank")));
    EXPECT_FALSE(m_view->hasDocument());
    EXPECT_EQ(script(QStringLiteral("document.body.children.length")).toInt(), 0);
}

TEST_F(WebViewTest, PrintingAsksFirstAndWritesAPdfFile) {
    showAndLoad(redPage());
    const QString pdf = m_dir.filePath(QStringLiteral("page.pdf"));
    auto dialogs = std::make_unique<PdfPrintDialogs>(pdf);
    PdfPrintDialogs &asked = *dialogs;
    auto previous = widgets::setDialogs(std::move(dialogs));
    QSignalSpy finished(m_view, &widgets::WebView::printFinished);
    m_view->print();
    const bool done = finished.wait(kWaitMs);
    // The dialogs handed back stay alive until the counts are read.
    const std::unique_ptr<widgets::Dialogs> ours = widgets::setDialogs(std::move(previous));
    ASSERT_TRUE(done);
    EXPECT_TRUE(finished.last().at(0).toBool());
    EXPECT_EQ(asked.printDialogs, 1);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF-"));
}

TEST_F(WebViewTest, CancelledPrintDialogPrintsNothing) {
    showAndLoad(redPage());
    ScopedDialogs dialogs; // its print dialog is cancelled
    QSignalSpy finished(m_view, &widgets::WebView::printFinished);
    m_view->print();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_FALSE(finished.last().at(0).toBool());
    EXPECT_TRUE(QDir(m_dir.path()).entryList({QStringLiteral("*.pdf")}).isEmpty());
}

} // namespace
