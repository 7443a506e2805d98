/*
 * Runs an IBP index request off the GUI thread. The track file is posted as a file part to
 * prebabel_e.asp under the base address, the reply is parsed into navigation and PDF addresses and
 * a page, and the raw reply is saved as ibp.html in the cache folder. The settings and the cache
 * folder are read once, when the object is made.
 */
#include "services/WebThread.h"

#include "platform/TextFile.h"
#include "platform/Trim.h"
#include "services/IbpReply.h"
#include "services/IbpSettings.h"
#include "track/Procedures.h"

#include <QFileInfo>

#include <utility>

TWebThread::TWebThread(const QString &AFileName, QObject *wb, QObject *parent)
    : QThread(parent), FTrackFileName(AFileName), FwebBrowser(wb), m_base(ibpIndexBase()),
      m_cacheFolder(DirCache()), m_timeouts(ibpIndexTimeouts()) {}

TWebThread::~TWebThread() {
    // The post gets isInterruptionRequested as its stop test, so asking before wait lets a running
    // request end early.
    requestInterruption();
    wait();
}

void TWebThread::run() {
    // Nothing may escape a thread's body; a failure leaves the results empty.
    try {
        Execute();
    } catch (...) {
        m_error = QStringLiteral("unexpected error");
    }
}

void TWebThread::Execute() {
    const QString name = platform::trimBlanksAndControls(FTrackFileName);
    QByteArray reply;
    // Without a readable track file nothing is posted, yet the empty reply is still parsed and
    // ibp.html is still written.
    if (!name.isEmpty() && QFileInfo(name).isFile()) {
        std::optional<QByteArray> answer = postTrack(name);
        if (!answer)
            return; // no reply, no addresses, no "ibp.html"
        reply = std::move(*answer);
    }
    const IbpReply read = TratarRespuestaIBP(reply, m_base);
    FURLNavigate = read.URLNavigate;
    FURLPDF = read.URLPDF;
    FResponse = read.Page;
    // A failed write leaves the addresses set; it is not reported.
    platform::saveBytes(m_cacheFolder + QStringLiteral("ibp.html"), platform::withCrLfLines(reply));
}

std::optional<QByteArray> TWebThread::postTrack(const QString &fileName) {
    const platform::FilePart part{"fichero", fileName, "file"};
    platform::HttpReply reply =
        platform::postFilePart(m_base + QStringLiteral("prebabel_e.asp"), part, m_timeouts,
                               [this] { return isInterruptionRequested(); });
    if (!reply.ok) {
        m_error = reply.error;
        return std::nullopt;
    }
    return std::move(reply.body);
}
