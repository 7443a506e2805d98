/*
 * Checks TratarRespuestaIBP, which takes a service reply's raw bytes and a base address and gives
 * back three results: the result-page address, the PDF address and the page itself with its
 * relative paths rewritten against the base. The link cases fix which tags are recognised and
 * where an address ends. The encoding cases show that bytes outside ASCII become percent escapes.
 * The rewrite cases fix how many replacements are made and in what order.
 */
#include "services/IbpReply.h"

#include "Golden.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

const QString kBase = QStringLiteral("http://ibp.test/");

TEST(IbpReply, ServicePageGivesBothAddressesAndAbsoluteLinks) {
    const QByteArray reply =
        testsupport::readBytes(QStringLiteral(TEST_DATA_DIR "/ibp_reply.html"));
    // Stops the test when the data file is missing or empty, instead of checking an empty reply.
    ASSERT_FALSE(reply.isEmpty());
    const IbpReply read = TratarRespuestaIBP(reply, kBase);
    EXPECT_EQ(read.URLPDF, QStringLiteral("http://ibp.test/analizado_pdf.asp?id=7"));
    // Entities stay as the page writes them.
    EXPECT_EQ(read.URLNavigate,
              QStringLiteral("http://ibp.test/analizado_ifr.asp?id=7&amp;lang=es"));
    // The rewritten page is checked against the stored ibp_page.html, so any change to the rewrite
    // rules shows up here.
    EXPECT_TRUE(
        testsupport::matchesGolden(read.Page, QStringLiteral(TEST_DATA_DIR "/ibp_page.html")));
}

// Each row names the rule it shows. A link only counts when its tag starts exactly as <a href="
// followed by "../" or the base, in the same letter case, and the tag reaches a >. The address
// then ends at the last quote before that >.
TEST(IbpReply, AddressesOfTheLinks) {
    const struct {
        const char *what;
        QByteArray reply;
        QString pdf;
        QString page;
    } cases[] = {
        {"relative links",
         R"(<a href="../analizado_ifr.asp?id=7">r</a><a href="../analizado_pdf.asp?id=7">p</a>)",
         "http://ibp.test/analizado_pdf.asp?id=7", "http://ibp.test/analizado_ifr.asp?id=7"},
        {"entities are not decoded", R"(<a href="../analizado_pdf.asp?a=1&amp;b=2">)",
         "http://ibp.test/analizado_pdf.asp?a=1&amp;b=2", ""},
        {"the first link counts",
         R"(<a href="../analizado_pdf.asp?id=1"><a href="../analizado_pdf.asp?id=2"><a href="../analizado_ifr.asp?n=1"><a href="../analizado_ifr.asp?n=2">)",
         "http://ibp.test/analizado_pdf.asp?id=1", "http://ibp.test/analizado_ifr.asp?n=1"},
        {"an absolute result link", R"(<a href="http://ibp.test/analizado_ifr.asp?id=9">)", "",
         "http://ibp.test/analizado_ifr.asp?id=9"},
        {"an absolute link elsewhere", R"(<a href="http://other.test/analizado_ifr.asp?id=9">)", "",
         ""},
        {"attributes before href", R"(<a target="_top" href="../analizado_ifr.asp?id=9">)", "", ""},
        {"the address runs to the first quote before >",
         R"(<a href="../analizado_pdf.asp?id=7" target="_blank">)",
         "http://ibp.test/analizado_pdf.asp?id=7\" target=\"_blank", ""},
        {"a tag that never closes",
         R"(<a href="../analizado_pdf.asp?id=7 <a href="../analizado_ifr.asp?id=7)", "", ""},
        {"letter case counts",
         R"(<A HREF="../analizado_pdf.asp?id=7"><a href="../Analizado_ifr.asp?id=7">)", "", ""},
        {"no links", "<html><body>Error</body></html>", "", ""},
        {"empty", "", "", ""},
    };
    for (const auto &c : cases) {
        const IbpReply read = TratarRespuestaIBP(c.reply, kBase);
        // The row's label goes into the failure message, since all rows run inside one test.
        EXPECT_EQ(read.URLPDF, c.pdf) << c.what;
        EXPECT_EQ(read.URLNavigate, c.page) << c.what;
    }
}

