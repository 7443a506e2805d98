#pragma once

#include "widgets/Dialogs.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

/// A dialogs double: records every request and answers from a script. A message box with no
/// scripted answer gets its first button; a file dialog with no scripted answer is cancelled.
class ScriptedDialogs : public platform::Dialogs {
public:
    struct Message {
        QString text;
        platform::MessageType type;
        unsigned buttons;
    };

    std::vector<Message> messages;
    std::deque<unsigned> answers;
    std::deque<QString> files; ///< chosen file names; an empty string cancels
    std::vector<platform::FileDialogRequest> fileRequests;
    std::function<void(const Message &)> onMessage;

    unsigned messageBox(const QString &text, platform::MessageType type,
                        unsigned buttons) override {
        messages.push_back({text, type, buttons});
        if (onMessage)
            onMessage(messages.back());
        if (!answers.empty()) {
            const unsigned answer = answers.front();
            answers.pop_front();
            return answer;
        }
        for (unsigned b : {platform::Ok, platform::Yes, platform::No, platform::Cancel})
            if (buttons & b)
                return b;
        return platform::Ok;
    }
    bool openFile(platform::FileDialogRequest &request) override { return answer(request); }
    bool saveFile(platform::FileDialogRequest &request) override { return answer(request); }
    bool savePicture(platform::FileDialogRequest &request) override { return answer(request); }
    bool printerSetup(QPrinter &) override { return false; }

    QStringList messageTexts() const {
        QStringList texts;
        for (const Message &m : messages)
            texts << m.text;
        return texts;
    }

private:
    bool answer(platform::FileDialogRequest &request) {
        fileRequests.push_back(request);
        if (files.empty())
            return false;
        const QString chosen = files.front();
        files.pop_front();
        if (chosen.isEmpty())
            return false;
        request.fileName = chosen;
        return true;
    }
};

/// Installs a ScriptedDialogs for the lifetime of the guard and gives access to it.
class ScopedDialogs {
public:
    ScopedDialogs() {
        auto dialogs = std::make_unique<ScriptedDialogs>();
        m_dialogs = dialogs.get();
        m_previous = platform::setDialogs(std::move(dialogs));
    }
    ~ScopedDialogs() { platform::setDialogs(std::move(m_previous)); }
    ScriptedDialogs *operator->() { return m_dialogs; }
    ScriptedDialogs &operator*() { return *m_dialogs; }

private:
    ScriptedDialogs *m_dialogs = nullptr;
    std::unique_ptr<platform::Dialogs> m_previous;
};
