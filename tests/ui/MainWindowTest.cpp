/*
 * Drives the main window through the fixture, which starts it with the program file as argument
 * zero, answers its dialogs from a script and records every message it shows. Each test then
 * checks the log pane, the widgets and the settings file the window leaves. The derived fixtures
 * change only the program folder or the user folders: a read-only installation, a tiny filesystem
 * that fills up, or one with few inodes. Any setup the host cannot provide skips the test. Base
 * SetUp always runs first, and base TearDown destroys the window before a derived fixture restores
 * its folders.
 */
#include "MainWindowFixture.h"
#include "Files.h"

#include "FullDisk.h"
#include "ReadOnlyFolder.h"
#include "ScopedEnv.h"

#include "lang/IniLang2.h"
#include "ribbon/Ribbon.h"
#include "ribbon/RibbonPage.h"
#include "track/FormData.h"
#include "widgets/WebView.h"
#include "track/Procedures.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextStream>

namespace {

// Encodes as UTF-8, so non-ASCII settings and language lines reach the file as the program reads
// them; the callers write CRLF line ends themselves.
void writeText(const QString &path, const QString &text) {
    testsupport::writeFile(path, text.toUtf8());
}

// Decodes the whole file as UTF-8, the counterpart of writeText, so written settings can be
// searched as text.
QString readText(const QString &path) {
    return QString::fromUtf8(testsupport::readBytes(path));
}

// Start with no settings file in the folder, so every value checked here is a built-in default.
TEST_F(MainWindowTest, FirstStartChoosesEnglishLinesOnlyAndKeepsTheDesignTheme) {
    TFMain &w = start();
    // start() passes programFile() as the first argument, so the first logged parameter is that
    // path.
    EXPECT_TRUE(log().startsWith(QStringLiteral("PARAM 0: ") + programFile()))
        << log().toStdString();
    EXPECT_EQ(w.edtConfigIdioma->text(), QStringLiteral("en.lng"));
    EXPECT_EQ(w.outcbIdioma->currentText(), QStringLiteral("Inglés / English"));
    EXPECT_EQ(w.TipoRuta(), TFMain::TTipoRuta(TFMain::trLineas));
    EXPECT_FALSE(w.action(QStringLiteral("ActionVerConPuntos"))->isChecked());
    EXPECT_EQ(w.RibbonMain->styleName(), QStringLiteral("Ribbon - Luna"));
    EXPECT_TRUE(w.DoneVisualization);
    EXPECT_TRUE(w.cbConfigUpdateInicio->isChecked());
    EXPECT_TRUE(QFileInfo(DirCache()).isDir());
    EXPECT_EQ(w.RibbonMain->activePage(), w.rpRuta);
    // With no track loaded, every central tab is hidden; the streamed index names the tab that
    // fails.
    for (int i = 0; i < w.pcCentral->count(); ++i)
        EXPECT_FALSE(w.pcCentral->isTabVisible(i)) << i;
    EXPECT_FALSE(w.rpGrafico->isVisibleTo(w.RibbonMain));
    EXPECT_FALSE(w.action(QStringLiteral("ActionCerrarRuta"))->isEnabled());
    EXPECT_TRUE(w.action(QStringLiteral("ActionAbrirTrack"))->isEnabled());
}

// Only the tab count, the first two captions and the last one are compared, each with its
// accelerator ampersand and its trailing newline.
TEST_F(MainWindowTest, VerPaginasRibbonLogsTheCountAndEachTabCaption) {
    start();
    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("RibbonMain.Tabs.Count: 6\n"
                                             "Caption(0):&Rutas\n"
                                             "Caption(1):&Gráfico ruta\n")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Caption(5):Más...")));
}

// The close question is the only message expected, and a No answer must leave both the window and
// the disk as they were.
TEST_F(MainWindowTest, ClosingWithNoWritesNothingAndKeepsTheCache) {
    start();
    closeAnswering(widgets::No);
    ASSERT_EQ(m_dialogs->messages.size(), 1u);
    EXPECT_EQ(m_dialogs->messages[0].text,
              QStringLiteral("¿Realmente desea cerrar la aplicación?"));
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_FALSE(QFile::exists(iniFile()));
    EXPECT_TRUE(QFileInfo(DirCache()).isDir());
}

// Files are put in the cache, one of them in a subfolder, so the check after the close shows that
// the whole tree went, not just the top-level files.
TEST_F(MainWindowTest, ClosingWithYesWritesTheSettingsAndRemovesTheCache) {
    TFMain &w = start();
    writeText(DirCache() + QStringLiteral("~map.html"), QStringLiteral("x"));
    QDir().mkpath(DirCache() + QStringLiteral("sub"));
    writeText(DirCache() + QStringLiteral("sub/ibp.html"), QStringLiteral("x"));
    // The style is typed in lower case; the settings file is still expected to carry Tema=2.
    w.outcbConfigEstilo->setEditText(QStringLiteral("ribbon - silver"));
    closeAnswering(widgets::Yes);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(QFileInfo::exists(DirCache()));
    const QString ini = readText(iniFile());
    for (const char *line : {"Idioma=en.lng", "IdiomaTexto=Inglés / English", "Tema=2",
                             "seAnchoLinea_Value=1", "colbLinea_Selected=255",
                             "cbConfigUpdateInicio_Checked=True", "Visible=0", "FormVersion=0"})
        EXPECT_TRUE(ini.contains(QString::fromUtf8(line))) << line << "\n" << ini.toStdString();
    // A field that was never filled in is expected to leave no key at all.
    EXPECT_FALSE(ini.contains(QStringLiteral("edtBabel_Text")));
}

/// An installed program: its folder holds what the program reads and cannot be written.
class ReadOnlyProgramTest : public MainWindowTest {
protected:
    // The read-only guard is set up last, because every copy into the program folder has to happen
    // while it can still be written; the track lives in the home folder, outside it.
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(m_home.isValid());
        // Pointing both XDG variables into the temporary home keeps the user-folder fallback away
        // from the real configuration and cache of whoever runs the tests.
        setenv("XDG_CONFIG_HOME", qPrintable(m_home.path() + QStringLiteral("/config")), 1);
        setenv("XDG_CACHE_HOME", qPrintable(m_home.path() + QStringLiteral("/cache")), 1);
        QFile::copy(QStringLiteral(VORTELAN_BIN_DIR "/GpxDS.dll"), folder() + "GpxDS.dll");
        QFile::copy(QStringLiteral(TEST_DATA_DIR "/two-points.gpx"), track());
        m_readOnly = std::make_unique<ReadOnlyFolder>(m_folder.path());
        if (!m_readOnly->ok())
            GTEST_SKIP() << "no way to make a folder read-only here";
    }
    // The window, which may still write as it goes, is destroyed while the folders are still
    // read-only. Only then are both folders made writable again, before the QTemporaryDir members
    // try to remove them.
    void TearDown() override {
        MainWindowTest::TearDown();
        m_configReadOnly.reset();
        m_readOnly.reset();
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_CACHE_HOME");
    }
    // The per-user settings folder that the program is expected to fall back to under the XDG
    // config home set in SetUp.
    QString config() const { return m_home.path() + QStringLiteral("/config/Vortelan/"); }
    QString track() const { return m_home.path() + QStringLiteral("/two-points.gpx"); }