TEST(IbpReply, AddressesKeepTheRepliesBytes) {
    // "Montaña" as a Latin-1 page and as a UTF-8 page spell it: each byte outside ASCII is
    // percent-encoded, none is read as a character of some encoding.
    const struct {
        const char *what;
        QByteArray name;
        QString encoded;
    } cases[] = {
        {"Latin-1",
         "Monta\xf1"
         "a",
         "Monta%F1a"},
        {"UTF-8",
         "Monta\xc3\xb1"
         "a",
         "Monta%C3%B1a"},
        {"ASCII and an escape written by the page", "Sierra%20Nevada", "Sierra%20Nevada"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Both links carry the same raw name, so the two addresses must encode it the same way.
        const QByteArray reply = "<a href=\"../analizado_ifr.asp?ruta=" + c.name +
                                 "\">r</a><a href=\"../analizado_pdf.asp?ruta=" + c.name +
                                 "\">p</a>";
        const IbpReply read = TratarRespuestaIBP(reply, kBase);
        // e.g. the Latin-1 byte F1 becomes %F1 and the UTF-8 bytes C3 B1 become %C3%B1, in
        // upper-case hex, while the page's own %20 is left as it is.
        EXPECT_EQ(read.URLNavigate, "http://ibp.test/analizado_ifr.asp?ruta=" + c.encoded);
        EXPECT_EQ(read.URLPDF, "http://ibp.test/analizado_pdf.asp?ruta=" + c.encoded);
        // Only the addresses are encoded; the rewritten page still holds the name's original
        // bytes.
        EXPECT_TRUE(read.Page.contains(c.name)) << "the page keeps its bytes";
    }
}

// Each row is one rewrite rule. Every occurrence is replaced, not only the first. Text that
// differs in case or folder, or that lacks the closing quote, is left alone.
TEST(IbpReply, RewritesEveryOccurrenceOnceInOrder) {
    const struct {
        const char *what;
        QByteArray reply;
        QByteArray page;
    } cases[] = {
        {"a", R"(<link href="../iestilos.css"><link href="../iestilos.css">)",
         R"(<link href="http://ibp.test/iestilos.css"><link href="http://ibp.test/iestilos.css">)"},
        {"a needs the closing quote", R"(href="../iestilos.css?v=2")",
         R"(href="../iestilos.css?v=2")"},
        {"b to e", R"(src="pixel.gif" src="ico_oo.gif" src="ico_ko.gif" src="icono-pdf.gif")",
         R"(src="http://ibp.test/jom_e/pixel.gif" src="http://ibp.test/jom_e/ico_oo.gif" )"
         R"(src="http://ibp.test/jom_e/ico_ko.gif" src="http://ibp.test/jom_e/icono-pdf.gif")"},
        {"pictures elsewhere stay", R"(src="img/pixel.gif" SRC="pixel.gif")",
         R"(src="img/pixel.gif" SRC="pixel.gif")"},
        {"f", R"(<a href="../analizado_ifr.asp?id=7">)",
         R"(<a href="http://ibp.test/analizado_ifr.asp?id=7">)"},
        // The PDF link becomes a src attribute with a quote right after the question mark.
        {"g", R"(<a href="../analizado_pdf.asp?id=7">)",
         R"(<a src="http://ibp.test/analizado_pdf.asp?"id=7">)"},
        {"nothing to rewrite", "<p>42</p>", "<p>42</p>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TratarRespuestaIBP(c.reply, kBase).Page, c.page) << c.what;
}

TEST(IbpReply, InsertedTextIsNotSearchedAgain) {
    // A base whose own text holds a searched text: searching what was inserted would replace
    // again, or never end.
    const QString base = QStringLiteral(R"(x src="pixel.gif" /)");
    const IbpReply read = TratarRespuestaIBP(R"(<img src="pixel.gif">)", base);
    // Trace: src="pixel.gif" becomes src=" plus the base plus jom_e/pixel.gif". The search then
    // resumes after the inserted text, so the copy of src="pixel.gif" inside the base is left
    // untouched.
    EXPECT_EQ(read.Page, QByteArray(R"(<img src="x src="pixel.gif" /jom_e/pixel.gif">)"));
}

} // namespace
