#include "track/GpxReader.h"

#include "platform/Errors.h"
#include "track/FileBytes.h"
#include "track/TrackFile.h"
#include "track/XmlScanner.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace track {
namespace {

using Node = GpxTransform::Node;
using Target = GpxTransform::Target;

QString text(std::string_view v) {
    return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
}

// Names are short and mostly differ in their first byte: cheaper than a call of memcmp.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool isBlank(std::string_view v) {
    return std::all_of(v.begin(), v.end(), [](char c) { return isBlank(c); });
}

// White space around a value is layout (the schema's numbers and times allow it): it is not
// stored, so that it takes no room of the field's width.
std::string_view trimmed(std::string_view v) {
    while (!v.empty() && isBlank(v.front()))
        v.remove_prefix(1);
    while (!v.empty() && isBlank(v.back()))
        v.remove_suffix(1);
    return v;
}

// No field holds more; a text that runs on (a file of white space, or worse) is not kept in
// memory beyond it.
constexpr size_t kMaxValueBytes = size_t(64) << 10;

// Walks the document once, following the transformation's tree from element to element.
class Reader {
public:
    Reader(const GpxTransform &t, XmlScanner &scanner) : m_t(t), m_nodes(t.nodes()), m_s(scanner) {
        m_counters.assign(m_nodes.size(), 0);
        m_stack.reserve(32);
    }

    void bind(TrackDataSet &top, size_t documentSize);
    void run(const ReadProgress &progress);

private:
    struct Frame {
        int node;
        int begunRecordSet;
    };

    void start();
    void end();
    int matchChild(int parent);
    void readAttributes(const Node &n);
    void set(Target target, std::string_view value);
    void capture(std::string_view raw, bool plain);

    const GpxTransform &m_t;
    const std::vector<Node> &m_nodes;
    XmlScanner &m_s;
    std::vector<TrackDataSet *> m_sets;
    std::vector<std::vector<int>> m_fields; // record set -> transformation field -> field index
    std::vector<int> m_current;             // record set -> stored record being filled, or -1
    std::vector<int> m_counters;            // node -> elements met under the current parent
    std::vector<Frame> m_stack;
    size_t m_captureDepth = 0; // stack size of the element whose text is read
    int m_captureNode = -1;
    // The element's one plain text is read where the scanner keeps it; more pieces, or
    // references, are put together in m_captured.
    bool m_capturePinned = false;
    std::string m_captured;
    std::string m_scratch;
};

void Reader::bind(TrackDataSet &top, size_t documentSize) {
    const auto &recordSets = m_t.recordSets();
    m_sets.assign(recordSets.size(), nullptr);
    m_fields.resize(recordSets.size());
    m_current.assign(recordSets.size(), -1);
    if (recordSets.front().name.compare(top.name(), Qt::CaseInsensitive) != 0)
        throw platform::Exception(
            QStringLiteral("The transformation does not fill the record set %1").arg(top.name()));
    m_sets[0] = &top;
    for (size_t i = 1; i < recordSets.size(); ++i) {
        const auto &rs = recordSets[i];
        TrackDataSet *master = m_sets[static_cast<size_t>(rs.master)];
        if (!master)
            continue;
        const int field = master->fieldIndex(rs.masterField);
        if (field < 0 || master->fields()[field].kind != FieldKind::DataSet)
            throw platform::Exception(
                QStringLiteral("%1: Field '%2' not found").arg(master->name(), rs.masterField));
        m_sets[i] = master->nestedDataSet(field);
        // Records of nested sets are many and small: room for them is reserved from the
        // document's size (pages that are never touched cost nothing).
        if (m_sets[i])
            m_sets[i]->reserve(static_cast<int>(documentSize / 40 + 16),
                               static_cast<qsizetype>(documentSize / 2 + 64));
    }
    for (size_t i = 0; i < recordSets.size(); ++i) {
        if (!m_sets[i])
            continue;
        for (const QString &name : recordSets[i].fields) {
            const int field = m_sets[i]->fieldIndex(name);
            if (field < 0 || m_sets[i]->fields()[field].calculated)
                throw platform::Exception(
                    QStringLiteral("%1: Field '%2' not found").arg(m_sets[i]->name(), name));
            m_fields[i].push_back(field);
        }
    }
}

