// The shipped language files against the translator's template of the running program.
#include "MainWindowFixture.h"

#include "ui/FormLanguage.h"
#include "lang/LanguageFile.h"
#include "ui/TranslatorTemplate.h"
#include "ribbon/Ribbon.h"
#include "ribbon/RibbonPage.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTabBar>
#include <QToolButton>

#include <map>

namespace {

struct Entry {
    QString section, key, value;
};

// The entries of a language file (or of the template), in file order.
QList<Entry> entriesOf(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QList<Entry> entries;
    QString section;
    for (QString line : lang::decodeLanguageText(file.readAll()).split(u'\n')) {
        line = lang::trimBlanks(line);
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']'))
            section = line.mid(1, line.size() - 2);
        else if (!section.isEmpty() && line.contains(u'='))
            entries.append({section, lang::trimBlanks(line.section(u'=', 0, 0)),
                            lang::trimBlanks(line.section(u'=', 1))});
    }
    return entries;
}

QString shipped(const char *name) {
    return QStringLiteral(VORTELAN_BIN_DIR "/") + QLatin1String(name);
}

// Lists whose length is the program's state, not its texts: the log, and the output formats of
// the table of formats.
bool isStateList(const QString &key) {
    return key.startsWith(QLatin1String("FMain.mmLog.Lines[")) ||
           key.startsWith(QLatin1String("FMain._cbSalida.Items["));
}

// Values that are settings or state, not texts: a language file must leave them alone (an empty
// value, or "fsdef" for a memo line). Loading a language must not change the GPSBabel path, the
// file list of the open dialog, the addresses of the about window, or the captions that the
// program sets from its messages (the title with the version, the two web pages' tabs).
std::optional<QString> keepValueOf(const QString &key) {
    static const QStringList empty = {"FMain.Caption",
                                      "FMain.RibbonMain.Caption",
                                      "FMain.rpGoogleMaps.Caption",
                                      "FMain.rpIBPIndex.Caption",
                                      "FMain.oDialog.Filter",
                                      "FSplash.Label1.Caption",
                                      "FSplash.Label2.Caption",
                                      "FSplash.Label3.Caption",
                                      "FSplash.lblLabelLinkBabel.Caption"};
    if (empty.contains(key) || key.endsWith(QLatin1String(".Text")))
        return QString();
    if (key == QLatin1String("FMain.mmPanelInfo.Lines[3]"))
        return QStringLiteral("fsdef");
    return std::nullopt;
}

QString placeholders(const QString &value) {
    static const QRegularExpression re(QStringLiteral("%[sdu]|%\\d|\\*\\|\\*"));
    QStringList found;
    for (auto it = re.globalMatch(value); it.hasNext();)
        found << it.next().captured();
    return found.join(u' ');
}

class LanguageFilesTest : public MainWindowTest {
protected:
    // The template of the program with its built-in texts: a program folder with the message
    // table and no language file, a track loaded (the load writes the template).
    QList<Entry> builtInTemplate() {
        for (const char *name : {"Messages.cpp", "GpxDS.dll", "sample.gpx"})
            QFile::copy(shipped(name), folder() + QLatin1String(name));
        start({folder() + QStringLiteral("sample.gpx")});
        EXPECT_TRUE(m_window->rpGrafico->isTabVisible()) << log().toStdString();
        QList<Entry> entries = entriesOf(customIniFileName());
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [](const Entry &e) { return isStateList(e.key); }),
                      entries.end());
        return entries;
    }
};

TEST_F(LanguageFilesTest, EachShippedFileHoldsEveryKeyOfTheTemplateAndNoOther) {
    const QList<Entry> expected = builtInTemplate();
    QStringList sections;
    for (const Entry &e : expected)
        if (!sections.contains(e.section))
            sections << e.section;
    ASSERT_EQ(sections, (QStringList{"FMain", "FSplash", "Misc"}));
    for (const char *name : {"es.lng", "en.lng", "ca.lng"}) {
        const QList<Entry> file = entriesOf(shipped(name));
        QStringList missing, extra;
        for (const Entry &e : expected)
            if (std::none_of(file.begin(), file.end(), [&](const Entry &f) {
                    return f.section == e.section && f.key.compare(e.key, Qt::CaseInsensitive) == 0;
                }))
                missing << e.section + u'/' + e.key;
        for (const Entry &f : file)
            if (std::none_of(expected.begin(), expected.end(), [&](const Entry &e) {
                    return f.section == e.section && f.key.compare(e.key, Qt::CaseInsensitive) == 0;
                }))
                extra << f.section + u'/' + f.key;
        EXPECT_EQ(missing, QStringList()) << name;
        EXPECT_EQ(extra, QStringList()) << name;
        EXPECT_EQ(file.size(), expected.size()) << name << ": a key written twice";
    }
}

