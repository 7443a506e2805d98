/*
 * Scans an XML document into tokens: start and end of elements, text, CDATA and end of document.
 * Texts and attribute values are handed out as views into the buffer. The buffer is either a whole
 * document in memory or one that a ReadMore callback fills. Any step that runs into the buffer's
 * end throws NeedMore; next() catches it, refill() keeps the unfinished token and reads on, and
 * the token is scanned again. Open element names and namespace bindings sit on stacks that are
 * unwound when an element closes, and error positions stay exact across refills. Static helpers
 * tell whether a document is UTF-8 and convert other encodings to UTF-8.
 */
#include "track/XmlScanner.h"

#include "platform/BulkMemory.h"
#include "platform/Errors.h"
#include "platform/Iconv.h"
#include "track/Utf8.h"

#include <QString>
#include <QStringDecoder>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace track {
namespace {

// An error inside a token that the buffer holds only part of: the scanner reads more and
// scans the token again.
struct NeedMore {};

// The flags combine in one table entry per byte: a blank is both kSpace and kNameEnd, and '<' both
// ends a name and is special in a value.
enum CharClass : unsigned char {
    kSpace = 1,   // white space
    kNameEnd = 2, // ends a name
    kSpecial = 4, // in a value: needs decoding or is not allowed
};

// The table is built at compile time. Tab, CR and LF are special in values because appendDecoded
// turns them into plain spaces in attribute values; '&' needs decoding, and '<' is refused.
constexpr std::array<unsigned char, 256> makeTable() {
    std::array<unsigned char, 256> t{};
    for (char c : {' ', '\t', '\r', '\n'})
        t[static_cast<unsigned char>(c)] = kSpace | kNameEnd;
    for (char c : {'>', '/', '=', '<', '"', '\'', '?'})
        t[static_cast<unsigned char>(c)] |= kNameEnd;
    for (char c : {'&', '<', '\t', '\r', '\n'})
        t[static_cast<unsigned char>(c)] |= kSpecial;
    t[0] |= kNameEnd;
    return t;
}
constexpr std::array<unsigned char, 256> kTable = makeTable();

inline bool isSpace(char c) {
    return kTable[static_cast<unsigned char>(c)] & kSpace;
}
inline bool isNameEnd(char c) {
    return kTable[static_cast<unsigned char>(c)] & kNameEnd;
}
inline bool isSpecial(char c) {
    return kTable[static_cast<unsigned char>(c)] & kSpecial;
}

// Bytes of 0x80 and above are let through undecoded, so any non-ASCII name start passes; digits,
// '-' and '.' cannot start a name.
bool startsName(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u == ':';
}

// Gives the end of the name that starts at p, and where its first colon is (or null).
inline const char *scanName(const char *p, const char *end, const char *&colon) {
    // Only the first colon counts: "a:b:c" gives the prefix "a" and the local name "b:c". The
    // bytes inside a name are not checked beyond finding where it ends.
    for (; p < end && !isNameEnd(*p); ++p)
        if (*p == ':' && !colon)
            colon = p;
    return p;
}

// memmem gives null when the pattern is absent, and callers test for that null to tell that the
// markup has not ended within the buffer.
const char *find(const char *p, const char *end, const char *what) {
    const void *hit = memmem(p, static_cast<size_t>(end - p), what, std::strlen(what));
    return static_cast<const char *>(hit);
}

bool startsWith(const char *p, const char *end, const char *what) {
    const size_t n = std::strlen(what);
    return static_cast<size_t>(end - p) >= n && std::memcmp(p, what, n) == 0;
}

// Only values that characterReference accepted arrive here, so the four-byte branch never gets
// more than 0x10FFFF. Example: 0xE9 gives 0xC3 0xA9.
void appendUtf8(unsigned code, std::string &out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Value of a character reference body ("#38", "#x26"), 0 when it is not a valid character.
unsigned characterReference(std::string_view body) {
    // The body still holds its leading '#', so the digits start at index 1, or at 2 after a
    // lowercase 'x'. Example: "#x26" reads the hex digits "26" and gives 0x26.
    const bool hex = body.size() > 1 && body[1] == 'x';
    const size_t start = hex ? 2 : 1;
    // No digits, or more than eight, give 0; eight hex digits fill at most 32 bits, so the sum
    // cannot overflow a 32-bit unsigned.
    if (body.size() <= start || body.size() - start > 8)
        return 0;
    unsigned code = 0;
    for (size_t i = start; i < body.size(); ++i) {
        const char c = body[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return 0;
        code = code * (hex ? 16 : 10) + digit;
    }
    // These are the code points XML admits as characters; 0 is never among them, so it can stand
    // for failure.
    const bool valid = code == 0x9 || code == 0xA || code == 0xD ||
                       (code >= 0x20 && code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD) ||
                       (code >= 0x10000 && code <= 0x10FFFF);
    return valid ? code : 0;
}

int countLineEnds(const char *p, size_t n) {
    int lines = 0;
    size_t i = 0;
#ifdef __SSE2__
    // Byte counters of 16 lanes, summed before they can overflow.
    const __m128i newline = _mm_set1_epi8('\n');
    while (i + 16 <= n) {
        __m128i counts = _mm_setzero_si128();
        // A matching byte compares to all ones, which is -1, so subtracting it adds one to its
        // lane. At most 255 rounds keep every lane within a byte. _mm_sad_epu8 against zero then
        // sums each eight-lane half into the words read from positions 0 and 4.
        for (int k = 0; k < 255 && i + 16 <= n; ++k, i += 16) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
            counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(chunk, newline));
        }
        const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
        lines += _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4);
    }
#endif
    // The bytes left after the last full 16 (all of them without SSE2) are counted one at a time.
    for (; i < n; ++i)
        lines += p[i] == '\n';
    return lines;
}

