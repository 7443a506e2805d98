#include "widgets/WidgetPlacement.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace widgets {
namespace {

constexpr Qt::WindowStates kNotNormal =
    Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

// Flag of the system's window placement: the window is restored maximized.
constexpr int kRestoreToMaximized = 2;

/// The screen that holds the largest part of the rectangle; none when no screen holds any.
const QScreen *screenHolding(const QRect &rect) {
    const QScreen *best = nullptr;
    long long bestArea = 0;
    const auto screens = QGuiApplication::screens();
    for (const QScreen *candidate : screens) {
        const QRect common = candidate->geometry().intersected(rect);
        const long long area = static_cast<long long>(common.width()) * common.height();
        if (area > bestArea) {
            best = candidate;
            bestArea = area;
        }
    }
    return best;
}

/// Whether the user can still reach the window in `area`: its top edge, where the title
/// strip lies, is inside, and so are at least half its width and half its height.
bool reachable(const QRect &window, const QRect &area) {
    const QRect shown = window.intersected(area);
    return window.top() >= area.top() && 2 * shown.width() >= window.width() &&
           2 * shown.height() >= window.height();
}

QRect ontoSomeScreen(const QRect &rect) {
    const QScreen *screen = screenHolding(rect);
    QRect placed = rect;
    if (!screen) {
        screen = QGuiApplication::primaryScreen();
        if (!screen)
            return rect;
        placed.moveTopLeft(screen->availableGeometry().topLeft());
    }
    // No larger than the screen it lands on: the pixels of a window thousands of screens
    // wide would take gigabytes, and the size would be written back for the next start.
    const QRect area = screen->availableGeometry();
    placed.setSize(placed.size().boundedTo(area.size()));
    // A window left in a corner of the screen, or with its title strip above it, is brought
    // wholly onto the screen.
    if (!reachable(placed, area))
        placed.moveTopLeft(
            {std::clamp(placed.left(), area.left(), area.left() + area.width() - placed.width()),
             std::clamp(placed.top(), area.top(), area.top() + area.height() - placed.height())});
    return placed;
}

} // namespace

WidgetPlacement::WidgetPlacement(QWidget *window) : m_window(window) {}

QRect WidgetPlacement::normalRect() const {
    if (!m_window)
        return {};
    const QRect normal = m_window->normalGeometry();
    return normal.isValid() ? normal : m_window->geometry();
}

void WidgetPlacement::setNormalRect(const QRect &rect) {
    if (!m_window)
        return;
    const QRect placed = ontoSomeScreen(rect);
    const Qt::WindowStates state = m_window->windowState();
    if (!(state & kNotNormal)) {
        m_window->setGeometry(placed);
        return;
    }
    // Qt remembers the normal geometry when the window leaves the normal state.
    m_window->setWindowState(state & ~kNotNormal);
    m_window->setGeometry(placed);
    m_window->setWindowState(state);
}

int WidgetPlacement::showCmd() const {
    if (!m_window)
        return 1;
    if (m_window->isMinimized())
        return 2;
    return m_window->isMaximized() ? 3 : 1;
}

void WidgetPlacement::setShowCmd(int showCmd) {
    if (!m_window)
        return;
    switch (showCmd) {
    case 2:
        m_window->setWindowState(Qt::WindowMinimized);
        break;
    case 3:
        m_window->setWindowState(Qt::WindowMaximized);
        break;
    default:
        m_window->setWindowState(Qt::WindowNoState);
        break;
    }
}

int WidgetPlacement::flags() const {
    if (!m_window)
        return 0;
    const Qt::WindowStates state = m_window->windowState();
    return (state & Qt::WindowMinimized) && (state & Qt::WindowMaximized) ? kRestoreToMaximized : 0;
}

QPoint WidgetPlacement::minimizedPos() const {
    return {-1, -1};
}

QPoint WidgetPlacement::maximizedPos() const {
    return {-1, -1};
}

int WidgetPlacement::pixelsPerInch() const {
    const QScreen *primary = QGuiApplication::primaryScreen();
    return primary ? qRound(primary->logicalDotsPerInchY()) : 96;
}

QSize WidgetPlacement::screenSize() const {
    const QScreen *primary = QGuiApplication::primaryScreen();
    return primary ? primary->size() : QSize();
}

} // namespace widgets
