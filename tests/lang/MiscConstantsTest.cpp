/*
 * Tests the scanner that reads the message table out of C++ source lines. collectConstantLines
 * keeps the lines inside a table that opens at a standalone const keyword with a "{" initializer
 * and closes at "};". miscConstants turns their {"key", "text"} entries into pairs, joining
 * literal pieces and writing line-break escapes as "*|*". EsPalabraClave decides whether a line
 * begins with the keyword as a word of its own. The last test runs the scanner over the program's
 * own Messages.cpp and compares the result with messageTable.
 */
#include "LangTestSupport.h"

#include "lang/Messages.h"
#include "lang/MiscConstants.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// The keyword must start the trimmed line. Following letters or ";" reject the line, while the end
// of the line, a blank, "{" or "(" accept it.
TEST(EsPalabraClave, TheKeywordMustStandAlone) {
    const struct {
        const char *line;
        bool expected;
    } cases[] = {
        {"const", true},    {"  CONST\t", true},  {"const // mensajes", true},
        {"const{x}", true}, {"const(*x*)", true}, {"constantes", false},
        {"const;", false},  {"// const", false},  {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EsPalabraClave(QStringLiteral("const"), QLatin1String(c.line)), c.expected)
            << c.line;
}

QList<QPair<QString, QString>> constantsOf(const QStringList &source) {
    // Chains the two stages: line collection first, then pair extraction.
    return lang::miscConstants(lang::collectConstantLines(source));
}

using Constants = QList<QPair<QString, QString>>;

// Both "\r\n" and a lone "\n" become "*|*", and the escaped quote and backslash become plain
// characters. Anything between literal pieces that is not a literal, such as a named constant, is
// dropped. A key seen again in any letter case takes the first text but still gets its own entry.
TEST(MiscConstants, TablesAndJoiningRules) {
    const struct {
        const char *what;
        QStringList source;
        Constants expected;
    } cases[] = {
        {"outside a table", {R"({"_A", "x"},)"}, {}},
        {"a table opens at const ... { and closes at };",
         {"const Message kTable[] = {", R"(    {"_A", "x"},)", "};", R"({"_B", "y"},)"},
         {{"_A", "x"}}},
        {"a const line that opens no initializer opens no table",
         {"const int kCount = 2;", R"({"_A", "x"},)"},
         {}},
        {"a word that begins with const opens no table",
         {"constexpr Message kTable[] = {", R"({"_A", "x"},)"},
         {}},
        {"escapes: line breaks, quotes and backslashes",
         {"const M t[] = {", R"({"_A", "uno\r\ndos \"tres\" \\ \n"},)", "};"},
         {{"_A", R"(uno*|*dos "tres" \ *|*)"}}},
        {"pieces on following lines make one text",
         {"const M t[] = {", R"({"_A", "uno\r\n")", R"(    "dos" "tres"},)", "};"},
         {{"_A", "uno*|*dostres"}}},
        {"what stands between pieces and is not a literal is left out",
         {"const M t[] = {", R"({"_A", "<" kAddress ">"},)", "};"},
         {{"_A", "<>"}}},
        {"the same key twice keeps the first text",
         {"const M t[] = {", R"({"_A", "uno"},)", R"({"_a", "dos"},)", "};"},
         {{"_A", "uno"}, {"_a", "uno"}}},
        {"a continuation with nothing before it is dropped; comments are skipped",
         {"const M t[] = {", R"("suelto",)", R"(// {"_B", "x"})", R"({"_A", "x"},)", "};"},
         {{"_A", "x"}}},
    };
    for (const auto &c : cases) {
        Constants expected;
        for (const auto &[name, value] : c.expected)
            expected.append({name, value});
        EXPECT_EQ(constantsOf(c.source), expected) << c.what;
    }
}

// The program's own table, as the build puts it beside the program, gives every message with
// its Spanish default.
TEST(MiscConstants, TheMessageTableOfTheProgramGivesEveryDefault) {
    QFile file(QStringLiteral(VORTELAN_BIN_DIR "/Messages.cpp"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    const Constants scanned = constantsOf(lines);
    const QList<lang::MessageDefault> table = lang::messageTable();
    // Entries are compared by position, so the scan order must match the table order.
    ASSERT_EQ(scanned.size(), table.size());
    for (int i = 0; i < table.size(); ++i) {
        EXPECT_EQ(scanned[i].first, table[i].key);
        QString expected = table[i].text;
        // The scanner writes line breaks as "*|*", so the built text is converted the same way
        // before comparing.
        expected.replace(QLatin1String("\r\n"), QLatin1String("*|*"));
        // In the source, this text's address comes from a non-literal between pieces, which the
        // scanner drops, leaving "<>". The regex removes the address from the built text to match.
        if (table[i].key == QLatin1String("_STR_MI_NEWTRANS"))
            expected.replace(QRegularExpression(QStringLiteral("<[^<>]*@[^<>]*>")),
                             QStringLiteral("<>"));
        EXPECT_EQ(scanned[i].second, expected) << table[i].key.toStdString();
    }
}

} // namespace
