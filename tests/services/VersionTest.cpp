/*
 * Pins the version helpers: how StrToVersion splits and converts parts, how CompararVersiones
 * orders two versions, how VersionToStr prints one, and the 1-based search of BuscarTexto and
 * BuscarCaracter. Table cases run under SCOPED_TRACE so a failure names its input. Outputs are
 * preset to non-zero values so a helper that writes nothing is caught.
 */
#include "platform/Errors.h"
#include "services/Version.h"

#include <gtest/gtest.h>

namespace {

TVersion v(int a, int b, int c, int d) {
    return TVersion{a, b, c, d};
}

TEST(StrToVersion, ReadsUpToFourPartsEachEndedByASeparator) {
    const struct {
        const char *text;
        TVersion expected;
    } cases[] = {
        {"1.4.0.67", v(1, 4, 0, 67)},
        {"1.4.0.67.9", v(1, 4, 0, 67)},
        {"1.4.0", v(1, 4, 0, 0)},
        {"1.4", v(1, 0, 0, 0)},
        {"2", v(0, 0, 0, 0)},
        {"", v(0, 0, 0, 0)},
        {"-1.2147483647.0.70000", v(-1, 2147483647, 0, 70000)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        TVersion read = v(9, 9, 9, 9);
        StrToVersion(QString::fromLatin1(c.text), read, QLatin1Char('.'));
        EXPECT_EQ(read, c.expected);
    }
    TVersion other;
    // The separator is a parameter; with a comma the same four parts are read.
    StrToVersion(QStringLiteral("3,1,4,1"), other, QLatin1Char(','));
    EXPECT_EQ(other, v(3, 1, 4, 1));
}

TEST(StrToVersion, PartThatIsNoIntegerRaisesAConversionError) {
    // Letters, an empty part, a trailing dot, 4294967296 and an inner blank each make a part
    // unconvertible, which must surface as platform::ConvertError.
    for (const char *text : {"1.x.0.0", "1..0.0", "1.4.0.", "4294967296.0.0.0", "1.4.0.6 7"}) {
        SCOPED_TRACE(text);
        TVersion read;
        EXPECT_THROW(StrToVersion(QString::fromLatin1(text), read, QLatin1Char('.')),
                     platform::ConvertError);
    }
}

// The result is 0 for equal, 1 when the remote is older and 2 when it is newer, comparing part by
// part as integers: 1.10 beats 1.9 where text order would not, and -1 ranks below 67.
TEST(CompararVersiones, ComparesThePartsInOrderAsNumbers) {
    const TVersion actual = v(1, 4, 0, 67);
    const struct {
        TVersion remote;
        int expected;
    } cases[] = {
        {v(1, 4, 0, 67), 0}, {v(1, 3, 9, 99), 1}, {v(0, 99, 99, 99), 1}, {v(1, 4, 1, 0), 2},
        {v(1, 10, 0, 0), 2}, {v(2, 0, 0, 0), 2},  {v(1, 4, 0, 68), 2},   {v(1, 4, 0, -1), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(VersionToStr(c.remote).toStdString());
        EXPECT_EQ(CompararVersiones(actual, c.remote), c.expected);
    }
    EXPECT_EQ(CompararVersiones(v(1, 9, 0, 0), v(1, 10, 0, 0)), 2);
}

TEST(VersionToStr, JoinsTheFourPartsInDecimal) {
    EXPECT_EQ(VersionToStr(v(1, 4, 0, 67)), QStringLiteral("1.4.0.67"));
    EXPECT_EQ(VersionToStr(TVersion()), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(VersionToStr(v(-3, 0, 65535, 2147483647)), QStringLiteral("-3.0.65535.2147483647"));
}

TEST(BuscarTexto, FindsTheFirstOccurrenceAtOrAfterTheStart) {
    const struct {
        const char *sub, *text;
        int start;
        bool found;
        int position;
    } cases[] = {
        {".", "1.4.0", 1, true, 2},   {".", "1.4.0", 2, true, 2},  {".", "1.4.0", 3, true, 4},
        {".", "1.4.0", 5, false, 0},  {".", "1.4.0", 6, false, 0}, {".", "1.4.0", 0, true, 2},
        {".", "1.4.0", -7, true, 2},  {".", "", 1, false, 0},      {".", "140", 1, false, 0},
        {"4.0", "1.4.0", 1, true, 3},
    };
    // Start and result are 1-based: "." in "1.4.0" from 3 is found at 4. A start below 1 searches
    // from the beginning, one past the end finds nothing, and a miss sets the position to 0.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.start));
        int position = -1;
        EXPECT_EQ(
            BuscarTexto(QString::fromLatin1(c.sub), QString::fromLatin1(c.text), position, c.start),
            c.found);
        EXPECT_EQ(position, c.position);
    }
    int position = -1;
    // BuscarCaracter follows the same 1-based rule: ';' is the second character of "a;b".
    EXPECT_TRUE(BuscarCaracter(QStringLiteral("a;b"), QLatin1Char(';'), position, 1));
    EXPECT_EQ(position, 2);
}

} // namespace
