// The GPX reader with the shipped transformation file, then what the diagram build computes
// from the points it gives: numbers, range checks, scaled bounds, times and statistics. The
// scanner's tokens must not change when the document is read a few bytes at a time.
#include "FuzzSupport.h"
#include "NullDataFormHost.h"
#include "XmlTokenLog.h"
#include "platform/Errors.h"
#include "track/GpxReader.h"
#include "track/GpxTransform.h"
#include "track/Procedures.h"
#include "track/RouteStatistics.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

class DocumentProvider : public track::RecordProvider {
public:
    explicit DocumentProvider(const track::GpxTransform &t) : m_transform(t) {}
    void provide(track::TrackDataSet &top) override {
        track::readGpxDocument(m_document, m_transform, top);
    }
    std::string_view m_document;

private:
    const track::GpxTransform &m_transform;
};

double number(const track::TrackDataSet &points, int field, bool &ok) {
    try {
        return track::leerDecimal(points.valueView(points.recNo(), field));
    } catch (const platform::ConvertError &) {
        ok = false;
        return 0;
    }
}

void diagramStatistics(track::TrackDataSet &points) {
    const int lat = points.fieldIndex(QStringLiteral("lat"));
    const int lon = points.fieldIndex(QStringLiteral("lon"));
    const int ele = points.fieldIndex(QStringLiteral("ele"));
    const int time = points.fieldIndex(QStringLiteral("time"));
    track::RouteBounds bounds;
    track::LongitudeUnwrap unwrap;
    track::RouteStatistics stats;
    for (points.first(); !points.eof(); points.next()) {
        bool ok = true;
        const double la = number(points, lat, ok);
        const double lo = number(points, lon, ok);
        const double el = number(points, ele, ok);
        if (!ok || !track::latitudValida(la) || !track::longitudValida(lo))
            return; // the build ends here with its message
        const int y = track::escalarCoordenada(la);
        const int x = unwrap.next(track::escalarCoordenada(lo));
        bounds.add(y, x);
        (void)bounds.x(x);
        (void)bounds.y(y);
        const std::string_view t = points.valueView(points.recNo(), time);
        stats.add(la, lo, el, XMLToFechaHora(QString::fromUtf8(t.data(), int(t.size())), 0));
    }
}

// A few pages show every way a token can straddle a buffer's end; a large document is read
// through the one buffer size that costs least, so that large inputs stay cheap.
void compareStreamedTokens(std::string_view document) {
    constexpr size_t Small = 65536;
    const std::vector<size_t> buffers =
        document.size() <= Small ? std::vector<size_t>{1, 7, 4096} : std::vector<size_t>{4096};
    const std::string difference = testsupport::firstStreamedDifference(document, buffers);
    if (!difference.empty()) {
        std::fprintf(stderr, "tokens differ when read in pieces: %s\n", difference.c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    compareStreamedTokens(fuzz::bytes(data, size));
    static const track::GpxTransform transform =
        track::GpxTransform::load(QStringLiteral(VORTELAN_BIN_DIR "/GpxDS.dll"));
    static testsupport::NullDataFormHost host;
    TFormData form(host);
    DocumentProvider provider(transform);
    provider.m_document = fuzz::bytes(data, size);
    form.cdsTrack.setProvider(&provider);
    try {
        form.cdsTrack.open();
        form.cdsPoints.open();
    } catch (const platform::Exception &) {
        return 0;
    }
    for (const track::FieldDef &f : form.cdsTrack.fields())
        (void)form.cdsTrack.fieldByName(f.name);
    for (int r = 0; r < form.cdsPoints.recordCount() && r < 8; ++r)
        for (int f = 0; f < form.cdsPoints.fields().size(); ++f)
            (void)form.cdsPoints.displayText(r, f);
    diagramStatistics(form.cdsPoints);
    return 0;
}