// The UTF-16 length of the text as QString::fromUtf8 makes it of a line it starts (which
// drops a byte-order mark at its start) or of a line it goes on with.
qsizetype utf16Length(std::string_view text, bool startsLine) {
    // Invalid text is decoded as QString::fromUtf8 would decode it, so replacement characters are
    // counted alike. On a continued line, ConvertInitialBom keeps a mark as a character, since the
    // mark is not at the line's start.
    if (!isValidUtf8(text)) {
        QStringDecoder decoder(QStringConverter::Utf8,
                               startsLine ? QStringConverter::Flag::Stateless
                                          : QStringConverter::Flag::Stateless |
                                                QStringConverter::Flag::ConvertInitialBom);
        return QString(decoder(QByteArrayView(text.data(), static_cast<qsizetype>(text.size()))))
            .size();
    }
    qsizetype units = 0;
    if (startsLine && text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // Each byte that is not a continuation byte starts one character, and a lead byte of 0xF0 or
    // more starts a four-byte character that takes a surrogate pair. Example: C3 A9 F0 9F 98 80
    // counts 1 + 2 = 3 units.
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        units += (u & 0xC0) != 0x80; // a character
        units += u >= 0xF0;          // and the second half of its surrogate pair
    }
    return units;
}

QString quoted(std::string_view name) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

} // namespace

// Works on a whole document held in memory, which ends at its first NUL, if it has one. A leading
// UTF-8 byte-order mark is skipped, since it would otherwise fail as text outside the root
// element. m_noNamespace is the class the classifier gives to an empty namespace name.
XmlScanner::XmlScanner(std::string_view document, NamespaceClassifier classifier)
    : m_begin(document.data()), m_p(document.data()), m_end(document.data() + document.size()),
      m_size(document.size()), m_classifier(std::move(classifier)),
      m_noNamespace(m_classifier({})) {
    m_open.reserve(32);
    m_names.reserve(256);
    m_attributes.reserve(16);
    stopAtNul(m_begin);
    if (startsWith(m_p, m_end, "\xEF\xBB\xBF"))
        m_p += 3;
}

// Streams instead: the delegated constructor sets up the stacks and the classifier, and then the
// buffer replaces the empty view. A buffer size of 0 becomes 1 so that refill can double it.
// Reading goes on until three bytes are held or the input ends, so the mark test sees a whole
// mark.
XmlScanner::XmlScanner(ReadMore readMore, size_t size, NamespaceClassifier classifier,
                       size_t bufferBytes)
    : XmlScanner(std::string_view(), std::move(classifier)) {
    m_size = size;
    m_readMore = std::move(readMore);
    m_capacity = std::max<size_t>(bufferBytes, 1);
    m_buffer.reset(static_cast<char *>(platform::allocateBulkBlock(m_capacity)));
    m_begin = m_p = m_end = m_buffer.get();
    m_exhausted = false;
    while (m_end - m_p < 3 && !m_exhausted)
        refill();
    if (startsWith(m_p, m_end, "\xEF\xBB\xBF"))
        m_p += 3;
}