    QTemporaryDir m_home;
    std::unique_ptr<ReadOnlyFolder> m_readOnly, m_configReadOnly;
};

// The program folder cannot be written, so the cache, the translator template Custom.ini and the
// settings must all land under the temporary home.
TEST_F(ReadOnlyProgramTest, SettingsTemplateAndCacheGoToTheUsersFoldersAndLoadsWork) {
    TFMain &w = start();
    EXPECT_EQ(DirCache(), m_home.path() + QStringLiteral("/cache/Vortelan/cache/"));
    EXPECT_TRUE(QFileInfo(DirCache()).isDir());
    w.CargarTrack(track());
    EXPECT_TRUE(m_dialogs->messages.empty()) << m_dialogs->messageTexts().join(u'|').toStdString();
    EXPECT_TRUE(FormData->cdsPoints.active());
    EXPECT_TRUE(QFile::exists(config() + QStringLiteral("Custom.ini")));

    closeAnswering(widgets::Yes);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(readText(config() + QStringLiteral("Vortelan.ini"))
                    .contains(QStringLiteral("Idioma=en.lng")));
    EXPECT_FALSE(QFileInfo::exists(DirCache()));
    // Nothing may have been written into the program folder itself.
    EXPECT_FALSE(QFile::exists(iniFile()));
}

