// Handlers that Qt calls and that fail: the error stays out of Qt's dispatch and is shown in
// the default handler's box, as the event loop's handler shows it.
#include "GpxText.h"
#include "MainWindowFixture.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace {

struct FailingHandler {
    const char *name;
    /// Puts what makes the handler fail into the program folder before the window starts.
    std::function<void(const QString &folder)> prepare;
    /// What the user does; nothing when the window's start is what fails.
    std::function<void(TFMain &, const QString &folder, ScriptedDialogs &)> act;
    /// Every box the user sees, the error's the last.
    std::vector<const char *> boxes;
};

void put(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The conversion's check reports the typed format at the edit and again at the run.
const char *const kNoFormat = "No se ha seleccionado un formato de salida.";

const FailingHandler kHandlers[] = {
    {"TrackThatCannotBeRead",
     [](const QString &folder) {
         put(folder + QStringLiteral("rota.gpx"),
             gpxText({{41.2, 2.1, "300", 0}, {41.3, 2.2, "abc", 10}}));
     },
     [](TFMain &w, const QString &folder, ScriptedDialogs &dialogs) {
         dialogs.files.push_back(folder + QStringLiteral("rota.gpx"));
         w.action(QStringLiteral("ActionAbrirTrack"))->trigger();
     },
     {"'abc' is not a valid floating point value."}},
    {"ConversionError",
     [](const QString &folder) {
         QFile::copy(QStringLiteral(SERVICES_DATA_DIR "/ruta.gpx"),
                     folder + QStringLiteral("ruta.gpx"));
     },
     [](TFMain &w, const QString &folder, ScriptedDialogs &) {
         w.action(QStringLiteral("ActionConversionRutas"))->trigger();
         w._edtFileName->setText(folder + QStringLiteral("ruta.gpx"));
         const int kml = w._cbSalida->findText(QStringLiteral("(*.KML)"), Qt::MatchEndsWith);
         w._cbSalida->setCurrentIndex(kml);
         emit w._cbSalida->activated(kml);
         const QString format = QStringLiteral("Formato inventado");
         w._cbSalida->setEditText(format);
         emit w._cbSalida->lineEdit()->textEdited(format);
         w._btnConvert->click();
     },
     {kNoFormat, kNoFormat, "System Error.  Code: 2.\nNo such file or directory."}},
    {"SettingThatIsNoNumber",
     [](const QString &folder) {
         put(folder + QStringLiteral("Vortelan.ini"), "[Config]\r\nTema=abc\r\n");
     },
     nullptr,
     {"'abc' is not a valid integer value."}},
    {"LanguageFileThatDoesNotFitTheWindow",
     [](const QString &folder) {
         put(folder + QStringLiteral("ca.lng"), "[FMain]\nFMain.Button5.EditLabel.Caption=x\n");
     },
     [](TFMain &w, const QString &, ScriptedDialogs &) {
         w.outcbIdioma->setCurrentIndex(2);
         emit w.outcbIdioma->textActivated(w.outcbIdioma->currentText());
     },
     {"Invalid class typecast."}},
};

void PrintTo(const FailingHandler &handler, std::ostream *out) {
    *out << handler.name;
}

class HandlerErrorsTest : public MainWindowTest,
                          public ::testing::WithParamInterface<FailingHandler> {};

TEST_P(HandlerErrorsTest, ShowTheDefaultBoxAndLeaveQtsDispatchAlone) {
    const FailingHandler &handler = GetParam();
    ASSERT_NO_FATAL_FAILURE(copyTransformation());
    ASSERT_NO_FATAL_FAILURE(handler.prepare(folder()));
    TFMain *w = nullptr;
    EXPECT_NO_THROW(w = &start());
    if (handler.act) {
        ASSERT_TRUE(m_dialogs->messages.empty())
            << m_dialogs->messageTexts().join(u'|').toStdString();
        EXPECT_NO_THROW(handler.act(*w, folder(), *m_dialogs));
        settle();
    }
    QStringList boxes;
    for (const char *box : handler.boxes)
        boxes << QString::fromUtf8(box);
    EXPECT_EQ(m_dialogs->messageTexts(), boxes);
    for (const ScriptedDialogs::Message &m : m_dialogs->messages) {
        EXPECT_EQ(m.type, widgets::MessageType::Error);
        EXPECT_EQ(m.buttons, unsigned(widgets::Ok));
    }
}

INSTANTIATE_TEST_SUITE_P(, HandlerErrorsTest, ::testing::ValuesIn(kHandlers),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