XmlScanner::~XmlScanner() = default;

void XmlScanner::BufferDeleter::operator()(char *block) const {
    platform::freeBulkBlock(block);
}

// Throws NeedMore when the document goes on after the buffer: what is being scanned may not
// end where the buffer does.
void XmlScanner::needMore() const {
    // At the true end this returns, so the caller reports its own error there; an end made by a
    // NUL is reported as the NUL instead.
    if (!m_exhausted)
        throw NeedMore{};
    if (m_stoppedAtNul)
        fail(m_end, QStringLiteral("a NUL character, which XML does not admit"));
}

// XML admits no NUL character: the document ends for the scanner where one stands, and
// whatever needs the bytes after it fails there. So a file that is mostly a hole (zeros) is
// refused at the hole's start instead of being scanned to its end.
void XmlScanner::stopAtNul(const char *from) {
    // refill passes only the newly read bytes. Marking the input exhausted makes every later
    // needMore report at once instead of reading on.
    if (from >= m_end)
        return;
    if (const void *nul = std::memchr(from, 0, static_cast<size_t>(m_end - from))) {
        m_end = static_cast<const char *>(nul);
        m_exhausted = true;
        m_stoppedAtNul = true;
    }
}

// Keeps the token begun at m_p (in a larger buffer when it fills half of this one or more)
// and reads on after it.
void XmlScanner::refill() {
    // A non-empty m_pinned view is copied once into m_pinCopy and pointed there before the bytes
    // move, so it stays readable after the memmove or the reallocation.
    if (!m_pinned.empty() && !m_pinCopied) {
        m_pinCopy.assign(m_pinned);
        m_pinned = m_pinCopy;
        m_pinCopied = true;
    }
    dropConsumed();
    const auto kept = static_cast<size_t>(m_end - m_p);
    // Example: a 64 KB buffer that keeps a 40 KB token grows to 128 KB. Since a full buffer always
    // grows, the read below always has room.
    if (kept * 2 >= m_capacity) {
        if (m_capacity * 2 > kMaxBufferBytes)
            fail(m_p, QStringLiteral("markup longer than %1 MB").arg(kMaxBufferBytes >> 20));
        std::unique_ptr<char, BufferDeleter> larger(
            static_cast<char *>(platform::allocateBulkBlock(m_capacity * 2)));
        std::memcpy(larger.get(), m_p, kept);
        m_buffer = std::move(larger);
        m_capacity *= 2;
    } else {
        std::memmove(m_buffer.get(), m_p, kept);
    }
    m_begin = m_p = m_buffer.get();
    m_end = m_begin + kept;
    // A read of 0 bytes marks the end of the input; stopAtNul then searches only the new bytes.
    const size_t read = m_readMore(m_buffer.get() + kept, m_capacity - kept);
    if (read == 0)
        m_exhausted = true;
    m_end += read;
    stopAtNul(m_end - read);
}

// Counts what error positions need of the bytes before m_p, which a refill drops.
void XmlScanner::dropConsumed() {
    // Example: dropping "ab\ncd" adds one line and restarts the column at 2, with 2 bytes of that
    // line dropped. Without a line end, the dropped bytes continue the current line, and a leading
    // mark is dropped only when none of that line was dropped before, as fromUtf8 does in fail.
    const auto bytes = static_cast<size_t>(m_p - m_begin);
    const int lines = countLineEnds(m_begin, bytes);
    if (lines > 0) {
        m_droppedLines += lines;
        const auto *lastEnd = static_cast<const char *>(memrchr(m_begin, '\n', bytes));
        const std::string_view rest(lastEnd + 1, static_cast<size_t>(m_p - lastEnd - 1));
        m_droppedColumn = utf16Length(rest, true);
        m_droppedLineBytes = rest.size();
    } else {
        m_droppedColumn += utf16Length({m_begin, bytes}, m_droppedLineBytes == 0);
        m_droppedLineBytes += bytes;
    }
    m_dropped += bytes;
}

void XmlScanner::fail(const char *at, const QString &what) const {
    int line = m_droppedLines + 1;
    const char *lineStart = m_begin;
    for (const char *c = m_begin; c < at && c < m_end; ++c)
        if (*c == '\n') {
            ++line;
            lineStart = c + 1;
        }
    // The line may have begun before the buffer.
    const bool goesOn = lineStart == m_begin && m_droppedLineBytes > 0;
    const auto column =
        (goesOn ? m_droppedColumn +
                      utf16Length({lineStart, static_cast<size_t>(at - lineStart)}, false)
                : QString::fromUtf8(lineStart, at - lineStart).size()) +
        1;
    throw platform::Exception(
        QStringLiteral("XML error at line %1, column %2: %3").arg(line).arg(column).arg(what));
}

