/*
 * Tests FormStorage set up the way a main window uses it: named stored values and properties bound
 * to test variables go into one INI section with the window placement, and are read back onto the
 * variables and a fake window. Each test builds a storage over a file in a fresh temporary folder.
 * restoreFormPlacement and readValues read; saveFormPlacement and writeValues write;
 * writtenSinceRead follows whichever came last. The cases cover the exact file layout, round
 * trips, hand-written and malformed files, the separate list section, a throwing setter, placement
 * checks and write errors.
 */
#include "platform/FormStorage.h"
#include "Files.h"

#include "platform/Errors.h"
#include "platform/IniFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace {

using platform::FormStorage;
using platform::StoredProperty;
using Kind = StoredProperty::Kind;

// The design items of the theme list, and also the result expected whenever a stored list is not
// taken.
const QStringList kBuiltInThemes = {QStringLiteral("Ribbon - Obsidian"),
                                    QStringLiteral("Ribbon - Luna"),
                                    QStringLiteral("Ribbon - Silver")};

// The settings a main window keeps, with their values at design.
struct Controls {
    QStringList estilos = kBuiltInThemes;
    int anchoLinea = 1;
    int colorLinea = 255;
    bool updateInicio = true;
    bool conLineas = true;
    bool conPuntos = false;
    QString babel;
    int interval = 50;
    int velocidad = 2;
    bool anchoAuto = true;
    int idiomaTag = 0;
    int idiomaIndex = 0;

    // Compares every field, so one EXPECT_EQ checks a whole restore.
    bool operator==(const Controls &o) const {
        return estilos == o.estilos && anchoLinea == o.anchoLinea && colorLinea == o.colorLinea &&
               updateInicio == o.updateInicio && conLineas == o.conLineas &&
               conPuntos == o.conPuntos && babel == o.babel && interval == o.interval &&
               velocidad == o.velocidad && anchoAuto == o.anchoAuto && idiomaTag == o.idiomaTag &&
               idiomaIndex == o.idiomaIndex;
    }
};

// Stands in for the real window: it serves fixed placement data and records each change, so a test
// can tell whether a restore touched the rectangle (rectChanges) or the state (stateSet).
class FakeWindow : public platform::WindowPlacement {
public:
    // Held as left, top, width, height, but saved as left, top, right, bottom, so 100,50,838,707
    // is written as 100,50,938,757.
    QRect rect{100, 50, 838, 707};
    int state = 1;
    int ppi = 96;
    QSize screen{1920, 1080};
    int rectChanges = 0;
    // Stays empty until setShowCmd runs, which separates a restore that set no state from one that
    // set the current value again.
    std::optional<int> stateSet;

    QRect normalRect() const override { return rect; }
    void setNormalRect(const QRect &r) override {
        rect = r;
        ++rectChanges;
    }
    int showCmd() const override { return state; }
    void setShowCmd(int s) override { stateSet = state = s; }
    int flags() const override { return 0; }
    QPoint minimizedPos() const override { return {-1, -1}; }
    QPoint maximizedPos() const override { return {-8, -8}; }
    int pixelsPerInch() const override { return ppi; }
    QSize screenSize() const override { return screen; }
};

// A property bound to a variable of the test.
template <typename T>
StoredProperty property(const char *component, const char *name, Kind kind, T *value) {
    // The getter and setter capture the pointer, so the variable must outlive the storage. A read
    // converts the QVariant back with value<T>.
    return {QString::fromLatin1(component), QString::fromLatin1(name), kind,
            [value] { return QVariant::fromValue(*value); },
            [value](const QVariant &v) { *value = v.value<T>(); }};
}

// A form storage set up as the main window sets up its own, over a file in a fresh folder.
class FormStorageTest : public ::testing::Test {
protected:
    // setUp is kept apart from SetUp so a test can build a second storage the same way over the
    // same file and check a round trip.
    void SetUp() override { setUp(m_storage, m_controls, m_window); }

