#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <functional>
#include <vector>

namespace widgets {

/// Keeps the program's windows painted while the main thread waits for something outside (a
/// download), without taking the user's input meanwhile: each call of step() paints, runs
/// timers and hands over queued signals, while keys, clicks and close requests to the windows
/// wait. Input is handled once the wait is over; a window the user closed meanwhile is asked
/// to close again then. (A widget closed by the program itself closes at once.)
class HeldInputWait : public QObject {
public:
    HeldInputWait();
    ~HeldInputWait() override;
    HeldInputWait(const HeldInputWait &) = delete;
    HeldInputWait &operator=(const HeldInputWait &) = delete;

    /// Handles what waits, the user's input excepted.
    void step();
    /// step() as a function to hand to the waiting code.
    std::function<void()> stepper() {
        return [this] { step(); };
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::vector<QPointer<QWindow>> m_closeRequests;
};

} // namespace widgets
