/*
 * Tests IniFile, which reads an INI file into memory and answers readString, readInteger,
 * keyExists and sectionExists from it. Writes and section erasures change only the memory copy
 * until save puts them on disk. Section and key names match in any letter case, and the first copy
 * of a section or key wins. Lines are written with CR LF. A file that cannot be saved, or one too
 * large to read, stays as it was on disk until a save succeeds.
 */
#include "platform/IniFile.h"
#include "Files.h"

#include "platform/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::IniFile;

class IniFileTest : public ::testing::Test {
protected:
    QString path(const char *name = "settings.ini") const {
        return m_dir.filePath(QString::fromLatin1(name));
    }

    void writeBytes(const QByteArray &bytes, const char *name = "settings.ini") const {
        testsupport::writeFile(path(name), bytes);
    }
    QByteArray readBytes(const char *name = "settings.ini") const {
        return testsupport::readBytes(path(name));
    }

    QTemporaryDir m_dir;
};

// Keys before the first section belong to none, and spaces around keys and values are trimmed. One
// matching pair of double or single quotes is stripped; an unmatched or lone quote stays. Only the
// first of duplicate keys and the first copy of a section are searched, so Later in the second
// [config] is not found. LF and CR LF line ends are both read.
TEST_F(IniFileTest, ReadsLikeTheSystemProfileFunctions) {
    writeBytes("; a comment\r\n"
               "orphan=before any section\r\n"
               "[Config]\r\n"
               "  Spaced Key  =  spaced value  \r\n"
               "Double=\"in double\"\r\n"
               "Single='in single'\r\n"
               "Mixed=\"half'\r\n"
               "Extra=\"\"twice\"\"\r\n"
               "Lone=\"\r\n"
               "Empty=\r\n"
               "Dup=first\r\n"
               "Dup=second\r\n"
               "[config]\r\n"
               "Dup=other section\r\n"
               "Later=only in the second copy\n"
               "[Other]\n"
               "Number= -42 \n"
               "NoNumber=12a\n");
    const IniFile ini(path());

    const struct {
        const char *section;
        const char *key;
        const char *expected;
    } cases[] = {
        {"Config", "spaced key", "spaced value"},
        {"CONFIG", "Double", "in double"},
        {"Config", "Single", "in single"},
        {"Config", "Mixed", "\"half'"},
        {"Config", "Extra", "\"twice\""},
        {"Config", "Lone", "\""},
        {"Config", "Empty", ""},
        {"Config", "Dup", "first"},
        {"Config", "Later", "<default>"},
        {"Config", "Missing", "<default>"},
        {"Config", "orphan", "<default>"},
        {"Nowhere", "Double", "<default>"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ini.readString(QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                                 QStringLiteral("<default>")),
                  QString::fromLatin1(c.expected))
            << c.section << "/" << c.key;

    // readInteger trims spaces and needs the whole value to be a number, so "12a" gives the
    // default.
    EXPECT_EQ(ini.readInteger(QStringLiteral("other"), QStringLiteral("number"), 7), -42);
    EXPECT_EQ(ini.readInteger(QStringLiteral("Other"), QStringLiteral("NoNumber"), 7), 7);
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("oTHER")));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("Nowhere")));
}

// A value that starts and ends with a quote is saved inside an added pair of double quotes, so
// reading strips only that pair: "quoted" is written as ""quoted"". A value with unmatched quotes,
// such as "half', is written as it is.
TEST_F(IniFileTest, QuotedValuesReadBackUnchanged) {
    const QString values[] = {
        QStringLiteral("\"quoted\""), QStringLiteral("'single'"),
        QStringLiteral("\""),         QStringLiteral("''"),
        QStringLiteral("\"\""),       QStringLiteral("\"half'"),
        QStringLiteral("plain"),      QString(),
        QStringLiteral("a \"b\" c"),
    };
    {
        IniFile ini(path());
        for (int i = 0; i < int(std::size(values)); ++i)
            ini.writeString(QStringLiteral("S"), QStringLiteral("K%1").arg(i), values[i]);
        ini.save();
    }
    const IniFile ini(path());
    for (int i = 0; i < int(std::size(values)); ++i)
        EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("K%1").arg(i),
                                 QStringLiteral("<default>")),
                  values[i]);

    const QByteArray text = readBytes();
    EXPECT_TRUE(text.contains("K0=\"\"quoted\"\"\r\n")) << text.constData();
    EXPECT_TRUE(text.contains("K1=\"'single'\"\r\n")) << text.constData();
    EXPECT_TRUE(text.contains("K5=\"half'\r\n")) << text.constData();
}

