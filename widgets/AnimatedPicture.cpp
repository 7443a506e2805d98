/*
 * Draws a spinner over the label's own content: a ring of kDots dots whose brightest dot moves one
 * step each tick. start and stop set the animating flag, while show and hide events start and stop
 * the timer. The timer therefore runs only while the picture animates and is visible. The frame
 * keeps its value across a stop.
 */
#include "widgets/AnimatedPicture.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace widgets {

AnimatedPicture::AnimatedPicture(QWidget *parent) : QLabel(parent) {
    m_timer.setInterval(kFrameMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The frame wraps from 11 back to 0.
        m_frame = (m_frame + 1) % kDots;
        update();
    });
}

void AnimatedPicture::start() {
    m_animating = true;
    if (isVisible())
        m_timer.start();
    update();
}

void AnimatedPicture::stop() {
    m_animating = false;
    m_timer.stop();
    update();
}

void AnimatedPicture::showEvent(QShowEvent *event) {
    QLabel::showEvent(event);
    if (m_animating)
        m_timer.start();
}

// Hidden, with its page or its panel, it draws no frames for nobody.
void AnimatedPicture::hideEvent(QHideEvent *event) {
    QLabel::hideEvent(event);
    m_timer.stop();
}

void AnimatedPicture::paintEvent(QPaintEvent *event) {
    QLabel::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double side = std::min(width(), height());
    const double ring = side * 0.3;
    // The ring's radius is 30% of the shorter side and a dot's radius is 4.5% of it, but at least
    // 2 px. A 40x60 picture gives a ring of 12 and dots of 2.
    const double dot = std::max(2.0, side * 0.045);
    const QPointF centre = QRectF(rect()).center();
    constexpr double kPi = 3.14159265358979323846;
    for (int i = 0; i < kDots; ++i) {
        // The dots behind the brightest one fade out, as a trail.
        const int behind = (m_frame - i + kDots) % kDots;
        QColor colour(0x2f, 0x6f, 0xb0);
        // With frame 3, dot 1 is 2 behind, so its alpha is 1 - 0.8*2/12 ≈ 0.87. The brightest dot
        // has alpha 1, and a still ring is evenly faint.
        colour.setAlphaF(isAnimating() ? 1.0 - 0.8 * behind / kDots : 0.35);
        painter.setBrush(colour);
        const double angle = 2 * kPi * i / kDots;
        // Angle 0 is at the top, and angles grow clockwise because screen y grows downward.
        const QPointF at(centre.x() + ring * std::sin(angle), centre.y() - ring * std::cos(angle));
        painter.drawEllipse(at, dot, dot);
    }
}

} // namespace widgets