XmlScanner::Token XmlScanner::next() {
    // Every scanning step throws NeedMore before it moves m_p past the token, so after refill the
    // same token is scanned again from its start in the kept bytes.
    for (;;) {
        try {
            return nextToken();
        } catch (const NeedMore &) {
        }
        refill();
    }
}

void XmlScanner::pushOpen(std::string_view name) {
    // Open element names lie back to back in m_names. Each entry keeps its start, its length and
    // the number of bindings that existed before it, which popOpen restores.
    m_open.push_back({m_names.size(), name.size(), m_bindings.size()});
    m_names.append(name);
}

void XmlScanner::popOpen() {
    if (m_bindings.size() > m_open.back().bindings)
        unbindTo(m_open.back().bindings);
    m_names.resize(m_open.back().nameStart);
    m_open.pop_back();
}

XmlScanner::Token XmlScanner::nextToken() {
    // A self-closing tag yields its EndElement on the following call, with m_local still holding
    // the start tag's local name.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        popOpen();
        return Token::EndElement;
    }
    for (;;) {
        // At the buffer's end, needMore throws unless the input is exhausted; only then is the
        // document checked for completeness.
        if (m_p >= m_end) {
            needMore();
            finish();
            return Token::EndOfDocument;
        }
        if (*m_p != '<') {
            // Most texts are a few bytes: one pass finds their end and any reference.
            const char *stop = m_p;
            bool plain = true;
            for (; stop < m_end && *stop != '<'; ++stop)
                plain &= *stop != '&';
            // Before the root element and after it, only white space may stand; it is skipped, not
            // handed out.
            if (m_open.empty()) {
                for (const char *c = m_p; c < stop; ++c)
                    if (!isSpace(*c))
                        fail(c, QStringLiteral("text outside the root element"));
                m_p = stop;
                continue;
            }
            if (stop == m_end)
                stop = textPieceEnd(stop);
            m_text = std::string_view(m_p, static_cast<size_t>(stop - m_p));
            m_p = stop;
            m_textPlain = plain;
            return Token::Text;
        }
        // A lone '<' at the buffer's end cannot yet be told apart from "</", "<!" or "<?".
        if (m_end - m_p < 2) {
            needMore();
            fail(m_p, QStringLiteral("unexpected end of the document"));
        }
        if (m_p[1] == '/')
            return endTag();
        if (m_p[1] == '!' || m_p[1] == '?') {
            if (skipMarkup())
                continue;
            return Token::CData;
        }
        return startTag();
    }
}

// A text that runs on past the buffer is handed out in pieces once it is long, so that the
// buffer does not grow with it (a file of white space, a hole); a piece does not end inside a
// reference. A short one waits for the rest.
const char *XmlScanner::textPieceEnd(const char *stop) const {
    // A text shorter than kTextPieceBytes makes needMore throw, or return at the true end.
    // Otherwise, a '&' in the last kMaxReferenceBytes with no ';' after it may start a reference
    // that continues in the next read, so the piece ends just before it.
    if (static_cast<size_t>(stop - m_p) < kTextPieceBytes)
        needMore();
    if (m_exhausted)
        return stop;
    const char *tail = stop - kMaxReferenceBytes;
    const auto *amp = static_cast<const char *>(memrchr(tail, '&', kMaxReferenceBytes));
    return amp && !std::memchr(amp, ';', static_cast<size_t>(stop - amp)) ? amp : stop;
}

void XmlScanner::finish() {
    if (!m_open.empty())
        fail(m_end, QStringLiteral("unexpected end of the document: <%1> is not closed")
                        .arg(quoted(openName(m_open.back()))));
    if (!m_rootSeen)
        fail(m_end, QStringLiteral("the document has no root element"));
}

