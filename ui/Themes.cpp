// The window's three themes, the language choice and the help commands.
#include "ui/FormMain.h"

#include "ui/FormLanguage.h"
#include "lang/Messages.h"
#include "platform/AppSettings.h"
#include "widgets/ColorBox.h"
#include "widgets/Dialogs.h"
#include "widgets/AccessibleControls.h"
#include "widgets/QtTranslation.h"
#include "ribbon/Ribbon.h"
#include "widgets/ShellOpen.h"
#include "track/Procedures.h"
#include "ui/FormSplash.h"
#include "ui/MapPage.h"
#include "ui/MessageTexts.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTableView>

namespace {

struct Theme {
    const char *styleName;
    TColor color;
};

// By the Tag of the theme pictures, from 1.
constexpr Theme kThemes[] = {
    {"Ribbon - Obsidian", 10527394},
    {"Ribbon - Luna", 15849666},
    {"Ribbon - Silver", 14537936},
};

void setColor(QWidget *widget, QPalette::ColorRole role, const QColor &color) {
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

void setBackground(QWidget *widget, const QColor &color) {
    widget->setAutoFillBackground(true);
    setColor(widget, QPalette::Window, color);
}

// Blanks and control characters off both ends, as the language list compares its items.
QString trimmed(const QString &text) {
    int first = 0, last = text.size();
    while (first < last && text.at(first) <= QChar(u' '))
        ++first;
    while (last > first && text.at(last - 1) <= QChar(u' '))
        --last;
    return text.mid(first, last - first);
}

} // namespace

void TFMain::imgChangeTemaClick(QObject *sender) {
    const int tag = sender->property("Tag").toInt();
    if (tag < 1 || tag > 3)
        return;
    RibbonMain->setStyleName(QString::fromLatin1(kThemes[tag - 1].styleName));
    const QColor color = widgets::ColorBox::toQColor(kThemes[tag - 1].color);
    setBackground(pnlBack, color);
    setBackground(pnlConvertRuta, color);
    setColor(this, QPalette::Window, color);
    setBackground(statusBar(), color);
    // The fixed cells are the title row of the table.
    setColor(DBGrid1->horizontalHeader(), QPalette::Button, color);
    setColor(DBGrid1->horizontalHeader(), QPalette::Window, color);
    setBackground(pnlTitulo, color);
    setBackground(pnlGraficoDatos, color);
    setBackground(pnlGraficosAux, color);
    setBackground(pnlAnimacion, color);
    setColor(pbarMain, QPalette::Base, color);
    setColor(pbarMain, QPalette::Window, color);
    const QSignalBlocker quiet(outcbConfigEstilo);
    outcbConfigEstilo->setCurrentIndex(tag - 1);
    outcbConfigEstilo->setEditText(outcbConfigEstilo->itemText(tag - 1));
}

void TFMain::outcbConfigEstiloChange(QObject *sender) {
    Q_UNUSED(sender);
    const QLabel *pictures[] = {imgTemaObsidian, imgTemaLuna, imgTemaSilver};
    const int position = outcbConfigEstilo->currentIndex();
    if (position >= 0 && position <= 2)
        imgChangeTemaClick(const_cast<QLabel *>(pictures[position]));
}

void TFMain::outcbIdiomaChange(QObject *sender) {
    Q_UNUSED(sender);
    const QString text = outcbIdioma->currentText();
    if (text.isEmpty())
        return;
    static const char *files[] = {"es.lng", "en.lng", "ca.lng"};
    for (int i = 0; i < 3; ++i)
        if (QString::localeAwareCompare(trimmed(text).toLower(),
                                        trimmed(outcbIdioma->itemText(i)).toLower()) == 0)
            edtConfigIdioma->setText(QString::fromLatin1(files[i]));
    loadLanguage(edtConfigIdioma->text());
}

// The language file's texts, the texts made from its messages, Qt's own texts in the same
// language ("ca.lng": "ca"), and the controls whose size follows their texts.
void TFMain::loadLanguage(const QString &fileName) {
    m_qtTexts->setLanguage(QFileInfo(fileName).completeBaseName());
    ::CargarIdioma(*this, fileName);
    m_messageTexts->retranslate();
    retranslateMapPage(*wbMapaGoogle);
    // What screen readers say of the parts that have no text of their own follows.
    for (QComboBox *list : findChildren<QComboBox *>())
        widgets::nameListEdit(list);
    widgets::renameTabScrollButtons(this);
    fitPointInfoColumn();
    refitInfoPanel();
}

// The action only gives the language list its place on the ribbon; choosing a language is the
// list's own work.
void TFMain::ActionCambiarIdiomaExecute() {}

void TFMain::Label22Click() {
    const QString text = lang::message(QStringLiteral("_STR_MI_NEWTRANS"));
    widgets::dialogs().messageBox(text, widgets::MessageType::Information, widgets::Ok);
}

// The help page lies on the host of the update site.
void TFMain::RibbonMainHelpButtonClick() {
    widgets::shellOpen(QStringLiteral("http://") +
                       platform::AppSettings::value(platform::AppSettings::Key::UpdateHost) +
                       QStringLiteral("/?p=1425"));
}

void TFMain::ActionAcercaDeExecute() {
    auto *splash = new TFSplash(edtConfigIdioma->text());
    // The application owns the window: it goes when it is closed, or when the program ends.
    connect(qApp, &QCoreApplication::aboutToQuit, splash, [splash] { delete splash; });
    FSplash = splash;
    splash->show();
}
