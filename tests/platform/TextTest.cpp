/*
 * Tests the platform text helpers: Windows-1252 conversion in both directions, fifteen-digit
 * number formatting, decimal parsing that accepts only a point, file-extension handling, running a
 * program without a shell, removing the time zone from time formats, converting line breaks to
 * CRLF and saving whole files. Most tests walk a table of cases. Each expectation streams its
 * input so that a failure names the case that broke.
 */
#include "platform/Codepage.h"
#include "platform/FileNames.h"
#include "platform/FormatSettings.h"
#include "platform/NumberText.h"
#include "platform/Process.h"
#include "platform/TextFile.h"

#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Windows1252, EncodesAndDecodesTheCodePage) {
    const struct {
        const char *utf8;
        QByteArray cp1252;
    } cases[] = {
        {"abc, 1.5", "abc, 1.5"},
        {"Camí Aigüeta ñ Ç", "Cam\xED Aig\xFC"
                             "eta \xF1 \xC7"},
        {"5€ “q” — …", "5\x80 \x93q\x94 \x97 \x85"},
        {"", ""},
    };
    // Each case is checked in both directions, so every text must round-trip exactly, including
    // the empty string to an empty byte array.
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.utf8);
        EXPECT_EQ(platform::toWindows1252(text), c.cp1252) << c.utf8;
        EXPECT_EQ(platform::fromWindows1252(c.cp1252), text) << c.utf8;
    }
}

TEST(Windows1252, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    // Each character with no single byte in the code page becomes exactly one '?'. That holds for
    // the emoji too, which is one code point but two UTF-16 units, so conversion goes by code
    // point and not by unit.
    EXPECT_EQ(platform::toWindows1252(QString::fromUtf8("ő 中 😀 x")), QByteArray("? ? ? x"));
    // Bytes the code page leaves undefined read as the C1 characters of the same number.
    EXPECT_EQ(platform::fromWindows1252(QByteArray("a\x81\x8D\x8F\x90\x9D"
                                                   "b")),
              QStringLiteral("a\u0081\u008D\u008F\u0090\u009Db"));
}

