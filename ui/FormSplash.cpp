/*
 * Builds the about window by hand: a picture filling the window, a white panel over its lower part
 * with three read-only credit boxes, four text links, an icon and a clickable logo. Each widget is
 * created through make, so it gets an object name and joins the component list that the language
 * loader reads. The constructor builds the picture and the panel first, centers the window, then
 * calls FormCreate, which loads the texts, refits the layout to them and applies the window
 * region. One event filter serves all watched widgets. A left-button release inside the picture or
 * the panel closes the window; on the icon, links and logo every press, release or double click is
 * consumed, and a release opens the matching address.
 */
#include "ui/FormSplash.h"

#include "ui/FormLanguage.h"
#include "platform/AppSettings.h"
#include "widgets/ShellOpen.h"
#include "widgets/TextSlot.h"
#include "services/IbpSettings.h"
#include "ui/SplashRegion.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QUrl>

#include <algorithm>
#include <utility>

using platform::AppSettings;

namespace splash {

// Read from the application settings on each call rather than stored in the window.
QString makerWebAddress() {
    return AppSettings::value(AppSettings::Key::MakerWeb);
}

// The mail link puts the maker's address from the settings after "mailto:", with a fixed subject
// and an empty body.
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

// The logo opens the same page as the maker's web link.
QString logoPage() {
    return makerWebAddress();
}

} // namespace splash

// Names the object so the language file can find it, and records it in m_components, which
// components() hands out; its parent comes from the forwarded arguments, not from this call.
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
    // Matches the picture's 550 by 354 geometry.
    setFixedSize(550, 354);
    QFont tahoma(QStringLiteral("Tahoma"), 8);
    tahoma.setStyleHint(QFont::SansSerif);
    setFont(tahoma);
    // The widgets must exist before FormCreate, since the language file sets their texts and
    // fitTexts measures them.
    buildPicture();
    buildPanel();
    // Centered on the primary screen's free area; without a screen the window stays where the
    // window system puts it.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    FormCreate(languageFile);
}

void TFSplash::buildPicture() {
    Image1 = make<QLabel>(QStringLiteral("Image1"), this);
    Image1->setGeometry(0, 0, 550, 354);
    // The picture is the window's background; a click anywhere on it closes the window.
    Image1->setPixmap(QPixmap(QStringLiteral(":/pictures/splash.svg")));
    closeOnClick(Image1);
}

void TFSplash::buildPanel() {
    auto *panel = make<QFrame>(QStringLiteral("Panel1"), this);
    Panel1 = panel;
    // The panel covers the picture's lower 162 pixels, from 192 down to 354.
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

    // Each string is one line of the box; the empty QString in Memo2 becomes a blank line between
    // the credits.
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
    // Memo2 and Memo3 are italic, right-aligned and drawn in the highlight color. The Disabled
    // color is set as well, because makeMemo disables every box, and a disabled box paints with
    // the Disabled group's Text color, which would otherwise make the text gray.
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

    // The boolean leaves Label1 and Label2 without a filled background, while Label3 and the
    // GPSBabel link fill theirs.
    Label2 = makeLink(QStringLiteral("Label2"), splash::makerWebAddress(), {16, 76}, true);
    Label1 = makeLink(QStringLiteral("Label1"), AppSettings::value(AppSettings::Key::MakerEmail),
                      {17, 95}, true);
    Image3 = make<QLabel>(QStringLiteral("Image3"), panel);
    Image3->setPixmap(QPixmap(QStringLiteral(":/pictures/splashlogo.svg")));
    Image3->setGeometry(161, 84, 184, 52);
    Image3->setCursor(Qt::PointingHandCursor);
    // The logo's accessible name goes in the component list, so the language file can translate
    // it.
    m_components.append(widgets::accessibleNameSlot(Image3, QStringLiteral("Image3AccessibleName"),
                                                    QStringLiteral("Logotipo de Vortelan")));
    Label3 = makeLink(QStringLiteral("Label3"), splash::ibpIndexCaption(), {363, 75}, false);
    lblLabelLinkBabel =
        makeLink(QStringLiteral("lblLabelLinkBabel"), splash::gpsBabelAddress(), {363, 115}, false);
    // These widgets' mouse events are all consumed by eventFilter, so they never reach the panel's
    // close-on-click; Image2 is among them but runs no link.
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
    // Disabled and read-only, the box can take no focus or selection.
    memo->setEnabled(false);
    // The box is as wide as its lines, but the text control wants a few pixels more and
    // scrolls to its end once it is shown: a right-aligned line would lose its first letter.
    // The box never scrolls.
    QScrollBar *sideways = memo->horizontalScrollBar();
    // Resetting to 0 emits valueChanged(0) once more, and the check ends that second call.
    connect(sideways, &QScrollBar::valueChanged, sideways, [sideways](int value) {
        if (value != 0)
            sideways->setValue(0);
    });
    // A disabled box lets its clicks through to the panel beneath, which closes the window.
    memo->setAttribute(Qt::WA_TransparentForMouseEvents);
    return memo;
}

QLabel *TFSplash::makeLink(const QString &name, const QString &caption, const QPoint &place,
                           bool transparent) {
    // adjustSize sizes the label to the caption given now; fitTexts sizes it again after the
    // language file replaces the text.
    auto *link = make<QLabel>(name, caption, Panel1);
    link->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    link->setCursor(Qt::PointingHandCursor);
    link->setAutoFillBackground(!transparent);
    link->move(place);
    link->adjustSize();
    return link;
}

