// The main window's track export commands and the Google Earth command.
#include "MainWindowFixture.h"
#include "Files.h"

#include "FullDisk.h"

#include "widgets/FileDialogSpec.h"
#include "widgets/ShellOpen.h"
#include "services/TrackExportFiles.h"
#include "track/Procedures.h"
#include "track/TrackDataSet.h"

#include <QAction>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

using testsupport::readBytes;

using services::ExportFormat;

/// A main window with a loaded track of two points.
class TrackWindow : public TFMain {
public:
    // Two in-memory data sets stand in for a loaded track. The name's `&` and `<>` must be escaped
    // in the KML export, and the two points have the four fields the exports read.
    TrackWindow() {
        header.setFields({{QStringLiteral("name"), 100}});
        header.open();
        header.appendRecord({QStringLiteral("Camí & <Aigüeta>")});
        points.setFields({{QStringLiteral("lat"), 20},
                          {QStringLiteral("lon"), 20},
                          {QStringLiteral("ele"), 20},
                          {QStringLiteral("time"), 40}});
        points.open();
        points.appendRecord({QStringLiteral("41.7704000"), QStringLiteral("2.4371000"),
                             QStringLiteral("320.0"), QStringLiteral("2010-05-12T13:01:00Z")});
        points.appendRecord({QStringLiteral("41.7712000"), QStringLiteral("2.4383000"),
                             QStringLiteral("325.5"), QStringLiteral("2010-05-12T13:02:00Z")});
    }
    // Both data sets are handed out only while `loaded` is true, so clearing it makes the window
    // see no track at all.
    track::TrackDataSet *trackDataSet() const override { return loaded ? &header : nullptr; }
    track::TrackDataSet *pointsDataSet() const override { return loaded ? &points : nullptr; }

    bool loaded = true;
    // `mutable` lets the const overrides return non-const pointers to these members.
    mutable track::TrackDataSet header{QStringLiteral("cdsTrack")};
    mutable track::TrackDataSet points{QStringLiteral("cdsPoints")};
};

class ExportCommandsTest : public MainWindowTest {
protected:
    // Swaps in a handler that only records the file it is given, so the Google Earth command opens
    // nothing and the tests inspect `m_opened`. The previous handler is kept for `TearDown`.
    void SetUp() override {
        MainWindowTest::SetUp();
        m_previousOpen =
            widgets::setShellOpenHandler([this](const QString &file) { m_opened << file; });
    }
    void TearDown() override {
        // Restored before the base teardown, so later tests do not call back into this destroyed
        // fixture.
        widgets::setShellOpenHandler(std::move(m_previousOpen));
        MainWindowTest::TearDown();
    }

    // `m_window` owns the window and `FMain` points at it, as the commands expect. `ruta.gpx` is
    // set only after the window is shown and settled; the save dialog proposes its names from this
    // path.
    TrackWindow &startWithTrack() {
        auto window = std::make_unique<TrackWindow>();
        TrackWindow &w = *window;
        m_window = std::move(window);
        FMain = &w;
        w.setArguments({programFile()});
        w.show();
        settle();
        w.setTrackPath(folder() + QStringLiteral("ruta.gpx"));
        return w;
    }
    /// The file the export writes for these lines, as the file writer makes it.
    QByteArray expectedFile(ExportFormat format, const QStringList &lines) {
        // The reference file is written by the same `saveExportFile`, so line endings and encoding
        // are compared without being spelled out here.
        const QString reference = folder() + QStringLiteral("reference");
        services::saveExportFile(format, reference, lines);
        return readBytes(reference);
    }

    QStringList m_opened;
    widgets::ShellOpenHandler m_previousOpen;
};

