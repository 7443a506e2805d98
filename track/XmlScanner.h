#pragma once

#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace track {

/// A pull tokenizer for a UTF-8 XML document held in memory. It checks what a reader of
/// track files needs to trust the structure (tags nest and match, one root, attributes are
/// quoted, references are known) and resolves namespace prefixes; it reads no DTD and never
/// expands entities other than the five predefined ones and character references.
/// Errors throw platform::Exception with the line and column.
class XmlScanner {
public:
    enum class Token { StartElement, EndElement, Text, CData, EndOfDocument };

    struct Attribute {
        std::string_view name;  ///< as written, with its prefix
        std::string_view local; ///< without the prefix
        std::string_view raw;   ///< the value as written, references not replaced
        unsigned nsClass = 0;   ///< classifier's value for its namespace
        bool plain = true;      ///< the raw value needs no decoding
    };

    /// Gives a class (a bit mask) for a namespace name; the empty name is "no namespace".
    using NamespaceClassifier = std::function<unsigned(std::string_view uri)>;

    /// `document` must stay valid while the scanner is used.
    XmlScanner(std::string_view document, NamespaceClassifier classifier);

    Token next();

    // Of the current StartElement (and EndElement: the name only)
    std::string_view localName() const { return m_local; }
    unsigned elementClass() const { return m_elementClass; }
    const std::vector<Attribute> &attributes() const { return m_attributes; }
    int depth() const { return static_cast<int>(m_open.size()); }
    /// How many bytes of the document have been read, of `size()`.
    size_t offset() const { return static_cast<size_t>(m_p - m_begin); }
    size_t size() const { return static_cast<size_t>(m_end - m_begin); }

    // Of the current Text or CData
    std::string_view text() const { return m_text; }
    /// False when the text holds references that appendDecoded replaces.
    bool textIsPlain() const { return m_textPlain; }

    /// Appends the value with references replaced (and, for attributes, white space
    /// normalised); throws on an unknown or malformed reference.
    void appendDecoded(std::string_view raw, bool attribute, std::string &out) const;

    /// Turns a file's bytes into a UTF-8 document: drops a UTF-8 byte-order mark, converts
    /// UTF-16 and any encoding that the XML declaration names and the system's iconv knows
    /// into `storage`. Throws for an encoding iconv does not know, bytes that are not text
    /// in the declared encoding, and a UTF-8 byte-order mark before another declared one.
    static std::string_view toUtf8(std::string_view bytes, std::string &storage);

private:
    struct Binding {
        std::string_view prefix;
        unsigned nsClass;
        int shadowed; ///< the binding of the same prefix it hides, or -1
    };
    struct Open {
        std::string_view name;
        size_t bindings;
    };

    [[noreturn]] void fail(const char *at, const QString &what) const;
    Token startTag();
    Token endTag();
    bool skipMarkup(); // comment, PI, DOCTYPE; false when it was CDATA
    const char *parseAttributes(const char *p);
    void declareNamespaces();
    void bind(std::string_view prefix, unsigned nsClass);
    void unbindTo(size_t count);
    unsigned resolve(std::string_view prefix, bool forAttribute) const;
    void finish();

    const char *m_begin;
    const char *m_p;
    const char *m_end;
    NamespaceClassifier m_classifier;
    unsigned m_noNamespace;
    std::vector<Open> m_open;
    std::vector<Binding> m_bindings;
    std::unordered_map<std::string_view, int> m_inScope; // prefix -> its innermost binding
    std::vector<Attribute> m_attributes;
    std::string_view m_local;
    unsigned m_elementClass = 0;
    std::string_view m_text;
    bool m_textPlain = true;
    bool m_pendingEnd = false;
    bool m_rootSeen = false;
};

} // namespace track
