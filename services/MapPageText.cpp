/*
 * Builds the HTML map page from a template compiled into the program's resources.
 * CargarPlantillaMapa loads the template and fills in the endpoint and key settings, and
 * splitLines cuts it into lines. Each Reemplazar function rewrites the first line that holds its
 * marker. writeMapPage applies them in order, writing a working copy after each, then writes the
 * finished page with the track's points where the polyline opens. The points come either as ready
 * text or straight from a record set. From a record set, each record becomes a "new
 * GLatLng(lat,lon)" line, skipped when a coordinate is not a decimal number, and the lines are
 * streamed in 64 KiB chunks.
 */
#include "services/MapPageText.h"

#include "platform/AppSettings.h"
#include "track/TrackDataSet.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QUrl>

#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

// Compiled-in resources of a static library are registered by hand.
static void registerMapResources() {
    Q_INIT_RESOURCE(mappage);
}

namespace {

const QString kResourceMissing = QStringLiteral("Error no se encuentra el recurso.");
// Coordinate text is cut to this many characters after trimming.
constexpr int kPointChars = 12;
// Eight blanks indent every script line inserted into the template.
constexpr char kBlanks8[] = "        ";

/// The program's resource modules, in search order: only its own compiled-in resources.
QStringList resourceModules() {
    static std::once_flag once;
    // call_once registers the resources a single time, even when threads race on the first call.
    std::call_once(once, registerMapResources);
    return {QStringLiteral(":")};
}

// Escapes for a double-quoted HTML attribute, so "a&b" becomes "a&amp;b". Other bytes pass through
// unchanged.
QByteArray escapeForAttribute(const QByteArray &text) {
    QByteArray out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

QByteArray mapEndpointAttribute() {
    using platform::AppSettings;
    QByteArray endpoint = AppSettings::value(AppSettings::Key::MapVendorUrl).toUtf8();
    // Trailing slashes are removed, so "host/" becomes "host" and the "/maps" path appended later
    // is not doubled.
    while (endpoint.endsWith('/'))
        endpoint.chop(1);
    return escapeForAttribute(endpoint);
}

QByteArray mapKeyAttribute() {
    using platform::AppSettings;
    // Percent-encoding keeps any reserved character in the key as part of the query value.
    return QUrl::toPercentEncoding(AppSettings::value(AppSettings::Key::MapKey));
}

// Returns the first line containing the marker anywhere in it, or -1 when there is none.
int findMarker(const services::PageLines &lines, const char *marker) {
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i).contains(marker))
            return i;
    return -1;
}

/// The text without the leading zeros JavaScript would read as an octal prefix.
std::string_view withoutLeadingZeros(std::string_view number, char &sign) {
    sign = 0;
    if (!number.empty() && (number.front() == '-' || number.front() == '+')) {
        sign = number.front();
        number.remove_prefix(1);
    }
    // "-007.5" gives sign '-' and "7.5", and "000" gives "0". "0.5" keeps its zero because a '.'
    // follows it.
    while (number.size() > 1 && number[0] == '0' && number[1] >= '0' && number[1] <= '9')
        number.remove_prefix(1);
    return number;
}

// There is no bounds check; callers size the buffer to kLongestLine.
char *putText(char *out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

char *putNumber(char *out, std::string_view number) {
    char sign = 0;
    const std::string_view digits = withoutLeadingZeros(number, sign);
    if (sign)
        *out++ = sign;
    return putText(out, digits);
}

} // namespace

bool BuscarModuloRecurso(const QString &Name, const QString &ResType, QString &Module) {
    for (const QString &module : resourceModules()) {
        if (QFileInfo(module + QLatin1Char('/') + ResType + QLatin1Char('/') + Name).isFile()) {
            Module = module;
            return true;
        }
    }
    return false;
}

