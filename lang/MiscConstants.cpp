/*
 * Writes the "Misc" section of a language file from the message tables in the .cpp files of the
 * program folder, leaving out IniLang2.cpp. collectConstantLines keeps the entry lines of each
 * table and tags continuation lines with "bis". miscConstants glues each continuation onto the
 * line before it and parses key and text with entryOf and literalAt. Escaped line breaks become
 * "*|*", which the lookup turns back into CR LF.
 */
#include "lang/MiscConstants.h"

#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "platform/Trim.h"
#include "track/Procedures.h"

#include <QDir>
#include <QFile>
#include <QHash>

namespace {

const QString kBis = QStringLiteral("bis");

// An entry of a message table: {"key", "text"...
bool opensEntry(const QString &line) {
    if (!line.startsWith(QLatin1String("{\"")))
        return false;
    // The key literal must close with "," or ", " directly before the text's opening quote, so an
    // entry whose second field is not a string literal is not taken.
    const int close = line.indexOf(QLatin1String("\","), 2);
    return close >= 0 && (line.mid(close, 3) == QLatin1String("\",\"") ||
                          line.mid(close, 4) == QLatin1String("\", \""));
}

// The text of the string literal that opens at `at` (a '"'), escapes resolved; a line break
// ("\r\n", "\n" or "\r") becomes "*|*". `at` ends past the closing quote.
QString literalAt(const QString &line, int &at) {
    QString text;
    for (++at; at < line.size() && line.at(at) != u'"'; ++at) {
        if (line.at(at) != u'\\' || at + 1 >= line.size()) {
            text += line.at(at);
            continue;
        }
        const QChar escaped = line.at(++at);
        // "\r\n" counts as one break and gives a single "*|*"; a lone "\r" or "\n" gives one too.
        // A backslash that is the last character of the line is kept as it stands.
        if (escaped == u'r' && line.mid(at + 1, 2) == QLatin1String("\\n"))
            at += 2;
        if (escaped == u'r' || escaped == u'n')
            text += QLatin1String("*|*");
        else if (escaped == u't')
            text += u'\t';
        else
            text += escaped;
    }
    // Steps past the closing quote; when the literal runs off the line, at ends one past the
    // line's size, which stops the caller's loop.
    ++at;
    return text;
}

// The key and the text of one joined entry line. Pieces that follow each other are one text;
// whatever stands between them that is not a string literal is left out.
QPair<QString, QString> entryOf(const QString &line) {
    int at = 1;
    const QString key = literalAt(line, at);
    QString text;
    // Scans up to the entry's "}", appending each literal in turn: {"k", "a" "b"} gives text "ab".
    // A "}" inside a literal does not end the scan, because literalAt consumes it.
    while (at < line.size() && line.at(at) != u'}') {
        if (line.at(at) == u'"')
            text += literalAt(line, at);
        else
            ++at;
    }
    return {key, text};
}

QStringList readSource(const QString &fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Exception(QStringLiteral("Cannot open file \"%1\". %2")
                                      .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

bool EsPalabraClave(const QString &keyword, const QString &line) {
    const QString text = platform::trimBlanksAndControls(line);
    // Only the start of the line is lowered before the comparison, so the keyword must be given in
    // lower case; the check after it makes "constant" fail while "const {" passes.
    if (text.left(keyword.size()).toLower() != keyword)
        return false;
    const QString rest = text.mid(keyword.size());
    return rest.isEmpty() || rest.startsWith(u' ') || rest.startsWith(u'{') ||
           rest.startsWith(QLatin1String("(*")) || rest.startsWith(QLatin1String("//"));
}

namespace lang {

QStringList collectConstantLines(const QStringList &sourceLines) {
    QStringList collected;
    bool inTable = false;
    for (const QString &raw : sourceLines) {
        const QString line = platform::trimBlanksAndControls(raw);
        // A const line ending in "{" opens a table, and every line up to one starting with "};"
        // belongs to it.
        if (EsPalabraClave(QStringLiteral("const"), line) && line.endsWith(u'{')) {
            inTable = true;
            continue;
        }
        if (line.startsWith(QLatin1String("};")))
            inTable = false;
        if (!inTable)
            continue;
        if (opensEntry(line))
            collected << line;
        else if (line.startsWith(u'"'))
            collected << kBis + line;
    }
    return collected;
}

QList<QPair<QString, QString>> miscConstants(QStringList collected) {
    // Walking backwards lets a chain of continuations fold into their entry: each is appended to
    // the line before it and then removed. A continuation at index 0 has nothing before it and is
    // simply dropped.
    for (int i = collected.size() - 1; i >= 0; --i) {
        if (!collected.at(i).startsWith(kBis))
            continue;
        if (i > 0)
            collected[i - 1] += collected.at(i).mid(kBis.size());
        collected.removeAt(i);
    }
    QList<QPair<QString, QString>> constants;
    QHash<QString, QString> firstValue;
    for (const QString &line : collected) {
        const auto [name, text] = entryOf(line);
        const QString key = name.toLower();
        // Keys compare lower-cased and the first text wins: a later duplicate keeps its own
        // spelling of the name but repeats the first entry's text.
        if (!firstValue.contains(key))
            firstValue.insert(key, text);
        constants.append({name, firstValue.value(key)});
    }
    return constants;
}

} // namespace lang

void FillMiscConstantes(platform::IniFile &ini) {
    const QDir folder(DirAplicacion());
    QStringList collected;
    const QStringList sources =
        folder.entryList({QStringLiteral("*.cpp")}, QDir::Files, QDir::Name);
    for (const QString &name : sources)
        if (name != QLatin1String("IniLang2.cpp"))
            collected << lang::collectConstantLines(readSource(folder.filePath(name)));
    for (const auto &[name, value] : lang::miscConstants(collected))
        ini.writeString(QStringLiteral("Misc"), name, value);
}