    // Stored values and properties are written in the order they are added here, which fixes the
    // key order checked in FirstSaveWritesEveryKeyInOrder.
    void setUp(FormStorage &storage, Controls &c, FakeWindow &window) const {
        storage.setIniFileName(iniPath());
        storage.setIniSection(QStringLiteral("Config"));
        storage.addStoredValue(QStringLiteral("Idioma"), QString());
        storage.addStoredValue(QStringLiteral("GPSBabel"), QString());
        storage.addStoredValue(QStringLiteral("IdiomaTexto"), QStringLiteral("0"));
        storage.addStoredValue(QStringLiteral("Tema"), QStringLiteral("-1"));
        storage.addProperty(property("outcbConfigEstilo", "Items", Kind::StringList, &c.estilos));
        storage.addProperty(property("seAnchoLinea", "Value", Kind::Integer, &c.anchoLinea));
        storage.addProperty(property("colbLinea", "Selected", Kind::Integer, &c.colorLinea));
        storage.addProperty(
            property("cbConfigUpdateInicio", "Checked", Kind::Boolean, &c.updateInicio));
        storage.addProperty(property("ActionVerConLineas", "Checked", Kind::Boolean, &c.conLineas));
        storage.addProperty(property("ActionVerConPuntos", "Checked", Kind::Boolean, &c.conPuntos));
        storage.addProperty(property("edtBabel", "Text", Kind::Text, &c.babel));
        storage.addProperty(property("TimerAnim", "Interval", Kind::Integer, &c.interval));
        storage.addProperty(property("sbVElocidad", "Position", Kind::Integer, &c.velocidad));
        storage.addProperty(property("cbAnchoLineaAuto", "Checked", Kind::Boolean, &c.anchoAuto));
        storage.addProperty(property("edtConfigIdioma", "Tag", Kind::Integer, &c.idiomaTag));
        storage.addProperty(property("outcbIdioma", "ItemIndex", Kind::Integer, &c.idiomaIndex));
        storage.setPlacement(&window);
    }

    // Every storage built by setUp shares this file, which lives in a folder removed along with
    // the fixture.
    QString iniPath() const { return m_dir.filePath(QStringLiteral("Vortelan.ini")); }

    void writeFile(const QByteArray &bytes) const { testsupport::writeFile(iniPath(), bytes); }
    QByteArray fileText() const { return testsupport::readBytes(iniPath()); }

    QTemporaryDir m_dir;
    Controls m_controls;
    FakeWindow m_window;
    // Declared last, so it is destroyed before the window and controls that its pointer and
    // lambdas refer to.
    FormStorage m_storage;
};

// The order written is: placement keys, then each non-list property in the order added (the Text
// one left out), then the stored values. The list follows in its own section after a blank line.
// Every line ends in CR LF, and Visible is 0 because false is passed.
TEST_F(FormStorageTest, FirstSaveWritesEveryKeyInOrder) {
    m_storage.saveFormPlacement(false);
    EXPECT_EQ(fileText(), QByteArray("[Config]\r\n"
                                     "FormVersion=0\r\n"
                                     "Flags=0\r\n"
                                     "ShowCmd=1\r\n"
                                     "PixelsPerInch=96\r\n"
                                     "MinMaxPos(1920x1080)=-1,-1,-8,-8\r\n"
                                     "MinMaxPos=-1,-1,-8,-8\r\n"
                                     "NormPos(1920x1080)=100,50,938,757\r\n"
                                     "NormPos=100,50,938,757\r\n"
                                     "Visible=0\r\n"
                                     "seAnchoLinea_Value=1\r\n"
                                     "colbLinea_Selected=255\r\n"
                                     "cbConfigUpdateInicio_Checked=True\r\n"
                                     "ActionVerConLineas_Checked=True\r\n"
                                     "ActionVerConPuntos_Checked=False\r\n"
                                     "TimerAnim_Interval=50\r\n"
                                     "sbVElocidad_Position=2\r\n"
                                     "cbAnchoLineaAuto_Checked=True\r\n"
                                     "edtConfigIdioma_Tag=0\r\n"
                                     "outcbIdioma_ItemIndex=0\r\n"
                                     "Idioma=\r\n"
                                     "GPSBabel=\r\n"
                                     "IdiomaTexto=0\r\n"
                                     "Tema=-1\r\n"
                                     "\r\n"
                                     "[Config.outcbConfigEstilo_Items]\r\n"
                                     "Count=3\r\n"
                                     "Item0=Ribbon - Obsidian\r\n"
                                     "Item1=Ribbon - Luna\r\n"
                                     "Item2=Ribbon - Silver\r\n"));
}

