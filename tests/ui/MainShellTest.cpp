/*
 * Tests of the main window's shell: which ribbon tabs are shown and what that logs, how the
 * next-tab command and tab clicks move between pages and central sheets, the information panel's
 * messages, drops of track files on the panel, and language files. Each test starts a window
 * through the fixture and reads its state back from the log memo, the panel memo, the ribbon and
 * the central page control. The helpers split the memos' text on newlines, and RecordingWindow
 * replaces the track load so that a drop can be checked without parsing a file.
 */
#include "MainWindowFixture.h"
#include "Files.h"
#include "QtPrinters.h"

#include "ui/FormLanguage.h"
#include "lang/IniLang2.h"
#include "platform/Errors.h"
#include "widgets/PropertyAdapter.h"
#include "ribbon/Ribbon.h"

#include <QAction>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>

namespace {

using testsupport::writeFile;

// Splits the panel memo into lines. The tests compare these against the panel's four lines.
QStringList panelLines(const TFMain &w) {
    return w.mmPanelInfo->toPlainText().split('\n');
}

/// Log lines appended since `before` lines were there.
QStringList newLogLines(const TFMain &w, int before) {
    // For example, if the log held "a\nb" (2 lines) and "c" was then appended on a new line,
    // mid(2) returns ["c"].
    return w.mmLog->toPlainText().split('\n').mid(before);
}

// An empty log still counts as one line, because splitting an empty string yields one element.
int logLineCount(const TFMain &w) {
    return w.mmLog->toPlainText().split('\n').size();
}

/// A window whose track load only records its argument, or fails like a bad file does.
class RecordingWindow : public TFMain {
public:
    // Each file name passed to the load, in call order.
    QStringList loaded;
    bool fail = false;
    void CargarTrack(const QString &fileName) override {
        // The name is recorded before the throw, so a failing load still appears in `loaded`.
        loaded << fileName;
        if (fail)
            throw platform::Exception(QStringLiteral("not a track"));
    }
};

TEST_F(MainWindowTest, VerPaginasRibbonLogsSevenLinesAndSetsTheTrackPages) {
    TFMain &w = start();
    // Both values log the same seven lines: the tab count, then each page's caption whether or not
    // its tab is shown.
    for (bool value : {true, false}) {
        const int before = logLineCount(w);
        w.VerPaginasRibbon(value);
        EXPECT_EQ(newLogLines(w, before),
                  (QStringList{"RibbonMain.Tabs.Count: 6", "Caption(0):&Rutas",
                               "Caption(1):&Gráfico ruta", "Caption(2):Generando...",
                               "Caption(3):&Perfil de ruta", "Caption(4):Calculando...",
                               "Caption(5):Más..."}))
            << value;
        // Only the four track pages follow the value. Rutas and Más are always shown.
        for (ribbon::RibbonPage *page : {w.rpPerfil, w.rpGoogleMaps, w.rpGrafico, w.rpIBPIndex})
            EXPECT_EQ(page->isTabVisible(), value) << page->objectName().toStdString();
        EXPECT_TRUE(w.rpRuta->isTabVisible());
        EXPECT_TRUE(w.rpMas->isTabVisible());
    }
}

TEST_F(MainWindowTest, NextTabWrapsRoundAndSkipsHiddenTrackPages) {
    TFMain &w = start();
    // Each case gives the track pages' visibility, the starting tab index and the index expected
    // after the next-tab command.
    struct Case {
        bool trackPages;
        int from;
        int expected;
    } const cases[] = {
        {false, 5, 0}, // "Más..." is followed by "&Rutas"
        {false, 0, 5}, // with no track only "&Rutas" and "Más..." are shown
        {true, 5, 0},  {true, 0, 1}, {true, 3, 4},
    };
    for (const Case &c : cases) {
        w.VerPaginasRibbon(c.trackPages);
        w.RibbonMain->setTabIndex(c.from);
        ASSERT_EQ(w.RibbonMain->tabIndex(), c.from);
        QWidget *const central = w.pcCentral->currentWidget();
        w.action(QStringLiteral("ActionSiguienteTab"))->trigger();
        EXPECT_EQ(w.RibbonMain->tabIndex(), c.expected) << c.trackPages << " from " << c.from;
        // The command moves only the ribbon and never the central sheet.
        EXPECT_EQ(w.pcCentral->currentWidget(), central);
    }
}

TEST_F(MainWindowTest, WithNoTrackClickingRibbonTabsChangesOnlyTheRibbon) {
    TFMain &w = start();
    // Debug mode must be off. Otherwise a tab click changes the central page, as the next test
    // shows.
    ASSERT_FALSE(w.debugMode());
    QWidget *const central = w.pcCentral->currentWidget();
    const bool centralShown = w.pcCentral->isVisibleTo(&w);
    // Selecting through the tab bar acts as a user's click.
    w.RibbonMain->tabBar()->setCurrentIndex(w.RibbonMain->pages().indexOf(w.rpMas));
    EXPECT_EQ(w.RibbonMain->activePage(), w.rpMas);
    EXPECT_EQ(w.pcCentral->currentWidget(), central);
    EXPECT_EQ(w.pcCentral->isVisibleTo(&w), centralShown);
}

TEST_F(MainWindowTest, InDebugModeWithNoTrackATabClickShowsTheDataSheetAndHidesThePages) {
    // An empty marker file in the folder turns debug mode on at start.
    writeFile(folder() + TFMain::debugMarkerFileName(), QByteArray());
    TFMain &w = start();
    ASSERT_TRUE(w.debugMode());
    ASSERT_NE(w.pcCentral->currentWidget(), w.tsDatosRuta);
    w.RibbonMain->tabBar()->setCurrentIndex(w.RibbonMain->pages().indexOf(w.rpMas));
    EXPECT_EQ(w.RibbonMain->activePage(), w.rpMas);
    EXPECT_EQ(w.pcCentral->currentWidget(), w.tsDatosRuta);
    // The data sheet is made current while the central control itself is hidden.
    EXPECT_FALSE(w.pcCentral->isVisibleTo(&w));
}

TEST_F(MainWindowTest, WithATrackFileATabClickSelectsTheSheetOfItsPage) {
    // Debug mode lets the tab change act while the data form has no track open.
    writeFile(folder() + TFMain::debugMarkerFileName(), QByteArray());
    TFMain &w = start();
    // A track path without a loaded track is enough for tab clicks to select sheets in debug mode.
    w.setTrackPath(folder() + QStringLiteral("track.gpx"));
    w.VerPaginasRibbon(true);
    struct Case {
        ribbon::RibbonPage *page;
        QWidget *sheet;
    } const cases[] =
        {
            {w.rpGrafico, w.tsGraficoRuta}, {w.rpGoogleMaps, w.tsGoogleMaps},
            {w.rpPerfil, w.tsPerfil},       {w.rpIBPIndex, w.tsIBPIndex},
            {w.rpMas, w.tsIBPIndex}, // no sheet of its own: the central page stays
            {w.rpRuta, w.tsDatosRuta},
        };
    for (const Case &c : cases) {
        const int before = logLineCount(w);
        w.RibbonMain->tabBar()->setCurrentIndex(w.RibbonMain->pages().indexOf(c.page));
        EXPECT_EQ(w.RibbonMain->activePage(), c.page) << c.page->objectName().toStdString();
        EXPECT_EQ(w.pcCentral->currentWidget(), c.sheet) << c.page->objectName().toStdString();
        // Each click logs exactly one line naming the ribbon.
        EXPECT_EQ(newLogLines(w, before), QStringList{"ribbon::Ribbon RibbonMain"});
    }
}

TEST_F(MainWindowTest, InformationPanelShowsThreeMessageLinesAndTheAcceptedTypes) {
    TFMain &w = start();
    const QString drop1 =
        QStringLiteral("Arrastra un Track desde el explorador de Windows o utiliza ");
    const QString drop2 = QStringLiteral("la opción de <Abrir ruta> del menú de archivo.");
    const QString update1 = QStringLiteral("Comprobando si existen nuevas versiones del programa.");
    const QString wait = QStringLiteral("Espere un momento, por favor...");
    const QString import1 = QStringLiteral("Importando los datos del track a la aplicación.");
    const QString types = QStringLiteral("(*.gpx, *.kml)");
    using K = TFMain::TTipoInfoPanel;
    struct Step {
        const char *what;
        K kind;
        bool visible;
        QString acceptTypes;
        QStringList lines;
        K shownKind;
    } const steps[] = {
        {"drop before the formats", K::tiArrastre, true, {}, {"", drop1, drop2, ""}, K::tiArrastre},
        {"drop after the formats",
         K::tiArrastre,
         true,
         types,
         {"", drop1, drop2, types},
         K::tiArrastre},
        {"update after drop", K::tiUpdate, true, types, {"", update1, wait, ""}, K::tiUpdate},
        {"hidden", K::tiArrastre, false, types, {"", update1, wait, ""}, K::tiUpdate},
        {"shown again", K::tiUpdate, true, types, {"", update1, wait, ""}, K::tiUpdate},
        {"import", K::tiConvert, true, types, {"", import1, wait, ""}, K::tiConvert},
    };
    // In the hidden step, the lines and the shown kind stay those of the previous update message.
    // Showing again with tiUpdate keeps them.
    for (const Step &s : steps) {
        // Set before the call, because the drop message reads the accepted types when it is drawn.
        w.StrAcceptTypes = s.acceptTypes;
        w.MostrarPanelInfo(s.kind, s.visible);
        EXPECT_EQ(panelLines(w), s.lines) << s.what;
        EXPECT_EQ(w.ActualPanelInfo, s.shownKind) << s.what;
        EXPECT_EQ(w.pnlArrastrar->isVisible(), s.visible) << s.what;
    }
}

// The caller takes ownership of the returned QMimeData. The drop test holds it in a unique_ptr.
QMimeData *urlsOf(const QStringList &files) {
    auto *mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString &f : files)
        urls << QUrl::fromLocalFile(f);
    mime->setUrls(urls);
    return mime;
}

