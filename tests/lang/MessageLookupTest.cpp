/*
 * Tests message lookup, where the [Misc] section of a language file loaded from the program folder
 * through loadLangIni overrides the built-in Spanish defaults from messageTable. TraducirTexto,
 * LeerTextoMisc and message all read from the file currently loaded, which is process-wide state,
 * as LangIni() shows. File values use the marker "*|*" for a line break, which joinMessageLines
 * turns into CRLF. The ProgramFolderTest fixture supplies writeFile and path. The message table's
 * shape and the LastPos helper are also checked here.
 */
#include "LangTestSupport.h"

#include "lang/IniLang2.h"
#include "lang/Messages.h"
#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace {

QString lookup(const QString &defaultText, const QString &key) {
    // Seeding the result with a marker makes a lookup that never writes its output visible in the
    // comparison.
    QString result = QStringLiteral("<untouched>");
    TraducirTexto(defaultText, key, result);
    return result;
}

class MessageLookup : public ProgramFolderTest {
protected:
    void load(const QByteArray &misc) {
        writeFile(QStringLiteral("t.lng"), "[Misc]\n" + misc);
        // An ASSERT inside a void helper returns only from the helper, not from the calling test.
        ASSERT_NE(lang::loadLangIni(QStringLiteral("t.lng")), nullptr);
    }
};

// With no file loaded, each key gives back its default unchanged, including an empty default and
// text holding "*|*". The marker is joined only in values read from a file.
TEST_F(MessageLookup, WithoutAFileEveryDefaultComesBackUnchanged) {
    for (const lang::MessageDefault &m : lang::messageTable())
        EXPECT_EQ(lookup(m.text, m.key), m.text) << m.key.toStdString();
    EXPECT_EQ(lookup(QString(), QStringLiteral("_STR_MI_SALIR")), QString());
    EXPECT_EQ(lookup(QStringLiteral("a*|*b\r\n"), QStringLiteral("x")),
              QStringLiteral("a*|*b\r\n"));
    EXPECT_EQ(lang::message(QStringLiteral("_STR_MI_QUESTIONDES")),
              QStringLiteral("Existe una versión nueva en la web:\r\nVersión: %s\r\nFecha:  "
                             "%s\r\n\r\n¿Desea descargarla?"));
}

// Only the exact three characters "*|*" become CRLF. A value that starts with the marker and holds
// another one loses the leading marker, while a lone leading marker stays. Scanning runs left to
// right: in "A**|**B" the first match is "*|*" at index 2, giving "A*" CRLF "*B".
TEST_F(MessageLookup, JoiningRule) {
    const struct {
        const char *value;
        const char *expected;
    } cases[] = {
        {"A*|*B", "A\r\nB"},
        {"A*|*", "A\r\n"},
        {"*|*", "\r\n"},
        {"*|*A", "\r\nA"},
        {"*|*A*|*B", "A\r\nB"},
        {"A*|**|*B", "A\r\n\r\nB"},
        {"A*|*B*|*C", "A\r\nB\r\nC"},
        {"A * | * B", "A * | * B"},
        {"A*|B", "A*|B"},
        {"A**|**B", "A*\r\n*B"},
        {"Uno", "Uno"},
    };
    // load rewrites t.lng on every pass. The value is checked both through lookup and through
    // joinMessageLines, so the two paths must agree.
    for (const auto &c : cases) {
        load(QByteArray("_STR_K=") + c.value);
        EXPECT_EQ(lookup(QStringLiteral("def"), QStringLiteral("_STR_K")),
                  QString::fromUtf8(c.expected))
            << c.value;
        EXPECT_EQ(lang::joinMessageLines(QString::fromUtf8(c.value)),
                  QString::fromUtf8(c.expected));
    }
}

