#pragma once

#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace track {

/// A pull tokenizer for a UTF-8 XML document, held in memory or read a piece at a time through
/// a buffer of its own. It checks what a reader of track files needs to trust the structure
/// (tags nest and match, one root, attributes are quoted, references are known) and resolves
/// namespace prefixes; it reads no DTD and never expands entities other than the five
/// predefined ones and character references.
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

    /// Hands out the document's next bytes into `into` (at most `room`); 0 at its end.
    using ReadMore = std::function<size_t(char *into, size_t room)>;

    static constexpr size_t kDefaultBufferBytes = size_t(1) << 20;
    /// A tag, comment, processing instruction, document type or CDATA section longer than
    /// this (about) is refused; texts are handed out in pieces (of `kTextPieceBytes` at least)
    /// instead, so reading a document a piece at a time keeps its memory bounded.
    static constexpr size_t kMaxBufferBytes = size_t(64) << 20;
    static constexpr size_t kTextPieceBytes = size_t(64) << 10;

    /// `document` must stay valid while the scanner is used.
    XmlScanner(std::string_view document, NamespaceClassifier classifier);
    /// Reads the document of `size` bytes (as far as progress goes) through a buffer of
    /// `bufferBytes`, which grows for a token that does not fit. What the tokens give
    /// (names, attributes, texts) holds until the next call of next().
    XmlScanner(ReadMore readMore, size_t size, NamespaceClassifier classifier,
               size_t bufferBytes = kDefaultBufferBytes);
    ~XmlScanner();
    XmlScanner(const XmlScanner &) = delete;
    XmlScanner &operator=(const XmlScanner &) = delete;

    Token next();

    // Of the current StartElement (and EndElement: the name only)
    std::string_view localName() const { return m_local; }
    unsigned elementClass() const { return m_elementClass; }
    const std::vector<Attribute> &attributes() const { return m_attributes; }
    int depth() const { return static_cast<int>(m_open.size()); }
    /// How many bytes of the document have been read, of `size()`.
    size_t offset() const { return m_dropped + static_cast<size_t>(m_p - m_begin); }
    size_t size() const { return m_size; }

    // Of the current Text or CData; a long text read a piece at a time may come as several
    // Text tokens in a row.
    std::string_view text() const { return m_text; }
    /// False when the text holds references that appendDecoded replaces.
    bool textIsPlain() const { return m_textPlain; }
    /// Keeps the current text readable through pinnedText() after next() moves on, until
    /// unpinText(); the scanner copies it only if its buffer has to drop it.
    void pinText() {
        m_pinned = m_text;
        m_pinCopied = false;
    }
    std::string_view pinnedText() const { return m_pinned; }
    void unpinText() { m_pinned = {}; }

    /// Appends the value with references replaced (and, for attributes, white space
    /// normalised); throws on an unknown or malformed reference.
    void appendDecoded(std::string_view raw, bool attribute, std::string &out) const;

    /// Turns a file's bytes into a UTF-8 document: drops a UTF-8 byte-order mark, converts
    /// UTF-16 and any encoding that the XML declaration names and the system's iconv knows
    /// into `storage`. Throws for an encoding iconv does not know, bytes that are not text
    /// in the declared encoding, and a UTF-8 byte-order mark before another declared one.
    static std::string_view toUtf8(std::string_view bytes, std::string &storage);
    /// True when toUtf8 would take the document that starts with these bytes as it is (less
    /// a UTF-8 byte-order mark): it is no UTF-16 and names no other encoding in its XML
    /// declaration, which ends within them.
    static bool isUtf8Document(std::string_view start);

private:
    struct Binding {
        std::string prefix;
        unsigned nsClass;
        int shadowed; ///< the binding of the same prefix it hides, or -1
    };
    struct Open {
        size_t nameStart; ///< in m_names
        size_t nameSize;
        size_t bindings;
    };
    static constexpr size_t kMaxReferenceBytes = 13; ///< "&#x0010FFFF;" and a little more
    struct BufferDeleter {
        void operator()(char *block) const;
    };

    [[noreturn]] void fail(const char *at, const QString &what) const;
    void needMore() const;
    void stopAtNul(const char *from);
    const char *textPieceEnd(const char *stop) const;
    void refill();
    void dropConsumed();
    std::string_view openName(const Open &open) const {
        return {m_names.data() + open.nameStart, open.nameSize};
    }
    void pushOpen(std::string_view name);
    void popOpen();
    Token nextToken();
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
    size_t m_size;
    // Reading a piece at a time: the buffer, and what of the document lies before it.
    ReadMore m_readMore;
    std::unique_ptr<char, BufferDeleter> m_buffer;
    size_t m_capacity = 0;
    bool m_exhausted = true;
    bool m_stoppedAtNul = false; ///< m_end stands on a NUL byte
    size_t m_dropped = 0;
    int m_droppedLines = 0;        ///< line ends before the buffer
    qsizetype m_droppedColumn = 0; ///< characters of the line the buffer starts in before it
    size_t m_droppedLineBytes = 0; ///< and its bytes
    NamespaceClassifier m_classifier;
    unsigned m_noNamespace;
    std::vector<Open> m_open;
    std::string m_names;            // of the open elements, one after the other
    std::deque<Binding> m_bindings; // their prefixes stay where they are: the map's keys
    std::unordered_map<std::string_view, int> m_inScope; // prefix -> its innermost binding
    int m_defaultBinding = -1; // of the empty prefix, kept out of the map: most elements use it
    std::vector<Attribute> m_attributes;
    std::string_view m_local;
    unsigned m_elementClass = 0;
    std::string_view m_text;
    bool m_textPlain = true;
    std::string_view m_pinned;
    std::string m_pinCopy;
    bool m_pinCopied = false;
    bool m_declares = false; ///< an attribute of the current tag may declare a namespace
    bool m_pendingEnd = false;
    bool m_rootSeen = false;
};

} // namespace track