void Reader::run(const ReadProgress &progress) {
    // Every 4096 elements: about 0.3 MB of a track file, a millisecond or two of reading.
    constexpr unsigned progressEvery = 4096;
    // Fresh pages are costly to fault in on the reading thread.
    constexpr size_t backedAhead = size_t(4) << 20;
    unsigned elements = 0;
    for (;;) {
        switch (m_s.next()) {
        case XmlScanner::Token::StartElement:
            start();
            if (++elements % progressEvery == 0) {
                for (size_t i = 1; i < m_sets.size(); ++i)
                    if (m_sets[i])
                        m_sets[i]->backAhead(backedAhead);
                if (progress)
                    progress(m_s.offset(), m_s.size());
            }
            break;
        case XmlScanner::Token::EndElement:
            end();
            break;
        case XmlScanner::Token::Text:
            if (m_captureNode >= 0)
                capture(m_s.text(), m_s.textIsPlain());
            break;
        case XmlScanner::Token::CData:
            if (m_captureNode >= 0)
                capture(m_s.text(), true);
            break;
        case XmlScanner::Token::EndOfDocument:
            for (size_t i = 1; i < m_sets.size(); ++i)
                if (m_sets[i])
                    m_sets[i]->endBackingAhead();
            return;
        }
    }
}

int Reader::matchChild(int parent) {
    const std::string_view local = m_s.localName();
    const unsigned nsClass = m_s.elementClass();
    for (int c : m_nodes[static_cast<size_t>(parent)].children) {
        const Node &n = m_nodes[static_cast<size_t>(c)];
        if (!sameName(n.local, local) || (n.nsMask != 0 && !(n.nsMask & nsClass)))
            continue;
        if (n.firstOnly && ++m_counters[static_cast<size_t>(c)] > 1)
            continue;
        return c;
    }
    return -1;
}

void Reader::start() {
    const int parent = m_stack.empty() ? 0 : m_stack.back().node;
    const int node = parent >= 0 ? matchChild(parent) : -1;
    if (m_stack.empty() && node < 0)
        throw platform::Exception(
            QStringLiteral("The root element <%1> is not that of a GPX document")
                .arg(text(m_s.localName())));
    Frame frame{node, -1};
    if (node >= 0) {
        const Node &n = m_nodes[static_cast<size_t>(node)];
        for (int c : n.children)
            m_counters[static_cast<size_t>(c)] = 0;
        const int rs = n.beginsRecordSet;
        if (rs >= 0 && m_sets[static_cast<size_t>(rs)]) {
            m_current[static_cast<size_t>(rs)] =
                m_sets[static_cast<size_t>(rs)]->appendEmptyRecord();
            frame.begunRecordSet = rs;
        }
        readAttributes(n);
        if (!n.texts.empty() && m_captureNode < 0) {
            m_captureNode = node;
            m_captureDepth = m_stack.size() + 1;
            m_captured.clear();
            m_capturePinned = false;
        }
    }
    m_stack.push_back(frame);
}

void Reader::readAttributes(const Node &n) {
    for (const GpxTransform::AttributeRule &rule : n.attributes)
        for (const XmlScanner::Attribute &a : m_s.attributes()) {
            if (!sameName(a.local, rule.local) || (rule.nsMask != 0 && !(rule.nsMask & a.nsClass)))
                continue;
            if (a.plain) {
                set(rule.target, a.raw);
            } else {
                m_scratch.clear();
                m_s.appendDecoded(a.raw, true, m_scratch);
                set(rule.target, m_scratch);
            }
            break;
        }
}

void Reader::capture(std::string_view raw, bool plain) {
    if (!m_capturePinned && m_captured.empty()) {
        if (isBlank(raw))
            return; // white space before the value: nothing to keep
        if (plain) {
            m_s.pinText();
            m_capturePinned = true;
            return;
        }
    }
    if (m_capturePinned) {
        m_captured.assign(m_s.pinnedText());
        m_s.unpinText();
        m_capturePinned = false;
    }
    if (m_captured.size() >= kMaxValueBytes)
        return;
    if (plain)
        m_captured.append(raw);
    else
        m_s.appendDecoded(raw, false, m_captured);
}