TEST_F(LanguageFilesTest, SpanishIsTheBuiltInTextAndTranslationsKeepPlaceholders) {
    const QList<Entry> built = builtInTemplate();
    std::map<QString, QString> spanish;
    for (const Entry &e : entriesOf(shipped("es.lng")))
        spanish[e.section + u'/' + e.key] = e.value;
    for (const Entry &e : built) {
        if (e.section == QLatin1String("Misc") || keepValueOf(e.key))
            continue; // the messages are checked against the built-in table by the lang tests
        EXPECT_EQ(spanish[e.section + u'/' + e.key], lang::trimBlanks(e.value))
            << e.key.toStdString();
    }
    for (const char *name : {"es.lng", "en.lng", "ca.lng"}) {
        for (const Entry &e : entriesOf(shipped(name))) {
            const QString es = spanish[e.section + u'/' + e.key];
            if (const std::optional<QString> keep = keepValueOf(e.key)) {
                EXPECT_EQ(e.value, *keep) << name << " " << e.key.toStdString();
                continue;
            }
            EXPECT_EQ(placeholders(e.value).toStdString(), placeholders(es).toStdString())
                << name << " " << e.key.toStdString() << ": " << e.value.toStdString();
            EXPECT_EQ(e.value.isEmpty(), es.isEmpty()) << name << " " << e.key.toStdString();
        }
    }
}

// Every text a file names, as the window shows it after the user chose that file's language
// from the language list: English at first start, then Catalan, then back to Spanish.
TEST_F(LanguageFilesTest, ChoosingALanguageShowsEveryTextItsFileNames) {
    for (const char *name : {"es.lng", "en.lng", "ca.lng", "GpxDS.dll", "sample.gpx"})
        QFile::copy(shipped(name), folder() + QLatin1String(name));
    TFMain &w = start({folder() + QStringLiteral("sample.gpx")});
    const struct {
        int position;
        const char *file;
    } steps[] = {{-1, "en.lng"}, {2, "ca.lng"}, {0, "es.lng"}};
    for (const auto &step : steps) {
        if (step.position >= 0) {
            w.outcbIdioma->setCurrentIndex(step.position);
            emit w.outcbIdioma->textActivated(w.outcbIdioma->itemText(step.position));
        }
        EXPECT_EQ(w.edtConfigIdioma->text(), QLatin1String(step.file));
        w.Button11Click(nullptr);
        std::map<QString, QString> shown;
        for (const Entry &e : entriesOf(customIniFileName()))
            shown[e.section + u'/' + e.key] = e.value;
        for (const Entry &e : entriesOf(shipped(step.file))) {
            if (e.section == QLatin1String("Misc") || keepValueOf(e.key))
                continue;
            EXPECT_EQ(shown[e.section + u'/' + e.key], e.value)
                << step.file << " " << e.key.toStdString();
        }
    }
}

// The letters after "&" among the texts, with the texts that use each one more than once.
QStringList clashes(const QStringList &texts) {
    std::map<QChar, QStringList> byLetter;
    for (const QString &text : texts) {
        const int at = text.indexOf(u'&');
        if (at >= 0 && at + 1 < text.size() && text.at(at + 1) != u'&')
            byLetter[text.at(at + 1).toLower()] << text;
    }
    QStringList result;
    for (const auto &[letter, users] : byLetter)
        if (users.size() > 1)
            result << users.join(QLatin1String(" / "));
    return result;
}

QStringList textsOn(const QWidget *area) {
    QStringList texts;
    // A ribbon button shows its command's caption without the "&".
    for (const QAbstractButton *b : area->findChildren<QAbstractButton *>()) {
        const auto *tool = qobject_cast<const QToolButton *>(b);
        const QAction *command = tool ? tool->defaultAction() : nullptr;
        if (!command && !b->actions().isEmpty())
            command = b->actions().constFirst();
        texts << (command ? command->text() : b->text());
    }
    for (const QLabel *l : area->findChildren<QLabel *>())
        texts << l->text();
    return texts;
}

TEST_F(LanguageFilesTest, AcceleratorsDoNotClashWithinARibbonTabOrMenu) {
    TFMain &w = start();
    for (const char *name : {"en.lng", "ca.lng"}) {
        ASSERT_TRUE(QFile::copy(shipped(name), folder() + QLatin1String(name)));
        ::CargarIdioma(w, QLatin1String(name));
        QStringList tabs;
        for (ribbon::RibbonPage *page : w.RibbonMain->pages()) {
            EXPECT_EQ(clashes(textsOn(page)), QStringList())
                << name << " " << page->caption().toStdString();
            if (page->hasTab())
                tabs << page->caption();
        }
        EXPECT_EQ(clashes(tabs), QStringList()) << name << ": ribbon tabs";
        QStringList menu;
        for (const QAction *a : w.RibbonMain->applicationMenu()->actions())
            menu << a->text();
        EXPECT_EQ(clashes(menu), QStringList()) << name << ": application menu";
        for (const QWidget *page : {w.pnlConvertRuta, w.tsConvertir, w.tsConfig})
            EXPECT_EQ(clashes(textsOn(page)), QStringList())
                << name << " " << page->objectName().toStdString();
    }
}

} // namespace