TEST_F(MainWindowTest, ADropOnTheShownPanelLoadsOnlyTheFirstFile) {
    struct Case {
        const char *what;
        bool panelShown;
        bool loadFails;
        bool loads;
        bool errorBox;
    } const cases[] = {
        {"loads", true, false, true, false},
        {"bad track", true, true, true, true},
        {"panel hidden", false, false, false, false},
    };
    for (const Case &c : cases) {
        // A fresh window for each case, so loads and messages from earlier cases cannot leak in.
        RecordingWindow &w = start<RecordingWindow>();
        m_dialogs->messages.clear();
        w.fail = c.loadFails;
        if (!c.panelShown)
            w.MostrarPanelInfo(TFMain::tiArrastre, false);
        const QStringList files{folder() + QStringLiteral("first.gpx"),
                                folder() + QStringLiteral("second.gpx")};
        std::unique_ptr<QMimeData> mime(urlsOf(files));
        // Drag events go to the memo's viewport, which is where a real drop lands.
        QWidget *target = w.mmPanelInfo->viewport();

        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        // The drag is accepted only while the panel is shown.
        EXPECT_EQ(enter.isAccepted(), c.panelShown) << c.what;
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);

        // Of the two dropped files, only the first is loaded.
        EXPECT_EQ(w.loaded, c.loads ? QStringList{files.first()} : QStringList()) << c.what;
        if (c.errorBox) {
            ASSERT_EQ(m_dialogs->messages.size(), 1u) << c.what;
            // A failing load shows one error box with an OK button, and no exception leaves the
            // drop.
            EXPECT_EQ(m_dialogs->messages[0].text, QStringLiteral("Fichero de track incorrecto."));
            EXPECT_EQ(m_dialogs->messages[0].type, widgets::MessageType::Error);
            EXPECT_EQ(m_dialogs->messages[0].buttons, unsigned(widgets::Ok));
        } else {
            EXPECT_TRUE(m_dialogs->messages.empty()) << c.what;
        }
        // Destroying the window and deleting the ini file makes the next case start from the
        // defaults.
        m_window.reset();
        QFile::remove(iniFile());
    }
}

