#include "GpxText.h"
#include "MainWindowFixture.h"

#include "FifoRescue.h"

#include "widgets/FileDialogSpec.h"
#include "widgets/LabeledEdit.h"
#include "ribbon/Ribbon.h"
#include "ribbon/RibbonPage.h"
#include "track/FormData.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>
#include <QProgressBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kOpenError = QStringLiteral("Error al abrir el fichero de track.\r\n<%1>");

/// A started main window whose program folder holds the GPX transformation.
class TrackLoadTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(copyTransformation());
        w = &start();
        m_dialogs->messages.clear();
    }

    /// The two-point fixture copied into the program folder under `name`.
    QString track(const QString &name = QStringLiteral("two-points.gpx")) {
        const QString path = folder() + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/two-points.gpx"), path));
        return path;
    }
    QString writeTrack(const QString &name, const QByteArray &content) {
        const QString path = folder() + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    void openWithCommand(const QString &file) {
        m_dialogs->files.push_back(file);
        w->action(QStringLiteral("ActionAbrirTrack"))->trigger();
    }

    QString header(const char *name) const {
        auto *edit = qobject_cast<widgets::LabeledEdit *>(w->component(QString::fromLatin1(name)));
        return edit ? edit->text() : QStringLiteral("<no edit>");
    }
    int rows() const { return w->DBGrid1->model()->rowCount(); }
    QString cell(int row, int column) const {
        return w->DBGrid1->model()->index(row, column).data().toString();
    }
    bool trackPagesShown() const {
        for (ribbon::RibbonPage *page : {w->rpGrafico, w->rpGoogleMaps, w->rpPerfil, w->rpIBPIndex})
            if (!page->isTabVisible())
                return false;
        return true;
    }
    bool closeRouteEnabled() const {
        return w->action(QStringLiteral("ActionCerrarRuta"))->isEnabled();
    }

    void expectShown(const QString &file) {
        EXPECT_EQ(w->TrackPath(), file);
        EXPECT_TRUE(FormData->cdsPoints.active());
        EXPECT_EQ(header("dbedtCreator"), QStringLiteral("UiTest"));
        EXPECT_EQ(header("dbedtName"), QStringLiteral("Dos puntos"));
        EXPECT_EQ(rows(), 2);
        EXPECT_TRUE(closeRouteEnabled());
        EXPECT_TRUE(trackPagesShown());
        EXPECT_TRUE(w->pcCentral->isVisible());
        EXPECT_EQ(w->pcCentral->currentWidget(), w->tsDatosRuta);
        EXPECT_FALSE(w->pnlArrastrar->isVisible());
    }
    void expectNoTrack() {
        EXPECT_TRUE(w->TrackPath().isEmpty());
        EXPECT_FALSE(FormData->cdsTrack.active());
        EXPECT_FALSE(FormData->cdsPoints.active());
        EXPECT_TRUE(FormData->XMLTransformProvider1.XMLDataFile().isEmpty());
        for (widgets::LabeledEdit *edit : w->trackHeaderEdits)
            EXPECT_TRUE(edit->text().isEmpty()) << edit->objectName().toStdString();
        EXPECT_EQ(rows(), 0);
        EXPECT_TRUE(w->edtDistanciaRuta->text().isEmpty());
        for (ribbon::RibbonPage *page : {w->rpGrafico, w->rpGoogleMaps, w->rpPerfil, w->rpIBPIndex})
            EXPECT_FALSE(page->isTabVisible()) << page->objectName().toStdString();
        EXPECT_FALSE(closeRouteEnabled());
        EXPECT_FALSE(w->pcCentral->isVisible());
        EXPECT_TRUE(w->pnlArrastrar->isVisible());
        EXPECT_EQ(w->ActualPanelInfo, TFMain::tiArrastre);
    }

    TFMain *w = nullptr;
};

