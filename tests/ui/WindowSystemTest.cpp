// The main window's title and size as the X window system holds them. Runs under Xvfb with
// the xcb platform (its own CTest entry); elsewhere it is skipped.
#include "MainWindowFixture.h"

#include "services/Version.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct FreeReply {
    void operator()(void *reply) const { std::free(reply); }
};
template <class T> using Reply = std::unique_ptr<T, FreeReply>;

xcb_atom_t atom(xcb_connection_t *connection, const char *name) {
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The window's _NET_WM_NAME, which title bars and task bars show.
QString windowName(xcb_connection_t *connection, xcb_window_t window) {
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, atom(connection, "_NET_WM_NAME"),
                         atom(connection, "UTF8_STRING"), 0, 1024),
        nullptr));
    if (!reply)
        return QString();
    return QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply.get())),
                             xcb_get_property_value_length(reply.get()));
}

QSize windowSize(xcb_connection_t *connection, xcb_window_t window) {
    const Reply<xcb_get_geometry_reply_t> reply(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    return reply ? QSize(reply->width, reply->height) : QSize();
}

TEST_F(MainWindowTest, WindowSystemShowsTheTitleWithTheVersionAndTheDesignSize) {
    // The offscreen platform answers for X11 as well, without a connection of its own.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !x11->connection())
        GTEST_SKIP() << "not on X11";
    TFMain &w = start();
    xcb_connection_t *connection = x11->connection();
    const auto window = xcb_window_t(w.winId());
    xcb_flush(connection);
    EXPECT_EQ(windowName(connection, window),
              QStringLiteral("Vortelan  v. ") + GetVersionAplicacion());
    EXPECT_EQ(windowSize(connection, window), QSize(838, 707));
}

} // namespace
