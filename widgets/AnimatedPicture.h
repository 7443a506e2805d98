#pragma once

#include <QLabel>
#include <QTimer>

namespace widgets {

/// A picture that shows that something is being waited for: a ring of dots drawn around its
/// centre, the brightest one going round while it animates. Still, it shows the ring alone.
class AnimatedPicture : public QLabel {
    Q_OBJECT

public:
    explicit AnimatedPicture(QWidget *parent = nullptr);

    void start();
    void stop();
    /// Between start() and stop(), also while hidden.
    bool isAnimating() const { return m_animating; }
    /// Whether frames are being drawn: only while animating and on screen.
    bool isTicking() const { return m_timer.isActive(); }
    /// The dot that is brightest now, from 0 (at the top) clockwise.
    int frame() const { return m_frame; }

    static constexpr int kDots = 12;
    static constexpr int kFrameMs = 80;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTimer m_timer;
    int m_frame = 0;
    bool m_animating = false;
};

} // namespace widgets