QByteArray CargarPlantillaMapa() {
    const QString name = QStringLiteral("RES_HTML_PAGEMAP");
    const QString type = QStringLiteral("RCDATA");
    QString module;
    if (!BuscarModuloRecurso(name, type, module))
        throw platform::Exception(kResourceMissing);
    QFile resource(module + QLatin1Char('/') + type + QLatin1Char('/') + name);
    if (!resource.open(QIODevice::ReadOnly))
        throw platform::Exception(kResourceMissing);
    QByteArray text = resource.readAll();
    // The script's endpoint and key are settings, filled in here.
    text.replace("%ENDPOINT%", mapEndpointAttribute());
    text.replace("%KEY%", mapKeyAttribute());
    return text;
}

namespace {

// 10 blanks, ",new GLatLng(" (13), up to 12 characters for latitude, a comma, 12 for longitude,
// and ")\r\n" come to 51 bytes. Removing zeros only shortens a line, so no line exceeds this.
constexpr size_t kLongestLine = 10 + 13 + kPointChars + 1 + kPointChars + 3;

/// The text without the blanks around it (an XML attribute may hold them).
std::string_view withoutBlanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

/// Hands every point line of the records to `put(line, size)` in record order.
template <class Put> void forEachPointLine(const track::TrackDataSet &DataSet, Put put) {
    const int count = DataSet.recordCount();
    const int lat = DataSet.fieldIndex(QStringLiteral("lat"));
    const int lon = DataSet.fieldIndex(QStringLiteral("lon"));
    // No record, or a missing lat or lon field, gives no lines at all.
    if (count == 0 || lat < 0 || lon < 0)
        return;
    const std::string_view first = "          new GLatLng(";
    const std::string_view next = "          ,new GLatLng(";
    bool firstLine = true;
    char line[kLongestLine];
    for (int record = 0; record < count; ++record) {
        // The value is cut before it is checked, so "1.23456789e10" becomes "1.23456789e1", which
        // is still valid. "12.3456789e-5" is cut to "12.3456789e-", which fails, and the record is
        // skipped.
        const std::string_view latText =
            withoutBlanks(DataSet.valueView(record, lat)).substr(0, kPointChars);
        const std::string_view lonText =
            withoutBlanks(DataSet.valueView(record, lon)).substr(0, kPointChars);
        if (!services::isDecimalNumber(latText) || !services::isDecimalNumber(lonText))
            continue;
        char *out = putText(line, firstLine ? first : next);
        out = putNumber(out, latText);
        *out++ = ',';
        out = putNumber(out, lonText);
        out = putText(out, ")\r\n");
        // A false return from put stops the walk; hasLines uses this to stop at the first line.
        if (!put(line, size_t(out - line)))
            return;
        // Only the first line lacks the leading comma, so the JavaScript array gets no empty
        // element.
        firstLine = false;
    }
}

void writeBytes(QIODevice &out, const char *data, qint64 size) {
    if (out.write(data, size) != size)
        throw platform::Exception(out.errorString());
}

} // namespace

void services::walkPointRecords(track::TrackDataSet &DataSet) {
    DataSet.first();
    DataSet.disableControls();
    // Controls are enabled again on every exit, the early return and exceptions included.
    struct Resume {
        track::TrackDataSet &set;
        ~Resume() { set.enableControls(); }
    } resume{DataSet};

    const int count = DataSet.recordCount();
    if (count == 0)
        return;
    if (DataSet.fieldIndex(QStringLiteral("lat")) < 0)
        DataSet.fieldByName(QStringLiteral("lat")); // throws the record set's error
    if (DataSet.fieldIndex(QStringLiteral("lon")) < 0)
        DataSet.fieldByName(QStringLiteral("lon"));
    DataSet.moveTo(count);
}