// The configuration folder is locked only after start, so that start can create it and its
// template. Two messages are expected: the close question, then the write error. The window still
// closes.
TEST_F(ReadOnlyProgramTest, ASettingsFileThatCannotBeWrittenAtCloseIsShownAndTheWindowCloses) {
    TFMain &w = start();
    m_configReadOnly = std::make_unique<ReadOnlyFolder>(config());
    ASSERT_TRUE(m_configReadOnly->ok());
    closeAnswering(widgets::Yes);
    ASSERT_EQ(m_dialogs->messages.size(), 2u) << m_dialogs->messageTexts().join(u'|').toStdString();
    EXPECT_EQ(m_dialogs->messages[1].text,
              QStringLiteral("Unable to write to ") + config() + QStringLiteral("Vortelan.ini."));
    EXPECT_EQ(m_dialogs->messages[1].type, widgets::MessageType::Error);
    EXPECT_FALSE(w.isVisible());
}

// Two runs in one test. The first window is destroyed before the second start, and the second must
// read back every value the first wrote on a Yes close.
TEST_F(MainWindowTest, SettingsWrittenByOneRunAreReadBackByTheNext) {
    TFMain &first = start();
    first.seAnchoLinea->setValue(7);
    first.edtBabel->setText(QStringLiteral("/opt/gpsbabel/gpsbabel"));
    first.cbConfigUpdateInicio->setChecked(false);
    first.cbAnchoLineaAuto->setChecked(false);
    first.edtConfigIdioma->setText(QStringLiteral("es.lng"));
    first.outcbConfigEstilo->setCurrentIndex(0);
    first.action(QStringLiteral("ActionVerConLineas"))->setChecked(false);
    closeAnswering(widgets::Yes);
    // The Yes close removed the cache folder, so it is made again before the second run.
    m_window.reset();
    QDir().mkpath(DirCache());

    TFMain &second = start();
    EXPECT_EQ(second.seAnchoLinea->value(), 7);
    EXPECT_EQ(second.edtBabel->text(), QStringLiteral("/opt/gpsbabel/gpsbabel"));
    EXPECT_FALSE(second.cbConfigUpdateInicio->isChecked());
    EXPECT_FALSE(second.cbAnchoLineaAuto->isChecked());
    EXPECT_EQ(second.edtConfigIdioma->text(), QStringLiteral("es.lng"));
    // The language file es.lng is expected to bring its own display text with it.
    EXPECT_EQ(second.outcbIdioma->currentText(), QStringLiteral("Español / Spanish"));
    EXPECT_EQ(second.RibbonMain->styleName(), QStringLiteral("Ribbon - Obsidian"));
    EXPECT_FALSE(second.action(QStringLiteral("ActionVerConLineas"))->isChecked());
}

