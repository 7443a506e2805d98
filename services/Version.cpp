/*
 * Reads, converts and compares four-part versions. They come from a program file's fixed version
 * (two 32-bit halves of two 16-bit parts each) or from dotted text, can be written back to either
 * form, and are compared part by part. The text reading rests on the 1-based search helpers at the
 * end.
 */
#include "services/Version.h"

#include "platform/Errors.h"
#include "platform/FileVersionNote.h"
#include "platform/ProgramFolder.h"

void GetVersionFichero(const QString &fileName, TVersion &version) {
    version = TVersion();
    const auto found = platform::readFileVersion(fileName);
    if (!found)
        return;
    // The high half holds Mayor and Menor: the halves 0x00010004 and 0x00000043 give 1.4.0.67.
    version.Mayor = std::int32_t(found->mostSignificant >> 16);
    version.Menor = std::int32_t(found->mostSignificant & 0xFFFF);
    version.Revision = std::int32_t(found->leastSignificant >> 16);
    version.Compilacion = std::int32_t(found->leastSignificant & 0xFFFF);
}

platform::FileVersion fileVersionOf(const TVersion &version) {
    const auto half = [](std::int32_t high, std::int32_t low) {
        // Masking keeps only the low 16 bits, so a part of 70000 (0x11170) is written as 4464.
        return std::uint32_t(high & 0xFFFF) << 16 | std::uint32_t(low & 0xFFFF);
    };
    return {half(version.Mayor, version.Menor), half(version.Revision, version.Compilacion)};
}

QString VersionToStr(const TVersion &version) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(version.Mayor)
        .arg(version.Menor)
        .arg(version.Revision)
        .arg(version.Compilacion);
}

QString GetVersionAplicacion() {
    TVersion version;
    GetVersionFichero(platform::programFilePath(), version);
    return VersionToStr(version);
}

namespace {

std::int32_t toInt32(const QString &text) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        throw platform::ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

} // namespace

void StrToVersion(const QString &text, TVersion &version, QChar separator) {
    version = TVersion();
    std::int32_t *const parts[] = {&version.Mayor, &version.Menor, &version.Revision};
    int last = 0;
    for (std::int32_t *part : parts) {
        int found = 0;
        if (!BuscarCaracter(text, separator, found, last + 1))
            return;
        *part = toInt32(text.mid(last, found - last - 1));
        last = found;
    }
    int next = 0;
    const int end = BuscarCaracter(text, separator, next, last + 1) ? next - 1 : int(text.size());
    version.Compilacion = toInt32(text.mid(last, end - last));
}

int CompararVersiones(const TVersion &Actual, const TVersion &Remota) {
    const std::int32_t actual[] = {Actual.Mayor, Actual.Menor, Actual.Revision, Actual.Compilacion};
    const std::int32_t remota[] = {Remota.Mayor, Remota.Menor, Remota.Revision, Remota.Compilacion};
    for (int i = 0; i < 4; ++i) {
        if (actual[i] > remota[i])
            return 1;
        if (actual[i] < remota[i])
            return 2;
    }
    return 0;
}

bool BuscarTexto(const QString &subText, const QString &text, int &position, int start) {
    position = 0;
    if (start < 1)
        start = 1;
    if (text.isEmpty() || subText.isEmpty() || start > text.size())
        return false;
    // The 1-based start becomes Qt's 0-based index, and the found index goes back to 1-based.
    const qsizetype at = text.indexOf(subText, start - 1);
    if (at < 0)
        return false;
    position = int(at) + 1;
    return true;
}

bool BuscarCaracter(const QString &text, QChar character, int &position, int start) {
    return BuscarTexto(QString(character), text, position, start);
}
