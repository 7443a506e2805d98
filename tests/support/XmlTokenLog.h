#pragma once

// What a scanner's tokens give, written out one a line with the error that ends them: the
// whole document's log and the log of the same bytes read a piece at a time must be equal.
#include "platform/Errors.h"
#include "track/XmlScanner.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

inline unsigned classifyForLog(std::string_view uri) {
    if (uri.empty())
        return 1;
    return uri == "http://www.topografix.com/GPX/1/1" ? 2 : 4;
}

// Every token with what the reader can ask of it, a line each, then the end or the error.
// Texts that come in pieces one after the other are one line, with the place of the last
// piece: a text's line is given once the token after it has come.
class TokenLines {
public:
    explicit TokenLines(track::XmlScanner &scanner) : m_scanner(scanner) {}

    /// The next line; false after the last one (the end or the error).
    bool next(std::string &line) {
        if (m_done)
            return false;
        if (m_queued) {
            m_queued = false;
            m_done = m_queuedIsLast;
            line = std::move(m_afterText);
            return true;
        }
        try {
            for (;;) {
                const track::XmlScanner::Token token = m_scanner.next();
                std::string head = std::to_string(static_cast<int>(token)) + '@' +
                                   std::to_string(m_scanner.offset()) + '/' +
                                   std::to_string(m_scanner.depth());
                if (token == track::XmlScanner::Token::Text) {
                    m_textHead = std::move(head);
                    appendText(m_text);
                    m_inText = true;
                    continue;
                }
                const bool last = token == track::XmlScanner::Token::EndOfDocument;
                std::string own = describe(token, std::move(head));
                if (!m_inText) {
                    m_done = last;
                    line = std::move(own);
                    return true;
                }
                line = m_textHead + " text:" + m_text;
                m_inText = false;
                m_text.clear();
                m_afterText = std::move(own);
                m_queued = true;
                m_queuedIsLast = last;
                return true;
            }
        } catch (const platform::Exception &e) {
            // A text that runs into the error may have been handed out in part or not at all,
            // as far as the bytes read had reached: it is left out.
            m_done = true;
            line = std::string(" error: ") + e.what();
            return true;
        }
    }

private:
    void appendText(std::string &into) {
        if (m_scanner.textIsPlain())
            into.append(m_scanner.text());
        else
            m_scanner.appendDecoded(m_scanner.text(), false, into);
    }

    std::string describe(track::XmlScanner::Token token, std::string line) {
        switch (token) {
        case track::XmlScanner::Token::StartElement:
            line.append(" <").append(m_scanner.localName()) +=
                std::to_string(m_scanner.elementClass());
            for (const track::XmlScanner::Attribute &a : m_scanner.attributes()) {
                line.append(" ").append(a.name).append("|").append(a.local).append("=");
                line += std::to_string(a.nsClass);
                if (a.plain)
                    line.append(a.raw);
                else
                    m_scanner.appendDecoded(a.raw, true, line);
            }
            break;
        case track::XmlScanner::Token::EndElement:
            line.append(" </").append(m_scanner.localName());
            break;
        case track::XmlScanner::Token::CData:
            line.append(" text:");
            appendText(line);
            break;
        case track::XmlScanner::Token::Text:
            break;
        case track::XmlScanner::Token::EndOfDocument:
            line.append(" end");
            break;
        }
        return line;
    }

    track::XmlScanner &m_scanner;
    std::string m_textHead, m_text, m_afterText;
    bool m_inText = false, m_queued = false, m_queuedIsLast = false, m_done = false;
};

// The lines of every token, one after the other.
inline std::string tokensOf(track::XmlScanner &scanner) {
    TokenLines lines(scanner);
    std::string log, line;
    for (bool first = true; lines.next(line); first = false) {
        if (!first)
            log += '\n';
        log += line;
    }
    return log;
}

/// The document's bytes handed to a scanner a piece at a time, as a file is read.
class StreamedDocument {
public:
    StreamedDocument(std::string_view document, size_t bufferBytes)
        : m_document(document),
          m_scanner([this](char *into, size_t room) { return give(into, room); }, document.size(),
                    classifyForLog, bufferBytes) {}
    track::XmlScanner &scanner() { return m_scanner; }

private:
    size_t give(char *into, size_t room) {
        const size_t n = std::min(room, m_document.size() - m_given);
        if (n > 0)
            std::memcpy(into, m_document.data() + m_given, n);
        m_given += n;
        return n;
    }

    std::string_view m_document;
    size_t m_given = 0;
    track::XmlScanner m_scanner;
};

inline std::string wholeTokens(std::string_view document) {
    track::XmlScanner scanner(document, classifyForLog);
    return tokensOf(scanner);
}

inline std::string streamedTokens(std::string_view document, size_t bufferBytes) {
    StreamedDocument streamed(document, bufferBytes);
    return tokensOf(streamed.scanner());
}

/// Reads the document whole and through buffers of each of the sizes side by side, a token at
/// a time, and gives the first line where one of them differs (empty when all agree).
inline std::string firstStreamedDifference(std::string_view document,
                                           const std::vector<size_t> &bufferSizes) {
    track::XmlScanner wholeScanner(document, classifyForLog);
    TokenLines whole(wholeScanner);
    std::vector<std::unique_ptr<StreamedDocument>> streamed;
    std::vector<TokenLines> pieces;
    streamed.reserve(bufferSizes.size());
    pieces.reserve(bufferSizes.size());
    for (size_t bytes : bufferSizes) {
        streamed.push_back(std::make_unique<StreamedDocument>(document, bytes));
        pieces.emplace_back(streamed.back()->scanner());
    }
    std::string want, got;
    for (;;) {
        const bool more = whole.next(want);
        for (size_t i = 0; i < pieces.size(); ++i) {
            const std::string buffer = " (buffer of " + std::to_string(bufferSizes[i]) + ")";
            if (more != pieces[i].next(got))
                return (more ? "missing: " + want : "extra: " + got) + buffer;
            if (more && want != got)
                return want + " read as " + got + buffer;
        }
        if (!more)
            return {};
    }
}

} // namespace testsupport
