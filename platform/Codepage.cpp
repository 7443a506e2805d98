#include "platform/Codepage.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace platform {
namespace {

// Converts with iconv, handing every input position iconv rejects to `onInvalid`, which
// appends its own replacement to the output and says how many input bytes it consumed.
template <typename OnInvalid>
QByteArray convert(const char *to, const char *from, const QByteArray &in, OnInvalid onInvalid) {
    QByteArray out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return out;
    out.reserve(in.size() * 2);
    char buffer[4096];
    char *inPtr = const_cast<char *>(in.constData());
    size_t inLeft = static_cast<size_t>(in.size());
    while (inLeft > 0) {
        char *outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<int>(outPtr - buffer));
        if (rc != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        // EILSEQ, or EINVAL for a sequence cut short at the end.
        const size_t used = onInvalid(out, inPtr, inLeft);
        inPtr += used;
        inLeft -= used;
    }
    iconv_close(cd);
    return out;
}

bool isUndefinedIn1252(uint code) {
    return code == 0x81 || code == 0x8D || code == 0x8F || code == 0x90 || code == 0x9D;
}

size_t utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

} // namespace

QString fromWindows1252(const QByteArray &bytes) {
    const QByteArray utf8 =
        convert("UTF-8", "WINDOWS-1252", bytes, [](QByteArray &out, const char *in, size_t) {
            out.append(QString(QChar(static_cast<unsigned char>(*in))).toUtf8());
            return size_t{1};
        });
    return QString::fromUtf8(utf8);
}

QByteArray toWindows1252(const QString &text) {
    return convert("WINDOWS-1252", "UTF-8", text.toUtf8(),
                   [](QByteArray &out, const char *in, size_t left) {
                       const size_t length =
                           std::min(utf8SequenceLength(static_cast<unsigned char>(*in)), left);
                       const QString ch = QString::fromUtf8(in, static_cast<int>(length));
                       const uint code = ch.isEmpty() ? 0 : ch.at(0).unicode();
                       out.append(isUndefinedIn1252(code) ? static_cast<char>(code) : '?');
                       return length;
                   });
}

} // namespace platform