// Moves every setting away from its design value and saves. It then reads the file into a second
// storage, fake window and set of controls.
TEST_F(FormStorageTest, EveryValueAndPropertyRoundTrips) {
    Controls &c = m_controls;
    // Quotes, an empty item and spaces inside list items must all survive the list section.
    c.estilos = QStringList{QStringLiteral("\"quoted\""), QString(), QStringLiteral("Ribbon - X")};
    c.anchoLinea = 7;
    c.colorLinea = -16777201;
    c.updateInicio = false;
    c.conLineas = false;
    c.conPuntos = true;
    c.interval = 120;
    c.velocidad = 5;
    c.anchoAuto = false;
    c.idiomaTag = 3;
    c.idiomaIndex = 2;
    c.babel = QStringLiteral("/usr/bin/gpsbabel");
    // Stored value names match in any letter case: "idioma" sets the value added as "Idioma",
    // which is read back below as "IDIOMA".
    m_storage.setStoredValue(QStringLiteral("idioma"), QStringLiteral("ca.lng"));
    m_storage.setStoredValue(QStringLiteral("GPSBabel"), QStringLiteral("'/opt/gps babel'"));
    m_storage.setStoredValue(QStringLiteral("IdiomaTexto"), QString::fromUtf8("Català / Catalan"));
    m_storage.setStoredValue(QStringLiteral("Tema"), QStringLiteral("2"));
    m_window.rect = QRect(-5, 10, 640, 480);
    m_window.state = 3;
    // Passing true writes Visible=1, which is checked at the end.
    m_storage.saveFormPlacement(true);

    Controls restored;
    FakeWindow window;
    FormStorage storage;
    setUp(storage, restored, window);
    storage.restoreFormPlacement();

    Controls expected = c;
    expected.babel.clear(); // text properties are not stored
    EXPECT_EQ(restored, expected);
    EXPECT_EQ(window.rect, QRect(-5, 10, 640, 480));
    EXPECT_EQ(window.stateSet, 3);
    EXPECT_EQ(storage.storedValue(QStringLiteral("IDIOMA")), QStringLiteral("ca.lng"));
    EXPECT_EQ(storage.storedValue(QStringLiteral("GPSBabel")), QStringLiteral("'/opt/gps babel'"));
    EXPECT_EQ(storage.storedValue(QStringLiteral("IdiomaTexto")),
              QString::fromUtf8("Català / Catalan"));
    EXPECT_EQ(storage.storedValueAsInt(QStringLiteral("Tema")), 2);
    EXPECT_TRUE(fileText().contains("\r\nVisible=1\r\n"));
    EXPECT_FALSE(fileText().contains("edtBabel"));
}

// Hand-typed values with LF line ends are read leniently. "ancho" and an empty value give 0, and
// "false" and "TRUE" are read in any case. "yes" leaves the box checked as at design, and the Text
// key is skipped. A Count of 0 leaves the list alone, and Tema keeps its raw text.
TEST_F(FormStorageTest, ReadsAHandWrittenFile) {
    writeFile("[Config]\n"
              "seAnchoLinea_Value=ancho\n"
              "colbLinea_Selected=16711680\n"
              "cbConfigUpdateInicio_Checked=false\n"
              "ActionVerConLineas_Checked=yes\n"
              "ActionVerConPuntos_Checked=TRUE\n"
              "edtBabel_Text=/ignored\n"
              "TimerAnim_Interval=\n"
              "Idioma=es.lng\n"
              "Tema=abc\n"
              "[Config.outcbConfigEstilo_Items]\n"
              "Count=0\n"
              "Item0=Not taken\n");
    m_storage.restoreFormPlacement();

    Controls expected;
    expected.anchoLinea = 0;
    expected.colorLinea = 16711680;
    expected.updateInicio = false;
    expected.conPuntos = true;
    expected.interval = 0;
    EXPECT_EQ(m_controls, expected);
    EXPECT_EQ(m_storage.storedValue(QStringLiteral("Idioma")), QStringLiteral("es.lng"));
    // A value absent from the file keeps the default it was added with.
    EXPECT_EQ(m_storage.storedValue(QStringLiteral("IdiomaTexto")), QStringLiteral("0"));
    // storedValueAsInt converts only on request, so the bad text is kept on read and the
    // ConvertError is thrown here.
    try {
        m_storage.storedValueAsInt(QStringLiteral("Tema"));
        ADD_FAILURE() << "no error";
    } catch (const platform::ConvertError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("'abc' is not a valid integer value"));
    }
}

