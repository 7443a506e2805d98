// Times the GPX reader on documents that are built to cost it time rather than to hold a
// track: many namespace prefixes in scope at once, resolved by many elements and attributes.
// The reading time must grow with the size, not with its square. Then single tokens (a text,
// a comment, a tag's attributes) of many MB, read from a file through the scanner's buffer,
// which must grow for them in linear time too. Last, files as broken loggers and disks leave
// them, each read in a process of its own: a GPX start before gigabytes of a hole, and a file
// of hundreds of MB of white space, with the time and the peak memory of the read.
//
//   bench_hostile_xml [--transformation GpxDS.dll]     (default: the one in build/bin)

#include "ChildPeak.h"
#include "track/GpxReader.h"
#include "track/GpxTransform.h"
#include "track/TrackDataSet.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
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

std::string hugeToken(const char *kind, size_t bytes) {
    std::string doc = "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><name>";
    const std::string k = kind;
    if (k == "text")
        doc += std::string(bytes, 'n') + "</name>";
    else if (k == "comment")
        doc += "</name><!--" + std::string(bytes, 'c') + "-->";
    else
        for (doc += "</name><trkseg><trkpt lat=\"1\" lon=\"2\""; doc.size() < bytes;)
            doc += " a" + std::to_string(doc.size()) + "=\"1\"";
    if (k == "attributes")
        doc += "/></trkseg>";
    return doc + "</trk></gpx>\n";
}

// Seconds of one read into fresh record sets.
double timeRead(const std::function<void(track::TrackDataSet &)> &read) {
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
        read(top);
    } catch (const std::exception &e) {
        std::printf("error: %s\n", e.what());
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

// A file of `size` bytes that starts with `start` and holds zeros after it (a hole, where
// the filesystem has them), or blanks when `blanks` is set.
bool writeBroken(const QString &path, const std::string &start, qint64 size, bool blanks,
                 const std::string &end) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(start.data(), static_cast<qint64>(start.size()));
    if (!blanks)
        return file.resize(size);
    const std::string spaces(size_t(1) << 20, ' ');
    while (file.size() + qint64(spaces.size()) < size - 64)
        file.write(spaces.data(), static_cast<qint64>(spaces.size()));
    return file.write(end.data(), static_cast<qint64>(end.size())) == qint64(end.size());
}

void brokenFiles(const QTemporaryDir &dir, const track::GpxTransform &transform) {
    const std::string gpx = "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" "
                            "creator=\"logger\"><trk><trkseg>\n<trkpt lat=\"42.1\" lon=\"1.5\">";
    const struct {
        const char *what;
        std::string start;
        qint64 size;
        bool blanks;
        std::string end; // after the white space
    } cases[] = {
        {"3 GB hole behind a UTF-8 GPX start", "<?xml version=\"1.0\"?>\n" + gpx + "<ele>1",
         qint64(3) << 30, false, ""},
        {"3 GB hole behind a Latin-1 GPX start (read whole)",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + gpx + "<ele>1", qint64(3) << 30,
         false, ""},
        {"600 MB of white space in a track", "<?xml version=\"1.0\"?>\n" + gpx + "</trkpt>",
         qint64(600) << 20, true, "</trkseg></trk></gpx>\n"},
        {"600 MB of white space in an elevation", "<?xml version=\"1.0\"?>\n" + gpx + "<ele>1",
         qint64(600) << 20, true, "</ele></trkpt></trkseg></trk></gpx>\n"},
    };
    const QString path = dir.filePath(QStringLiteral("broken.gpx"));
    std::printf("\n%-52s %10s %10s\n", "file", "seconds", "peak MB");
    for (const auto &c : cases) {
        if (!writeBroken(path, c.start, c.size, c.blanks, c.end)) {
            std::printf("%-52s cannot be written\n", c.what);
            continue;
        }
        std::printf("%-52s ", c.what);
        std::fflush(stdout);
        const bench::ChildCost cost = bench::inChild([&] {
            timeRead([&](track::TrackDataSet &top) { track::readGpxFile(path, transform, top); });
        });
        std::printf("%10.3f %10ld\n", cost.seconds, cost.peakMiB);
        QFile::remove(path);
    }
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
        const double took = timeRead(
            [&](track::TrackDataSet &top) { track::readGpxDocument(doc, transform, top); });
        std::printf("%10zu %12zu %10.3f\n", mb, (mb << 20) / 80, took);
    }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("token.gpx"));
    std::printf("\n%10s %10s %16s %14s\n", "token", "MB", "memory seconds", "file seconds");
    for (const char *kind : {"text", "comment", "attributes"})
        for (size_t mb : {8, 16, 32}) {
            const std::string doc = hugeToken(kind, mb << 20);
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                file.write(doc.data(), static_cast<qint64>(doc.size())) !=
                    static_cast<qint64>(doc.size()))
                return 1;
            file.close();
            const double inMemory = timeRead(
                [&](track::TrackDataSet &top) { track::readGpxDocument(doc, transform, top); });
            const double took = timeRead(
                [&](track::TrackDataSet &top) { track::readGpxFile(path, transform, top); });
            std::printf("%10s %10zu %16.3f %14.3f\n", kind, mb, inMemory, took);
        }
    QFile::remove(path);
    brokenFiles(dir, transform);
    return 0;
}