void PuntosToJS(track::TrackDataSet &DataSet, services::PointLines &Lines) {
    Lines.clear();
    services::walkPointRecords(DataSet);
    // Reserves the worst case: 51 bytes for each record.
    Lines.reserve(size_t(DataSet.recordCount()) * kLongestLine);
    forEachPointLine(DataSet, [&Lines](const char *line, size_t size) {
        Lines.append(line, size);
        return true;
    });
}

bool services::PagePoints::isEmpty() const {
    // From a record set this counts records, not valid lines, so a set whose coordinates all fail
    // is not empty. hasLines answers that case.
    return m_records ? m_records->recordCount() == 0 : m_text.isEmpty();
}

bool services::PagePoints::hasLines() const {
    if (!m_records)
        return !m_text.isEmpty();
    bool none = true;
    // The assignment yields false, so the walk stops after the first line.
    forEachPointLine(*m_records, [&none](const char *, size_t) { return none = false; });
    return !none;
}

void services::PagePoints::write(QIODevice &out) const {
    if (!m_records) {
        writeBytes(out, m_text.constData(), m_text.size());
        return;
    }
    std::string buffer;
    constexpr size_t kChunk = size_t(1) << 16;
    // One line of extra room means an append before the flush never reallocates. The last write
    // may be empty.
    buffer.reserve(kChunk + kLongestLine);
    forEachPointLine(*m_records, [&](const char *line, size_t size) {
        buffer.append(line, size);
        if (buffer.size() >= kChunk) {
            writeBytes(out, buffer.data(), qint64(buffer.size()));
            buffer.clear();
        }
        return true;
    });
    writeBytes(out, buffer.data(), qint64(buffer.size()));
}