// A stored list replaces the current one only when Count is a positive number and at least one
// ItemN with N below the count is found; otherwise the design items stay. The section name matches
// in any case. Item numbers must be plain decimal, so Item01 and Item-1 are not taken. Found items
// are ordered by number, not by line: Item2, Item7, Item2147483646 give a, b, last.
TEST_F(FormStorageTest, AListIsReadOnlyWhenItHasItems) {
    const struct {
        const char *section;
        QStringList expected;
    } cases[] = {
        {"", kBuiltInThemes},
        {"[Config.outcbConfigEstilo_Items]\nItem0=A\n", kBuiltInThemes},
        {"[Config.outcbConfigEstilo_Items]\nCount=x\nItem0=A\n", kBuiltInThemes},
        {"[Config.outcbConfigEstilo_Items]\nCount=-1\nItem0=A\n", kBuiltInThemes},
        {"[Config.outcbConfigEstilo_Items]\nCount=1\nItem0=A\nItem1=B\n", {QStringLiteral("A")}},
        // A count beyond the items the section holds reads those only, in their order.
        {"[config.OUTCBCONFIGESTILO_ITEMS]\nCount=2\nItem1=B\n", {QStringLiteral("B")}},
        {"[Config.outcbConfigEstilo_Items]\nCount=3000000\nItem0=A\nItem1=B\n",
         {QStringLiteral("A"), QStringLiteral("B")}},
        {"[Config.outcbConfigEstilo_Items]\nCount=2147483647\n", kBuiltInThemes},
        {"[Config.outcbConfigEstilo_Items]\nCount=50000000\nItem49999999=x\n",
         {QStringLiteral("x")}},
        {"[Config.outcbConfigEstilo_Items]\nCount=2147483647\nItem2147483646=last\nItem7=b\n"
         "Item2=a\nItem01=no\nItem-1=no\n",
         {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("last")}},
    };
    for (const auto &c : cases) {
        // Reset before each case, so a list taken in an earlier case cannot hide one that was left
        // alone.
        m_controls.estilos = kBuiltInThemes;
        writeFile(QByteArray("[Config]\n") + c.section);
        m_storage.restoreFormPlacement();
        EXPECT_EQ(m_controls.estilos, c.expected) << c.section;
    }
}

// The list section is erased before it is written, so a stale Item3 from a longer list vanishes.
// An empty list leaves no section at all.
TEST_F(FormStorageTest, AListIsWrittenIntoAFreshSection) {
    writeFile("[Config.outcbConfigEstilo_Items]\nCount=4\nItem3=stale\n");
    m_controls.estilos = QStringList{QStringLiteral("One")};
    m_storage.saveFormPlacement(false);
    EXPECT_FALSE(fileText().contains("stale"));
    EXPECT_TRUE(
        fileText().endsWith("[Config.outcbConfigEstilo_Items]\r\nCount=1\r\nItem0=One\r\n"));

    m_controls.estilos.clear();
    m_storage.saveFormPlacement(false);
    EXPECT_FALSE(platform::IniFile(iniPath()).sectionExists(
        QStringLiteral("Config.outcbConfigEstilo_Items")));
}

TEST_F(FormStorageTest, ALongListIsWrittenInLinearTimeAndReadBack) {
    QStringList items;
    for (int i = 0; i < 30000; ++i)
        items << QStringLiteral("Theme %1").arg(i);
    // With 30000 items, a search of the file per item would show up plainly in the time.
    m_controls.estilos = items;
    QElapsedTimer clock;
    clock.start();
    m_storage.saveFormPlacement(false);
    // The close: each item once; with a search of the file per item this took 22 seconds. The
    // bound leaves room for a sanitized build on a busy machine (a little over 2 s seen).
    EXPECT_LT(clock.elapsed(), 8000);
    m_controls.estilos.clear();
    m_storage.restoreFormPlacement();
    EXPECT_EQ(m_controls.estilos, items);
}

// A setter that throws, here the middle one, is passed over: the properties after it and the
// stored values are still read.
TEST_F(FormStorageTest, AFailingPropertyDoesNotStopTheOthers) {
    FormStorage storage;
    int before = 1;
    int after = 1;
    storage.setIniFileName(iniPath());
    storage.setIniSection(QStringLiteral("Config"));
    storage.addProperty(property("first", "Value", Kind::Integer, &before));
    // Built by hand because its setter must throw instead of storing.
    storage.addProperty({QStringLiteral("broken"), QStringLiteral("Value"), Kind::Integer,
                         [] { return QVariant(0); },
                         [](const QVariant &) { throw std::runtime_error("refused"); }});
    storage.addProperty(property("last", "Value", Kind::Integer, &after));
    storage.addStoredValue(QStringLiteral("Name"), QString());
    writeFile("[Config]\nfirst_Value=5\nbroken_Value=6\nlast_Value=7\nName=kept\n");

    storage.restoreFormPlacement();
    EXPECT_EQ(before, 5);
    EXPECT_EQ(after, 7);
    EXPECT_EQ(storage.storedValue(QStringLiteral("name")), QStringLiteral("kept"));
}

