#include "services/IbpReply.h"

#include <utility>

namespace {

// An address as the reply's bytes spell it, whatever their encoding: bytes outside ASCII are
// percent-encoded, so the browser and the download ask for exactly those bytes.
QString addressText(const QByteArray &bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text += QLatin1Char(c);
        } else {
            text += QLatin1Char('%');
            text += QLatin1Char(kHex[byte >> 4]);
            text += QLatin1Char(kHex[byte & 0xF]);
        }
    }
    return text;
}

// The text from `from` up to the first double quote that is directly followed by ">";
// empty when there is none.
QByteArray upToTagEnd(const QByteArray &text, qsizetype from, bool *found) {
    const qsizetype end = text.indexOf("\">", from);
    *found = end >= 0;
    return *found ? text.mid(from, end - from) : QByteArray();
}

QString pdfAddress(const QByteArray &reply, const QByteArray &base) {
    static const QByteArray link("href=\"../analizado_pdf.asp?");
    const qsizetype at = reply.indexOf(link);
    if (at < 0)
        return {};
    bool found = false;
    // Skip href=, the quote and "../": the rest begins with the page's name.
    const QByteArray path = upToTagEnd(reply, at + 9, &found);
    return found ? addressText(base + path) : QString();
}

QString resultPageAddress(const QByteArray &page, const QByteArray &base) {
    const QByteArray link = "<a href=\"" + base + "analizado_ifr.asp?";
    const qsizetype at = page.indexOf(link);
    if (at < 0)
        return {};
    bool found = false;
    const QByteArray address = upToTagEnd(page, at + 9, &found);
    return found ? addressText(address) : QString();
}

QByteArray rewriteLinks(QByteArray page, const QByteArray &base) {
    const std::pair<QByteArray, QByteArray> steps[] = {
        {"href=\"../iestilos.css\"", "href=\"" + base + "iestilos.css\""},
        {"src=\"pixel.gif\"", "src=\"" + base + "jom_e/pixel.gif\""},
        {"src=\"ico_oo.gif\"", "src=\"" + base + "jom_e/ico_oo.gif\""},
        {"src=\"ico_ko.gif\"", "src=\"" + base + "jom_e/ico_ko.gif\""},
        {"src=\"icono-pdf.gif\"", "src=\"" + base + "jom_e/icono-pdf.gif\""},
        {"href=\"../analizado_ifr.asp?", "href=\"" + base + "analizado_ifr.asp?"},
        // The service's PDF link becomes a src attribute: the page then no longer links it.
        {"href=\"../analizado_pdf.asp?", "src=\"" + base + "analizado_pdf.asp?\""},
    };
    for (const auto &[searched, replacement] : steps)
        page.replace(searched, replacement);
    return page;
}

} // namespace

IbpReply TratarRespuestaIBP(const QByteArray &Reply, const QString &base) {
    const QByteArray b = base.toUtf8();
    IbpReply result;
    result.URLPDF = pdfAddress(Reply, b);
    result.Page = rewriteLinks(Reply, b);
    result.URLNavigate = resultPageAddress(result.Page, b);
    return result;
}