namespace services {

QByteArray mapScriptAddress() {
    // "&amp;" is written because the address goes into an HTML attribute.
    return mapEndpointAttribute() + "/maps?file=api&amp;v=2.x&amp;key=" + mapKeyAttribute();
}

// "a\r\nb\rc\n" gives "a","b","c", and "a\n\n" gives "a","". CR LF counts as one break, and a
// final break adds no empty line.
PageLines splitLines(const QByteArray &text) {
    PageLines lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char c = text.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines << text.mid(start, i - start);
        if (c == '\r' && i + 1 < size && text.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        lines << text.mid(start);
    return lines;
}

// Accepts "+1.", ".5" and "1e-3". Rejects "", ".", "1e" and "1.5x", because the whole text must be
// used.
bool isDecimalNumber(std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    auto digits = [&] {
        const size_t from = i;
        while (i < n && text[i] >= '0' && text[i] <= '9')
            ++i;
        return i - from;
    };
    if (i < n && (text[i] == '-' || text[i] == '+'))
        ++i;
    size_t mantissa = digits();
    if (i < n && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '-' || text[i] == '+'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == n;
}

bool ReemplazarTamanyo(PageLines &lines) {
    const int at = findMarker(lines, "//##TAMANYO##");
    if (at < 0)
        return false;
    lines[at] = "<div id=\"map\" style=\"position: absolute; top: 0; left: 0; width: 103%; "
                "height: 100%;\"></div>";
    return true;
}

bool ReemplazarControles(PageLines &lines, const QStringList &controls) {
    const int at = findMarker(lines, "//##CONTROLS##");
    if (at < 0)
        return false;
    // Each control is inserted at the marker's index in turn, so the lines end up in the reverse
    // order of the list. With an empty list the marker line is simply removed.
    lines.removeAt(at);
    for (const QString &control : controls)
        lines.insert(at, QByteArray(kBlanks8) + "map.addControl(new " + control.toUtf8() + "());");
    return true;
}

bool ReemplazarTipoMapa(PageLines &lines, const QString &mapType) {
    const int at = findMarker(lines, "//##MAPTYPE##");
    if (at < 0)
        return false;
    // mapType is spliced in as a script expression, unquoted.
    lines[at] = QByteArray(kBlanks8) + "map.setMapType(" + mapType.toUtf8() + ");";
    int next = at + 1;
    for (const char *type : {"G_NORMAL_MAP", "G_PHYSICAL_MAP", "G_SATELLITE_MAP", "G_HYBRID_MAP"})
        lines.insert(next++, QByteArray(kBlanks8) + "map.addMapType(" + type + "); ");
    return true;
}

bool ReemplazarTrack(PageLines &lines, const QByteArray &points) {
    const int at = findMarker(lines, "//##TRACK##");
    if (at < 0)
        return false;
    // The marker line becomes a comment. The next line opens the polyline, and the points line
    // follows it.
    lines[at] = QByteArray(kBlanks8) + "// Puntos de la ruta";
    const QByteArray after[] = {
        QByteArray(kBlanks8) + "var polyline = new GPolyline([",
        points,
        QByteArray(kBlanks8) + "], \"#ff0000\", 5);",
        QByteArray(kBlanks8) + "map.addOverlay(polyline);",
        QByteArray(kBlanks8) + "// map.setZoom(map.getBoundsZoomLevel(polyline.getBounds()));",
    };
    int next = at + 1;
    for (const QByteArray &line : after)
        lines.insert(next++, line);
    return true;
}

bool ReemplazarVentana(PageLines &lines) {
    const int at = findMarker(lines, "//##VENTANA##");
    if (at < 0)
        return false;
    // The line is emptied rather than removed, so the other lines keep their indices.
    lines[at].clear();
    return true;
}

namespace {

// Writes the lines, each followed by CR LF; the line at `pointsLine` is the point lines.
void writeLines(const QString &fileName, const PageLines &lines, int pointsLine,
                const PagePoints &points) {
    QFile file(fileName);
    // A failure to open throws PageFileError; write failures throw platform::Exception.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw PageFileError(file.errorString());
    for (int i = 0; i < lines.size(); ++i) {
        if (i == pointsLine)
            points.write(file);
        else
            writeBytes(file, lines.at(i).constData(), lines.at(i).size());
        // CR LF follows every line, the last one included.
        writeBytes(file, "\r\n", 2);
    }
    if (!file.flush())
        throw platform::Exception(file.errorString());
}

} // namespace

void writePageFile(const QString &fileName, const PageLines &lines) {
    writeLines(fileName, lines, -1, QByteArray());
}

QString writeMapPage(const QString &cacheFolder, PageLines lines, const QStringList &controls,
                     const QString &mapType, const PagePoints &points) {
    // The working copy is rewritten after each replacement that found its marker.
    const QString working = cacheFolder + QStringLiteral("~dat.html");
    if (ReemplazarTamanyo(lines))
        writePageFile(working, lines);
    if (ReemplazarControles(lines, controls))
        writePageFile(working, lines);
    if (ReemplazarTipoMapa(lines, mapType))
        writePageFile(working, lines);
    // The point lines go in after the marker's comment and the line that opens the polyline.
    const int marker = findMarker(lines, "//##TRACK##");
    ReemplazarTrack(lines, QByteArray());
    // Two lines past the marker: past the comment and the line that opens the polyline. Without a
    // track marker, pointsLine is -1 and the points are never written.
    const int pointsLine = marker < 0 ? -1 : marker + 2;
    const QString finished = cacheFolder + QStringLiteral("~map.html");
    if (ReemplazarVentana(lines)) {
        writeLines(working, lines, pointsLine, points);
        // The same text again: the system copies it without passing it through the program.
        std::error_code error;
        // The error_code overload reports failure instead of throwing. On failure the page is
        // written again directly, and that write throws with the file's own message.
        std::filesystem::copy_file(working.toStdString(), finished.toStdString(),
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error)
            writeLines(finished, lines, pointsLine,
                       points); // reports what is wrong in its own words
    } else {
        writeLines(finished, lines, pointsLine, points);
    }
    // The path returned is the working copy's, not ~map.html.
    return QFileInfo(working).absoluteFilePath();
}

} // namespace services