// The PLT filter is the save dialog's starting one; the KML command switches it when run.
TEST_F(ExportCommandsTest, TheCommandsAndButtonsStartAsTheFormGivesThem) {
    TFMain &w = startWithTrack();
    for (const char *name : {"ActionConvertirRutaPLT", "ActionConvertirRutaKML"})
        EXPECT_TRUE(w.action(QString::fromLatin1(name))->isEnabled()) << name;
    for (const char *name :
         {"Action2", "Action3", "ActionConvertPLT", "ActionConvertKML", "ActionVerGoogleEarth"})
        EXPECT_FALSE(w.action(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_FALSE(w.action(QStringLiteral("ActionConvertKML"))->isVisible());
    EXPECT_EQ(w.btnGrabarPLT->text(), QStringLiteral("&Convertir ruta a PLT"));
    EXPECT_EQ(w.btnGrabarKLM->text(), QStringLiteral("&Convertir ruta a KML"));
    EXPECT_EQ(w.sdTrack->filter(), QStringLiteral("Ozi Track File (*.plt)|*.plt"));
}

TEST_F(ExportCommandsTest, AnExportFillsTheMemoAndSavesItUnderTheConfirmedName) {
    const struct {
        ExportFormat format;
        const char *extension, *filter;
    } cases[] = {
        {ExportFormat::Kml, ".KML", "Google Earth (*.kml)|*.kml"},
        {ExportFormat::Plt, ".PLT", "Ozi Track File (*.plt)|*.plt"},
    };
    TrackWindow &w = startWithTrack();
    for (const auto &c : cases) {
        // A name different from the one proposed, so the test checks that the file is written
        // where the user confirmed.
        const QString chosen = folder() + QStringLiteral("export") + QLatin1String(c.extension);
        // This answer is consumed by the next save dialog the command opens.
        m_dialogs->files.push_back(chosen);
        // Bound controls run the commands: the button for PLT, the action for KML.
        if (c.format == ExportFormat::Plt)
            w.btnGrabarPLT->click();
        else
            w.action(QStringLiteral("ActionConvertirRutaKML"))->trigger();

        // The same service run on the same title and points gives the expected text, so the window
        // must pass through the header's name and the points data set.
        const QStringList lines =
            services::exportTrackLines(c.format, QStringLiteral("Camí & <Aigüeta>"), w.points);
        EXPECT_EQ(w.mmConvertTrack->toPlainText(), lines.join(u'\n')) << c.extension;
        ASSERT_FALSE(m_dialogs->fileRequests.empty());
        const widgets::FileDialogRequest &request = m_dialogs->fileRequests.back();
        EXPECT_EQ(request.objectName, QStringLiteral("sdTrack"));
        EXPECT_EQ(request.title, QStringLiteral("Exportar track..."));
        EXPECT_EQ(request.filter, QLatin1String(c.filter));
        // Proposes the track path with its extension replaced by the upper-case one: `ruta.gpx`
        // becomes `ruta.KML` or `ruta.PLT`.
        EXPECT_EQ(request.fileName, folder() + QStringLiteral("ruta") + QLatin1String(c.extension));
        EXPECT_EQ(request.initialDir, folder());
        EXPECT_TRUE(request.defaultExt.isEmpty());
        EXPECT_EQ(readBytes(chosen), expectedFile(c.format, lines)) << c.extension;
    }
}

TEST_F(ExportCommandsTest, CancellingTheExportKeepsTheNewTextAndWritesNothing) {
    TrackWindow &w = startWithTrack();
    w.mmConvertTrack->setPlainText(QStringLiteral("older export"));
    // An empty answer is taken as a cancelled dialog.
    m_dialogs->files.push_back(QString());
    w.action(QStringLiteral("ActionConvertirRutaKML"))->trigger();
    // The memo is filled before the dialog runs, so cancelling leaves the new KML text in it.
    EXPECT_TRUE(w.mmConvertTrack->toPlainText().startsWith(QStringLiteral("<?xml")));
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("ruta.KML")));
}

// The KML button's handler called directly. It saves the memo as it stands and proposes `.kml` in
// lower case, keeping the dialog's earlier folder.
TEST_F(ExportCommandsTest, TheUnboundSaveProposesLowerCaseKmlAndSavesTheMemo) {
    TrackWindow &w = startWithTrack();
    w.sdTrack->setInitialDir(QStringLiteral("/earlier/"));
    w.mmConvertTrack->setPlainText(QStringLiteral("<kml>\nCamí</kml>"));
    const QString chosen = folder() + QStringLiteral("memo.kml");
    m_dialogs->files.push_back(chosen);
    w.btnGrabarKLMClick();
    ASSERT_EQ(m_dialogs->fileRequests.size(), 1u);
    const widgets::FileDialogRequest &request = m_dialogs->fileRequests[0];
    EXPECT_EQ(request.title, QStringLiteral("Exportar track..."));
    EXPECT_EQ(request.filter, QStringLiteral("Google Earth (*.kml)|*.kml"));
    EXPECT_EQ(request.fileName, folder() + QStringLiteral("ruta.kml"));
    EXPECT_EQ(request.initialDir, QStringLiteral("/earlier/"));
    // The file is written in UTF-8 with CRLF endings: `\n` becomes `\r\n`, `í` takes two bytes,
    // and a final CRLF is added.
    EXPECT_EQ(readBytes(chosen), QByteArray("<kml>\r\nCam\xC3\xAD</kml>\r\n"));
}