// Processing instructions, comments and a document type are skipped, and for them skipMarkup
// returns true. A CDATA section returns false, with its content in m_text as plain text, since
// nothing in it is decoded.
bool XmlScanner::skipMarkup() {
    // Enough to tell the kinds of markup apart.
    if (m_end - m_p < 9)
        needMore();
    const char *stop = nullptr;
    if (m_p[1] == '?') {
        // The search for "?>" starts after "<?", so "<?>" is not closed by its own question mark.
        stop = find(m_p + 2, m_end, "?>");
        if (stop)
            stop += 2;
    } else if (startsWith(m_p, m_end, "<!--")) {
        stop = find(m_p + 4, m_end, "-->");
        if (stop)
            stop += 3;
    } else if (startsWith(m_p, m_end, "<![CDATA[")) {
        if (m_open.empty())
            fail(m_p, QStringLiteral("character data outside the root element"));
        stop = find(m_p + 9, m_end, "]]>");
        if (!stop) {
            needMore();
            fail(m_end, QStringLiteral("unexpected end of the document in a CDATA section"));
        }
        m_text = std::string_view(m_p + 9, static_cast<size_t>(stop - m_p - 9));
        m_textPlain = true;
        m_p = stop + 3;
        return false;
    } else if (startsWith(m_p, m_end, "<!DOCTYPE")) {
        if (m_rootSeen)
            fail(m_p, QStringLiteral("a document type after the root element"));
        const char *c = m_p + 9;
        // The bracket count tracks the internal subset, inside which a '>' does not end the
        // document type.
        int brackets = 0;
        for (; c < m_end && (*c != '>' || brackets > 0); ++c)
            brackets += *c == '[' ? 1 : *c == ']' ? -1 : 0;
        stop = c < m_end ? c + 1 : nullptr;
    } else {
        fail(m_p, QStringLiteral("malformed markup"));
    }
    if (!stop) {
        needMore();
        fail(m_end, QStringLiteral("unexpected end of the document in markup"));
    }
    m_p = stop;
    return true;
}

// Attributes are parsed before the element is pushed, so a NeedMore leaves the stack as it was.
// The element's declarations are bound after the push, so they are in scope for its own name and
// attributes and are undone when it closes.
XmlScanner::Token XmlScanner::startTag() {
    const char *name = m_p + 1;
    if (!startsName(*name))
        fail(name, QStringLiteral("malformed element name"));
    // The stack is empty again once the root has closed, so any later start tag would be a second
    // root.
    if (m_open.empty() && m_rootSeen)
        fail(m_p, QStringLiteral("more than one root element"));
    const char *p = name;
    const char *colon = nullptr;
    p = scanName(p, m_end, colon);
    const std::string_view qname(name, static_cast<size_t>(p - name));
    p = parseAttributes(p);
    pushOpen(qname);
    m_rootSeen = true;
    if (m_declares)
        declareNamespaces();
    m_local = colon ? qname.substr(static_cast<size_t>(colon - name) + 1) : qname;
    m_elementClass = resolve(
        colon ? qname.substr(0, static_cast<size_t>(colon - name)) : std::string_view(), false);
    // An attribute with no prefix gets m_noNamespace, not the default namespace.
    for (Attribute &a : m_attributes)
        a.nsClass = a.local.size() == a.name.size()
                        ? m_noNamespace
                        : resolve(a.name.substr(0, a.name.size() - a.local.size() - 1), true);
    m_p = p;
    return Token::StartElement;
}