struct PlacementCase {
    const char *name;
    const char *file;
    std::optional<QRect> applied;
};

// Reuses the fixture, so each case starts from the window described above the instantiation.
class PlacementReading : public FormStorageTest,
                         public ::testing::WithParamInterface<PlacementCase> {};

// A plain NormPos key is used when the key naming the screen size is missing or empty. Missing
// parts keep the current right and bottom, so "NormPos=10 20" with 938,757 gives 928 by 737.
// MinMaxPos alone counts as found and re-applies the current rectangle.
TEST_P(PlacementReading, AppliesTheStoredRectangleOnlyWhenItFits) {
    writeFile(QByteArray("[Config]\n") + GetParam().file);
    const QRect before = m_window.rect;
    m_storage.restoreFormPlacement();
    // A taken rectangle reaches setNormalRect exactly once. Coordinates are pulled in to ±16777216
    // first, so left -2147483648 and right 2147483647 give a width of 33554432, and a width or
    // height can come out 0 while still being applied.
    if (GetParam().applied) {
        EXPECT_EQ(m_window.rectChanges, 1);
        EXPECT_EQ(m_window.rect, *GetParam().applied);
    } else {
        EXPECT_EQ(m_window.rectChanges, 0);
        EXPECT_EQ(m_window.rect, before);
    }
}

// The window stands at 100,50 with 838 x 707 on a 1920 x 1080 screen at 96 pixels per inch.
INSTANTIATE_TEST_SUITE_P(
    FormStorage, PlacementReading,
    ::testing::Values(
        PlacementCase{"SuffixedKeyWins", "NormPos(1920x1080)=1,2,301,202\nNormPos=5,6,405,306\n",
                      QRect(1, 2, 300, 200)},
        PlacementCase{"OtherScreenSizeFallsBackToPlainKey",
                      "NormPos(1280x1024)=1,2,301,202\nNormPos=5,6,405,306\n",
                      QRect(5, 6, 400, 300)},
        PlacementCase{"EmptySuffixedKeyFallsBack", "NormPos(1920x1080)=\nNormPos=5,6,405,306\n",
                      QRect(5, 6, 400, 300)},
        PlacementCase{"MissingPartsKeepTheCurrentRectangle", "NormPos=10 20\n",
                      QRect(10, 20, 928, 737)},
        PlacementCase{"MinMaxPosAloneCountsAsFound", "MinMaxPos=-1,-1,-8,-8\n",
                      QRect(100, 50, 838, 707)},
        PlacementCase{"SamePixelsPerInch", "PixelsPerInch=96\nNormPos=5,6,405,306\n",
                      QRect(5, 6, 400, 300)},
        PlacementCase{"OtherPixelsPerInch", "PixelsPerInch=120\nNormPos=5,6,405,306\n",
                      std::nullopt},
        PlacementCase{"LeftNotBelowRight", "NormPos=405,6,405,306\n", std::nullopt},
        PlacementCase{"NoPositionKey", "ShowCmd=3\nPixelsPerInch=96\n", std::nullopt},
        PlacementCase{"NoFile", "", std::nullopt},
        // Computed without overflow, from coordinates pulled in near the screen.
        PlacementCase{"FarCoordinates", "NormPos=-2147483648,0,2147483647,0\n",
                      QRect(QPoint(-16777216, 0), QSize(33554432, 0))},
        PlacementCase{"FarOrigin", "NormPos=2147483000,-2147483648,2147483647,2147483647\n",
                      QRect(QPoint(16777216, -16777216), QSize(0, 33554432))}),
    [](const auto &info) { return std::string(info.param.name); });

