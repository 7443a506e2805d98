/*
 * Holds at most one of Qt's own translations at a time: each setLanguage first removes the held
 * translator, then loads qtbase_<code>.qm from the folder and installs the translator only when it
 * loaded.
 */
#include "widgets/QtTranslation.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTranslator>

#include <utility>

namespace widgets {

QtTranslation::QtTranslation(QString folder) : m_folder(std::move(folder)) {}

QtTranslation::~QtTranslation() {
    // An empty code fails the pattern, so this only removes the translator held.
    setLanguage(QString());
}

QString QtTranslation::defaultFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool QtTranslation::setLanguage(const QString &language) {
    // Removed before the new code is checked, so a failing language leaves Qt's English texts and
    // not the previous language.
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator.get());
        m_translator.reset();
    }
    // The code becomes part of a file name: only a plain code can name a file of the folder.
    static const QRegularExpression plainCode(QStringLiteral("^[A-Za-z_]+$"));
    if (!plainCode.match(language).hasMatch())
        return false;
    const QString file = m_folder + QStringLiteral("/qtbase_") + language + QStringLiteral(".qm");
    if (!QFileInfo(file).isFile())
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(file))
        return false;
    QCoreApplication::installTranslator(translator.get());
    m_translator = std::move(translator);
    return true;
}

} // namespace widgets
