// What the scanner gives for values and texts that end, or fail, in unusual places.
#include "XmlTokenLog.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Each document is scanned whole, and only the end of the token log is checked: the error, or the
// last tokens. An end-of-document error points one column past the last character, so the nine
// characters of the first case give column 10.
TEST(XmlScanner, GivesValuesTextsAndTheirErrors) {
    const struct {
        const char *document;
        const char *logEnds; ///< what the token log ends with
    } cases[] = {
        {"<a b=\"x<y", "error: XML error at line 1, column 10: unexpected end of the document "
                       "in an attribute"},
        {"<a b=\"x&amp;<y", "error: XML error at line 1, column 15: unexpected end of the "
                            "document in an attribute"},
        {"<a b=\"x<y\"/>", "error: XML error at line 1, column 8: '<' in an attribute value"},
        {"<a b='x<y'/>", "error: XML error at line 1, column 8: '<' in an attribute value"},
        {"<a b=\"x\tz\" c='\"1\"' d=\"'\"/>", "b|b=1x z c|c=1\"1\" d|d=1'\n1@26/0 </a\n4@26/0 end"},
        {"<a>x &amp; y&#33;</a>", "text:x & y!\n1@21/0 </a\n4@21/0 end"},
        {"<a>x&amp</a>", "error: XML error at line 1, column 5: malformed reference"},
        {"<a>\n  text", "error: XML error at line 2, column 7: unexpected end of the document: "
                        "<a> is not closed"},
    };
    for (const auto &c : cases) {
        // Names the document in every failure reported for this case.
        SCOPED_TRACE(c.document);
        const std::string log = testsupport::wholeTokens(c.document);
        const std::string end = c.logEnds;
        // Stops the case before substr can start ahead of the log, which would throw when the log
        // is shorter than the expected end.
        ASSERT_GE(log.size(), end.size()) << log;
        EXPECT_EQ(log.substr(log.size() - end.size()), end) << log;
    }
}

} // namespace
