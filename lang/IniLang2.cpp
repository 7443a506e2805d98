/*
 * Keeps the loaded language file in one function-local slot and answers message lookups against
 * its "Misc" section. loadLangIni opens a file through AbrirFicheroIdioma and swaps it into the
 * slot; the pointer LangIni hands out stays valid only until the next load. LeerTextoMisc reads
 * the value, turns "*|*" into CR LF through joinMessageLines, and falls back to the default when
 * no file is loaded or the value is empty.
 */
#include "lang/IniLang2.h"

#include "platform/Errors.h"
#include "track/Procedures.h"

#include <QFile>
#include <QFileInfo>

namespace {

std::unique_ptr<lang::LanguageFile> &langIniSlot() {
    static std::unique_ptr<lang::LanguageFile> file;
    return file;
}

} // namespace

const lang::LanguageFile *LangIni() {
    return langIniSlot().get();
}

std::unique_ptr<lang::LanguageFile> AbrirFicheroIdioma(const QString &fileName) {
    if (fileName.contains(u'/'))
        return nullptr;
    const QString path = DirAplicacion() + fileName;
    if (!QFileInfo(path).isFile())
        return nullptr;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Exception(
            QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw platform::Exception(QStringLiteral("Stream read error"));
    return std::make_unique<lang::LanguageFile>(lang::LanguageFile::fromBytes(bytes));
}

void LeerTextoMisc(const QString &defaultText, const QString &key, QString &result) {
    const QString fallback = defaultText; // result may be the same string as defaultText
    const lang::LanguageFile *ini = LangIni();
    if (!ini) {
        result = fallback;
        return;
    }
    result = lang::joinMessageLines(ini->readString(QStringLiteral("Misc"), key, QString()));
    if (result.isEmpty() && !fallback.isEmpty())
        result = fallback;
}

void TraducirTexto(const QString &defaultText, const QString &key, QString &result) {
    LeerTextoMisc(defaultText, key, result);
}

int LastPos(const QString &part, const QString &text) {
    if (part.isEmpty())
        return 0;
    // lastIndexOf gives -1 when the part is absent, so adding 1 yields 0 then and a 1-based
    // position otherwise: "b" in "abcb" gives 4.
    return static_cast<int>(text.lastIndexOf(part)) + 1;
}

namespace lang {

const LanguageFile *loadLangIni(const QString &fileName) {
    // If AbrirFicheroIdioma throws, the assignment never runs and the slot keeps the previous
    // file; a nullptr result empties the slot.
    std::unique_ptr<LanguageFile> file = AbrirFicheroIdioma(fileName);
    langIniSlot() = std::move(file);
    return LangIni();
}

QString joinMessageLines(const QString &value) {
    const QString separator = QStringLiteral("*|*");
    const QString lineBreak = QStringLiteral("\r\n");
    if (!value.contains(separator))
        return value;
    const QStringList pieces = value.split(separator);
    QString text;
    // Every piece but the last is joined with CR LF, and no separator is added while the text is
    // still empty, so leading empty pieces vanish: "*|*a*|*b" splits into "", "a", "b" and gives
    // "a\r\nb".
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        if (text.isEmpty())
            text = pieces.at(i);
        else
            text += lineBreak + pieces.at(i);
    }
    return text + lineBreak + pieces.last();
}

} // namespace lang