TEST_F(ExportCommandsTest, GoogleEarthGetsTheCacheFileNamedByTheTrackPath) {
    TrackWindow &w = startWithTrack();
    // `~gm.kml` in the cache folder is the fixed name each run writes and opens.
    const QString file = DirCache() + QStringLiteral("~gm.kml");
    w.ActionVerGoogleEarthExecute();
    EXPECT_EQ(m_opened, QStringList{file});
    EXPECT_TRUE(readBytes(file).contains(folder().toUtf8() + "ruta.gpx"));

    // A second run replaces the file.
    w.setTrackPath(folder() + QStringLiteral("otra & ruta.gpx"));
    w.ActionVerGoogleEarthExecute();
    EXPECT_EQ(m_opened, (QStringList{file, file}));
    const QByteArray second = readBytes(file);
    // The `&` in the path appears escaped as `&amp;` in the written file.
    EXPECT_TRUE(second.contains("otra &amp; ruta.gpx"));
    EXPECT_FALSE(second.contains(folder().toUtf8() + "ruta.gpx"));
    // The Google Earth command never asks for a file name.
    EXPECT_TRUE(m_dialogs->fileRequests.empty());
}

// Every export and Google Earth command returns at once, before touching the memo, a dialog, the
// shell or the cache.
TEST_F(ExportCommandsTest, WithoutALoadedTrackTheCommandsDoNothing) {
    TrackWindow &w = startWithTrack();
    w.loaded = false;
    w.mmConvertTrack->setPlainText(QStringLiteral("kept"));
    w.action(QStringLiteral("ActionConvertirRutaKML"))->trigger();
    w.btnGrabarPLT->click();
    w.ActionVerGoogleEarthExecute();
    EXPECT_EQ(w.mmConvertTrack->toPlainText(), QStringLiteral("kept"));
    EXPECT_TRUE(m_dialogs->fileRequests.empty());
    EXPECT_TRUE(m_opened.isEmpty());
    EXPECT_FALSE(QFile::exists(DirCache() + QStringLiteral("~gm.kml")));
}

/// The export commands with the program folder on a small filesystem.
class FullDiskExportTest : public ExportCommandsTest {
protected:
    void SetUp() override {
        ExportCommandsTest::SetUp();
        // Mounts a small filesystem over the fixture's folder. Where that fails, for example
        // without root, the tests are skipped rather than failed.
        m_disk = std::make_unique<SmallFilesystem>(m_folder.path(), 1024);
        if (!m_disk->mounted())
            GTEST_SKIP() << "cannot mount a small filesystem here (needs root)";
    }
    void TearDown() override {
        // The window and the rest of the fixture are torn down before the small filesystem is
        // released.
        ExportCommandsTest::TearDown();
        m_disk.reset();
    }
    std::unique_ptr<SmallFilesystem> m_disk;
};

TEST_F(FullDiskExportTest, AnExportOverAnOldFileOnAFullDiskKeepsItAndSaysSo) {
    TrackWindow &w = startWithTrack();
    const QString chosen = folder() + QStringLiteral("ruta.kml");
    const QByteArray old = "<kml>an earlier export</kml>\r\n";
    const struct {
        const char *what;
        std::function<void()> run;
    } cases[] = {
        // A few hundred bytes: once kept in a buffer that commit() did not check.
        {"the track", [&] { w.action(QStringLiteral("ActionConvertirRutaKML"))->trigger(); }},
        {"a memo of 40 KB",
         [&] {
             // A 40000-character memo saved through the unbound handler.
             w.mmConvertTrack->setPlainText(QString(40000, u'x'));
             w.btnGrabarKLMClick();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        {
            // An earlier export is written while the disk still has room, so the test can check
            // that a failed save leaves it intact.
            QFile file(chosen);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        // Fills the remaining space, so writing the new file must fail.
        ASSERT_TRUE(m_disk->fill());
        m_dialogs->messages.clear();
        m_dialogs->files.push_back(chosen);
        // From the event loop, as the user runs it: the error reaches the default handler.
        QTimer::singleShot(0, &w, c.run);
        settle();
        // Exactly one message, which must be the error about creating the chosen file.
        ASSERT_EQ(m_dialogs->messages.size(), 1u);
        EXPECT_TRUE(m_dialogs->messages[0].text.startsWith(
            QStringLiteral("Cannot create file \"%1\".").arg(chosen)))
            << m_dialogs->messages[0].text.toStdString();
        EXPECT_EQ(m_dialogs->messages[0].type, widgets::MessageType::Error);
        // The old contents survive the failed save unchanged.
        EXPECT_EQ(readBytes(chosen), old);
        // Removes the `~filler` file in the folder, so the next case can write its old file before
        // filling the disk again.
        QFile::remove(folder() + QStringLiteral("~filler"));
    }
}

} // namespace
