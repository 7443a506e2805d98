// A handler Qt calls that throws: its error is shown in the default handler's box and the
// signal's other receivers still run.
#include "widgets/HandlerGuard.h"

#include "ScriptedDialogs.h"
#include "platform/Errors.h"

#include <QAction>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

// Receiver's take is wrapped as a member function by guarded(&receiver, &Receiver::take) below,
// and it joins its two arguments into taken, so "n" and 7 give "n7".
class Receiver : public QObject {
public:
    void take(const QString &text, int number) { taken = text + QString::number(number); }
    QString taken;
};

TEST(HandlerGuard, AnErrorOfAHandlerIsShownInTheDefaultBoxAndTheSignalGoesOn) {
    // Each case throws a different kind of value. box is the exact text expected: our exception's
    // message is trimmed and given a full stop unless it already ends in one, a standard exception
    // gives its what() text plus a full stop, and anything else gives "Unknown error.".
    const struct {
        const char *name;
        std::function<void()> fail;
        const char *box;
    } cases[] = {
        {"ours", [] { throw platform::Exception(QStringLiteral("  Cannot create file \"a\" ")); },
         "Cannot create file \"a\"."},
        {"ours ending in a full stop",
         [] { throw platform::ConvertError(QStringLiteral("Done.")); }, "Done."},
        {"the standard library's", [] { throw std::runtime_error("vector too long"); },
         "vector too long."},
        {"anything else", [] { throw 42; }, "Unknown error."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScopedDialogs dialogs;
        QAction command;
        int laterReceivers = 0;
        // Qt calls directly connected slots in the order they were connected, so the counting
        // lambda runs after the throwing one and shows whether the emission went on.
        QObject::connect(&command, &QAction::triggered, &command, widgets::guarded(c.fail));
        QObject::connect(&command, &QAction::triggered, &command, [&] { ++laterReceivers; });
        // The guard catches inside the slot, so trigger() returns normally.
        EXPECT_NO_THROW(command.trigger());
        EXPECT_EQ(dialogs->messageTexts(), QStringList{QString::fromUtf8(c.box)});
        EXPECT_EQ(dialogs->messages[0].type, widgets::MessageType::Error);
        EXPECT_EQ(laterReceivers, 1);
    }
}

TEST(HandlerGuard, AGuardedSlotGetsTheArgumentsItTakes) {
    ScopedDialogs dialogs;
    Receiver receiver;
    QObject source;
    QString seen;
    // The guarded lambda takes the signal's QString, while the next one takes no arguments and
    // still connects; that runs second, so seen becomes "clock" and then "clock!".
    QObject::connect(&source, &QObject::objectNameChanged, &receiver,
                     widgets::guarded([&](const QString &name) { seen = name; }));
    QObject::connect(&source, &QObject::objectNameChanged, &receiver,
                     widgets::guarded([&] { seen += QStringLiteral("!"); }));
    source.setObjectName(QStringLiteral("clock"));
    EXPECT_EQ(seen, QStringLiteral("clock!"));

    // guarded with an object and a member function gives a callable that can also be called
    // directly, outside any signal.
    widgets::guarded(&receiver, &Receiver::take)(QStringLiteral("n"), 7);
    EXPECT_EQ(receiver.taken, QStringLiteral("n7"));
    // Nothing threw here, so no message was shown.
    EXPECT_TRUE(dialogs->messages.empty());
}

} // namespace
