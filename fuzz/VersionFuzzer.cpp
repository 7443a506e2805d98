// The version-file reader of the update check, and StrToVersion on every line's text.
#include "FuzzSupport.h"
#include "platform/Errors.h"
#include "services/Version.h"
#include "services/VersionInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The lines go both to the whole version-file reader and, one by one, to StrToVersion; a
    // ConvertError from either is accepted.
    const QStringList lines = versionFileLines(fuzz::byteArray(data, size));
    VersionInfo info;
    try {
        LeerLineasVersion(lines, info, [](const QString &) {});
    } catch (const platform::ConvertError &) {
    }
    for (const QString &line : lines) {
        // Zero-initialised so that VersionToStr has defined fields even when StrToVersion throws.
        TVersion version{};
        try {
            StrToVersion(line, version, QLatin1Char('.'));
        } catch (const platform::ConvertError &) {
        }
        (void)VersionToStr(version);
    }
    return 0;
}
