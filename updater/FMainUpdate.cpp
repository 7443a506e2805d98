/*
 * Builds the updater's borderless wait window and runs the file replacement from it. Showing the
 * window, or double-clicking its panel, starts a single 5000 ms timer. When the timer fires, the
 * replacement runs with the request and starter given at construction, the outcome is stored, and
 * the event loop quits. The timer only starts when it is idle, so a later show or double-click
 * does not push the wait back. The window filters the panel's events itself to see its
 * double-clicks.
 */
#include "updater/FMainUpdate.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace {

// The label is placed at the given spot, owned by parent, and sized to its bold text, so its width
// follows the text.
QLabel *boldLabel(const QString &text, int left, int top, QWidget *parent) {
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->move(left, top);
    label->adjustSize();
    return label;
}

} // namespace

TForm1::TForm1(updater::UpdateRequest request, updater::ProgramStarter start, QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint), m_request(std::move(request)),
      m_start(std::move(start)) {
    setObjectName(QStringLiteral("Form1"));
    setFixedSize(301, 59);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setAutoFillBackground(true);
    QPalette face = palette();
    // The window's background takes the palette's button face colour.
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Box | QFrame::Raised);
    Panel1->setLineWidth(1);
    // This comes after setFixedSize, so rect() is the final 301x59 and the panel's frame covers
    // the whole window.
    Panel1->setGeometry(rect());
    // Without this filter, double-clicks go to the panel alone and eventFilter never sees them.
    Panel1->installEventFilter(this);

    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(7, 7, 49, 49);
    Image1->setScaledContents(true);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(48, 48));

    Label1 = boldLabel(QStringLiteral("Actualizando a la nueva versión."), 74, 16, Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = boldLabel(QStringLiteral("Espere un momento, por favor..."), 74, 29, Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(5000);
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

    // The window is centred on the primary screen's free area; with no screen it stays where it
    // was placed.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TForm1::FormShow() {
    startTimerOnce();
}

void TForm1::Panel1DblClick() {
    startTimerOnce();
}

void TForm1::Timer1Timer() {
    // The timer is stopped before the replacement so its interval cannot fire a second
    // replacement.
    Timer1->stop();
    m_outcome = updater::runReplacement(m_request, m_start);
    // Ends the event loop that updater/main.cpp runs, and that program exits 0 whatever the
    // outcome was.
    QCoreApplication::quit();
}

void TForm1::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    FormShow();
}

bool TForm1::eventFilter(QObject *watched, QEvent *event) {
    if (watched == Panel1 && event->type() == QEvent::MouseButtonDblClick)
        Panel1DblClick();
    // The event is passed on unchanged, so the panel still gets its double-click.
    return QWidget::eventFilter(watched, event);
}

// QTimer::start() would restart a running interval; the wait must stay 5000 ms from the show.
void TForm1::startTimerOnce() {
    if (!Timer1->isActive())
        Timer1->start();
}
