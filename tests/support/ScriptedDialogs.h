#pragma once

#include "widgets/Dialogs.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

/// A dialogs double: records every request and answers from a script. A message box with no
/// scripted answer gets its first button; a file dialog with no scripted answer is cancelled.
class ScriptedDialogs : public widgets::Dialogs {
public:
    struct Message {
        QString text;
        widgets::MessageType type;
        unsigned buttons;
    };

    std::vector<Message> messages;
    std::deque<unsigned> answers;
    std::deque<QString> files; ///< chosen file names; an empty string cancels
    std::vector<widgets::FileDialogRequest> fileRequests;
    std::function<void(const Message &)> onMessage;

    unsigned messageBox(const QString &text, widgets::MessageType type, unsigned buttons) override {
        messages.push_back({text, type, buttons});
        if (onMessage)
            onMessage(messages.back());
        if (!answers.empty()) {
            const unsigned answer = answers.front();
            answers.pop_front();
            return answer;
        }
        for (unsigned b : {widgets::Ok, widgets::Yes, widgets::No, widgets::Cancel})
            if (buttons & b)
                return b;
        return widgets::Ok;
    }
    bool openFile(widgets::FileDialogRequest &request) override { return answer(request); }
    bool saveFile(widgets::FileDialogRequest &request) override { return answer(request); }
    bool savePicture(widgets::FileDialogRequest &request) override { return answer(request); }
    bool printerSetup(QPrinter &) override { return false; }

    QStringList messageTexts() const {
        QStringList texts;
        for (const Message &m : messages)
            texts << m.text;
        return texts;
    }

private:
    bool answer(widgets::FileDialogRequest &request) {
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
        m_previous = widgets::setDialogs(std::move(dialogs));
    }
    ~ScopedDialogs() { widgets::setDialogs(std::move(m_previous)); }
    ScriptedDialogs *operator->() { return m_dialogs; }
    ScriptedDialogs &operator*() { return *m_dialogs; }

private:
    ScriptedDialogs *m_dialogs = nullptr;
    std::unique_ptr<widgets::Dialogs> m_previous;
};
