// The reading of an IBPindex reply page: its two addresses and the rewritten links.
#include "FuzzSupport.h"
#include "services/IbpReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const IbpReply reply =
        TratarRespuestaIBP(fuzz::byteArray(data, size), QStringLiteral("http://127.0.0.1/"));
    (void)reply.URLNavigate.size();
    return 0;
}
