/*
 * Wraps a Qt WebEngine view in a panel that creates the engine only when needed. Navigate records
 * the address in m_url. The engine is created later, from the event loop, once the panel is
 * visible with a real document, or when a script or print job asks for it. Startup scripts and the
 * remote-access rule are kept in fields and applied when the view is created. Actions that need a
 * loaded page wait in m_afterLoad until onLoadFinished runs them. A print job owns m_printer until
 * finishPrinting releases it.
 */
#include "widgets/WebView.h"

#include "widgets/Dialogs.h"
#include "widgets/WebRequestFilter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QRegularExpression>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>

namespace widgets {
namespace {

// One shared about:blank address that hasDocument and createEngine both compare against and
// assign.
const QUrl &blankAddress() {
    static const QUrl blank(QStringLiteral("about:blank"));
    return blank;
}

// Removes scripts with the same name before inserting, so calling this again leaves one copy. The
// script runs when each document is created, in the page's own world, in the top frame only.
void installScript(QWebEnginePage &page, const QString &name, const QString &source) {
    QWebEngineScriptCollection &scripts = page.scripts();
    for (const QWebEngineScript &old : scripts.find(name))
        scripts.remove(old);
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    scripts.insert(script);
}

} // namespace

// "C:/maps/a.html" has one letter before the colon, so it is treated as a path; "about:blank"
// matches as a scheme. A relative "a/../b.html" becomes a file address for "<current dir>/b.html".
QUrl webAddress(const QString &target) {
    // Two letters or more before ":" make a scheme; anything else is a path on this machine.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(target).hasMatch())
        return QUrl(target);
    return QUrl::fromLocalFile(QDir::cleanPath(QDir::current().absoluteFilePath(target)));
}

WebView::WebView(QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    setAutoFillBackground(true);
}

WebView::~WebView() = default;

void WebView::Navigate(const QString &target) {
    m_url = webAddress(target);
    // With an engine, the load starts at once and m_loading makes whenLoaded wait for it. A blank
    // target with no engine posts documentComplete, so it still arrives after Navigate returns.
    if (m_view) {
        m_loading = true;
        m_view->setUrl(m_url);
    } else if (!hasDocument()) {
        // The empty panel already is a blank page: it completes at once, as a browser does.
        QTimer::singleShot(0, this, [this, url = m_url] { emit documentComplete(url, true); });
    } else {
        createEngineIfShown();
    }
}

// Both "never navigated" (empty) and about:blank count as no document.
bool WebView::hasDocument() const {
    return !m_url.isEmpty() && m_url != blankAddress();
}

void WebView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (!m_view && hasDocument())
        createEngineIfShown();
}

// Decided from the event loop: a page that is only passed through while the window builds
// its views starts no engine.
void WebView::createEngineIfShown() {
    // m_creationQueued collapses repeated calls into one posted check. That check tests visibility
    // and the document again, because the panel may be hidden or sent to about:blank before the
    // event loop runs it.
    if (m_creationQueued || !isVisible())
        return;
    m_creationQueued = true;
    QTimer::singleShot(0, this, [this] {
        m_creationQueued = false;
        if (!m_view && isVisible() && hasDocument())
            createEngine();
    });
}

QStringList WebView::engineHelperCandidates() {
    const QString name = QStringLiteral("QtWebEngineProcess");
    // A path set in the environment is the only place the engine looks then.
    const QString fromEnvironment = qEnvironmentVariable("QTWEBENGINEPROCESS_PATH");
    // When the environment names a path, that is the only candidate. Otherwise Qt's executables
    // directory is tried first, then the application's own directory.
    if (!fromEnvironment.isEmpty())
        return {fromEnvironment};
    return {QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QLatin1Char('/') + name,
            QCoreApplication::applicationDirPath() + QLatin1Char('/') + name};
}

QString WebView::engineHelperPath() {
    for (const QString &candidate : engineHelperCandidates())
        if (QFileInfo(candidate).isFile())
            return candidate;
    return {};
}

void WebView::startSharedEngine() {
    // A missing helper would end the program, so nothing is started without it.
    if (engineHelperPath().isEmpty())
        return;
    // The engine starts with its first profile; every control's page uses this one.
    QWebEngineProfile::defaultProfile();
}

void WebView::createEngine() {
    if (m_view)
        return;
    if (engineHelperPath().isEmpty())
        return;
    // Scripts and the remote filter are set up before setUrl, so the first load already has them.
    // If there is no address yet, the view loads about:blank.
    m_view = new QWebEngineView(this);
    m_view->setObjectName(objectName() + QStringLiteral("Engine"));
    m_layout->addWidget(m_view);
    connect(m_view, &QWebEngineView::loadFinished, this, &WebView::onLoadFinished);
    connect(m_view, &QWebEngineView::printFinished, this, &WebView::finishPrinting);
    // This signal also carries the PDF's file name, which is dropped. Both print routes end in
    // finishPrinting.
    connect(m_view->page(), &QWebEnginePage::pdfPrintingFinished, this,
            [this](const QString &, bool ok) { finishPrinting(ok); });
    for (const auto &[name, source] : m_startupScripts)
        installScript(*m_view->page(), name, source);
    applyRemoteAccess();
    if (m_url.isEmpty())
        m_url = blankAddress();
    m_loading = true;
    m_view->setUrl(m_url);
}

