/*
 * Checks the language files placed beside the program. es, en and ca must each load, give a
 * non-empty [Misc] value for every message key with exactly as many key lines as the table has
 * entries, and list the same [FMain] keys in the same order as the Spanish file.
 * setProgramFileOverride points the program folder at the build directory. TearDown clears the
 * override and loads an empty name so that no file stays loaded afterwards.
 */
#include "lang/IniLang2.h"
#include "lang/Messages.h"
#include "platform/ProgramFolder.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The language files as the build puts them beside the program.
class ShippedFiles : public ::testing::TestWithParam<const char *> {
protected:
    void SetUp() override {
        platform::setProgramFileOverride(QStringLiteral(VORTELAN_BIN_DIR "/Vortelan"));
        ASSERT_NE(lang::loadLangIni(QLatin1String(GetParam())), nullptr) << GetParam();
    }
    void TearDown() override {
        platform::setProgramFileOverride(QString());
        lang::loadLangIni(QString());
    }
};

// The key of every key line of a section, in file order.
QStringList keysOf(const char *fileName, const QString &section) {
    QFile file(QStringLiteral(VORTELAN_BIN_DIR "/") + QLatin1String(fileName));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QStringList keys;
    bool inSection = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'['))
            inSection = line == u'[' + section + u']';
        else if (inSection && line.contains(u'='))
            keys.append(line.left(line.indexOf(u'=')));
    }
    return keys;
}

TEST_P(ShippedFiles, TranslateEveryMessage) {
    const lang::LanguageFile *file = LangIni();
    for (const lang::MessageDefault &m : lang::messageTable())
        EXPECT_FALSE(file->readString(QStringLiteral("Misc"), m.key, QString()).isEmpty())
            << GetParam() << " " << m.key.toStdString();
    // Comparing the counts catches extra or repeated key lines that lookups alone would not
    // reveal.
    EXPECT_EQ(keysOf(GetParam(), QStringLiteral("Misc")).size(), lang::messageTable().size());
}

TEST_P(ShippedFiles, NameTheSameComponentsAsTheSpanishFile) {
    const QStringList keys = keysOf(GetParam(), QStringLiteral("FMain"));
    // Requiring more than 50 keys stops two empty sections from passing as equal lists.
    EXPECT_GT(keys.size(), 50);
    EXPECT_EQ(keys, keysOf("es.lng", QStringLiteral("FMain")));
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedFiles, ::testing::Values("es.lng", "en.lng", "ca.lng"));

// The Spanish file must give back each built-in default except for trailing blanks, which the
// parser trims away.
TEST(SpanishFile, GivesTheBuiltInDefaults) {
    platform::setProgramFileOverride(QStringLiteral(VORTELAN_BIN_DIR "/Vortelan"));
    ASSERT_NE(lang::loadLangIni(QStringLiteral("es.lng")), nullptr);
    for (const lang::MessageDefault &m : lang::messageTable()) {
        // A value cannot end in a blank: the file format trims it.
        QString expected = m.text;
        while (expected.endsWith(u' '))
            expected.chop(1);
        EXPECT_EQ(lang::message(m.key), expected) << m.key.toStdString();
    }
    // Restores the program folder and the loaded file, as TearDown does for the parameterized
    // suite.
    platform::setProgramFileOverride(QString());
    lang::loadLangIni(QString());
}

} // namespace