// Results are rounded to fifteen significant digits and trailing zeros are dropped. For example,
// 4050.196850393701 rounds to 4050.19685039370 and is shown as 4050.1968503937, and
// 999999999999999.9 rounds up to 1E15. Exponents use an uppercase E with no plus sign or padding.
// 123456789012345 has fifteen digits and stays plain, while 1234567890123456 switches to exponent
// form.
TEST(NumberText, GeneralFormatHasFifteenDigitsAndNoLocale) {
    const struct {
        double value;
        const char *text;
    } cases[] = {
        {0, "0"},
        {1, "1"},
        {-777, "-777"},
        {4050.196850393701, "4050.1968503937"},
        {40310.54236111111, "40310.5423611111"},
        {0.1 + 0.2, "0.3"},
        {1234567890123456.0, "1.23456789012346E15"},
        {123456789012345.0, "123456789012345"},
        {0.00001, "0.00001"},
        {0.0000015, "1.5E-6"},
        {1e20, "1E20"},
        {-3.28083989501312e-06, "-3.28083989501312E-6"},
        {999999999999999.9, "1E15"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::formatGeneral(c.value), QLatin1String(c.text)) << c.text;
}

// Surrounding spaces, a leading plus sign, an exponent and a bare leading or trailing point are
// accepted. Rejected inputs are a comma decimal, a second point, inf, nan, hex, a doubled sign, an
// exponent that overflows (1e999), non-ASCII digits and the empty string.
TEST(NumberText, DecimalsReadWithAPointOnly) {
    const struct {
        const char *text;
        bool ok;
        double value;
    } cases[] = {
        {"1234.5", true, 1234.5}, {" -12.5 ", true, -12.5}, {"+3", true, 3},   {"1e3", true, 1000},
        {".5", true, 0.5},        {"5.", true, 5},          {"", false, 0},    {"12,5", false, 0},
        {"1.2.3", false, 0},      {"inf", false, 0},        {"nan", false, 0}, {"0x10", false, 0},
        {"++1", false, 0},        {"1e999", false, 0},      {"١٢", false, 0},
    };
    for (const auto &c : cases) {
        // The value starts at -1, so a successful parse that left it untouched would be caught. On
        // failure the value is not checked at all.
        double value = -1;
        EXPECT_EQ(platform::parseDecimal(QString::fromUtf8(c.text), value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

// The extension is taken only from the last path component. In "/a.b/ruta" the dot in the folder
// name does not count, so changeFileExt appends the new extension. A name that starts with a dot
// is treated as all extension, and a trailing dot alone is an extension.
TEST(FileNames, ExtensionBelongsToTheFileNameOnly) {
    const struct {
        const char *path, *ext, *changed;
    } cases[] = {
        {"/a/RUTA.PLT", ".PLT", "/a/RUTA.GPX"},
        {"/a.b/ruta", "", "/a.b/ruta.GPX"},
        {"/a/ruta.tar.kml", ".kml", "/a/ruta.tar.GPX"},
        {"/a/.hidden", ".hidden", "/a/.GPX"},
        {"ruta.", ".", "ruta.GPX"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(platform::extractFileExt(QLatin1String(c.path)), QLatin1String(c.ext)) << c.path;
        EXPECT_EQ(platform::changeFileExt(QLatin1String(c.path), QStringLiteral(".GPX")),
                  QLatin1String(c.changed))
            << c.path;
    }
}

TEST(Process, ArgumentsGoApartWithoutAShell) {
    QTemporaryDir tmp;
    // The file name holds quotes, a command substitution and a semicolon. A shell would split or
    // run these, so the file existing under exactly this name shows that the argument arrived as
    // one piece.
    const QString name = tmp.path() + QStringLiteral("/a \"b\" $(echo c);d");
    EXPECT_EQ(platform::runHiddenAndWait(QStringLiteral("/usr/bin/touch"), {name}), 0);
    EXPECT_TRUE(QFile::exists(name));
    // A non-zero exit code is passed back as the result, while a program that cannot be started
    // throws instead of returning a code.
    EXPECT_NE(platform::runHiddenAndWait(QStringLiteral("/bin/sh"),
                                         {QStringLiteral("-c"), QStringLiteral("exit 3")}),
              0);
    EXPECT_THROW(platform::runHiddenAndWait(tmp.path() + QStringLiteral("/none"), {}),
                 std::exception);
}

// The long time format of a locale, as the point information shows times: without the zone.
TEST(FormatSettings, LongTimeFormatDropsTheTimeZone) {
    // The 't' token is removed together with any parentheses around it and the spacing next to it,
    // whether it comes first or last. Quoted literal text and formats without a zone are left
    // unchanged.
    const struct {
        const char *format, *shown;
    } cases[] = {
        {"HH:mm:ss t", "HH:mm:ss"},           {"h:mm:ss AP t", "h:mm:ss AP"},
        {"H:mm:ss (t)", "H:mm:ss"},           {"t HH:mm:ss", "HH:mm:ss"},
        {"HH:mm:ss 'Uhr'", "HH:mm:ss 'Uhr'"}, {"HH.mm.ss", "HH.mm.ss"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::FormatSettings::withoutTimeZone(QLatin1String(c.format)),
                  QLatin1String(c.shown))
            << c.format;
    // fromLocale applies the same removal, so the long time format of none of these locales keeps
    // a 't'.
    for (const char *name : {"C", "en_US", "es_ES", "ca_ES", "de_DE"})
        EXPECT_FALSE(platform::FormatSettings::fromLocale(QLocale(QLatin1String(name)))
                         .longTimeFormat.contains(QLatin1Char('t')))
            << name;
}

} // namespace

// Each LF, CR or CRLF counts as one break, so "a\n\r\nb" has two breaks and gives
// "a\r\n\r\nb\r\n". A last line without a break gets one, empty input stays empty, and NUL bytes
// pass through, which is why that case is built with explicit lengths.
TEST(TextFile, LinesEndInCrLfWhateverTheBreaks) {
    const struct {
        QByteArray text;
        QByteArray lines;
    } cases[] = {
        {"", ""},
        {"a", "a\r\n"},
        {"a\r\nb", "a\r\nb\r\n"},
        {"a\nb\rc\r\n", "a\r\nb\r\nc\r\n"},
        {"a\n\r\nb", "a\r\n\r\nb\r\n"},
        {"a\r\rb\n\n", "a\r\n\r\nb\r\n\r\n"},
        {"\n", "\r\n"},
        {"\n\r", "\r\n\r\n"},
        {QByteArray("n\0l\n", 4), QByteArray("n\0l\r\n", 5)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::withCrLfLines(c.text), c.lines) << c.text.toStdString();
}

TEST(TextFile, SavedBytesReplaceTheFileWhole) {
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("f.html"));
    // A longer text is written first, so the second, shorter save only matches if the file is cut
    // to the new length rather than overwritten in place.
    ASSERT_TRUE(platform::saveBytes(name, "a longer first text"));
    ASSERT_TRUE(platform::saveBytes(name, "short"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("short"));
    // A missing parent folder makes the save return false; the folder is not created.
    EXPECT_FALSE(platform::saveBytes(dir.filePath(QStringLiteral("no/such/folder/f")), "x"));
}
