/*
 * Posts one file as a multipart form through a libcurl easy handle and gathers the reply.
 * postFilePart checks the handle and the file, builds the form with buildForm, then gives curl two
 * callbacks that share one Transfer: collectBody appends reply bytes up to the cap, and
 * checkCancel asks the caller's CancelCheck. After curl_easy_perform, a transport error or a
 * status of 400 or more becomes a failure that keeps the status; otherwise the collected body is
 * moved into the reply.
 */
#include "platform/HttpPost.h"

#include "platform/CurlHandle.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

namespace platform {
namespace {

constexpr qsizetype kMaxReplyBytes = 16 * 1024 * 1024;

using MimePtr = std::unique_ptr<curl_mime, decltype(&curl_mime_free)>;

// Reached by both callbacks through curl's user pointer; it lives on postFilePart's stack for the
// whole curl_easy_perform call.
struct Transfer {
    QByteArray body;
    const CancelCheck *cancelled = nullptr;
};

size_t collectBody(char *data, size_t size, size_t count, void *user) {
    auto *transfer = static_cast<Transfer *>(user);
    const size_t bytes = size * count;
    // Checked before appending, so the body never exceeds the cap: with 100 bytes of room left, a
    // 200-byte chunk is refused whole.
    if (transfer->body.size() + qsizetype(bytes) > kMaxReplyBytes)
        return 0; // makes curl fail with a write error
    transfer->body.append(data, qsizetype(bytes));
    return bytes;
}

int checkCancel(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto *transfer = static_cast<Transfer *>(user);
    // An empty CancelCheck is false and is never called; a nonzero return makes curl abandon the
    // transfer.
    return (*transfer->cancelled && (*transfer->cancelled)()) ? 1 : 0;
}

HttpReply failure(const QString &why, long status = 0) {
    HttpReply reply;
    reply.error = why;
    reply.status = status;
    return reply;
}

MimePtr buildForm(CURL *curl, const FilePart &part, QString *error) {
    MimePtr form(curl_mime_init(curl), &curl_mime_free);
    curl_mimepart *field = curl_mime_addpart(form.get());
    const QByteArray path = QFile::encodeName(part.filePath);
    // The path goes in the local file encoding so curl can open it, while the part's file name is
    // the bare name in UTF-8.
    const QByteArray name = QFileInfo(part.filePath).fileName().toUtf8();
    if (!field || curl_mime_name(field, part.fieldName.constData()) != CURLE_OK ||
        curl_mime_filedata(field, path.constData()) != CURLE_OK ||
        curl_mime_filename(field, name.constData()) != CURLE_OK ||
        curl_mime_type(field, part.contentType.constData()) != CURLE_OK ||
        curl_mime_encoder(field, "binary") != CURLE_OK) {
        *error = QStringLiteral("cannot build the form");
        return MimePtr(nullptr, &curl_mime_free);
    }
    return form;
}

} // namespace

HttpReply postFilePart(const QString &url, const FilePart &part, const HttpTimeouts &timeouts,
                       const CancelCheck &cancelled) {
    CurlHandle curl = openWebHandle(url, "Vortelan");
    if (!curl)
        return failure(QStringLiteral("cannot start the HTTP client"));
    // Checked first, so a missing file fails with its name rather than with a read error from
    // curl.
    if (!QFileInfo(part.filePath).isFile())
        return failure(QStringLiteral("cannot open %1").arg(part.filePath));
    QString error;
    MimePtr form = buildForm(curl.get(), part, &error);
    if (!form)
        return failure(error);

    Transfer transfer;
    transfer.cancelled = &cancelled;
    // Zeroed, so an empty buffer after the call means curl wrote nothing and curl_easy_strerror is
    // used instead.
    char message[CURL_ERROR_SIZE] = {};
    CURL *c = curl.get();
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(timeouts.connect.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(timeouts.total.count()));
    curl_easy_setopt(c, CURLOPT_MIMEPOST, form.get());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collectBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    // curl calls the transfer-info function only when progress is switched on.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, checkCancel);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, message);

    const CURLcode code = curl_easy_perform(c);
    long status = 0;
    // Read even after a failure, so an exchange that broke after the headers still reports its
    // status; it stays 0 when none arrived.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (code != CURLE_OK)
        return failure(QString::fromUtf8(*message ? message : curl_easy_strerror(code)), status);
    // A completed transfer with a 4xx or 5xx status still fails here, and its body is dropped.
    if (status >= 400)
        return failure(QStringLiteral("HTTP status %1").arg(status), status);
    HttpReply reply;
    reply.ok = true;
    reply.status = status;
    reply.body = std::move(transfer.body);
    return reply;
}

} // namespace platform
