#include "ribbon/RibbonButton.h"

#include <QAction>
#include <QActionEvent>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

namespace ribbon {
namespace {

constexpr int LargeIconSize = 32;
constexpr int SmallIconSize = 16;
constexpr int LargeButtonHeight = 68;
constexpr int SmallButtonHeight = 22;
constexpr int LargeButtonMinWidth = 42;
// Large captions longer than this are broken into two lines, as on an Office ribbon.
constexpr int LargeCaptionOneLine = 11;
// Room kept between a caption and its button's frame, on both sides together.
constexpr int CaptionBreathing = 2;
// A large button's border and padding, both sides together, as the ribbon's style sheet sets them.
constexpr int LargeFrameWidth = 4;

// Removes the single "&" mnemonic markers; "&&" stays escaped when the text is to be shown by
// a widget that reads mnemonics itself, and becomes "&" otherwise.
QString withoutMnemonic(const QString &text, bool keepEscapes) {
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('&')) {
            result += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
            result += keepEscapes ? QStringLiteral("&&") : QStringLiteral("&");
            ++i;
        }
    }
    return result;
}

// Two lines for a large button: broken at the blank nearest the middle. A caption of one line
// gets an empty second line, so every large icon sits at the same height.
QString largeCaption(const QString &shown) {
    const QString plain = withoutMnemonic(shown, false);
    if (plain.size() <= LargeCaptionOneLine || !shown.contains(QLatin1Char(' ')))
        return shown + QLatin1Char('\n');
    const int middle = shown.size() / 2;
    int best = -1;
    for (int i = 0; i < shown.size(); ++i) {
        if (shown[i] == QLatin1Char(' ') && (best < 0 || qAbs(i - middle) < qAbs(best - middle)))
            best = i;
    }
    return shown.left(best) + QLatin1Char('\n') + shown.mid(best + 1);
}

QColor tileColour(const QString &key) {
    static const std::array<QColor, 8> colours{QColor(0x3b, 0x7d, 0xd8), QColor(0x2e, 0x9e, 0x5b),
                                               QColor(0xd9, 0x82, 0x2b), QColor(0xc0, 0x39, 0x2b),
                                               QColor(0x7d, 0x5b, 0xa6), QColor(0x16, 0x9a, 0xa0),
                                               QColor(0xb0, 0x84, 0x12), QColor(0x5d, 0x6d, 0x7e)};
    return colours[qHash(key) % colours.size()];
}

QPixmap tile(int size, const QColor &colour, const QString &letter) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0.5, 0.5, size - 1.0, size - 1.0);
    const qreal radius = size / 5.0;
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, colour.lighter(135));
    fill.setColorAt(1, colour.darker(115));
    painter.setPen(QPen(colour.darker(150), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
    // A soft gloss on the upper half.
    QPainterPath gloss;
    gloss.addRoundedRect(box.adjusted(1.5, 1.5, -1.5, -box.height() / 2), radius, radius);
    painter.fillPath(gloss, QColor(255, 255, 255, 60));
    QFont font;
    font.setBold(true);
    font.setPixelSize(qRound(size * 0.6));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, letter);
    return pixmap;
}

// The mnemonic letter, which differs between neighbouring commands ("&Ver Track",
// "V&er Google Maps"); else the first letter or digit.
QString tileLetter(const QString &text) {
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        if (text[i + 1].isLetterOrNumber())
            return text[i + 1].toUpper();
    }
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            return c.toUpper();
    }
    return QStringLiteral("\u2022");
}

} // namespace

RibbonButton::RibbonButton(QAction *action, Kind kind, QWidget *parent)
    : QToolButton(parent), m_kind(kind) {
    setObjectName(action->objectName() + (kind == Kind::QuickAccess
                                              ? QStringLiteral("QuickAccessButton")
                                              : QStringLiteral("Button")));
    switch (kind) {
    case Kind::Large:
        setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        setIconSize(QSize(LargeIconSize, LargeIconSize));
        setFixedHeight(LargeButtonHeight);
        setMinimumWidth(LargeButtonMinWidth);
        break;
    case Kind::Small:
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        setIconSize(QSize(SmallIconSize, SmallIconSize));
        setFixedHeight(SmallButtonHeight);
        break;
    case Kind::QuickAccess:
        setToolButtonStyle(Qt::ToolButtonIconOnly);
        setIconSize(QSize(SmallIconSize, SmallIconSize));
        setFixedSize(SmallButtonHeight, SmallButtonHeight);
        break;
    }
    setAutoRaise(true);
    setDefaultAction(action);
    syncFromAction();
}

QIcon RibbonButton::fallbackIcon(const QString &caption, const QString &key) {
    const QString letter = tileLetter(caption);
    const QColor colour = tileColour(key.isEmpty() ? caption : key);
    QIcon icon;
    for (const int size : {SmallIconSize, 24, LargeIconSize})
        icon.addPixmap(tile(size, colour, letter));
    return icon;
}

QString RibbonButton::plainCaption(const QString &text) {
    return withoutMnemonic(text, false);
}

QSize RibbonButton::sizeHint() const {
    QSize hint = QToolButton::sizeHint();
    const QFontMetrics metrics = fontMetrics();
    if (m_kind == Kind::Small) {
        hint.rwidth() -= 2 * metrics.horizontalAdvance(QLatin1Char(' ')) - CaptionBreathing;
    } else if (m_kind == Kind::Large) {
        int widest = iconSize().width();
        for (const QString &line : text().split(QLatin1Char('\n')))
            widest = qMax(widest, metrics.horizontalAdvance(line));
        hint.setWidth(widest + LargeFrameWidth + CaptionBreathing);
    }
    return hint.expandedTo(minimumSize());
}

void RibbonButton::actionEvent(QActionEvent *event) {
    QToolButton::actionEvent(event);
    if (event->type() == QEvent::ActionChanged && event->action() == defaultAction())
        syncFromAction();
}

void RibbonButton::syncFromAction() {
    const QAction *action = defaultAction();
    const QString plain = plainCaption(action->text());
    const QString shown = withoutMnemonic(action->text(), true);
    // The button's own text would grab Alt+letter shortcuts and drop the ellipsis; a ribbon
    // shows the caption as written, without mnemonics.
    if (m_kind == Kind::Large)
        setText(largeCaption(shown));
    else if (m_kind == Kind::Small)
        setText(shown);
    setAccessibleName(plain);
    if (action->icon().isNull())
        setIcon(fallbackIcon(action->text(), action->objectName()));
    setVisible(action->isVisible());
}

} // namespace ribbon
