#pragma once

#include <QString>

#include <functional>
#include <map>

/// Texts of the window that the program makes from its messages (a tab caption, the distance
/// with its unit, a dialog's filter): each is made and shown again after a change of language,
/// so that it follows the new language at once. Main thread only.
class MessageTexts {
public:
    using Compose = std::function<QString()>;
    using Show = std::function<void(const QString &)>;

    /// Shows `compose`'s text now and again after each change of language, in place of what
    /// was kept under `name` before.
    void set(const QString &name, Compose compose, Show show);
    /// The text kept under `name` no longer follows the language; its current text stays.
    void release(const QString &name);
    /// Makes and shows every kept text again, from the language file loaded now.
    void retranslate() const;

    /// The text of a message key with its Spanish default (UTF-8), looked up at each call.
    static Compose message(const char *key, const char *spanishDefault);

private:
    struct Entry {
        Compose compose;
        Show show;
    };
    std::map<QString, Entry> m_texts;
};