// The file is hand written with CRLF ends and odd values. A lower-case false still reads as
// unchecked, the text wide for a number falls back to the spin box minimum, and an empty item list
// still leaves the three built-in styles.
TEST_F(MainWindowTest, AHandWrittenSettingsFileIsReadAsWritten) {
    writeText(iniFile(), QStringLiteral("[Config]\r\nIdioma=mine.lng\r\nIdiomaTexto=Mío\r\n"
                                        "Tema=1\r\ncbConfigUpdateInicio_Checked=false\r\n"
                                        "ActionVerConPuntos_Checked=True\r\n"
                                        "seAnchoLinea_Value=wide\r\n"
                                        "[Config.outcbConfigEstilo_Items]\r\nCount=0\r\n"));
    TFMain &w = start();
    EXPECT_FALSE(w.cbConfigUpdateInicio->isChecked());
    EXPECT_EQ(w.edtConfigIdioma->text(), QStringLiteral("mine.lng"));
    EXPECT_EQ(w.outcbIdioma->currentText(), QStringLiteral("Mío"));
    EXPECT_EQ(w.outcbConfigEstilo->count(), 3);
    EXPECT_EQ(w.RibbonMain->styleName(), QStringLiteral("Ribbon - Luna"));
    // Points are never drawn right after start, whatever the file says.
    EXPECT_FALSE(w.action(QStringLiteral("ActionVerConPuntos"))->isChecked());
    EXPECT_EQ(w.seAnchoLinea->value(), w.seAnchoLinea->minimum());
}

// A theme that is not a number raises an error naming the bad value. The start then stops before
// any parameter is logged or the view is set up, yet the window stays shown.
TEST_F(MainWindowTest, AThemeThatIsNoNumberIsShownAndTheDeferredStartDoesNotRun) {
    writeText(iniFile(), QStringLiteral("[Config]\r\nTema=blue\r\n"));
    TFMain &w = start();
    ASSERT_FALSE(m_dialogs->messages.empty());
    EXPECT_TRUE(m_dialogs->messages[0].text.contains(QStringLiteral("blue")));
    EXPECT_EQ(m_dialogs->messages[0].type, widgets::MessageType::Error);
    EXPECT_FALSE(log().contains(QStringLiteral("PARAM 0")));
    EXPECT_FALSE(w.DoneVisualization);
    EXPECT_TRUE(w.isVisible());
}

// The extra argument follows the program file, so it is logged as parameter 1.
TEST_F(MainWindowTest, CommandLineFileThatDoesNotExistIsOnlyLogged) {
    start({folder() + QStringLiteral("missing.gpx")});
    EXPECT_TRUE(
        log().contains(QStringLiteral("PARAM 1: ") + folder() + QStringLiteral("missing.gpx")));
}

// The log is cleared first so that exactly the two test lines remain. Only the second call adds
// the time prefix, three two-digit groups followed by the arrow; the dot in the pattern accepts
// any separator between the groups.
TEST_F(MainWindowTest, LogLinesCarryTheTimePrefixOnlyWhenAsked) {
    TFMain &w = start();
    w.mmLog->clear();
    w._Log(QStringLiteral("Importando"), false);
    w._Log(QStringLiteral("Importando"), true);
    const QStringList lines = log().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("Importando"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d.\\d\\d.\\d\\d  -->  Importando$"))
                    .match(lines[1])
                    .hasMatch())
        << lines[1].toStdString();
    w.mmLog->clear();
    // QRect(QPoint(1,2),QPoint(9,19)) has width 9 and height 18, so the logged Right is 1+9=10 and
    // Bottom is 2+18=20, one past QRect's own right() and bottom(). The block is six lines, framed
    // by runs of 22 and 45 copies of U+00B7.
    w._LogRect(QStringLiteral("Bounds"), QRect(QPoint(1, 2), QPoint(9, 19)));
    const QStringList rect = log().split(QLatin1Char('\n'));
    ASSERT_EQ(rect.size(), 6);
    EXPECT_EQ(rect[0], QStringLiteral("Bounds") + QString(22, QChar(0xB7)));
    EXPECT_EQ(rect[3], QStringLiteral("   Right:  10"));
    EXPECT_EQ(rect[4], QStringLiteral("   Bottom: 20"));
    EXPECT_EQ(rect[5], QString(45, QChar(0xB7)));
}

