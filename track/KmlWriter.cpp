/*
 * Writes a track as KML lines and escapes the text placed into them. GenerarKML puts out the
 * header, the name and the line style, then one coordinate line per record from first to last,
 * each value passed through escapeXmlText, and finally closes the elements.
 */
#include "track/KmlWriter.h"

#include "track/PointFields_p.h"
#include "track/Procedures.h"

namespace track {
namespace {

// Below 0x20 XML allows only tab, line feed and carriage return; above it, U+FFFE and U+FFFF are
// excluded here.
bool allowedInXml(char16_t c) {
    return c >= 0x20 ? (c != 0xFFFE && c != 0xFFFF) : (c == 0x09 || c == 0x0A || c == 0x0D);
}

} // namespace

QString escapeXmlText(const QString &text) {
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        // A valid surrogate pair is copied whole; a lone surrogate is dropped by the next branch.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += text.at(i);
            out += text.at(++i);
        } else if (QChar::isSurrogate(c) || !allowedInXml(c)) {
            continue;
        } else if (c == u'&') {
            out += QLatin1String("&amp;");
        } else if (c == u'<') {
            out += QLatin1String("&lt;");
        } else if (c == u'>' && out.endsWith(QLatin1String("]]"))) {
            out += QLatin1String("&gt;");
        } else if (c == u'\n') {
            out += QLatin1String("&#10;");
        } else if (c == u'\r') {
            out += QLatin1String("&#13;");
        } else {
            out += QChar(c);
        }
    }
    return out;
}

} // namespace track

void GenerarKML(const QString &trackName, track::TrackDataSet &points, const QString &latField,
                const QString &lonField, const QString &eleField, const QString &timeField,
                QStringList &lines, TColor color, int width) {
    Q_UNUSED(timeField)
    using track::escapeXmlText;
    lines.clear();
    // The colour tag is "ff" followed by ColorToHTML's six hex digits without the '#'.
    lines << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
          << QStringLiteral("<kml xmlns=\"http://earth.google.com/kml/2.1\">")
          << QStringLiteral("<Placemark>")
          << QLatin1String("<name>") + escapeXmlText(trackName) + QLatin1String("</name>")
          << QLatin1String("<Style><LineStyle><color>ff") + ColorToHTML(color).mid(1) +
                 QLatin1String("</color><width>") + QString::number(width) +
                 QLatin1String("</width></LineStyle></Style>")
          << QStringLiteral("<LineString><coordinates>");

    // Fields are looked up after first(), so requiredField can see whether any record exists.
    points.first();
    const int lat = track::detail::requiredField(points, latField);
    const int lon = track::detail::requiredField(points, lonField);
    const int ele = track::detail::requiredField(points, eleField);
    for (; !points.eof(); points.next()) {
        // Coordinates are copied as text; escaping keeps the document well-formed whatever
        // the track file held there.
        lines << escapeXmlText(points.fieldText(lon).left(10)) + QLatin1Char(',') +
                     escapeXmlText(points.fieldText(lat).left(10)) + QLatin1Char(',') +
                     escapeXmlText(points.fieldText(ele)) + QLatin1Char(' ');
    }

    lines << QStringLiteral("</coordinates></LineString>") << QStringLiteral("</Placemark>")
          << QStringLiteral("</kml>");
}