// Reads the attributes up to the end of the tag; gives the position after it.
const char *XmlScanner::parseAttributes(const char *p) {
    m_attributes.clear();
    // m_declares tells startTag whether any attribute name begins with "xmlns", so declarations
    // are looked for only on elements that have some.
    m_declares = false;
    for (;;) {
        const char *before = p;
        while (p < m_end && isSpace(*p))
            ++p;
        if (p >= m_end) {
            needMore();
            fail(m_end, QStringLiteral("unexpected end of the document in a tag"));
        }
        if (*p == '>')
            return p + 1;
        if (*p == '/') {
            if (p + 1 >= m_end)
                needMore();
            if (p + 1 >= m_end || p[1] != '>')
                fail(p, QStringLiteral("malformed tag"));
            m_pendingEnd = true;
            return p + 2;
        }
        // p == before means that no white space separated this attribute from the name or value
        // before it.
        if (p == before || !startsName(*p))
            fail(p, QStringLiteral("malformed attribute"));
        const char *name = p;
        const char *colon = nullptr;
        p = scanName(p, m_end, colon);
        Attribute a;
        a.name = std::string_view(name, static_cast<size_t>(p - name));
        a.local = colon ? a.name.substr(static_cast<size_t>(colon - name) + 1) : a.name;
        m_declares |= a.name.size() >= 5 && std::memcmp(name, "xmlns", 5) == 0;
        while (p < m_end && isSpace(*p))
            ++p;
        if (p < m_end && *p != '=')
            fail(p, QStringLiteral("attribute without a value"));
        ++p;
        while (p < m_end && isSpace(*p))
            ++p;
        if (p >= m_end) {
            needMore();
            fail(m_end, QStringLiteral("unexpected end of the document in a tag"));
        }
        if (*p != '"' && *p != '\'')
            fail(p, QStringLiteral("attribute value without quotes"));
        const char quote = *p++;
        // One pass over the value (most are short) to its quote, noting what needs decoding.
        const char *close = p;
        for (; close < m_end && *close != quote; ++close)
            if (isSpecial(*close)) {
                // A '<' is an error when the value closes after it within the buffer. When no
                // quote follows, the scan stops there and the value counts as unterminated, which
                // either needs more input or fails at the end.
                if (*close == '<' && std::memchr(close, quote, m_end - close))
                    fail(close, QStringLiteral("'<' in an attribute value"));
                if (*close == '<')
                    break; // the value does not end: that is the error
                a.plain = false;
            }
        if (close >= m_end || *close != quote) {
            needMore();
            fail(m_end, QStringLiteral("unexpected end of the document in an attribute"));
        }
        a.raw = std::string_view(p, static_cast<size_t>(close - p));
        m_attributes.push_back(a);
        p = close + 1;
    }
}

// "xmlns" binds the default namespace and "xmlns:p" binds p; a bare "xmlns:" is skipped. Values
// that are not plain are decoded before the classifier sees them.
void XmlScanner::declareNamespaces() {
    for (const Attribute &a : m_attributes) {
        std::string_view prefix;
        if (a.name == "xmlns")
            prefix = {};
        else if (a.name.size() > 6 && a.name.substr(0, 6) == "xmlns:")
            prefix = a.name.substr(6);
        else
            continue;
        if (a.plain) {
            bind(prefix, m_classifier(a.raw));
        } else {
            std::string uri;
            appendDecoded(a.raw, true, uri);
            bind(prefix, m_classifier(uri));
        }
    }
}

// Bindings are looked up through the map of those in scope, so that a document with many
// of them costs no more per element than one with few.
void XmlScanner::bind(std::string_view prefix, unsigned nsClass) {
    // Each binding records the binding it hides (-1 for none), so unbindTo can restore the earlier
    // one. Example: with two nested declarations of p, the inner one's shadowed holds the outer
    // one's index.
    Binding &b = m_bindings.emplace_back(Binding{std::string(prefix), nsClass, -1});
    if (prefix.empty()) {
        b.shadowed = m_defaultBinding;
        m_defaultBinding = static_cast<int>(m_bindings.size()) - 1;
        return;
    }
    auto [it, added] = m_inScope.try_emplace(std::string_view(b.prefix), -1);
    b.shadowed = it->second;
    it->second = static_cast<int>(m_bindings.size()) - 1;
}

void XmlScanner::unbindTo(size_t count) {
    // Bindings are undone newest first, the reverse of the order in which they came to shadow one
    // another.
    while (m_bindings.size() > count) {
        const Binding &b = m_bindings.back();
        if (b.prefix.empty())
            m_defaultBinding = b.shadowed;
        else if (b.shadowed < 0)
            m_inScope.erase(b.prefix);
        else
            m_inScope[b.prefix] = b.shadowed;
        m_bindings.pop_back();
    }
}

unsigned XmlScanner::resolve(std::string_view prefix, bool forAttribute) const {
    // An empty prefix means the default namespace for an element name. With no default in scope,
    // an element gets m_noNamespace and an attribute gets 0.
    if (prefix.empty()) {
        if (m_defaultBinding >= 0)
            return m_bindings[static_cast<size_t>(m_defaultBinding)].nsClass;
        return forAttribute ? 0u : m_noNamespace;
    }
    if (prefix == "xml")
        return m_classifier("http://www.w3.org/XML/1998/namespace");
    const auto it = m_inScope.find(prefix);
    if (it != m_inScope.end())
        return m_bindings[static_cast<size_t>(it->second)].nsClass;
    // An unbound prefix is taken as a namespace of its own that no rule names.
    return prefix.empty() && !forAttribute ? m_noNamespace : 0u;
}

