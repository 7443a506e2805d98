// The transformation-file reader; a transformation it accepts then reads a small GPX file.
#include "FuzzSupport.h"
#include "NullDataFormHost.h"
#include "platform/Errors.h"
#include "track/GpxReader.h"
#include "track/GpxTransform.h"

namespace {

// A fixed GPX 1.1 document with one track point, so only the transformation varies from input to
// input.
const char kDocument[] =
    "<?xml version=\"1.0\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" "
    "creator=\"f\"><metadata><time>2010-12-05T10:00:00Z</time></metadata><trk><name>n</name>"
    "<trkseg><trkpt lat=\"1\" lon=\"2\"><ele>3</ele><time>2010-12-05T10:00:00Z</time></trkpt>"
    "</trkseg></trk></gpx>\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // One static host serves every input, while each input builds its own TFormData on it.
    static testsupport::NullDataFormHost host;
    // A rejected transformation throws before the form is built; a platform::Exception from
    // parsing or reading counts as an accepted result.
    try {
        const track::GpxTransform transform =
            track::GpxTransform::parse(fuzz::byteArray(data, size), QStringLiteral("GpxDS.dll"));
        TFormData form(host);
        track::readGpxDocument(kDocument, transform, form.cdsTrack);
    } catch (const platform::Exception &) {
    }
    return 0;
}
