// The language-file reader and the message lookup's joining of "*|*" pieces.
#include "FuzzSupport.h"
#include "lang/LanguageFile.h"

// Every pairing of four sections and four keys is looked up, including empty names and case
// variants, so readString and the case folding run on whatever the bytes produced.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const lang::LanguageFile file = lang::LanguageFile::fromBytes(fuzz::byteArray(data, size));
    for (const char *section : {"FMain", "fmain", "Misc", ""})
        for (const char *key : {"FMain.Caption", "_STR_MI_SALIR", "", "x"})
            (void)file.readString(QString::fromLatin1(section), QString::fromLatin1(key), {});
    (void)file.hasSection(QStringLiteral("Misc"));
    return 0;
}
