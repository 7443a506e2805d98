#pragma once

#include <QByteArray>
#include <QString>

#include <cmath>
#include <vector>

/// One track point as a GPX file writes it; a null `ele` leaves the element out, an empty one
/// writes <ele></ele>.
struct GpxPoint {
    double lat, lon;
    QByteArray ele;
    int seconds; ///< after 2010-12-05T10:00:00Z
};

/// A GPX 1.1 file with one track of these points.
inline QByteArray gpxText(const std::vector<GpxPoint> &points, const char *name = "Ruta") {
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" "
                      "creator=\"UiTest\">\n <trk><name>";
    text += name;
    text += "</name><trkseg>\n";
    for (const GpxPoint &p : points) {
        text += "  <trkpt lat=\"" + QByteArray::number(p.lat, 'f', 7) + "\" lon=\"" +
                QByteArray::number(p.lon, 'f', 7) + "\">";
        if (!p.ele.isNull())
            text += "<ele>" + p.ele + "</ele>";
        const int h = 10 + p.seconds / 3600, m = p.seconds / 60 % 60, s = p.seconds % 60;
        text += "<time>" +
                QStringLiteral("2010-12-05T%1:%2:%3Z")
                    .arg(h, 2, 10, QLatin1Char('0'))
                    .arg(m, 2, 10, QLatin1Char('0'))
                    .arg(s, 2, 10, QLatin1Char('0'))
                    .toLatin1() +
                "</time></trkpt>\n";
    }
    text += " </trkseg></trk>\n</gpx>\n";
    return text;
}

/// `count` points on a loop of `radius` degrees around a centre, ten seconds apart, with a
/// rolling elevation.
inline std::vector<GpxPoint> loopTrack(int count, double lat, double lon, double radius) {
    std::vector<GpxPoint> points;
    for (int i = 0; i < count; ++i) {
        const double a = 2 * M_PI * i / count;
        points.push_back({lat + radius * std::sin(a), lon + radius * std::cos(a),
                          QByteArray::number(300 + 80 * std::sin(3 * a), 'f', 1), 10 * i});
    }
    return points;
}
