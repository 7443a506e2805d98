#include "ui/FormSplash.h"

#include "lang/FormLanguage.h"
#include "platform/AppSettings.h"
#include "platform/ShellOpen.h"
#include "services/IbpSettings.h"
#include "ui/SplashRegion.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QUrl>

#include <utility>

using platform::AppSettings;

namespace splash {

QString makerWebAddress() {
    return AppSettings::value(AppSettings::Key::MakerWeb);
}

QString mailToMaker() {
    return QStringLiteral("mailto:") + AppSettings::value(AppSettings::Key::MakerEmail) +
           QStringLiteral("?subject=") + QStringLiteral("Sobre Vortelan... ") +
           QStringLiteral("&body=");
}

QString ibpIndexCaption() {
    const QUrl base(ibpIndexBase());
    return base.host().isEmpty() ? base.toString() : base.host();
}

QString ibpIndexMainPage() {
    return ibpIndexBase();
}

QString gpsBabelAddress() {
    return QStringLiteral("http://www.gpsbabel.org");
}

QString logoPage() {
    return makerWebAddress();
}

} // namespace splash

template <class T, class... Args> T *TFSplash::make(const QString &name, Args &&...args) {
    auto *object = new T(std::forward<Args>(args)...);
    object->setObjectName(name);
    m_components.append(object);
    return object;
}