TEST_F(MainWindowTest, TheLanguageFileOfTheStartTranslatesTheWindowUntilAMissingOneIsChosen) {
    // The file starts with a BOM and uses CRLF line ends, and one value ends in a space.
    writeFile(folder() + QStringLiteral("en.lng"),
              QByteArray("\xEF\xBB\xBF[FMain]\r\n"
                         "FMain.Caption=Vortelan window\r\n"
                         "FMain.ActionAbrirTrack.Caption=&Open route...\r\n"
                         "FMain.rpMas.Caption=More...\r\n"
                         "FMain.rgTemas.Caption=Change theme\r\n"
                         "FMain.tsDatosRuta.Caption=Route &data\r\n"
                         "FMain.mmCuadroMensajes.Lines[1]=Drag a track here or use \r\n"
                         "[Misc]\r\n"
                         "_STR_MI_SALIR=Really close?\r\n"));
    TFMain &w = start();
    const auto expectTranslatedWindow = [&w](const char *when) {
        EXPECT_EQ(GetPropTexto(&w, QStringLiteral("Caption")), QStringLiteral("Vortelan window"))
            << when;
        EXPECT_EQ(w.action(QStringLiteral("ActionAbrirTrack"))->text(),
                  QStringLiteral("&Open route..."))
            << when;
        EXPECT_EQ(w.rpMas->caption(), QStringLiteral("More...")) << when;
        EXPECT_EQ(GetPropTexto(w.component(QStringLiteral("rgTemas")), QStringLiteral("Caption")),
                  QStringLiteral("Change theme"))
            << when;
        EXPECT_EQ(w.pcCentral->tabText(w.pcCentral->indexOf(w.tsDatosRuta)),
                  QStringLiteral("Route &data"))
            << when;
    };
    expectTranslatedWindow("after the start");
    // The value with the trailing space is shown trimmed. The panel's next line keeps the built-in
    // text, since the file has no entry for it.
    EXPECT_EQ(panelLines(w).value(1), QStringLiteral("Drag a track here or use"));
    EXPECT_EQ(panelLines(w).value(2),
              QStringLiteral("la opción de <Abrir ruta> del menú de archivo."));
    // Answering No keeps the window open. The question comes from the file's Misc entry.
    closeAnswering(widgets::No);
    ASSERT_EQ(m_dialogs->messages.size(), 1u);
    EXPECT_EQ(m_dialogs->messages[0].text, QStringLiteral("Really close?"));

    ::CargarIdioma(w, QStringLiteral("ca.lng"));
    // Choosing a missing file leaves no language loaded. The window keeps its translated texts,
    // but messages fall back to the built-in ones.
    EXPECT_EQ(LangIni(), nullptr);
    expectTranslatedWindow("after a missing file");
    closeAnswering(widgets::No);
    ASSERT_EQ(m_dialogs->messages.size(), 2u);
    EXPECT_EQ(m_dialogs->messages[1].text,
              QStringLiteral("¿Realmente desea cerrar la aplicación?"));
}