TEST_F(TrackLoadTest, LoadShowsTheHeaderAndThePointTableAndEndsOnTheDataPage) {
    const QString file = track();
    w->CargarTrack(file);
    expectShown(file);
    EXPECT_TRUE(m_dialogs->messages.empty());
    EXPECT_EQ(header("dbedtVersion"), QStringLiteral("1.1"));
    EXPECT_EQ(header("dbedtHref"), QStringLiteral("http://example.org"));
    EXPECT_EQ(header("dbedtMaxLon"), QStringLiteral("1.8014"));

    const QStringList titles{QStringLiteral("Latitud"),   QStringLiteral("Longitud"),
                             QStringLiteral("Elevación"), QStringLiteral("DateTime"),
                             QStringLiteral("Fecha"),     QStringLiteral("Hora")};
    const QStringList first{QStringLiteral("42.3298"),    QStringLiteral("1.8013"),
                            QStringLiteral("1234.56"),    QStringLiteral("2010-12-05T10:00:00Z"),
                            QStringLiteral("2010-12-05"), QStringLiteral("10:00:00")};
    for (int c = 0; c < titles.size(); ++c) {
        EXPECT_EQ(w->DBGrid1->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
        EXPECT_EQ(cell(0, c), first[c]) << c;
    }
    const auto &points = FormData->cdsPoints;
    const int altura = points.fieldIndex(QStringLiteral("AlturaPoint"));
    EXPECT_EQ(points.displayText(0, altura), QStringLiteral("1234,"));
    EXPECT_EQ(points.displayText(1, altura), QStringLiteral("12,34"));

    const QString text = log();
    int at = 0;
    for (const char *line :
         {"iniciando Add", "XMLDataFile= ", "+ FormData.OpenData", "Abrir Datasets",
          "- FormData.OpenData", "Se va a cargar la ruta...",
          "Se va a crear la ruta gráficamente...", "Se va a crear el gráfico de altura...",
          "Se va a crear el gráfico de velocidad...", "Completados gráficos",
          "Lanza la carga de Google Maps...", "Pintar el perfil de ruta...",
          "Iniciar el Query a IBPIndex..."}) {
        const int next = text.indexOf(QString::fromUtf8(line), at);
        EXPECT_GE(next, 0) << line;
        at = next < 0 ? at : next;
    }
    EXPECT_TRUE(text.contains(QStringLiteral(" -->  XMLDataFile= ") + file));
    EXPECT_FALSE(text.contains(QStringLiteral("Importando")));
    EXPECT_FALSE(text.contains(QStringLiteral("Datos de los Dataset vacíos...")));
}

TEST_F(TrackLoadTest, GpxExtensionInAnyCaseAndNonAsciiPathsLoadWithoutConversion) {
    for (const QString &name : {QStringLiteral("TRACK.Gpx"), QStringLiteral("track.gpx"),
                                QString::fromUtf8("Rutas ñandú/Camí d'Àger €.GPX")}) {
        SCOPED_TRACE(name.toStdString());
        const QString file = track(name);
        openWithCommand(file);
        expectShown(file);
        EXPECT_TRUE(m_dialogs->messages.empty());
        EXPECT_FALSE(log().contains(QStringLiteral("Importando")));
        EXPECT_TRUE(log().contains(QStringLiteral("\nAbrir la ruta: ") + file + QLatin1Char('\n')));
    }
}

TEST_F(TrackLoadTest, PercentInThePathIsRefusedWithAWarningAndNothingElse) {
    const QString file = track(QStringLiteral("100%/a.gpx"));
    const QString before = log();
    w->CargarTrack(file);
    ASSERT_EQ(m_dialogs->messages.size(), 1u);
    EXPECT_EQ(m_dialogs->messages[0].type, widgets::MessageType::Warning);
    EXPECT_EQ(m_dialogs->messages[0].buttons, unsigned(widgets::Ok));
    EXPECT_EQ(m_dialogs->messages[0].text,
              QStringLiteral("Se ha encontrado un caracter extraño en el nombre del fichero (%). "
                             "Modifique el nombre y vuelva a cargar la ruta.\r\n\r\nFichero: ") +
                  file);
    EXPECT_EQ(log(), before);
    EXPECT_TRUE(w->TrackPath().isEmpty());
    EXPECT_FALSE(FormData->cdsTrack.active());
    EXPECT_TRUE(w->RibbonMain->recentItems().isEmpty());
}

TEST_F(TrackLoadTest, UnreadableFilesShowTheirMessagesAndLeaveTheWindowUsable) {
    const struct {
        const char *name;
        QByteArray content; // empty name: a directory; no content and "missing": no file
    } cases[] = {
        {"missing.gpx", {}},
        {"folder.gpx", {}},
        {"empty.gpx", ""},
        {"text.gpx", "this is not XML at all\n"},
        {"truncated.gpx", "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"x\">\n"
                          " <trk><name>a</name><trkseg>\n  <trkpt lat=\"42.1\" lon=\"1."},
        {"cutletter.gpx", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gpx version=\"1.1\" "
                          "creator=\"x\">\n <trk><name>Cam\xC3"},
    };
    const QString good = track();
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.name);
        SCOPED_TRACE(c.name);
        QString file = folder() + name;
        if (name == QLatin1String("folder.gpx"))
            ASSERT_TRUE(QDir().mkpath(file));
        else if (name != QLatin1String("missing.gpx"))
            file = writeTrack(name, c.content);
        m_dialogs->messages.clear();

        // One message per failed load, dropped or opened.
        w->TratarDropFiles({file});
        EXPECT_EQ(m_dialogs->messageTexts(), QStringList({kOpenError.arg(file)}));
        m_dialogs->messages.clear();
        if (QFileInfo::exists(file)) {
            openWithCommand(file);
            EXPECT_EQ(m_dialogs->messageTexts(), QStringList({kOpenError.arg(file)}));
        }
        EXPECT_TRUE(log().contains(QStringLiteral("\nERROR: ")));
        EXPECT_FALSE(log().endsWith(QStringLiteral("Iniciar el Query a IBPIndex...")));
        EXPECT_FALSE(FormData->cdsPoints.active());
        EXPECT_FALSE(closeRouteEnabled());
        EXPECT_FALSE(trackPagesShown());
        EXPECT_TRUE(w->RibbonMain->recentItems().isEmpty());
        EXPECT_EQ(rows(), 0);

        w->ActionCerrarRutaExecute();
        expectNoTrack();
        w->TratarDropFiles({file});
        openWithCommand(good);
        expectShown(good);
        w->ActionCerrarRutaExecute();
        w->RibbonMain->clearRecentItems();
    }
}