TFSplash::TFSplash(const QString &languageFile, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("FSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    // An about window left open must not keep the program running once the main window ends.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFixedSize(550, 354);
    QFont tahoma(QStringLiteral("Tahoma"), 8);
    tahoma.setStyleHint(QFont::SansSerif);
    setFont(tahoma);
    buildPicture();
    buildPanel();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate(languageFile);
}

void TFSplash::buildPicture() {
    Image1 = make<QLabel>(QStringLiteral("Image1"), this);
    Image1->setGeometry(0, 0, 550, 354);
    Image1->setPixmap(QPixmap(QStringLiteral(":/pictures/splash.svg")));
    closeOnClick(Image1);
}

void TFSplash::buildPanel() {
    auto *panel = make<QFrame>(QStringLiteral("Panel1"), this);
    Panel1 = panel;
    panel->setGeometry(0, 192, 550, 162);
    panel->setFrameStyle(QFrame::Box | QFrame::Plain);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    panel->setPalette(white);
    closeOnClick(panel);

    Image2 = make<QLabel>(QStringLiteral("Image2"), panel);
    Image2->setGeometry(16, 8, 49, 49);
    Image2->setPixmap(QPixmap(QStringLiteral(":/pictures/splashicon.svg")));

    Memo1 = makeMemo(QStringLiteral("Memo1"),
                     {QStringLiteral("Vortelan"), QStringLiteral("Visor de rutas GPS"),
                      QStringLiteral("por el equipo de Vortelan")},
                     QRect(72, 8, 220, 60));
    Memo2 = makeMemo(QStringLiteral("Memo2"),
                     {QStringLiteral("Diagramas de ruta con Qt"),
                      QStringLiteral("Indy 10 for Internet access"),
                      QStringLiteral("IniLang2 para Internacionalización "), QString(),
                      QStringLiteral("Cálculo de IBPIndex desde:")},
                     QRect(303, 8, 186, 70));
    Memo3 = makeMemo(QStringLiteral("Memo3"), {QStringLiteral("Conversión de rutas:")},
                     QRect(376, 100, 113, 17));
    for (QPlainTextEdit *memo : {Memo2, Memo3}) {
        QFont italic = memo->font();
        italic.setItalic(true);
        memo->setFont(italic);
        QPalette highlight = memo->palette();
        highlight.setColor(QPalette::Text, highlight.color(QPalette::Highlight));
        highlight.setColor(QPalette::Disabled, QPalette::Text,
                           highlight.color(QPalette::Active, QPalette::Highlight));
        memo->setPalette(highlight);
        QTextOption right = memo->document()->defaultTextOption();
        right.setAlignment(Qt::AlignRight);
        memo->document()->setDefaultTextOption(right);
    }

    Label2 = makeLink(QStringLiteral("Label2"), splash::makerWebAddress(), {16, 76}, true);
    Label1 = makeLink(QStringLiteral("Label1"), AppSettings::value(AppSettings::Key::MakerEmail),
                      {17, 95}, true);
    Image3 = make<QLabel>(QStringLiteral("Image3"), panel);
    Image3->setPixmap(QPixmap(QStringLiteral(":/pictures/splashlogo.svg")));
    Image3->setGeometry(161, 84, 184, 52);
    Image3->setCursor(Qt::PointingHandCursor);
    Label3 = makeLink(QStringLiteral("Label3"), splash::ibpIndexCaption(), {363, 75}, false);
    lblLabelLinkBabel =
        makeLink(QStringLiteral("lblLabelLinkBabel"), splash::gpsBabelAddress(), {363, 115}, false);
    for (QWidget *link :
         {static_cast<QWidget *>(Label1), static_cast<QWidget *>(Label2),
          static_cast<QWidget *>(Label3), static_cast<QWidget *>(Image3),
          static_cast<QWidget *>(lblLabelLinkBabel), static_cast<QWidget *>(Image2)})
        link->installEventFilter(this);
}

QPlainTextEdit *TFSplash::makeMemo(const QString &name, const QStringList &lines,
                                   const QRect &place) {
    auto *memo = make<QPlainTextEdit>(name, Panel1);
    memo->setGeometry(place);
    memo->setPlainText(lines.join(QLatin1Char('\n')));
    memo->setFrameShape(QFrame::NoFrame);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->document()->setDocumentMargin(0);
    memo->setReadOnly(true);
    memo->setEnabled(false);
    // A disabled box lets its clicks through to the panel beneath, which closes the window.
    memo->setAttribute(Qt::WA_TransparentForMouseEvents);
    return memo;
}

QLabel *TFSplash::makeLink(const QString &name, const QString &caption, const QPoint &place,
                           bool transparent) {
    auto *link = make<QLabel>(name, caption, Panel1);
    link->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    link->setCursor(Qt::PointingHandCursor);
    link->setAutoFillBackground(!transparent);
    link->move(place);
    link->adjustSize();
    return link;
}

void TFSplash::closeOnClick(QWidget *widget) {
    m_closers.append(widget);
    widget->installEventFilter(this);
}

bool TFSplash::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return QWidget::eventFilter(watched, event);
    const auto *widget = static_cast<QWidget *>(watched);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const bool clicked = type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton &&
                         widget->rect().contains(mouse->position().toPoint());
    if (m_closers.contains(widget)) {
        if (clicked)
            Image1Click();
        return QWidget::eventFilter(watched, event);
    }
    // The icon and the links keep their clicks from the panel beneath, which would close.
    if (clicked)
        runLink(watched);
    return true;
}

void TFSplash::runLink(QObject *watched) {
    if (watched == Label1)
        Label1Click();
    else if (watched == Label2)
        Label2Click();
    else if (watched == Label3)
        Label3Click();
    else if (watched == Image3)
        Image3Click();
    else if (watched == lblLabelLinkBabel)
        lblLabelLinkBabelClick();
}

void TFSplash::FormCreate(const QString &languageFile) {
    ::CargarIdioma(*this, languageFile);
    AplicarRegionSplash(this, false);
}

void TFSplash::Image1Click() {
    close();
}

void TFSplash::Image3Click() {
    platform::shellOpen(splash::logoPage());
}

void TFSplash::Label1Click() {
    platform::shellOpen(splash::mailToMaker());
}

void TFSplash::Label2Click() {
    platform::shellOpen(splash::makerWebAddress());
}

void TFSplash::Label3Click() {
    platform::shellOpen(splash::ibpIndexMainPage());
}

void TFSplash::lblLabelLinkBabelClick() {
    platform::shellOpen(splash::gpsBabelAddress());
}
