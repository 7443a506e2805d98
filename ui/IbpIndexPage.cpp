// The IBPindex page: the request for the loaded track, its result and the page's commands.
#include "ui/FormMain.h"
#include "ui/MessageTexts.h"
#include "widgets/HandlerGuard.h"

#include "lang/Language.h"
#include "lang/Messages.h"
#include "widgets/AnimatedPicture.h"
#include "widgets/FileDialogSpec.h"
#include "widgets/HeldInputWait.h"
#include "platform/FileNames.h"
#include "widgets/PropertyAdapter.h"
#include "ribbon/Ribbon.h"
#include "widgets/ShellOpen.h"
#include "platform/TextFile.h"
#include "widgets/WebView.h"
#include "services/Download.h"
#include "services/IbpSettings.h"
#include "services/WebThread.h"
#include "track/Procedures.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QRandomGenerator>
#include <QToolButton>

#include <algorithm>

namespace {

void setSheetCaption(QWidget *sheet, const QString &caption) {
    widgets::setTextProperty(sheet, QStringLiteral("Caption"), caption);
}

// A request that failed, or a reply without a result page, leaves an empty address: the page
// then stays blank.
void navigate(widgets::WebView *view, const QString &address) {
    view->Navigate(address.isEmpty() ? QStringLiteral("about:blank") : address);
}

} // namespace

void TFMain::bindIbpIndexPage() {
    connect(Refresh, &QToolButton::clicked, this,
            widgets::guarded([this] { RefreshClick(Refresh); }));
    connect(wbIBPIndex, &widgets::WebView::documentComplete, this,
            widgets::guarded(this, &TFMain::wbIBPIndexDocumentComplete));
}

void TFMain::LanzarIBPIndex() {
    RefreshClick(nullptr);
    wbIBPIndex->Navigate(QStringLiteral("about:blank"));
    showCalculating();
    QApplication::processEvents();
}

// The page's caption says that the request runs, in the language of the moment.
void TFMain::showCalculating() {
    m_messageTexts->set(QStringLiteral("tsIBPIndex.Caption"),
                        MessageTexts::message("_STR_CALCULANDO", "Calculando..."),
                        [this](const QString &text) { setSheetCaption(tsIBPIndex, text); });
}

void TFMain::RefreshClick(QObject *Sender) {
    Q_UNUSED(Sender);
    showCalculating();
    wbIBPIndex->Navigate(ibpIndexBase() + QStringLiteral("calculando.htm"));
    pnlanim->show();
    pnlanim->raise();
    imgAnim->start();

    auto worker = std::make_unique<TWebThread>(FTrackPath, wbIBPIndex);
    TWebThread *started = worker.get();
    connect(started, &QThread::finished, this,
            widgets::guarded([this, started] { WebThreadTerminate(started); }));
    m_webThreads.push_back(std::move(worker));
    // An earlier request still running is for a track no longer shown, or was asked again.
    m_currentWebThread = started;
    started->start();
}

// The route is gone: no request that still runs may show its result, and nothing waits.
void TFMain::forgetIbpIndexRequest() {
    m_currentWebThread = nullptr;
    imgAnim->stop();
    pnlanim->hide();
}

void TFMain::WebThreadTerminate(QObject *Sender) {
    // Only a worker of this window that has not been handled yet (one stopped as the window
    // closes may still have its end queued).
    const auto found =
        std::find_if(m_webThreads.begin(), m_webThreads.end(),
                     [Sender](const std::unique_ptr<TWebThread> &w) { return w.get() == Sender; });
    if (found == m_webThreads.end())
        return;
    std::unique_ptr<TWebThread> worker = std::move(*found);
    m_webThreads.erase(found);
    worker->wait(); // it has said it finished; this sees it through its last steps
    // Nothing uses the worker after this; it goes once its end has been delivered.
    TWebThread *ended = worker.release();
    ended->deleteLater();
    // Only the request of the track loaded now shows its result and keeps its addresses.
    if (ended != m_currentWebThread || ended->TrackFileName() != FTrackPath)
        return;
    m_currentWebThread = nullptr;
    showIbpIndexResult(*ended);
}

void TFMain::showIbpIndexResult(const TWebThread &worker) {
    m_messageTexts->release(QStringLiteral("rpIBPIndex.Caption"));
    rpIBPIndex->setCaption(QStringLiteral("&IBPIndex"));
    const QString copy = DirCache() + QStringLiteral("~res") +
                         QString::number(QRandomGenerator::global()->bounded(1000)) +
                         QStringLiteral(".html");
    platform::saveBytes(copy, worker.Response() + "\r\n");
    imgAnim->stop();
    pnlanim->hide();
    _Log(QStringLiteral("NAVIGATE: ") + worker.URLNavigate(), false);
    navigate(wbIBPIndex, worker.URLNavigate());
    m_messageTexts->release(QStringLiteral("tsIBPIndex.Caption"));
    setSheetCaption(tsIBPIndex, QStringLiteral("IBP Index"));
    IBPIndexPDFFilename = worker.UrlPDF();
    IBPIndexPage = worker.URLNavigate();
}

void TFMain::ActionRecalcularIBPExecute() {
    _Log(QStringLiteral("cargando: ") + IBPIndexPage, false);
    navigate(wbIBPIndex, IBPIndexPage);
}

void TFMain::ActionGrabarIBPIndexExecute() {
    if (IBPIndexPDFFilename.isEmpty())
        return;
    SDPDF->setTitle(lang::message(QStringLiteral("_STR_TITLE_SAVEIBP")));
    SDPDF->setFileName(platform::changeFileExt(FTrackPath, QStringLiteral(".pdf")));
    if (!SDPDF->execute())
        return;
    // The window keeps painting while the report comes; the user's input waits for its end.
    widgets::HeldInputWait held;
    DescargarURL(IBPIndexPDFFilename, SDPDF->fileName(), kNoSizeLimit, {}, held.stepper());
}

void TFMain::ActionAbrirWebIBPIndexExecute() {
    widgets::shellOpen(ibpIndexBase());
}

// A finished IBPindex page needs nothing more: its results came with the request's reply.
void TFMain::wbIBPIndexDocumentComplete() {}

// Workers that still run when the window goes are asked to stop and given a few seconds; one
// that does not end by then is left to the program's exit rather than destroyed running.
void TFMain::stopWebThreads() {
    for (const auto &worker : m_webThreads) {
        worker->disconnect(this);
        worker->requestInterruption();
    }
    const QDeadlineTimer deadline(5000);
    for (auto &worker : m_webThreads)
        if (!worker->wait(deadline))
            worker.release();
    m_webThreads.clear();
    m_currentWebThread = nullptr;
}
