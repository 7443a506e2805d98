#include "platform/Codepage.h"

#include <QtEndian>

#include <QList>

#include "platform/Iconv.h"

#include <cerrno>

namespace platform {
namespace {

// Converts the whole input; `onInvalid` is called at each unconvertible unit and returns
// how many input bytes to skip after writing its replacement into `out`.
template <typename OnInvalid>
void convertAll(const Iconv &cd, const char *in, size_t inLeft, QByteArray &out,
                OnInvalid onInvalid) {
    size_t used = static_cast<size_t>(out.size());
    out.resize(static_cast<qsizetype>(used + inLeft * 4 + 16));
    char *src = const_cast<char *>(in);
    while (inLeft > 0) {
        char *dst = out.data() + used;
        size_t outLeft = static_cast<size_t>(out.size()) - used;
        const size_t rc = iconv(cd.get(), &src, &inLeft, &dst, &outLeft);
        used = static_cast<size_t>(dst - out.data());
        if (rc != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ or EINVAL: one unit that the target cannot hold.
        if (static_cast<size_t>(out.size()) - used < 8)
            out.resize(out.size() * 2);
        const size_t skip = onInvalid(src, inLeft, out, used);
        src += skip;
        inLeft -= skip;
    }
    out.resize(static_cast<qsizetype>(used));
}

} // namespace

QByteArray toWindows1252(const QString &text) {
    QByteArray out;
    if (text.isEmpty())
        return out;
    const QList<uint> ucs4 = text.toUcs4();
    const Iconv cd("WINDOWS-1252", "UTF-32LE");
    if (!cd.valid()) {
        for (uint c : ucs4)
            out += c < 0x80 ? static_cast<char>(c) : '?';
        return out;
    }
    QByteArray in;
    in.resize(ucs4.size() * 4);
    for (qsizetype i = 0; i < ucs4.size(); ++i) {
        const uint c = ucs4[i];
        in[i * 4] = static_cast<char>(c & 0xFF);
        in[i * 4 + 1] = static_cast<char>((c >> 8) & 0xFF);
        in[i * 4 + 2] = static_cast<char>((c >> 16) & 0xFF);
        in[i * 4 + 3] = static_cast<char>((c >> 24) & 0xFF);
    }
    convertAll(cd, in.constData(), static_cast<size_t>(in.size()), out,
               [](const char *src, size_t left, QByteArray &o, size_t &used) {
                   // The five undefined bytes write back as themselves, as Windows does;
                   // anything else the code page lacks becomes "?".
                   const uint c = left < 4 ? 0 : qFromLittleEndian<quint32>(src);
                   const bool undefinedByte =
                       c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
                   o[static_cast<qsizetype>(used++)] = undefinedByte ? static_cast<char>(c) : '?';
                   return left < 4 ? left : size_t{4};
               });
    return out;
}

QString fromWindows1252(const QByteArray &bytes) {
    if (bytes.isEmpty())
        return {};
    const Iconv cd("UTF-8", "WINDOWS-1252");
    if (!cd.valid())
        return QString::fromLatin1(bytes);
    QByteArray out;
    convertAll(cd, bytes.constData(), static_cast<size_t>(bytes.size()), out,
               [](const char *src, size_t, QByteArray &o, size_t &used) {
                   // An undefined byte 0x80-0x9F reads as the C1 character of that number.
                   const auto b = static_cast<unsigned char>(*src);
                   o[static_cast<qsizetype>(used++)] = static_cast<char>(0xC0 | (b >> 6));
                   o[static_cast<qsizetype>(used++)] = static_cast<char>(0x80 | (b & 0x3F));
                   return size_t{1};
               });
    return QString::fromUtf8(out);
}

} // namespace platform