TEST_F(TrackLoadTest, FifosAndHugeFilesGetTheOpenErrorAtOnce) {
    const auto fifo = [this](const char *name) {
        const QString path = folder() + QLatin1String(name);
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        return path;
    };
    const auto sparse = [this](const char *name, qint64 size) {
        const QString path = writeTrack(QLatin1String(name), {});
        EXPECT_EQ(::truncate(QFile::encodeName(path).constData(), size), 0);
        return path;
    };
    const QString files[] = {fifo("pipe.gpx"), fifo("pipe.plt"),
                             sparse("sparse.gpx", qint64(3) << 30)};
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        for (const bool dropped : {true, false}) {
            m_dialogs->messages.clear();
            QElapsedTimer clock;
            clock.start();
            {
                const FifoRescue rescue(file);
                if (dropped)
                    w->TratarDropFiles({file});
                else
                    openWithCommand(file);
            }
            const qint64 elapsed = clock.elapsed();
            EXPECT_LT(elapsed, 1000);
            EXPECT_EQ(m_dialogs->messageTexts(), QStringList({kOpenError.arg(file)}));
            EXPECT_FALSE(FormData->cdsPoints.active());
            EXPECT_FALSE(trackPagesShown());
        }
    }
    const QString good = track();
    openWithCommand(good);
    expectShown(good);
}