// ShowCmd is reduced to three window states. 3 stays 3; 2, 6 and 7 become 2; any other number,
// text that is not a number, or a missing key or file gives 1. Every case sets a state.
TEST_F(FormStorageTest, ShowCmdSetsTheWindowState) {
    const struct {
        const char *stored;
        int state;
    } cases[] = {{"3", 3}, {"2", 2}, {"6", 2}, {"7", 2}, {"1", 1},    {"5", 1},
                 {"9", 1}, {"0", 1}, {"4", 1}, {"x", 1}, {nullptr, 1}};
    for (const auto &c : cases) {
        writeFile(c.stored ? QByteArray("[Config]\nShowCmd=") + c.stored + "\n" : QByteArray());
        // Cleared so each case sees only the state its own restore set.
        m_window.stateSet.reset();
        m_storage.restoreFormPlacement();
        EXPECT_EQ(m_window.stateSet, c.state) << (c.stored ? c.stored : "missing");
    }
}

// Reading a missing file changes nothing and creates nothing: controls keep their design values,
// stored values keep their defaults, and an unknown name reads as an empty string. writeValues
// then writes the stored values alone, without placement or properties.
TEST_F(FormStorageTest, MissingFileGivesDefaultsAndTheFirstWriteCreatesIt) {
    m_storage.readValues();
    m_storage.restoreFormPlacement();
    EXPECT_FALSE(QFile::exists(iniPath()));
    EXPECT_EQ(m_controls, Controls());
    EXPECT_EQ(m_storage.storedValue(QStringLiteral("Tema")), QStringLiteral("-1"));
    EXPECT_EQ(m_storage.storedValueAsInt(QStringLiteral("Tema")), -1);
    EXPECT_EQ(m_storage.storedValue(QStringLiteral("never added")), QString());

    m_storage.writeValues();
    EXPECT_EQ(fileText(), QByteArray("[Config]\r\nIdioma=\r\nGPSBabel=\r\nIdiomaTexto=0\r\n"
                                     "Tema=-1\r\n"));
}

// The folder holding the file does not exist, so both kinds of write fail with the path in the
// message. A failed write does not count for writtenSinceRead.
TEST_F(FormStorageTest, UnwritableFileRaisesTheError) {
    const QString unwritable = m_dir.filePath(QStringLiteral("missing/Vortelan.ini"));
    m_storage.setIniFileName(unwritable);
    // Read first, so writtenSinceRead starts out false.
    m_storage.restoreFormPlacement();
    for (const bool placement : {false, true}) {
        try {
            if (placement)
                m_storage.saveFormPlacement(false);
            else
                m_storage.writeValues();
            ADD_FAILURE() << "no error";
        } catch (const platform::Exception &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Unable to write to ") + unwritable);
        }
        EXPECT_FALSE(m_storage.writtenSinceRead());
    }
}

// writtenSinceRead becomes true after any successful write and false after any read, whichever of
// the two methods did it.
TEST_F(FormStorageTest, WrittenSinceReadFollowsTheLastReadAndWrite) {
    EXPECT_FALSE(m_storage.writtenSinceRead());
    m_storage.restoreFormPlacement();
    EXPECT_FALSE(m_storage.writtenSinceRead());
    m_storage.writeValues();
    EXPECT_TRUE(m_storage.writtenSinceRead());
    m_storage.readValues();
    EXPECT_FALSE(m_storage.writtenSinceRead());
    m_storage.saveFormPlacement(false);
    EXPECT_TRUE(m_storage.writtenSinceRead());
    m_storage.saveFormPlacement(false);
    EXPECT_TRUE(m_storage.writtenSinceRead());
    m_storage.restoreFormPlacement();
    EXPECT_FALSE(m_storage.writtenSinceRead());
}

// Writing updates the storage's own keys where they stand and leaves other keys and foreign
// sections as they were.
TEST_F(FormStorageTest, WritingKeepsOtherKeysAndReplacesItsOwn) {
    writeFile("[Config]\nTema=1\nSomethingElse=x\n[Foreign]\na=b\n");
    m_storage.setStoredValue(QStringLiteral("Tema"), QStringLiteral("2"));
    m_storage.writeValues();
    const platform::IniFile ini(iniPath());
    EXPECT_EQ(ini.readString(QStringLiteral("Config"), QStringLiteral("Tema"), QString()),
              QStringLiteral("2"));
    EXPECT_EQ(ini.readString(QStringLiteral("Config"), QStringLiteral("SomethingElse"), QString()),
              QStringLiteral("x"));
    EXPECT_EQ(ini.readString(QStringLiteral("Foreign"), QStringLiteral("a"), QString()),
              QStringLiteral("b"));
    // Tema is replaced, not added a second time.
    EXPECT_EQ(fileText().count("Tema="), 1);
}

} // namespace
