#pragma once

#include <functional>
#include <type_traits>
#include <utility>

namespace widgets {

/// Shows the exception being handled the way the application's default handler does. Call it
/// only inside a catch block.
void showCurrentException();

/// Runs a handler that Qt calls (a slot, a timer, a posted event, an event handler) so that no
/// exception goes back into Qt's dispatch: one it throws ends the handler and is shown in the
/// default handler's box, and Qt goes on.
template <typename Handler> void runHandler(Handler &&handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        showCurrentException();
    }
}

/// A slot that runs `handler` through runHandler, with as many of the signal's arguments as
/// the handler takes.
template <typename Handler> class Guarded {
public:
    explicit Guarded(Handler handler) : m_handler(std::move(handler)) {}

    template <typename... Args,
              typename = std::enable_if_t<std::is_invocable_v<const Handler &, Args &&...>>>
    void operator()(Args &&...args) const {
        runHandler([&] { std::invoke(m_handler, std::forward<Args>(args)...); });
    }

private:
    Handler m_handler;
};

template <typename Handler> Guarded<std::decay_t<Handler>> guarded(Handler &&handler) {
    return Guarded<std::decay_t<Handler>>(std::forward<Handler>(handler));
}

/// A slot that calls `object`'s member `handler` through runHandler.
template <typename Object, typename... Params>
auto guarded(Object *object, void (Object::*handler)(Params...)) {
    return [object, handler](Params... args) {
        runHandler([&] { (object->*handler)(std::forward<Params>(args)...); });
    };
}

} // namespace widgets
