#pragma once

#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace track {

/// The transformation that maps a GPX document onto record sets, read from its text file
/// ("GpxDS.dll" in the program folder). Lines, with "#" starting a comment:
///
///     namespace PREFIX URI...               the namespace names a prefix stands for; "-" is
///                                           "no namespace"
///     recordset NAME PATH                   a record of NAME begins at each element at PATH
///                                           (the first record set: from the document root)
///     recordset NAME in MASTER.FIELD PATH   a nested record set: PATH is relative to the
///                                           master's record element
///     field NAME PATH [| PATH...]           a field of the record set above takes the first
///                                           value met at one of the PATHs (relative to the
///                                           record element): an element's text or "@attr"
///
/// A path step is "prefix:name" ("*:name" for any namespace, a bare name for no namespace),
/// steps are joined by "/", and "[1]" after a step keeps only the first such element.
/// The steps form one tree; each node keeps what happens at an element that reaches it.
class GpxTransform {
public:
    struct Target {
        int recordSet;
        int field; ///< index into RecordSet::fields
    };
    struct AttributeRule {
        unsigned nsMask; ///< 0: any namespace
        std::string local;
        Target target;
    };
    struct Node {
        unsigned nsMask = 0; ///< 0: any namespace
        std::string local;
        bool firstOnly = false;
        std::vector<int> children;
        std::vector<AttributeRule> attributes;
        std::vector<Target> texts;
        int beginsRecordSet = -1;
    };
    struct RecordSet {
        QString name;
        int master = -1; ///< index of the master record set, -1 for the top one
        QString masterField;
        std::vector<QString> fields;
    };

    /// Reads the file; throws platform::Exception naming the file and line on any fault.
    static GpxTransform load(const QString &path);
    /// The same from text already in memory (`source` names it in errors).
    static GpxTransform parse(const QByteArray &text, const QString &source);

    const std::vector<Node> &nodes() const { return m_nodes; } ///< node 0: the document
    const std::vector<RecordSet> &recordSets() const { return m_recordSets; }
    /// The class bit mask of a namespace name (bit 0: no namespace; bit n: the n-th prefix).
    unsigned classify(std::string_view uri) const;

    static constexpr unsigned kNoNamespace = 1u;

private:
    struct Namespace {
        std::string prefix;
        std::vector<std::string> uris;
        bool none = false;
    };
    class Parser;

    std::vector<Namespace> m_namespaces;
    std::vector<Node> m_nodes{Node{}};
    std::vector<RecordSet> m_recordSets;
};

} // namespace track
