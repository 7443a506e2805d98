/*
 * Keeps one text maker and one display step under each name: set shows the text at once, and
 * retranslate shows every kept text again.
 */
#include "ui/MessageTexts.h"

#include "lang/Language.h"

void MessageTexts::set(const QString &name, Compose compose, Show show) {
    // The text is shown before it is stored, so a compose or show that throws leaves the earlier
    // entry under the name untouched.
    show(compose());
    m_texts[name] = {std::move(compose), std::move(show)};
}

void MessageTexts::release(const QString &name) {
    m_texts.erase(name);
}

void MessageTexts::retranslate() const {
    for (const auto &[name, entry] : m_texts)
        entry.show(entry.compose());
}

MessageTexts::Compose MessageTexts::message(const char *key, const char *spanishDefault) {
    return [key = QString::fromLatin1(key), text = QString::fromUtf8(spanishDefault)] {
        return TraducirTexto(key, text);
    };
}