// The end tag must repeat the innermost open name byte for byte, prefix included; prefixes are
// compared as written, not resolved. m_local is set for the caller before the element is popped.
XmlScanner::Token XmlScanner::endTag() {
    const char *name = m_p + 2;
    const char *colon = nullptr;
    const char *p = scanName(name, m_end, colon);
    const std::string_view qname(name, static_cast<size_t>(p - name));
    while (p < m_end && isSpace(*p))
        ++p;
    if (p >= m_end) {
        needMore();
        fail(m_end, QStringLiteral("unexpected end of the document in an end tag"));
    }
    if (*p != '>')
        fail(p, QStringLiteral("malformed end tag"));
    if (m_open.empty())
        fail(m_p, QStringLiteral("end tag </%1> without a start tag").arg(quoted(qname)));
    if (openName(m_open.back()) != qname)
        fail(m_p, QStringLiteral("end tag </%1> does not match <%2>")
                      .arg(quoted(qname), quoted(openName(m_open.back()))));
    m_local = colon ? qname.substr(static_cast<size_t>(colon - name) + 1) : qname;
    popOpen();
    m_p = p + 1;
    return Token::EndElement;
}

// With attribute set, every blank (space, tab, CR, LF) becomes a space. A whole reference, from
// '&' to ';', may take at most kMaxReferenceBytes bytes. Example: "a&amp;b" gives "a&b", and
// "&#x41;" gives "A".
void XmlScanner::appendDecoded(std::string_view raw, bool attribute, std::string &out) const {
    size_t i = 0;
    while (i < raw.size()) {
        const char c = raw[i];
        if (c != '&') {
            out += attribute && isSpace(c) ? ' ' : c;
            ++i;
            continue;
        }
        const size_t semi = raw.find(';', i);
        if (semi == std::string_view::npos || semi - i > kMaxReferenceBytes - 1)
            fail(raw.data() + i, QStringLiteral("malformed reference"));
        const std::string_view body = raw.substr(i + 1, semi - i - 1);
        if (body == "lt")
            out += '<';
        else if (body == "gt")
            out += '>';
        else if (body == "amp")
            out += '&';
        else if (body == "apos")
            out += '\'';
        else if (body == "quot")
            out += '"';
        else if (!body.empty() && body[0] == '#' && characterReference(body))
            appendUtf8(characterReference(body), out);
        else
            fail(raw.data() + i, QStringLiteral("unknown reference &%1;").arg(quoted(body)));
        i = semi + 1;
    }
}