// Both steps are needed: the list marks the widget as a closer for eventFilter, and the filter
// makes its events pass through eventFilter at all.
void TFSplash::closeOnClick(QWidget *widget) {
    m_closers.append(widget);
    widget->installEventFilter(this);
}

// Events other than mouse press, release and double click go to the base filter untouched.
bool TFSplash::eventFilter(QObject *watched, QEvent *event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick)
        return QWidget::eventFilter(watched, event);
    const auto *widget = static_cast<QWidget *>(watched);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    // A click is only a left-button release that lands inside the widget: pressing on a link and
    // releasing outside it does nothing.
    const bool clicked = type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton &&
                         widget->rect().contains(mouse->position().toPoint());
    // For closers the event still goes on to the base filter, so the picture and panel handle it
    // as usual.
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

// Image2 matches no branch, so its clicks are consumed and do nothing.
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
    fitTexts();
    AplicarRegionSplash(this, false);
}

namespace {

// Pixels kept between neighbouring texts and the logo.
constexpr int kGap = 6;

// Unwrapped, the box grows to its longest line and to all its lines: to the left for a
// right-aligned box (its right edge stays), to the right otherwise.
void fitMemo(QPlainTextEdit *memo, bool rightAligned) {
    // Without wrapping, each text block is one line, so the box's width follows its widest block.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    const QFontMetrics metrics(memo->font());
    int width = 0;
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next())
        width = qMax(width, metrics.horizontalAdvance(block.text()));
    const QMargins frame = memo->contentsMargins();
    // With the widest line at 200 pixels and no margins the width is 202; for Memo2 at x 303, 186
    // wide, right is 488, so left becomes 488 + 1 - 202 = 287 and the right edge stays.
    width += frame.left() + frame.right() + 2 * int(memo->document()->documentMargin()) + 2;
    const int height = memo->document()->blockCount() * metrics.lineSpacing() + frame.top() +
                       frame.bottom() + 2 * int(memo->document()->documentMargin()) + 2;
    QRect place = memo->geometry();
    if (width > place.width()) {
        if (rightAligned)
            place.setLeft(place.right() + 1 - width);
        else
            place.setWidth(width);
    }
    // A box only grows; it never shrinks below its design height.
    place.setHeight(qMax(place.height(), height));
    memo->setGeometry(place);
}

} // namespace

// With other fonts than the design's (Tahoma is rare on Linux) and with translated texts the
// boxes, links and the logo are laid out again so that every text shows whole.
void TFSplash::fitTexts() {
    fitMemo(Memo1, false);
    fitMemo(Memo2, true);
    fitMemo(Memo3, true);
    for (QLabel *link : {Label1, Label2, Label3, lblLabelLinkBabel})
        link->adjustSize();
    // The second column's links and the credit boxes above them keep out of each other's way.
    Label3->move(Label3->x(), qMax(Label3->y(), Memo2->geometry().bottom() + 1));
    // Memo3's left edge here is the one that fitMemo may already have moved left.
    const int rightColumn = std::min({Label3->x(), lblLabelLinkBabel->x(), Memo3->x()});
    Memo3->move(Memo3->x(), qMax(Memo3->y(), Label3->geometry().bottom() + kGap));
    lblLabelLinkBabel->move(lblLabelLinkBabel->x(),
                            qMax(lblLabelLinkBabel->y(), Memo3->geometry().bottom() + 1));
    // The logo sits between the links of the first column and the second column, smaller
    // when the links leave it less room than its picture's width.
    const QPixmap logo = Image3->pixmap();
    // The logo keeps its design x unless the wider of Label1 and Label2 reaches it: with right
    // edges 140 and 150, left is max(161, 156) = 161.
    const int left =
        qMax(Image3->x(), qMax(Label1->geometry().right(), Label2->geometry().right()) + kGap);
    // With the second column at 300, room is 300 - 6 - 161 = 133, narrower than the 184-pixel
    // logo.
    const int room = rightColumn - kGap - left;
    if (room < Image3->width() && room > 0 && !logo.isNull()) {
        // The picture is shrunk to fit 133 by the current height keeping its proportions, then
        // centered vertically in the band the logo had; with no room left, or no picture, it is
        // only moved.
        const QSize size = logo.size().scaled(room, Image3->height(), Qt::KeepAspectRatio);
        Image3->setPixmap(logo.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        Image3->setGeometry(left, Image3->y() + (Image3->height() - size.height()) / 2,
                            size.width(), size.height());
    } else {
        Image3->move(left, Image3->y());
    }
}

// Also run for clicks on the panel, since both are closers.
void TFSplash::Image1Click() {
    close();
}

void TFSplash::Image3Click() {
    // Opens the maker's web page, the same one as Label2.
    widgets::shellOpen(splash::logoPage());
}

void TFSplash::Label1Click() {
    // Opens the mail program with the address built by mailToMaker.
    widgets::shellOpen(splash::mailToMaker());
}

void TFSplash::Label2Click() {
    widgets::shellOpen(splash::makerWebAddress());
}

void TFSplash::Label3Click() {
    // Opens the IBPindex base address, while the caption shows only its host.
    widgets::shellOpen(splash::ibpIndexMainPage());
}

void TFSplash::lblLabelLinkBabelClick() {
    // Opens the GPSBabel site, whose address is fixed in code.
    widgets::shellOpen(splash::gpsBabelAddress());
}
