/*
 * Tests the parser for language files, an INI-like format made of bracketed sections and key=value
 * lines. fromText parses text that is already decoded. fromBytes first picks a decoding from the
 * byte order mark. readString looks a key up in a section and returns a fallback when it is
 * absent. The table cases fix trimming, comments, case-insensitive section and key names, line
 * breaks and duplicates, while other tests feed random bytes and very long lines and check
 * trimBlanks and decodeLanguageText directly.
 */
#include "lang/LanguageFile.h"

#include "LangTestSupport.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

namespace {

using lang::LanguageFile;

QString read(const LanguageFile &file, const char *section, const char *key) {
    return file.readString(QString::fromUtf8(section), QString::fromUtf8(key),
                           QStringLiteral("<none>"));
}

// Each case parses its own text, so nothing carries over between cases. Keys and sections match in
// any letter case, including non-ASCII letters. A repeated section drops the keys of the earlier
// one. CR, LF and CRLF each end a line. A line with no "=", or one starting with ";" after
// trimming, adds no key.
TEST(LanguageFile, Syntax) {
    const struct {
        const char *text;
        const char *section;
        const char *key;
        const char *expected;
    } cases[] = {
        {"[S]\nk=v", "S", "k", "v"},
        {"[S]\n  k  =  v w  \t", "S", "k", "v w"},
        {"[S]\n\x01\tk=v\x7f\x1f", "S", "k", "v\x7f"}, // only codes up to 32 are trimmed
        {"[S]\nk=a=b", "S", "k", "a=b"},               // cut at the first "="
        {"[S]\nk=", "S", "k", ""},
        {"[ S  ]\nk=v", "S", "k", "v"},
        {"\t[S]\t\nk=v", "S", "k", "v"},
        {"[S]\n;k=v", "S", "k", "<none>"},
        {"[S]\n  ;k=v", "S", "k", "<none>"},
        {"[S]\nk v", "S", "k v", "<none>"},
        {"k=v\n[S]", "S", "k", "<none>"}, // before the first section
        {"k=v\n[S]", "", "k", "<none>"},
        {"[S\nk=v", "S", "k", "<none>"},                 // "[S" opens nothing
        {"[S]\nk=1\nK=2", "S", "k", "2"},                // the last duplicate wins
        {"[S]\nk=1\nj=3\n[s]\nk=2", "S", "j", "<none>"}, // a repeated section replaces
        {"[S]\nk=1\n[T]\nk=3\n[s]\nk=2", "S", "k", "2"},
        {"[Misc]\n_STR_X=v", "MISC", "_str_x", "v"},
        {"[Ñandú]\nÁrbol=v", "ñANDÚ", "áRBOL", "v"},
        {"[S]\r\na=1\r\nb=2", "S", "b", "2"},
        {"[S]\ra=1\rb=2", "S", "a", "1"},
        {"[S]\n\r\n\ra=1\n\nb=2\r", "S", "b", "2"},
        {"[S]\nF.C.Lines[0]=x", "S", "f.c.lines[0]", "x"},
        {"[S]\nk=a*|*b", "S", "k", "a*|*b"},
        {"[]\nk=v", "", "k", "v"},
    };
    for (const auto &c : cases) {
        // The bytes of c.text are read as UTF-8 here, so the accented names reach fromText as real
        // letters.
        const LanguageFile file = LanguageFile::fromText(QString::fromUtf8(c.text));
        EXPECT_EQ(read(file, c.section, c.key), QString::fromUtf8(c.expected))
            << "text: " << c.text << " key: " << c.key;
    }
}

TEST(LanguageFile, DecodesByByteOrderMarkElseWindows1252) {
    // All four byte arrays carry the same text. Only the leading mark separates UTF-16LE, UTF-16BE
    // and UTF-8, and bytes with no mark take the Windows-1252 path.
    const QString text = QStringLiteral("[S]\nk=Añadir € ñ");
    QByteArray utf16le("\xFF\xFE", 2);
    utf16le += QStringEncoder(QStringConverter::Utf16LE).encode(text);
    QByteArray utf16be("\xFE\xFF", 2);
    utf16be += QStringEncoder(QStringConverter::Utf16BE).encode(text);
    const QByteArray utf8 = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    // The literal is split after the escape because a hex escape keeps consuming hex digits, and
    // "a" is one.
    const QByteArray cp1252("[S]\nk=A\xF1"
                            "adir \x80 \xF1");
    for (const QByteArray &bytes : {utf16le, utf16be, utf8, cp1252})
        EXPECT_EQ(read(LanguageFile::fromBytes(bytes), "S", "k"), QStringLiteral("Añadir € ñ"))
            << bytes.toHex().toStdString();

    // UTF-8 without a mark is read as Windows-1252, byte by byte.
    EXPECT_EQ(lang::decodeLanguageText(QByteArray("\xC3\xB1")), QStringLiteral("Ã±"));
    // A lone mark and nothing else.
    EXPECT_EQ(lang::decodeLanguageText(QByteArray("\xFF\xFE")), QString());
}

// The junk and the "[S]x" line must not reopen S, since a repeated section replaces its keys and
// "a" would then be lost.
TEST(LanguageFile, GarbageAndLongLinesLoadWhatTheyCan) {
    QByteArray bytes("[S]\r\na=1\r\n");
    for (int i = 0; i < 4096; ++i)
        bytes.append(static_cast<char>((i * 7919) % 256)); // every byte value, NUL included
    bytes.append("\r\n[S]x\r\n[Long]\r\nk=");
    // A 70 KB value checks that no line-length limit cuts it, and that the following line is still
    // read into the same section.
    bytes.append(QByteArray(70 * 1024, 'x'));
    bytes.append("\r\nafter=ok\r\n[T]\r\nb=2\r\n");
    const LanguageFile file = LanguageFile::fromBytes(bytes);
    EXPECT_EQ(read(file, "S", "a"), QStringLiteral("1"));
    // Each 'x' is one byte and decodes to one character, so the length in characters equals the
    // byte count.
    EXPECT_EQ(read(file, "Long", "k").size(), 70 * 1024);
    EXPECT_EQ(read(file, "Long", "after"), QStringLiteral("ok"));
    EXPECT_EQ(read(file, "T", "b"), QStringLiteral("2"));
    EXPECT_EQ(read(file, "Missing", "b"), QStringLiteral("<none>"));
    EXPECT_FALSE(file.hasSection(QStringLiteral("Missing")));
    // hasSection matches the name in any letter case, like readString.
    EXPECT_TRUE(file.hasSection(QStringLiteral("long")));
}

TEST(LanguageFile, TrimBlanks) {
    // Every code from 0 through 32 is trimmed at both ends, \x20 being the space.
    EXPECT_EQ(lang::trimBlanks(QStringLiteral(" \t\r\n\x01 a b \x1f\x20")), QStringLiteral("a b"));
    // U+00A0 is above 32, so it counts as text and stays.
    EXPECT_EQ(lang::trimBlanks(QStringLiteral("\u00A0a\u00A0")), QStringLiteral("\u00A0a\u00A0"));
    // A string made only of blanks trims to an empty string.
    EXPECT_EQ(lang::trimBlanks(QStringLiteral(" \t ")), QString());
}

} // namespace
