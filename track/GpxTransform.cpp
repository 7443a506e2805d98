/*
 * Builds a GpxTransform from the text of a transformation file: parse() hands each line and its
 * number to a Parser, then calls finish(), which rejects a file with no record set. The Parser
 * writes straight into the transform's namespace prefixes, its node tree rooted at node 0, and its
 * record sets, each tied to the node where its records begin. Its own m_recordNode keeps that node
 * for each record set, so later field lines and nested record set lines can start from it.
 * classify() later turns a namespace name into the same kind of bit mask the path steps carry.
 */
#include "track/GpxTransform.h"

#include "platform/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

namespace track {

class GpxTransform::Parser {
public:
    Parser(GpxTransform &t, const QString &source) : m_t(t), m_source(source) {}

    // Everything from the first '#' on is dropped and the rest is trimmed, so blank and
    // comment-only lines are skipped; the first word chooses the handler, and any other word
    // fails.
    void line(int number, const QString &text) {
        m_line = number;
        const QString code = text.section(QLatin1Char('#'), 0, 0).trimmed();
        if (code.isEmpty())
            return;
        const QStringList words = code.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString &keyword = words.first();
        if (keyword == QLatin1String("namespace"))
            namespaceLine(words);
        else if (keyword == QLatin1String("recordset"))
            recordSetLine(words);
        else if (keyword == QLatin1String("field"))
            fieldLine(words);
        else
            fail(QStringLiteral("unknown keyword \"%1\"").arg(keyword));
    }

    void finish() {
        if (m_t.m_recordSets.empty())
            fail(QStringLiteral("no record set"));
    }

private:
    [[noreturn]] void fail(const QString &what) const {
        throw platform::Exception(QStringLiteral("%1: line %2: %3")
                                      .arg(QFileInfo(m_source).fileName())
                                      .arg(m_line)
                                      .arg(what));
    }

    void namespaceLine(const QStringList &words) {
        if (words.size() < 3)
            fail(QStringLiteral("a namespace needs a prefix and at least one name"));
        // Prefix i gets the mask 2u << i (bit i+1), bit 0 being kNoNamespace, so the thirtieth
        // prefix, i = 29, takes bit 30 and no more are allowed.
        if (m_t.m_namespaces.size() >= 30)
            fail(QStringLiteral("too many namespaces"));
        Namespace ns;
        ns.prefix = words[1].toStdString();
        // Every word after the prefix is a namespace name, except "-", which makes the prefix
        // match elements with no namespace as well; both may be mixed on one line.
        for (int i = 2; i < words.size(); ++i) {
            if (words[i] == QLatin1String("-"))
                ns.none = true;
            else
                ns.uris.push_back(words[i].toStdString());
        }
        m_t.m_namespaces.push_back(std::move(ns));
    }

    void recordSetLine(const QStringList &words) {
        RecordSet rs;
        rs.name = words.value(1);
        QString path;
        int from = 0;
        // The root form is taken only for the very first record set; a later three-word line falls
        // through to the error. Its leading '/' is cut so the path walks from node 0, e.g.
        // "/gpx/trk" walks gpx, then trk.
        if (words.size() == 3 && m_t.m_recordSets.empty()) {
            path = words[2];
            if (!path.startsWith(QLatin1Char('/')))
                fail(QStringLiteral("the first record set's path starts at the root (\"/\")"));
            path = path.mid(1);
        } else if (words.size() == 5 && words[2] == QLatin1String("in")) {
            // Split at the first dot: "trk.points" names master trk and field points; the master
            // must be declared on an earlier line, and the nested path walks from the master's
            // record element.
            const QString masterField = words[3];
            const int dot = masterField.indexOf(QLatin1Char('.'));
            rs.master = recordSetIndex(masterField.left(dot));
            rs.masterField = masterField.mid(dot + 1);
            if (dot < 0 || rs.master < 0 || rs.masterField.isEmpty())
                fail(QStringLiteral("unknown master \"%1\"").arg(masterField));
            from = m_recordNode[rs.master];
            path = words[4];
        } else {
            fail(QStringLiteral(
                "expected: recordset NAME PATH or recordset NAME in MASTER.FIELD PATH"));
        }
        if (rs.name.isEmpty() || recordSetIndex(rs.name) >= 0)
            fail(QStringLiteral("missing or repeated record set name"));
        // allowEmpty is false, so a record set begins at least one element below where its path
        // starts, never at the document node or on its master's own element.
        const int node = walk(from, path, false);
        if (m_t.m_nodes[node].beginsRecordSet >= 0)
            fail(QStringLiteral("two record sets begin at the same element"));
        m_t.m_nodes[node].beginsRecordSet = static_cast<int>(m_t.m_recordSets.size());
        m_recordNode.push_back(node);
        m_t.m_recordSets.push_back(std::move(rs));
    }

    void fieldLine(const QStringList &words) {
        if (m_t.m_recordSets.empty())
            fail(QStringLiteral("a field before any record set"));
        if (words.size() < 3)
            fail(QStringLiteral("expected: field NAME PATH [| PATH...]"));
        // Fields belong to the latest record set; the Target pairs its index with the new field's
        // index, which is taken before the name is appended, so both point at that field.
        const int rsIndex = static_cast<int>(m_t.m_recordSets.size()) - 1;
        RecordSet &rs = m_t.m_recordSets.back();
        const Target target{rsIndex, static_cast<int>(rs.fields.size())};
        rs.fields.push_back(words[1]);
        // The words are rejoined with single blanks and split at '|', so "a|b" and "a | b" give
        // the same alternatives; each one becomes its own rule with the same target, rooted at the
        // record element.
        const QStringList paths = words.mid(2).join(QLatin1Char(' ')).split(QLatin1Char('|'));
        for (const QString &alternative : paths)
            addPath(m_recordNode[rsIndex], alternative.trimmed(), target);
    }

