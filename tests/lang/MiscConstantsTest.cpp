#include "LangTestSupport.h"

#include "lang/MiscConstants.h"

namespace {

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
    return lang::miscConstants(lang::collectConstantLines(source));
}

using Constants = QList<QPair<QString, QString>>;

TEST(MiscConstants, SectionsAndJoiningRules) {
    const struct {
        const char *what;
        QStringList source;
        Constants expected;
    } cases[] = {
        {"outside a declaration section", {"_A = 'x';"}, {}},
        {"a var section ends the const section",
         {"const", "_A = 'x';", "var", "_B = 'y';"},
         {{"_A", "x"}}},
        {"const after implementation, ended by begin",
         {"implementation", "const", "_A= 'x';", "begin", "_B = 'y';"},
         {{"_A", "x"}}},
        {"typed constant and doubled quotes",
         {"const", "_A : string = 'it''s';"},
         {{"_A", "it's"}}},
        {"pieces joined by '+ across lines, codes between vanish",
         {"const", "_A = 'uno'+#13+", "'dos';"},
         {{"_A", "uno*|*dos"}}},
        {"a join with blanks keeps quotes and plus",
         {"const", "_A = 'uno' + 'dos';"},
         {{"_A", "uno' + 'dos"}}},
        {"the same name twice keeps the first value",
         {"const", "_A = 'uno';", "_a = 'dos';"},
         {{"_A", "uno"}, {"_a", "uno"}}},
        {"a continuation with nothing before it is dropped",
         {"const", "'suelto';", "_A = 'x';"},
         {{"_A", "x"}}},
    };
    for (const auto &c : cases) {
        Constants expected;
        for (const auto &[name, value] : c.expected)
            expected.append({name, value});
        EXPECT_EQ(constantsOf(c.source), expected) << c.what;
    }
}

} // namespace