// An existing key is changed in its own line, and a new key goes after the last key of its
// section, before the blank line. A new section is added at the end after a blank line. Comments
// stay, and every line is written back with CR LF.
TEST_F(IniFileTest, WritesInPlaceAndKeepsEverythingElse) {
    writeBytes("; kept\n"
               "[A]\n"
               "one=1\n"
               "two=2\n"
               "\n"
               "[B]\n"
               "x=old\n");
    IniFile ini(path());
    ini.writeString(QStringLiteral("b"), QStringLiteral("X"), QStringLiteral("new"));
    ini.writeString(QStringLiteral("A"), QStringLiteral("three"), QStringLiteral("3"));
    ini.writeString(QStringLiteral("C"), QStringLiteral("c"), QStringLiteral("added"));
    ini.save();

    EXPECT_EQ(readBytes(), QByteArray("; kept\r\n"
                                      "[A]\r\n"
                                      "one=1\r\n"
                                      "two=2\r\n"
                                      "three=3\r\n"
                                      "\r\n"
                                      "[B]\r\n"
                                      "x=new\r\n"
                                      "\r\n"
                                      "[C]\r\n"
                                      "c=added\r\n"));
}

// Every section named L, in any case, is removed, both in memory at once and on disk at save.
TEST_F(IniFileTest, EraseSectionRemovesEveryCopy) {
    writeBytes("[L]\nCount=1\n[Keep]\nk=v\n[l]\nItem0=x\n");
    IniFile ini(path());
    ini.eraseSection(QStringLiteral("L"));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("L")));
    EXPECT_EQ(ini.readString(QStringLiteral("l"), QStringLiteral("Item0"), QStringLiteral("-")),
              QStringLiteral("-"));
    ini.save();
    EXPECT_EQ(readBytes(), QByteArray("[Keep]\r\nk=v\r\n"));
}

// Each CR, LF or CR LF in a written value becomes one space, so the value stays on one line and no
// [Evil] section appears.
TEST_F(IniFileTest, ALineBreakInAValueCannotStartANewEntry) {
    {
        IniFile ini(path());
        ini.writeString(QStringLiteral("Config"), QStringLiteral("Path"),
                        QStringLiteral("a\r\n[Evil]\nb\rc"));
        ini.save();
    }
    const IniFile ini(path());
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("Evil")));
    EXPECT_EQ(ini.readString(QStringLiteral("Config"), QStringLiteral("Path"), QString()),
              QStringLiteral("a [Evil] b c"));
}

// Bytes that form valid UTF-8 are read as UTF-8. The second file does not, and is read as
// Windows-1252, where F1 is ñ and 80 the euro sign.
TEST_F(IniFileTest, ReadsUtf8AndWindowsFiles) {
    writeBytes("[Config]\nIdiomaTexto=Espa\xc3\xb1ol / Spanish\n", "utf8.ini");
    writeBytes("[Config]\nIdiomaTexto=Espa\xf1ol / Spanish \x80\n", "ansi.ini");
    EXPECT_EQ(IniFile(path("utf8.ini"))
                  .readString(QStringLiteral("Config"), QStringLiteral("IdiomaTexto"), QString()),
              QString::fromUtf8("Español / Spanish"));
    EXPECT_EQ(IniFile(path("ansi.ini"))
                  .readString(QStringLiteral("Config"), QStringLiteral("IdiomaTexto"), QString()),
              QString::fromUtf8("Español / Spanish €"));
}

// A missing file reads as empty and is not created until save.
TEST_F(IniFileTest, MissingFileIsEmptyAndSaveCreatesIt) {
    IniFile ini(path());
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("Config")));
    EXPECT_FALSE(QFile::exists(path()));
    ini.writeString(QStringLiteral("Config"), QStringLiteral("k"), QStringLiteral("v"));
    ini.save();
    EXPECT_EQ(readBytes(), QByteArray("[Config]\r\nk=v\r\n"));
}