// NormPos holds four numbers read here as left, top, right and bottom. A stored 40000-pixel window
// must open within the screen's available area and be written back no larger than it.
TEST_F(MainWindowTest, AStoredWindowLargerThanTheScreenOpensAndIsWrittenWithinIt) {
    writeText(iniFile(), QStringLiteral("[Config]\r\nNormPos=0,0,40000,40000\r\n"));
    TFMain &w = start();
    const QRect available = w.screen()->availableGeometry();
    EXPECT_LE(w.width(), available.width());
    EXPECT_LE(w.height(), available.height());
    closeAnswering(widgets::Yes);
    const QStringList normPos = QSettings(iniFile(), QSettings::IniFormat)
                                    .value(QStringLiteral("Config/NormPos"))
                                    .toStringList();
    ASSERT_EQ(normPos.size(), 4) << readText(iniFile()).toStdString();
    EXPECT_LE(normPos[2].toInt() - normPos[0].toInt(), available.width());
    EXPECT_LE(normPos[3].toInt() - normPos[1].toInt(), available.height());
}

// Only a bare file name in the program folder is loaded. A subfolder, a path that climbs out and
// comes back into the same folder, an absolute path to the very same file, a path escaping the
// folder and .. on its own are all refused.
TEST_F(MainWindowTest, OnlyALanguageFileNamedInTheProgramFolderIsLoaded) {
    QDir().mkpath(folder() + QStringLiteral("sub"));
    const QString language = QStringLiteral("[Misc]\r\n_STR_MAIN_TITLE=Mine v. \r\n");
    writeText(folder() + QStringLiteral("mine.lng"), language);
    writeText(folder() + QStringLiteral("sub/mine.lng"), language);
    const QString up = QStringLiteral("../") + QFileInfo(m_folder.path()).fileName();
    const struct {
        QString idioma;
        bool loaded;
    } cases[] = {
        {QStringLiteral("mine.lng"), true},
        {QStringLiteral("sub/mine.lng"), false},
        {up + QStringLiteral("/mine.lng"), false},
        {folder() + QStringLiteral("mine.lng"), false},
        {QStringLiteral("../../../../etc/passwd"), false},
        {QStringLiteral(".."), false},
    };
    // Each case rewrites the settings and starts a fresh window, which is destroyed at the end of
    // the pass so the next start begins clean.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.idioma.toStdString());
        writeText(iniFile(), QStringLiteral("[Config]\r\nIdioma=%1\r\n").arg(c.idioma));
        TFMain &w = start();
        // A non-null LangIni means the file was loaded; its _STR_MAIN_TITLE then starts the window
        // title.
        EXPECT_EQ(LangIni() != nullptr, c.loaded);
        EXPECT_EQ(w.windowTitle().startsWith(QStringLiteral("Mine v.")), c.loaded)
            << w.windowTitle().toStdString();
        m_window.reset();
    }
}