TEST_F(TrackLoadTest, GpxWithoutTrackOrPointsLoadsAsAnEmptyTrack) {
    const QByteArray head = "<?xml version=\"1.0\"?>\n"
                            "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\" "
                            "creator=\"UiTest\">\n";
    const struct {
        const char *name;
        QByteArray body;
    } cases[] = {
        {"notrack.gpx", " <wpt lat=\"42.1\" lon=\"1.2\"><name>P</name></wpt>\n</gpx>\n"},
        {"nopoints.gpx", " <trk><name>Vacia</name><trkseg></trkseg></trk>\n</gpx>\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = writeTrack(QString::fromLatin1(c.name), head + c.body);
        openWithCommand(file);
        EXPECT_TRUE(m_dialogs->messages.empty());
        EXPECT_EQ(w->TrackPath(), file);
        EXPECT_EQ(header("dbedtCreator"), QStringLiteral("UiTest"));
        EXPECT_EQ(rows(), 0);
        EXPECT_TRUE(closeRouteEnabled());
        // An empty bar: a range of 0 would draw Qt's endless busy animation.
        EXPECT_GT(w->pbarMain->maximum(), w->pbarMain->minimum());
        EXPECT_LE(w->pbarMain->value(), w->pbarMain->minimum());
    }
    w->action(QStringLiteral("ActionCerrarRuta"))->trigger();
    expectNoTrack();
}

TEST_F(TrackLoadTest, CloseRouteEmptiesEveryViewAndHidesTheTrackPages) {
    const QString file = track();
    w->CargarTrack(file);
    w->edtDistanciaRuta->setText(QStringLiteral("12 metros"));
    w->DistanciaTotal = 12;
    w->AlturaMaxima = 1234.56;
    w->EstaAnimando = true;
    w->animIndex = 3;
    w->setStateFlags(TFMain::sfGoPlay | TFMain::sfPlaying);
    w->IBPIndexPage = QStringLiteral("http://example.org/ibp");
    w->pbarMain->setValue(40);
    w->rpIBPIndex->setCaption(QStringLiteral("IBP: 12"));

    w->action(QStringLiteral("ActionCerrarRuta"))->trigger();
    expectNoTrack();
    EXPECT_EQ(w->DistanciaTotal, 0);
    EXPECT_EQ(w->AlturaMaxima, 0);
    EXPECT_FALSE(w->EstaAnimando);
    EXPECT_EQ(w->animIndex, 0);
    EXPECT_EQ(w->StateFlags(), TFMain::TStateFlags(TFMain::sfPlaying));
    EXPECT_TRUE(w->IBPIndexPage.isEmpty());
    EXPECT_EQ(w->pbarMain->value(), 0);
    EXPECT_EQ(w->rpIBPIndex->caption(), QStringLiteral("Calculando..."));
    EXPECT_EQ(w->rpGoogleMaps->caption(), QStringLiteral("Generando..."));
    EXPECT_EQ(w->pcCentral->currentWidget(), w->tsDatosRuta);
}

TEST_F(TrackLoadTest, EachLoadAddsARecentEntryThatReloadsItsFile) {
    const QString a = track(QStringLiteral("a.gpx"));
    const QString b = track(QStringLiteral("b.gpx"));
    openWithCommand(a);
    openWithCommand(a);
    openWithCommand(b);
    const auto recent = w->RibbonMain->recentItems();
    ASSERT_EQ(recent.size(), 3);
    EXPECT_EQ(recent[0].caption, QStringLiteral("a.gpx"));
    EXPECT_EQ(recent[0].hint, a);
    EXPECT_EQ(recent[1].hint, a);
    EXPECT_EQ(recent[2].caption, QStringLiteral("b.gpx"));
    EXPECT_TRUE(w->RibbonMain->applicationMenu()->toolTipsVisible());

    emit w->RibbonMain->recentItemClicked(recent[0].caption, recent[0].hint);
    expectShown(a);
    EXPECT_EQ(w->RibbonMain->recentItems().size(), 4);

    ASSERT_TRUE(QFile::remove(b));
    emit w->RibbonMain->recentItemClicked(recent[2].caption, recent[2].hint);
    expectNoTrack();
    EXPECT_EQ(w->RibbonMain->recentItems().size(), 4);
}

TEST_F(TrackLoadTest, OpenCommandDoesNothingWhenCancelledOrTheFileIsGone) {
    const QString file = track();
    w->CargarTrack(file);
    openWithCommand(QString());
    openWithCommand(folder() + QStringLiteral("gone.gpx"));
    expectShown(file);
    ASSERT_EQ(m_dialogs->fileRequests.size(), 2u);
    EXPECT_EQ(m_dialogs->fileRequests[0].objectName, QStringLiteral("oDialog"));
    EXPECT_EQ(m_dialogs->fileRequests[0].title, QStringLiteral("Seleccione el fichero de ruta"));
}

TEST_F(TrackLoadTest, FileDroppedOnThePanelLoadsWithoutClosingTheRouteFirst) {
    const QString file = track();
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(file)});
    QWidget *target = w->mmPanelInfo->viewport();
    const QPointF at(5, 5);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    expectShown(file);
    EXPECT_TRUE(log().contains(QStringLiteral("iniciando Add")));
    EXPECT_FALSE(log().contains(QStringLiteral("Abrir la ruta: ")));
}

TEST_F(TrackLoadTest, ASecondLoadOrACloseWhileALoadRunsIsRefused) {
    // The data form's error box runs while the first load is under way, as a modal box does.
    const QString bad = writeTrack(QStringLiteral("bad.gpx"), "not xml");
    const QString good = track();
    bool nestedRan = false;
    m_dialogs->onMessage = [&](const ScriptedDialogs::Message &) {
        if (nestedRan)
            return;
        nestedRan = true;
        EXPECT_TRUE(w->trackLoadRunning());
        w->CargarTrack(good);
        w->ActionCerrarRutaExecute();
        EXPECT_EQ(w->TrackPath(), bad);
    };
    w->TratarDropFiles({bad});
    ASSERT_TRUE(nestedRan);
    EXPECT_FALSE(w->trackLoadRunning());
    EXPECT_TRUE(log().contains(QStringLiteral("Carga de ruta en curso; se descarta: ") + good));
    EXPECT_EQ(log().count(QStringLiteral("iniciando Add")), 1);
    EXPECT_FALSE(FormData->cdsPoints.active());

    m_dialogs->onMessage = nullptr;
    openWithCommand(good);
    expectShown(good);
}