    void addPath(int from, const QString &path, Target target) {
        if (path.isEmpty())
            fail(QStringLiteral("empty path"));
        // Only the last step may be an attribute: "trkpt/@lat" adds a rule for lat on the trkpt
        // node, and a bare "@lat" with no slash puts it on the record element itself.
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        const QString last = path.mid(slash + 1);
        if (last.startsWith(QLatin1Char('@'))) {
            const int node = slash < 0 ? from : walk(from, path.left(slash), true);
            const Step step = parseStep(last.mid(1), true);
            m_t.m_nodes[node].attributes.push_back({step.mask, step.local, target});
        } else {
            m_t.m_nodes[walk(from, path, true)].texts.push_back(target);
        }
    }

    struct Step {
        unsigned mask;
        std::string local;
        bool firstOnly;
    };

    // A bare name keeps kNoNamespace, "*:" gives 0 (any namespace) and a declared prefix gives its
    // own bit, e.g. "p:trkpt[1]" gives firstOnly, p's mask and "trkpt". "[1]" is stripped only
    // from element steps, so "@a[1]" fails on its '['.
    Step parseStep(QString text, bool attribute) const {
        Step step{kNoNamespace, {}, false};
        if (!attribute && text.endsWith(QLatin1String("[1]"))) {
            step.firstOnly = true;
            text.chop(3);
        }
        const int colon = text.indexOf(QLatin1Char(':'));
        const QString local = text.mid(colon + 1);
        if (local.isEmpty() || local.contains(QLatin1Char('[')) || local.contains(QLatin1Char(':')))
            fail(QStringLiteral("malformed step \"%1\"").arg(text));
        step.local = local.toStdString();
        if (colon >= 0) {
            const QString prefix = text.left(colon);
            step.mask = prefix == QLatin1String("*") ? 0u : namespaceMask(prefix);
        }
        return step;
    }

    unsigned namespaceMask(const QString &prefix) const {
        for (size_t i = 0; i < m_t.m_namespaces.size(); ++i)
            if (m_t.m_namespaces[i].prefix == prefix.toStdString())
                return 2u << i;
        fail(QStringLiteral("undeclared prefix \"%1\"").arg(prefix));
    }

    // Follows (and grows) the tree from a node along a path of element steps.
    int walk(int from, const QString &path, bool allowEmpty) {
        const QStringList steps = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (steps.isEmpty() && !allowEmpty)
            fail(QStringLiteral("empty path"));
        int node = from;
        for (const QString &text : steps) {
            const Step step = parseStep(text, false);
            node = child(node, step);
        }
        return node;
    }

    // Paths that share a start share nodes: a child is reused only when name, mask and firstOnly
    // all match, so "trkpt" and "trkpt[1]" become separate nodes. Indices are returned rather than
    // references because push_back may move every node.
    int child(int parent, const Step &step) {
        for (int c : m_t.m_nodes[parent].children) {
            const Node &n = m_t.m_nodes[c];
            if (n.local == step.local && n.nsMask == step.mask && n.firstOnly == step.firstOnly)
                return c;
        }
        Node n;
        n.nsMask = step.mask;
        n.local = step.local;
        n.firstOnly = step.firstOnly;
        m_t.m_nodes.push_back(std::move(n));
        const int index = static_cast<int>(m_t.m_nodes.size()) - 1;
        m_t.m_nodes[parent].children.push_back(index);
        return index;
    }

    int recordSetIndex(const QString &name) const {
        for (size_t i = 0; i < m_t.m_recordSets.size(); ++i)
            if (m_t.m_recordSets[i].name == name)
                return static_cast<int>(i);
        return -1;
    }

    GpxTransform &m_t;
    QString m_source;
    int m_line = 0;
    std::vector<int> m_recordNode;
};

GpxTransform GpxTransform::load(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Exception(QStringLiteral("%1: %2").arg(path, file.errorString()));
    return parse(file.readAll(), path);
}

GpxTransform GpxTransform::parse(const QByteArray &text, const QString &source) {
    GpxTransform t;
    Parser parser(t, source);
    // Lines are numbered from 1; a '\r' left by CR LF endings is removed by the trim in line(),
    // and tabs become blanks because words are split on blanks only.
    const QList<QByteArray> lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i)
        parser.line(i + 1,
                    QString::fromUtf8(lines[i]).replace(QLatin1Char('\t'), QLatin1Char(' ')));
    parser.finish();
    return t;
}

// An empty name sets bit 0 plus the bit of each prefix declared with "-"; any other name sets the
// bit of each prefix that lists it exactly. With "a U1" and "b - U2", "" gives 1|4 = 5, U1 gives
// 2, and an unknown name gives 0.
unsigned GpxTransform::classify(std::string_view uri) const {
    unsigned mask = uri.empty() ? kNoNamespace : 0u;
    for (size_t i = 0; i < m_namespaces.size(); ++i) {
        const Namespace &ns = m_namespaces[i];
        bool member = uri.empty() && ns.none;
        for (const std::string &u : ns.uris)
            member = member || uri == u;
        if (member)
            mask |= 2u << i;
    }
    return mask;
}

} // namespace track
