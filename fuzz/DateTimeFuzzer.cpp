// XMLToFechaHora, and the calendar parts of what it gives.
#include "FuzzSupport.h"
#include "track/DateTime.h"
#include "track/Procedures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    for (double zone : {0.0, 1.0 / 24, -14.0 / 24}) {
        const TDateTime value = XMLToFechaHora(text, zone);
        (void)track::decodeDateTime(value);
    }
    return 0;
}