// The close removes the cache folder that the load still writes its pages into: closed
// halfway, the load went on in a closed window and showed its error box.
TEST_F(TrackLoadTest, AWindowClosedWhileALoadRunsAsksItsQuestionOnceTheLoadHasEnded) {
    const QString bad = writeTrack(QStringLiteral("bad.gpx"), "not xml");
    const QString closeQuestion = QStringLiteral("¿Realmente desea cerrar la aplicación?");
    int closeAsked = 0;
    bool askedWhileLoading = false, closed = false;
    m_dialogs->onMessage = [&](const ScriptedDialogs::Message &message) {
        if (message.text == closeQuestion) {
            ++closeAsked;
            askedWhileLoading = askedWhileLoading || w->trackLoadRunning();
            return;
        }
        if (!closed) {
            closed = true;
            w->close(); // and again: the question still comes once
            w->close();
        }
    };
    m_dialogs->answers = {widgets::Ok, widgets::No};
    w->TratarDropFiles({bad});
    ASSERT_TRUE(closed);
    EXPECT_FALSE(w->trackLoadRunning());
    QElapsedTimer waited;
    waited.start();
    while (!closeAsked && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    waited.restart(); // long enough for a second request's retry to come
    while (waited.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(closeAsked, 1);
    EXPECT_FALSE(askedWhileLoading);
    EXPECT_TRUE(w->isVisible()) << "the user said No";
    m_dialogs->onMessage = nullptr;
}

TEST_F(TrackLoadTest, LoadOverAShownTrackEmptiesTheRecordSetsItself) {
    const QString a = track(QStringLiteral("a.gpx"));
    const QString b = writeTrack(
        QStringLiteral("b.gpx"),
        "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"Other\"><trk><name>B</name>"
        "<trkseg><trkpt lat=\"1.5\" lon=\"2.5\"><ele>3</ele><time></time></trkpt>"
        "</trkseg></trk></gpx>\n");
    w->CargarTrack(a);
    w->CargarTrack(b);
    EXPECT_TRUE(log().contains(QStringLiteral("Datos de los Dataset vacíos...")));
    EXPECT_EQ(w->TrackPath(), b);
    EXPECT_EQ(header("dbedtCreator"), QStringLiteral("Other"));
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(cell(0, 0), QStringLiteral("1.5"));
    EXPECT_EQ(cell(0, 4), QString());
    EXPECT_EQ(cell(0, 5), QString());
    EXPECT_EQ(w->RibbonMain->recentItems().size(), 2);
}

TEST_F(TrackLoadTest, WhileALongFileIsReadTheWindowHandlesEventsAndShowsProgress) {
    // Large enough that even a fast read and parse take several of the 50 ms between event rounds.
    const int count = 600000;
    const QString big =
        writeTrack(QStringLiteral("big.gpx"), gpxText(loopTrack(count, 40.4, -3.7, 0.05), "Larga"));
    const QString other = track();
    struct Tick {
        int value, maximum;
    };
    std::vector<Tick> whileRead; // timer ticks that came while the record sets were being read
    bool loading = false;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!loading || FormData->cdsTrack.active())
            return;
        if (whileRead.empty()) {
            w->CargarTrack(other);
            w->ActionCerrarRutaExecute();
        }
        whileRead.push_back({w->pbarMain->value(), w->pbarMain->maximum()});
    });
    timer.start();
    loading = true;
    w->TratarDropFiles({big});
    loading = false;

    ASSERT_GE(whileRead.size(), 2u) << "the window did not react while the file was read";
    for (size_t i = 0; i < whileRead.size(); ++i) {
        EXPECT_GT(whileRead[i].maximum, 0);
        EXPECT_GE(whileRead[i].value, 0);
        EXPECT_LE(whileRead[i].value, whileRead[i].maximum);
        if (i > 0) {
            EXPECT_GT(whileRead[i].value, whileRead[i - 1].value) << "no progress at tick " << i;
        }
    }
    // The load went on undisturbed, and the build's progress took the bar over as it was.
    EXPECT_TRUE(log().contains(QStringLiteral("Carga de ruta en curso; se descarta: ") + other));
    EXPECT_EQ(w->TrackPath(), big);
    ASSERT_EQ(rows(), count);
    const GpxPoint last = loopTrack(count, 40.4, -3.7, 0.05).back();
    EXPECT_EQ(cell(count - 1, 0), QString::number(last.lat, 'f', 7)); // past the read's slices
    EXPECT_EQ(w->pbarMain->maximum(), 2 * count);
    EXPECT_GE(w->pbarMain->value(), 2 * count - 1);
}

} // namespace