/// The [FMain] entries of a language file: key and value, as written.
QList<QPair<QString, QString>> formEntries(const QString &path) {
    // Returns an empty list when the file cannot be opened.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // The BOM is dropped so that the first line's section header still matches.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<QPair<QString, QString>> entries;
    bool inForm = false;
    // Lines are split on CRLF only, so a file with LF line ends would read as a single line.
    for (QString line : text.split(QStringLiteral("\r\n"))) {
        line = line.trimmed();
        // Every section header switches the state, so only entries under [FMain] are kept.
        if (line.startsWith('['))
            inForm = line == QLatin1String("[FMain]");
        else if (inForm && line.contains('='))
            entries.append({line.section('=', 0, 0).trimmed(), line.section('=', 1).trimmed()});
    }
    return entries;
}

TEST_F(MainWindowTest, EveryEntryOfTheShippedLanguageFilesReachesAComponentOfTheWindow) {
    TFMain &w = start();
    for (const char *name : {"es.lng", "en.lng", "ca.lng"}) {
        const QString shipped = QStringLiteral(VORTELAN_BIN_DIR "/") + QLatin1String(name);
        const auto entries = formEntries(shipped);
        // More than 50 entries guards against a parse that silently finds nothing.
        ASSERT_GT(entries.size(), 50) << name;
        // QFile::copy does not overwrite an existing file, so the old copy is removed first.
        QFile::remove(folder() + QLatin1String(name));
        ASSERT_TRUE(QFile::copy(shipped, folder() + QLatin1String(name))) << name;
        ::CargarIdioma(w, QLatin1String(name));
        for (const auto &[key, value] : entries) {
            // An empty value and "fsdef" leave the text as it is.
            if (value.isEmpty() || value == QLatin1String("fsdef"))
                continue;
            // Keys have the form FMain.<component>.<property>, where the property itself may
            // contain dots.
            const QStringList parts = key.split('.');
            ASSERT_GE(parts.size(), 3) << name << " " << key.toStdString();
            ASSERT_EQ(parts[0], QStringLiteral("FMain")) << key.toStdString();
            QObject *c = w.component(parts[1]);
            ASSERT_NE(c, nullptr) << name << " " << key.toStdString();
            const QString prop = parts.mid(2).join('.');
            QString shown;
            // For Lines[n] and Items[n], mid(6, size - 7) takes out the index. For example,
            // "Lines[3]" has size 8, so mid(6, 1) gives "3".
            if (prop.startsWith(QLatin1String("Lines["), Qt::CaseInsensitive) ||
                prop.startsWith(QLatin1String("Items["), Qt::CaseInsensitive))
                shown = widgets::itemText(c, prop.mid(6, prop.size() - 7).toInt());
            else
                shown = GetPropTexto(c, prop);
            // Every other entry must reach its component with the value unchanged.
            EXPECT_EQ(shown, value) << name << " " << key.toStdString();
        }
    }
}

} // namespace