// An empty value counts as missing and gives the default. Keys match in any letter case. A key
// found only under another section, or an empty key, also gives the default.
TEST_F(MessageLookup, EmptyOrMissingGivesTheDefault) {
    load("_STR_EMPTY=\n_STR_FULL=Hello\n_str_lower=low\n[Other]\n_STR_ELSEWHERE=no\n");
    const struct {
        const char *defaultText;
        const char *key;
        const char *expected;
    } cases[] = {
        {"def", "_STR_EMPTY", "def"},     {"def", "_STR_ABSENT", "def"},
        {"", "_STR_ABSENT", ""},          {"", "_STR_FULL", "Hello"},
        {"def", "_STR_FULL", "Hello"},    {"def", "_STR_LOWER", "low"},
        {"def", "_STR_ELSEWHERE", "def"}, {"def", "", "def"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lookup(QString::fromUtf8(c.defaultText), QString::fromUtf8(c.key)),
                  QString::fromUtf8(c.expected))
            << c.key;
}

// The output may alias the default. An empty value leaves it as it was, and a real value
// overwrites it.
TEST_F(MessageLookup, ResultMayBeTheDefaultsOwnString) {
    load("_STR_EMPTY=\n_STR_FULL=Hello");
    QString text = QStringLiteral("def");
    LeerTextoMisc(text, QStringLiteral("_STR_EMPTY"), text);
    EXPECT_EQ(text, QStringLiteral("def"));
    LeerTextoMisc(text, QStringLiteral("_STR_FULL"), text);
    EXPECT_EQ(text, QStringLiteral("Hello"));
}

// A failed load returns null and clears the loaded file instead of keeping the earlier one, so
// every message falls back to its built-in default.
TEST_F(MessageLookup, AMissingFileMakesEveryMessageSpanishAgain) {
    load("_STR_MI_SALIR=Really quit?");
    EXPECT_EQ(lang::message(QStringLiteral("_STR_MI_SALIR")), QStringLiteral("Really quit?"));
    EXPECT_EQ(lang::loadLangIni(QStringLiteral("ca.lng")), nullptr);
    EXPECT_EQ(LangIni(), nullptr);
    EXPECT_EQ(lang::message(QStringLiteral("_STR_MI_SALIR")),
              QStringLiteral("¿Realmente desea cerrar la aplicación?"));
}

// The file is parsed once at load, so rewriting it changes nothing until the next load.
TEST_F(MessageLookup, TheFileIsReadOnceAtLoad) {
    load("_STR_K=first");
    writeFile(QStringLiteral("t.lng"), "[Misc]\n_STR_K=second");
    EXPECT_EQ(lookup(QStringLiteral("d"), QStringLiteral("_STR_K")), QStringLiteral("first"));
}

// Names are resolved in the program folder only. An empty name, a missing file, a path into a
// subfolder or a parent, and a directory all give null, even though sub/t.lng exists.
TEST_F(MessageLookup, OnlyAFileOfTheProgramFolderCounts) {
    writeFile(QStringLiteral("t.lng"), "[Misc]\n_STR_K=v");
    ASSERT_TRUE(QDir(path(QString())).mkdir(QStringLiteral("sub")));
    writeFile(QStringLiteral("sub/t.lng"), "[Misc]\n_STR_K=v");
    ASSERT_TRUE(QDir(path(QString())).mkdir(QStringLiteral("folder.lng")));
    for (const char *name : {"", "missing.lng", "sub/t.lng", "../t.lng", "folder.lng"})
        EXPECT_EQ(AbrirFicheroIdioma(QString::fromUtf8(name)), nullptr) << name;
    EXPECT_NE(AbrirFicheroIdioma(QStringLiteral("t.lng")), nullptr);
}

// Unlike a missing file, an unreadable one throws platform::Exception and leaves the earlier file
// loaded.
TEST_F(MessageLookup, AnUnreadableFileRaisesAndKeepsTheFileLoadedBefore) {
    // As root, the permission bits would not block the read and nothing would throw.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    load("_STR_K=kept");
    writeFile(QStringLiteral("locked.lng"), "[Misc]\n_STR_K=new");
    // Only the owner write bit is kept, so the file cannot be read.
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("locked.lng")), QFileDevice::WriteOwner));
    EXPECT_THROW(lang::loadLangIni(QStringLiteral("locked.lng")), platform::Exception);
    EXPECT_EQ(lookup(QStringLiteral("d"), QStringLiteral("_STR_K")), QStringLiteral("kept"));
}

// The table holds 40 entries with distinct keys, each starting with "_STR_" and with non-empty
// text. defaultMessage returns an empty string for a key that is not in the table.
TEST(MessageTable, EveryKeyOnceWithTheContactAddressFromTheSettings) {
    const QList<lang::MessageDefault> table = lang::messageTable();
    EXPECT_EQ(table.size(), 40);
    QSet<QString> keys;
    for (const lang::MessageDefault &m : table) {
        EXPECT_TRUE(m.key.startsWith(QLatin1String("_STR_"))) << m.key.toStdString();
        EXPECT_FALSE(m.text.isEmpty()) << m.key.toStdString();
        keys.insert(m.key);
    }
    EXPECT_EQ(keys.size(), table.size());
    EXPECT_EQ(lang::defaultMessage(QStringLiteral("_STR_MAIN_TITLE")),
              QStringLiteral("Vortelan  v. "));
    EXPECT_EQ(lang::defaultMessage(QStringLiteral("_STR_UNKNOWN")), QString());
    EXPECT_EQ(lang::defaultMessage(QStringLiteral("_STR_FILTER_ALLFILES")),
              QStringLiteral("Todos los ficheros (*.*)|*.*"));

    // The contact address is taken from the environment when the text is built. The variable is
    // unset right after so later tests do not see it.
    setenv("VORTELAN_MAKER_EMAIL", "someone@127.0.0.1", 1);
    const QString help = lang::defaultMessage(QStringLiteral("_STR_MI_NEWTRANS"));
    unsetenv("VORTELAN_MAKER_EMAIL");
    EXPECT_TRUE(
        help.contains(QStringLiteral("dirección <someone@127.0.0.1> indicando tus datos.\r\n")));
    EXPECT_TRUE(help.contains(QStringLiteral("aplicación con     un Editor")));
    EXPECT_TRUE(help.startsWith(QStringLiteral("Si deseas proponer/realizar una nueva traducción "
                                               "para el programa puedes\r\nhacerlo")));
    EXPECT_TRUE(help.endsWith(QStringLiteral("junto con tus datos.")));
}

// LastPos returns the 1-based start of the last match, or 0 when there is no match or the part is
// empty. In "a='b'c'" the last quote sits at index 6, giving 7. The overlapping match of "aa" in
// "aaa" starts at index 1, giving 2.
TEST(LastPos, OneBasedPositionOfTheLastOccurrence) {
    const struct {
        const char *part;
        const char *text;
        int expected;
    } cases[] = {
        {"'", "a='b'c'", 7}, {"'", "abc", 0}, {"ab", "abab", 3}, {"aa", "aaa", 2},
        {"x", "", 0},        {"", "abc", 0},  {"abc", "ab", 0},  {"é", "éaé", 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LastPos(QString::fromUtf8(c.part), QString::fromUtf8(c.text)), c.expected)
            << c.part << " in " << c.text;
}

} // namespace