void WebView::setStartupScript(const QString &name, const QString &source) {
    auto same = [&name](const auto &entry) { return entry.first == name; };
    // Keeps one entry per name, with the newest added last. An existing page gets the script too,
    // from its next document on.
    m_startupScripts.erase(std::remove_if(m_startupScripts.begin(), m_startupScripts.end(), same),
                           m_startupScripts.end());
    m_startupScripts.emplace_back(name, source);
    if (m_view)
        installScript(*m_view->page(), name, source);
}

void WebView::allowRemoteResources(std::function<bool(const QUrl &)> accepts) {
    m_remoteAccepts = std::move(accepts);
    applyRemoteAccess();
}

void WebView::applyRemoteAccess() {
    // Does nothing until there is both a view and a rule; createEngine calls this again. Later
    // calls only replace the function inside the existing filter. The filter is a child of the
    // page, and the setting below lets local documents reach remote addresses at all, leaving the
    // filter to decide.
    if (!m_view || !m_remoteAccepts)
        return;
    QWebEnginePage *page = m_view->page();
    if (m_remoteFilter) {
        m_remoteFilter->setAccepts(m_remoteAccepts);
        return;
    }
    m_remoteFilter = new RemoteRequestFilter(m_remoteAccepts, page);
    page->setUrlRequestInterceptor(m_remoteFilter);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
}

void WebView::onLoadFinished(bool ok) {
    m_loading = false;
    // Uses the engine's final address, which can differ from the requested one.
    if (!m_view->url().isEmpty())
        m_url = m_view->url();
    emit documentComplete(m_url, ok);
    std::vector<std::function<void()>> pending;
    // The queue is swapped out first, so an action added during these calls waits for the next
    // load instead of being run or lost here.
    pending.swap(m_afterLoad);
    for (auto &action : pending)
        action();
}

void WebView::whenLoaded(std::function<void()> action) {
    if (m_view && !m_loading) {
        action();
        return;
    }
    m_afterLoad.push_back(std::move(action));
    createEngine();
    // Clearing drops every waiting action, including ones queued earlier.
    if (!m_view) // no engine to wait for: what waits for it is dropped
        m_afterLoad.clear();
}

void WebView::setBodyStyle(const QString &property, const QString &value) {
    if (!m_view)
        return;
    // Property and value are JSON-encoded as an array, so quotes in them cannot break the script:
    // ("overflow", "hidden") becomes ["overflow","hidden"]. The script runs at once, without
    // waiting for a load.
    const QString arguments = QString::fromUtf8(
        QJsonDocument(QJsonArray{property, value}).toJson(QJsonDocument::Compact));
    m_view->page()->runJavaScript(
        QStringLiteral(
            "(function(a){if(document.body)document.body.style.setProperty(a[0],a[1]);})(%1);")
            .arg(arguments));
}

void WebView::runScript(const QString &script, std::function<void(const QVariant &)> done) {
    whenLoaded([this, script, done = std::move(done)] {
        m_view->page()->runJavaScript(script, [done](const QVariant &result) {
            if (done)
                done(result);
        });
    });
}

void WebView::print() {
    // A second call during a print returns without emitting printFinished.
    if (m_printer)
        return; // the engine is still printing the last request
    auto printer = std::make_unique<QPrinter>();
    if (!dialogs().printerSetup(*printer)) {
        emit printFinished(false);
        return;
    }
    m_printer = std::move(printer);
    whenLoaded([this] { printOn(); });
    // With no engine, whenLoaded dropped the print action, so failure is reported here.
    if (!m_view)
        finishPrinting(false);
}

void WebView::printOn() {
    if (m_printsPicture) {
        printPicture();
        return;
    }
    QPrinter &printer = *m_printer;
    // A PDF file gets printToPdf, which ends through pdfPrintingFinished; any other printer ends
    // through printFinished.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        m_view->page()->printToPdf(printer.outputFileName(), printer.pageLayout(),
                                   printer.pageRanges());
    else
        m_view->print(&printer);
}

// The view as it stands, scaled to fit the page whole; the page on screen is not laid out
// anew, so it stays as it was.
void WebView::printPicture() {
    const QImage picture = drawToPicture();
    bool ok = false;
    if (!picture.isNull()) {
        QPainter painter;
        if (painter.begin(m_printer.get())) {
            const QRect page = painter.viewport();
            // The picture is top-aligned and centred across the page. A 600x800 picture on a
            // 4000x4000 viewport fits as 3000x4000 with an x offset of 500.
            const QSize fitted = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(
                QRect(page.topLeft() + QPoint((page.width() - fitted.width()) / 2, 0), fitted),
                picture);
            ok = painter.end();
        }
    }
    // Posted so that printFinished is never emitted inside print().
    QTimer::singleShot(0, this, [this, ok] { finishPrinting(ok); });
}

void WebView::finishPrinting(bool ok) {
    // The printer is released before emitting, so a slot can start another print.
    m_printer.reset();
    emit printFinished(ok);
}

QImage WebView::drawToPicture() const {
    if (!m_view)
        return {};
    // The grab is taken at the screen's pixel ratio. Resetting the ratio and scaling turns a
    // 1600x1200 grab of an 800x600 control on a 2x screen into 800x600. RGB32 drops the alpha
    // channel.
    QImage picture = m_view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    picture.setDevicePixelRatio(1);
    if (picture.size() != size())
        picture = picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture;
}

} // namespace widgets