void Reader::end() {
    const Frame frame = m_stack.back();
    if (m_captureNode >= 0 && m_stack.size() == m_captureDepth) {
        const std::string_view value = m_capturePinned ? m_s.pinnedText() : m_captured;
        for (const Target &target : m_nodes[static_cast<size_t>(m_captureNode)].texts)
            set(target, value);
        if (m_capturePinned)
            m_s.unpinText();
        m_capturePinned = false;
        m_captureNode = -1;
    }
    if (frame.begunRecordSet >= 0)
        m_current[static_cast<size_t>(frame.begunRecordSet)] = -1;
    m_stack.pop_back();
}

void Reader::set(Target target, std::string_view value) {
    const auto rs = static_cast<size_t>(target.recordSet);
    const int record = m_current[rs];
    TrackDataSet *set = m_sets[rs];
    if (record < 0 || !set)
        return;
    const int field = m_fields[rs][static_cast<size_t>(target.field)];
    set->setValueUtf8IfEmpty(record, field, trimmed(value));
}

XmlScanner::NamespaceClassifier classifierOf(const GpxTransform &transform) {
    return [&transform](std::string_view uri) { return transform.classify(uri); };
}

void read(XmlScanner &scanner, const GpxTransform &transform, TrackDataSet &top,
          const ReadProgress &progress) {
    Reader reader(transform, scanner);
    reader.bind(top, scanner.size());
    reader.run(progress);
}

// Reading the bytes takes about a third of the time that scanning them does: a quarter of the
// progress goes to the read.
void readWholeFile(TrackFile &file, const GpxTransform &transform, TrackDataSet &top,
                   const ReadProgress &progress) {
    const std::string_view start = file.start();
    const bool utf16 = start.substr(0, 2) == "\xFF\xFE" || start.substr(0, 2) == "\xFE\xFF" ||
                       start.substr(0, 4) == std::string_view("<\0?\0", 4) ||
                       start.substr(0, 4) == std::string_view("\0<\0?", 4);
    const auto stop = utf16 ? FileBytes::StopAtNul::Utf16Unit : FileBytes::StopAtNul::Byte;
    if (!progress) {
        const FileBytes bytes(file, {}, stop);
        readGpxDocument(bytes.bytes(), transform, top);
        return;
    }
    const FileBytes bytes(
        file, [&progress](size_t read, size_t size) { progress(read, 4 * size); }, stop);
    readGpxDocument(bytes.bytes(), transform, top, [&progress](size_t done, size_t total) {
        progress(total + 3 * done, 4 * total);
    });
}

} // namespace

void readGpxDocument(std::string_view bytes, const GpxTransform &transform, TrackDataSet &top,
                     const ReadProgress &progress) {
    if (bytes.empty())
        throw platform::Exception(QStringLiteral("The file is empty"));
    std::string converted;
    const std::string_view document = XmlScanner::toUtf8(bytes, converted);
    XmlScanner scanner(document, classifierOf(transform));
    read(scanner, transform, top, progress);
}

void readGpxFile(const QString &path, const GpxTransform &transform, TrackDataSet &top,
                 const ReadProgress &progress) {
    readGpxFile(path, transform, top, progress, XmlScanner::kDefaultBufferBytes);
}

// A UTF-8 file (most are) is scanned as it is read; any other is read whole and converted.
void readGpxFile(const QString &path, const GpxTransform &transform, TrackDataSet &top,
                 const ReadProgress &progress, size_t bufferBytes) {
    TrackFile file(path);
    std::string_view start = file.start();
    if (start.empty() || !XmlScanner::isUtf8Document(start)) {
        readWholeFile(file, transform, top, progress);
        return;
    }
    const bool marked = start.substr(0, 3) == "\xEF\xBB\xBF";
    if (marked)
        start.remove_prefix(3);
    auto readMore = [&file, start](char *into, size_t room) mutable {
        if (start.empty())
            return file.read(into, room);
        const size_t n = std::min(room, start.size());
        std::memcpy(into, start.data(), n);
        start.remove_prefix(n);
        return n;
    };
    XmlScanner scanner(readMore, file.size() - (marked ? 3 : 0), classifierOf(transform),
                       bufferBytes);
    read(scanner, transform, top, progress);
}

} // namespace track