// What another program or a broken disk leaves as the settings file: a hole of a GB behind a
// settings start. The program starts at once with its defaults, and the file stays as it is
// unless the user closes with Yes, which writes the settings in its place.
TEST_F(MainWindowTest, ASettingsFileTooLargeToReadGivesTheDefaultsAndIsReplacedOnlyOnYes) {
    const QByteArray settingsStart = "[Config]\r\nseAnchoLinea_Value=7\r\n";
    // 1 << 30 = 1073741824 bytes. resize() pads the file with zero bytes beyond the settings
    // start.
    const qint64 hole = qint64(1) << 30;
    // No runs first, then Yes. Each pass truncates and rebuilds the file, so the No pass cannot
    // affect the Yes pass.
    for (const unsigned answer : {widgets::No, widgets::Yes}) {
        SCOPED_TRACE(answer);
        {
            QFile file(iniFile());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(settingsStart);
            ASSERT_TRUE(file.resize(hole));
        }
        TFMain &w = start();
        // The 7 in the file's first bytes is ignored: the whole file is skipped and the default
        // width 1 is used.
        EXPECT_EQ(w.seAnchoLinea->value(), 1);
        EXPECT_TRUE(log().contains(
            QStringLiteral("El fichero de configuración es demasiado grande; no se lee: ") +
            iniFile()))
            << log().toStdString();
        w.seAnchoLinea->setValue(4);
        closeAnswering(answer);
        m_window.reset(); // the window's last write, when nothing was written at the close
        QFile file(iniFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // After No the file keeps its full size and its first bytes. After Yes it is replaced by a
        // small file with the new value 4 and none of the zero padding.
        if (answer == widgets::No) {
            EXPECT_EQ(file.size(), hole);
            EXPECT_EQ(file.read(settingsStart.size()), settingsStart);
        } else {
            EXPECT_LT(file.size(), 4096);
            const QByteArray written = file.readAll();
            EXPECT_TRUE(written.contains("\r\nseAnchoLinea_Value=4\r\n")) << written.constData();
            EXPECT_FALSE(written.contains('\0'));
        }
    }
}

// Without the browser engine's helper program the engine would end the program when it
// starts: the window starts without the map and the IBPindex result, says so once, and loads
// tracks into every other view.
TEST_F(MainWindowTest, WithoutTheBrowserHelperTheMapAndIbpIndexAreLeftOutAndSaidOnce) {
    // The browser engine's helper is pointed at a path that does not exist inside the temporary
    // folder.
    const testsupport::ScopedEnv helper(
        "QTWEBENGINEPROCESS_PATH", (folder() + QStringLiteral("no/QtWebEngineProcess")).toUtf8());
    // copyTransformation asserts inside a helper, and a fatal failure there only leaves the
    // helper, so it is checked again here.
    ASSERT_NO_FATAL_FAILURE(copyTransformation());
    const QString track = folder() + QStringLiteral("track.gpx");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/two-points.gpx"), track));
    TFMain &w = start();
    // Exactly one message is expected at start, and the log names the missing helper path.
    EXPECT_EQ(m_dialogs->messageTexts(),
              QStringList({QStringLiteral("No se encuentra el programa auxiliar del navegador web. "
                                          "El mapa y el IBPIndex no estarán disponibles.")}));
    EXPECT_TRUE(log().contains(folder() + QStringLiteral("no/QtWebEngineProcess")))
        << log().toStdString();
    m_dialogs->messages.clear();
    // Two loads with a route close between them: the second shows that a repeated load brings no
    // new message and still creates neither browser engine.
    for (int load = 0; load < 2; ++load) {
        w.TratarDropFiles({track});
        settle();
        EXPECT_TRUE(m_dialogs->messageTexts().isEmpty())
            << m_dialogs->messageTexts().join(u'|').toStdString();
        EXPECT_TRUE(FormData->cdsPoints.active());
        EXPECT_TRUE(w.rpGrafico->isTabVisible());
        EXPECT_TRUE(w.rpPerfil->isTabVisible());
        EXPECT_FALSE(w.rpGoogleMaps->isTabVisible());
        EXPECT_FALSE(w.rpIBPIndex->isTabVisible());
        EXPECT_FALSE(w.action(QStringLiteral("ActionVerGraficoMaps"))->isEnabled());
        EXPECT_FALSE(w.wbMapaGoogle->engineCreated());
        EXPECT_FALSE(w.wbIBPIndex->engineCreated());
        w.ActionCerrarRutaExecute();
    }
}

/// A program folder on a small filesystem that fills up while the program runs.
class FullDiskProgramTest : public MainWindowTest {
protected:
    // The format table is copied again after the small filesystem is set up at the program folder,
    // so that it is present there.
    void SetUp() override {
        MainWindowTest::SetUp();
        m_disk = std::make_unique<SmallFilesystem>(m_folder.path(), 1024);
        if (!m_disk->mounted())
            GTEST_SKIP() << "cannot mount a small filesystem here (needs root)";
        QFile::copy(QStringLiteral(VORTELAN_BIN_DIR "/DataCnv.s3db"),
                    folder() + QStringLiteral("DataCnv.s3db"));
    }
    // The window is destroyed, with its last write, before the small filesystem is taken away.
    void TearDown() override {
        MainWindowTest::TearDown();
        m_disk.reset();
    }
    std::unique_ptr<SmallFilesystem> m_disk;
};

TEST_F(FullDiskProgramTest, ClosingOnAFullDiskKeepsTheOldSettingsAndSaysSo) {
    // Under 16 KB and above: the first once stayed in a buffer that commit() did not check.
    for (const int otherKeys : {0, 1000}) {
        SCOPED_TRACE(otherKeys);
        QString old = QStringLiteral("[Config]\r\nIdioma=es.lng\r\nseAnchoLinea_Value=4\r\n");
        for (int i = 0; i < otherKeys; ++i)
            old += QStringLiteral("Other%1=some value kept by another version\r\n").arg(i);
        writeText(iniFile(), old);
        TFMain &w = start();
        w.seAnchoLinea->setValue(9);
        // The disk is filled only after start, so the start itself has room to work; clearing the
        // messages leaves only the close question and the write error.
        ASSERT_TRUE(m_disk->fill());
        m_dialogs->messages.clear();
        closeAnswering(widgets::Yes);
        ASSERT_EQ(m_dialogs->messages.size(), 2u)
            << m_dialogs->messageTexts().join(u'|').toStdString();
        EXPECT_EQ(m_dialogs->messages[1].text,
                  QStringLiteral("Unable to write to ") + iniFile() + QLatin1Char('.'));
        EXPECT_FALSE(w.isVisible());
        m_window.reset(); // the last write, as the window goes, fails as well
        // Byte for byte the old file: no failed write, at the close or on destruction, may leave
        // it truncated or half written.
        EXPECT_EQ(readText(iniFile()), old);
        // Freeing the space taken by fill() lets the next pass write its settings file.
        QFile::remove(folder() + QStringLiteral("~filler"));
    }
}

/// A program folder on a small filesystem with room for bytes but few files.
class NoInodesProgramTest : public MainWindowTest {
protected:
    // Both program files and the track are copied in while inodes are still free, before any test
    // uses them up.
    void SetUp() override {
        MainWindowTest::SetUp();
        m_disk = std::make_unique<SmallFilesystem>(m_folder.path(), 4096, 64);
        if (!m_disk->mounted())
            GTEST_SKIP() << "cannot mount a small filesystem here (needs root)";
        for (const char *file : {"DataCnv.s3db", "GpxDS.dll"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(VORTELAN_BIN_DIR "/") + QLatin1String(file),
                                    folder() + QLatin1String(file)));
        m_track = folder() + QStringLiteral("track.gpx");
        ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/two-points.gpx"), m_track));
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        m_disk.reset();
    }
    std::unique_ptr<SmallFilesystem> m_disk;
    QString m_track;
};

// The translator's template cannot be created: the load of the command-line track ends with
// that one error, and the window is left with no track rather than half of one.
TEST_F(NoInodesProgramTest, ATemplateThatCannotBeCreatedEndsTheLoadWithTheRouteClosed) {
    // The window is created but not shown; the inodes are used up before show(), so the deferred
    // start that loads the command-line track runs with no file able to be created.
    TFMain &w = testsupport::createMainWindow<TFMain>(m_window, m_formData,
                                                      QStringList{programFile(), m_track});
    ASSERT_TRUE(m_disk->fillInodes());
    m_window->show();
    settle();
    const QStringList messages = m_dialogs->messageTexts();
    // The only message expected is the one naming the template file Custom.ini.
    ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("Custom.ini"))) << messages[0].toStdString();
    // Every trace of the track is gone: no path, no points, the drop panel is back, the route
    // actions are off, and the IBPIndex query was never started.
    EXPECT_TRUE(w.TrackPath().isEmpty());
    EXPECT_FALSE(FormData->cdsPoints.active());
    EXPECT_FALSE(w.pcCentral->isVisible());
    EXPECT_TRUE(w.pnlArrastrar->isVisible());
    EXPECT_FALSE(w.action(QStringLiteral("ActionCerrarRuta"))->isEnabled());
    EXPECT_FALSE(w.rpGrafico->isTabVisible());
    EXPECT_TRUE(w.pList->isEmpty());
    EXPECT_FALSE(log().contains(QStringLiteral("Iniciar el Query a IBPIndex...")));
}

} // namespace