namespace {

// Windows-1252 characters for the bytes 0x80 to 0x9F (0 where the code page has none).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The encoding named in the XML declaration, lower case; empty when none is named.
std::string declaredEncoding(std::string_view bytes) {
    // Only the declaration up to "?>" is searched (all of the bytes when there is no "?>"), and
    // the first quoted word after "encoding" is taken. Example: encoding='ISO-8859-15' gives
    // "iso-8859-15".
    if (bytes.substr(0, 5) != "<?xml")
        return {};
    const size_t end = bytes.find("?>");
    const std::string_view decl = bytes.substr(0, end);
    const size_t key = decl.find("encoding");
    if (key == std::string_view::npos)
        return {};
    const size_t quote = decl.find_first_of("\"'", key);
    if (quote == std::string_view::npos)
        return {};
    const size_t close = decl.find(decl[quote], quote + 1);
    if (close == std::string_view::npos)
        return {};
    std::string name(decl.substr(quote + 1, close - quote - 1));
    for (char &c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Any other encoding the system's iconv knows (ISO-8859-15, Windows-1250, KOI8-R...).
void convertWithIconv(std::string_view bytes, const std::string &encoding, std::string &storage) {
    // The output starts at one and a half times the input plus 16 bytes, and it doubles whenever
    // iconv stops with E2BIG, resuming where it stopped. Once all input is taken, a call with null
    // input flushes any shift state. Any other failure reports how many input bytes had been
    // taken.
    const platform::Iconv cd("UTF-8", encoding.c_str());
    if (!cd.valid())
        throw platform::Exception(QStringLiteral("XML error: the encoding \"%1\" is not supported")
                                      .arg(QString::fromStdString(encoding)));
    storage.resize(bytes.size() + bytes.size() / 2 + 16);
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = bytes.size();
    size_t written = 0;
    for (;;) {
        char *out = storage.data() + written;
        size_t outLeft = storage.size() - written;
        const size_t done = iconv(cd.get(), inLeft ? &in : nullptr, &inLeft, &out, &outLeft);
        written = storage.size() - outLeft;
        if (done != static_cast<size_t>(-1) && inLeft == 0) {
            if (iconv(cd.get(), nullptr, nullptr, &out, &outLeft) != static_cast<size_t>(-1)) {
                storage.resize(storage.size() - outLeft);
                return;
            }
        }
        if (errno != E2BIG)
            throw platform::Exception(
                QStringLiteral("XML error: the file is not valid %1 text at byte %2")
                    .arg(QString::fromStdString(encoding))
                    .arg(bytes.size() - inLeft));
        storage.resize(storage.size() * 2);
    }
}

void storeUtf8(const QString &text, std::string &storage) {
    const QByteArray utf8 = text.toUtf8();
    storage.assign(utf8.constData(), static_cast<size_t>(utf8.size()));
}

} // namespace

// Tells from the document's start whether its bytes can be scanned as they are. A UTF-16 mark, a
// "<?" with zero bytes, or a declaration cut off before "?>" gives false. An ASCII declaration
// counts only without a UTF-8 mark, so that toUtf8 reports the contradiction.
bool XmlScanner::isUtf8Document(std::string_view start) {
    const bool marked = start.substr(0, 3) == "\xEF\xBB\xBF";
    if (marked) {
        start.remove_prefix(3);
    } else if (start.substr(0, 2) == "\xFF\xFE" || start.substr(0, 2) == "\xFE\xFF" ||
               start.substr(0, 4) == std::string_view("<\0?\0", 4) ||
               start.substr(0, 4) == std::string_view("\0<\0?", 4)) {
        return false;
    }
    if (start.substr(0, 5) == "<?xml" && start.find("?>") == std::string_view::npos)
        return false;
    const std::string encoding = declaredEncoding(start);
    return encoding.empty() || encoding == "utf-8" || encoding == "utf8" ||
           (!marked && (encoding == "us-ascii" || encoding == "ascii"));
}

// Gives a view into bytes when they need no conversion, and otherwise a view into storage, which
// must outlive the view.
std::string_view XmlScanner::toUtf8(std::string_view bytes, std::string &storage) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        // The mark says UTF-8: a declaration of any other encoding contradicts it.
        const std::string declared = declaredEncoding(bytes.substr(3));
        if (!declared.empty() && declared != "utf-8" && declared != "utf8")
            throw platform::Exception(
                QStringLiteral("XML error: the encoding \"%1\" contradicts the UTF-8 "
                               "byte-order mark")
                    .arg(QString::fromStdString(declared)));
        return bytes.substr(3);
    }
    const bool le =
        bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 4) == std::string_view("<\0?\0", 4);
    const bool be =
        bytes.substr(0, 2) == "\xFE\xFF" || bytes.substr(0, 4) == std::string_view("\0<\0?", 4);
    if (le || be) {
        QString text(static_cast<qsizetype>(bytes.size() / 2), Qt::Uninitialized);
        // UTF-16 bytes are paired by hand: an odd last byte is left out, surrogate pairs pass as
        // their two units, and a leading mark is removed.
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            const auto a = static_cast<unsigned char>(bytes[i]);
            const auto b = static_cast<unsigned char>(bytes[i + 1]);
            text[static_cast<qsizetype>(i / 2)] = QChar(le ? (b << 8 | a) : (a << 8 | b));
        }
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        storeUtf8(text, storage);
        return storage;
    }
    const std::string encoding = declaredEncoding(bytes);
    if (encoding.empty() || encoding == "utf-8" || encoding == "utf8" || encoding == "us-ascii" ||
        encoding == "ascii")
        return bytes;
    // Latin-1 and Windows-1252 are read alike. Each byte is its own code point, so 0xE9 becomes
    // U+00E9, except for bytes 0x80 to 0x9F whose table entry is nonzero.
    if (encoding == "iso-8859-1" || encoding == "latin1" || encoding == "iso_8859-1" ||
        encoding == "latin-1" || encoding == "windows-1252" || encoding == "cp1252") {
        QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
        for (size_t i = 0; i < bytes.size(); ++i) {
            const auto u = static_cast<unsigned char>(bytes[i]);
            const char16_t c =
                u >= 0x80 && u < 0xA0 && kCp1252High[u - 0x80] ? kCp1252High[u - 0x80] : u;
            text[static_cast<qsizetype>(i)] = QChar(c);
        }
        storeUtf8(text, storage);
        return storage;
    }
    convertWithIconv(bytes, encoding, storage);
    return storage;
}

} // namespace track
