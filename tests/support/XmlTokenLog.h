#pragma once

// What a scanner's tokens give, written out one a line with the error that ends them: the
// whole document's log and the log of the same bytes read a piece at a time must be equal.
#include "platform/Errors.h"
#include "track/XmlScanner.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace testsupport {

inline unsigned classifyForLog(std::string_view uri) {
    if (uri.empty())
        return 1;
    return uri == "http://www.topografix.com/GPX/1/1" ? 2 : 4;
}

// Every token with what the reader can ask of it, then the end or the error. Texts that come
// in pieces one after the other are logged as one text.
inline std::string tokensOf(track::XmlScanner &scanner) {
    std::string log;
    std::string text;
    size_t textLine = std::string::npos; // where the line of the text being pieced starts
    try {
        for (;;) {
            const track::XmlScanner::Token token = scanner.next();
            if (token == track::XmlScanner::Token::Text && textLine != std::string::npos) {
                log.resize(textLine);
            } else {
                text.clear();
                textLine = token == track::XmlScanner::Token::Text ? log.size() : std::string::npos;
            }
            log += std::to_string(static_cast<int>(token)) + '@' +
                   std::to_string(scanner.offset()) + '/' + std::to_string(scanner.depth());
            switch (token) {
            case track::XmlScanner::Token::StartElement:
                log.append(" <").append(scanner.localName()) +=
                    std::to_string(scanner.elementClass());
                for (const track::XmlScanner::Attribute &a : scanner.attributes()) {
                    log.append(" ").append(a.name).append("|").append(a.local).append("=");
                    log += std::to_string(a.nsClass);
                    if (a.plain)
                        log.append(a.raw);
                    else
                        scanner.appendDecoded(a.raw, true, log);
                }
                break;
            case track::XmlScanner::Token::EndElement:
                log.append(" </").append(scanner.localName());
                break;
            case track::XmlScanner::Token::Text:
            case track::XmlScanner::Token::CData:
                if (scanner.textIsPlain())
                    text.append(scanner.text());
                else
                    scanner.appendDecoded(scanner.text(), false, text);
                log.append(" text:").append(text);
                break;
            case track::XmlScanner::Token::EndOfDocument:
                return log + " end";
            }
            log += '\n';
        }
    } catch (const platform::Exception &e) {
        // A text that runs into the error may have been handed out in part or not at all,
        // as far as the bytes read had reached: it is left out.
        if (textLine != std::string::npos)
            log.resize(textLine);
        return log + " error: " + e.what();
    }
}

inline std::string wholeTokens(std::string_view document) {
    track::XmlScanner scanner(document, classifyForLog);
    return tokensOf(scanner);
}

inline std::string streamedTokens(std::string_view document, size_t bufferBytes) {
    size_t given = 0;
    track::XmlScanner scanner(
        [&](char *into, size_t room) {
            const size_t n = std::min(room, document.size() - given);
            if (n > 0)
                std::memcpy(into, document.data() + given, n);
            given += n;
            return n;
        },
        document.size(), classifyForLog, bufferBytes);
    return tokensOf(scanner);
}

} // namespace testsupport
