#pragma once

#include <QString>

#include <memory>

class QTranslator;

namespace widgets {

/// Qt's own texts (the file and print dialogs, the buttons of message boxes) in the program's
/// language: the translation "qtbase_<language>.qm" of Qt's translations folder, installed into
/// the application while this object holds it. Without that file Qt's texts stay English.
class QtTranslation {
public:
    /// `folder` is where the translations lie; Qt's own translations folder by default.
    explicit QtTranslation(QString folder = defaultFolder());
    ~QtTranslation();
    QtTranslation(const QtTranslation &) = delete;
    QtTranslation &operator=(const QtTranslation &) = delete;

    /// Switches Qt's texts to a language given by its code ("es", "ca"); a code Qt has no
    /// translation for, or anything but letters and "_", leaves them English. True when a
    /// translation is installed.
    bool setLanguage(const QString &language);

    /// Qt's translations folder of this installation.
    static QString defaultFolder();

private:
    QString m_folder;
    std::unique_ptr<QTranslator> m_translator;
};

} // namespace widgets