// Small sections are looked through, large ones hashed: both find the first of equal keys in
// any letter case, and a write changes that one.
TEST_F(IniFileTest, KeysAreFoundAlikeInSmallAndLargeSections) {
    for (const int keys : {1, 15, 16, 17, 40}) {
        SCOPED_TRACE(keys);
        QByteArray text = "[S]\r\n";
        for (int i = 0; i < keys; ++i)
            text += "Key" + QByteArray::number(i) + "=first" + QByteArray::number(i) + "\r\n";
        // Duplicates of the first and last key come after a comment line, and a second section
        // also holds key0, so a lookup that took a later match or crossed into another section
        // would fail.
        text += "; a comment\r\nkey0=second\r\nKEY" + QByteArray::number(keys - 1) +
                "=second\r\n[T]\r\nkey0=other\r\n";
        writeBytes(text);
        IniFile ini(path());
        const QString last = QStringLiteral("kEy%1").arg(keys - 1);
        EXPECT_EQ(ini.readString(QStringLiteral("s"), QStringLiteral("KEY0"), {}),
                  QStringLiteral("first0"));
        EXPECT_EQ(ini.readString(QStringLiteral("S"), last, {}),
                  QStringLiteral("first%1").arg(keys - 1));
        EXPECT_FALSE(ini.keyExists(QStringLiteral("S"), QStringLiteral("Key%1").arg(keys)));
        // The write changes the first copy of the last key. The new key goes after the last line
        // of S, behind the duplicates and just before [T].
        ini.writeString(QStringLiteral("S"), last, QStringLiteral("changed"));
        ini.writeString(QStringLiteral("S"), QStringLiteral("new"), QStringLiteral("added"));
        EXPECT_EQ(ini.readString(QStringLiteral("S"), last, {}), QStringLiteral("changed"));
        EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("NEW"), {}),
                  QStringLiteral("added"));
        EXPECT_EQ(ini.readString(QStringLiteral("T"), QStringLiteral("key0"), {}),
                  QStringLiteral("other"));
        ini.save();
        QByteArray expected = text;
        expected.replace("Key" + QByteArray::number(keys - 1) + "=first" +
                             QByteArray::number(keys - 1),
                         "Key" + QByteArray::number(keys - 1) + "=changed");
        expected.replace("=second\r\n[T]", "=second\r\nnew=added\r\n[T]");
        EXPECT_EQ(readBytes(), expected);
    }
}

// A hole of a GB, or any file far beyond a settings file: read as empty, not held in memory,
// and replaced only by a save.
TEST_F(IniFileTest, AFileBeyondTheSizeBoundReadsAsEmptyAndASaveReplacesIt) {
    // The bound is tried exactly at kMaxFileBytes, one byte over, and at a GB. QFile::resize pads
    // the file with zero bytes.
    const QByteArray start = "[Config]\r\nk=old\r\n";
    for (const qint64 size :
         {IniFile::kMaxFileBytes, IniFile::kMaxFileBytes + 1, qint64(1) << 30}) {
        SCOPED_TRACE(size);
        writeBytes(start);
        ASSERT_TRUE(QFile::resize(path(), size));
        IniFile ini(path());
        // A file at the bound is read. Above it, reads give defaults, tooLarge is true, and the
        // file keeps its size until save replaces it.
        const bool refused = size > IniFile::kMaxFileBytes;
        EXPECT_EQ(ini.tooLarge(), refused);
        EXPECT_EQ(
            ini.readString(QStringLiteral("Config"), QStringLiteral("k"), QStringLiteral("none")),
            refused ? QStringLiteral("none") : QStringLiteral("old"));
        EXPECT_EQ(QFileInfo(path()).size(), size);
        if (!refused)
            continue;
        ini.writeString(QStringLiteral("Config"), QStringLiteral("k"), QStringLiteral("new"));
        ini.save();
        EXPECT_EQ(readBytes(), QByteArray("[Config]\r\nk=new\r\n"));
    }
}

// A path in a missing folder and a path that is itself a folder both fail with the same message,
// and no folder is created.
TEST_F(IniFileTest, FailedSaveNamesTheFileAndLeavesItAlone) {
    const QString inMissingFolder = m_dir.filePath(QStringLiteral("no/such/folder/x.ini"));
    const QString isAFolder = m_dir.path();
    for (const QString &name : {inMissingFolder, isAFolder}) {
        IniFile ini(name);
        ini.writeString(QStringLiteral("Config"), QStringLiteral("k"), QStringLiteral("v"));
        try {
            ini.save();
            ADD_FAILURE() << "no error for " << name.toStdString();
        } catch (const platform::Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Unable to write to ") + name);
        }
    }
    EXPECT_FALSE(QFile::exists(inMissingFolder));
}

} // namespace
