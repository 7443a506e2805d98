#pragma once

#include "platform/FormStorage.h"

#include <QPointer>
#include <QWidget>

namespace widgets {

/// The placement of a top-level widget as the form storage keeps it.
///
/// On Linux the keys map as follows: the normal rectangle is the widget's normal geometry
/// (without the window manager's frame), written as left, top, left + width, top + height;
/// the show state follows the window state (minimized 2, maximized 3, else 1); "Flags" is 0,
/// or 2 when a minimized window will come back maximized; the minimized and maximized
/// positions do not exist here and are both (-1,-1), what the system reports for a window
/// that never had one; pixels per inch and the screen size are those of the primary screen
/// in device-independent pixels. The widget is not owned; once it is gone every read gives
/// empty values and every change is ignored.
class WidgetPlacement : public platform::WindowPlacement {
public:
    explicit WidgetPlacement(QWidget *window);

    QRect normalRect() const override;
    /// Also while the window is maximized or minimized; a rectangle that would lie on no
    /// screen is moved onto the primary screen, and a size larger than the available area of
    /// the screen it lands on is cut to that area. A rectangle whose top edge, or more than
    /// half of its width or height, lies off the screen that holds most of it is moved wholly
    /// onto that screen.
    void setNormalRect(const QRect &rect) override;
    int showCmd() const override;
    /// 2 minimizes, 3 maximizes, anything else shows the window normal.
    void setShowCmd(int showCmd) override;
    int flags() const override;
    QPoint minimizedPos() const override;
    QPoint maximizedPos() const override;
    int pixelsPerInch() const override;
    QSize screenSize() const override;

private:
    QPointer<QWidget> m_window;
};

} // namespace widgets
