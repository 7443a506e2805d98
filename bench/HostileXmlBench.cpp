// Times the GPX reader on documents that are built to cost it time rather than to hold a
// track: many namespace prefixes in scope at once, resolved by many elements and attributes.
// The reading time must grow with the size, not with its square.
//
//   bench_hostile_xml [--transformation GpxDS.dll]     (default: the one in build/bin)

#include "track/GpxReader.h"
#include "track/GpxTransform.h"
#include "track/TrackDataSet.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

// A GPX root that binds `prefixes` prefixes, then track points that each name the first one
// (the binding that a scan from the innermost end reaches last) and an unbound one.
std::string manyPrefixes(size_t bytes) {
    std::string doc = "<?xml version=\"1.0\"?>\n<gpx xmlns=\"http://www.topografix.com/GPX/1/1\"";
    const size_t prefixes = bytes / 80;
    for (size_t i = 0; i < prefixes; ++i)
        doc += " xmlns:p" + std::to_string(i) + "=\"urn:x:" + std::to_string(i) + "\"";
    doc += "><trk><trkseg>\n";
    while (doc.size() < bytes)
        doc += "<trkpt lat=\"1.5\" lon=\"2.5\" p0:a=\"1\" q:b=\"2\"><p0:x/></trkpt>\n";
    doc += "</trkseg></trk></gpx>\n";
    return doc;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QString transformationFile = QStringLiteral(VORTELAN_BIN_DIR "/GpxDS.dll");
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i + 1 < args.size(); i += 2)
        if (args[i] == QLatin1String("--transformation"))
            transformationFile = args[i + 1];
    const track::GpxTransform transform = track::GpxTransform::load(transformationFile);

    std::printf("%10s %12s %10s\n", "MB", "prefixes", "seconds");
    for (size_t mb : {1, 2, 4}) {
        const std::string doc = manyPrefixes(mb << 20);
        track::TrackDataSet top(QStringLiteral("cdsTrack"));
        QVector<track::FieldDef> header;
        for (const char *name : {"creator", "version", "xsi", "href", "text", "time", "maxlat",
                                 "maxlon", "minlat", "minlon", "name", "DisplayColor"})
            header.push_back({QString::fromLatin1(name), 0});
        header.push_back({QStringLiteral("trkpt"), 0, track::FieldKind::DataSet});
        top.setFields(header);
        track::TrackDataSet points(QStringLiteral("cdsPoints"));
        points.setFields({{QStringLiteral("lat"), 18},
                          {QStringLiteral("lon"), 17},
                          {QStringLiteral("ele"), 17},
                          {QStringLiteral("time"), 20}});
        points.setDataSetField(&top, top.fieldIndex(QStringLiteral("trkpt")));
        const auto start = std::chrono::steady_clock::now();
        try {
            track::readGpxDocument(doc, transform, top);
        } catch (const std::exception &e) {
            std::printf("error: %s\n", e.what());
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("%10zu %12zu %10.3f\n", mb, (mb << 20) / 80, took.count());
    }
    return 0;
}
