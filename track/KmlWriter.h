#pragma once

#include "platform/Color.h"
#include "track/DateTime.h"
#include "track/TrackDataSet.h"

#include <QString>
#include <QStringList>

/// Writes the points as a KML 2.1 document with one placemark whose line string is the track.
/// `lines` is emptied first and gets one entry per line, without line breaks. The points are
/// read from the first record to the last, leaving the cursor at the end; `timeField` is not
/// read. The colour has red in its lowest byte. A field name the points lack throws the
/// record set's error, with the lines written so far kept.
void GenerarKML(const QString &trackName, track::TrackDataSet &points, const QString &latField,
                const QString &lonField, const QString &eleField, const QString &timeField,
                QStringList &lines, TColor color, int width);

namespace track {

/// The text as XML character data: "&" and "<" become entity references, ">" too where it
/// would close "]]>", line breaks become character references and characters XML forbids
/// are dropped.
QString escapeXmlText(const QString &text);

} // namespace track
