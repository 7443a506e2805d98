#include "lang/MiscConstants.h"

#include "platform/Codepage.h"
#include "platform/Errors.h"
#include "platform/IniFile.h"
#include "platform/Trim.h"
#include "track/Procedures.h"

#include <QDir>
#include <QFile>
#include <QHash>

namespace {

const QString kBis = QStringLiteral("bis");

bool opensString(const QString &line) {
    const int eq = line.indexOf(u'=');
    return eq >= 0 &&
           (line.mid(eq, 2) == QLatin1String("='") || line.mid(eq, 3) == QLatin1String("= '"));
}

// Steps that do not depend on the other lines: the text up to the last quote, the opening
// quote and doubled quotes removed, a type between the name and "=" dropped.
QString cleaned(QString line) {
    line = line.left(qMax(line.lastIndexOf(u'\''), 0));
    int eq = line.indexOf(u'=');
    if (line.mid(eq, 2) == QLatin1String("='"))
        line.remove(eq + 1, 1);
    else if (line.mid(eq, 3) == QLatin1String("= '"))
        line.remove(eq + 1, 2);
    for (int at = line.indexOf(QLatin1String("''")); at >= 0;
         at = line.indexOf(QLatin1String("''")))
        line.remove(at, 1);
    eq = line.indexOf(u'=');
    const int colon = line.indexOf(u':');
    if (colon >= 0 && eq >= 0 && colon < eq)
        line.remove(colon, eq - colon);
    return line;
}

QString joinedPieces(QString value) {
    for (int p = value.indexOf(QLatin1String("'+")); p >= 0;
         p = value.indexOf(QLatin1String("'+"))) {
        value.remove(p, 1);
        while (p < value.size() && value.at(p) != u'\'')
            value.remove(p, 1);
        if (p < value.size())
            value.replace(p, 1, QStringLiteral("*|*"));
    }
    return value;
}

QStringList readSource(const QString &fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw platform::Exception(QStringLiteral("Cannot open file \"%1\". %2")
                                      .arg(QDir::toNativeSeparators(fileName), file.errorString()));
    QString text = platform::fromWindows1252(file.readAll());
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
    if (text.left(keyword.size()).toLower() != keyword)
        return false;
    const QString rest = text.mid(keyword.size());
    return rest.isEmpty() || rest.startsWith(u' ') || rest.startsWith(u'{') ||
           rest.startsWith(QLatin1String("(*")) || rest.startsWith(QLatin1String("//"));
}

namespace lang {

QStringList collectConstantLines(const QStringList &sourceLines) {
    QStringList collected;
    bool inDeclarations = false;
    bool inImplementationDeclarations = false;
    bool pastImplementation = false;
    for (const QString &raw : sourceLines) {
        const QString line = platform::trimBlanksAndControls(raw);
        const auto is = [&line](const char *keyword) {
            return EsPalabraClave(QLatin1String(keyword), line);
        };
        if (is("const") && !pastImplementation) {
            inDeclarations = true;
        } else if (is("var") && inDeclarations) {
            inDeclarations = false;
        } else if (is("implementation")) {
            inDeclarations = false;
            pastImplementation = true;
        }
        if (is("const") && pastImplementation)
            inImplementationDeclarations = true;
        else if ((is("begin") || is("var")) && inImplementationDeclarations)
            inImplementationDeclarations = false;
        if (!inDeclarations && !inImplementationDeclarations)
            continue;
        if (opensString(line))
            collected << line;
        if (line.startsWith(u'\'') || line.startsWith(u'+') || line.startsWith(u'#'))
            collected << kBis + line;
    }
    return collected;
}

QList<QPair<QString, QString>> miscConstants(QStringList collected) {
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
        const QString text = cleaned(line);
        const int eq = text.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString name = text.left(eq).trimmed();
        const QString key = name.toLower();
        if (!firstValue.contains(key))
            firstValue.insert(key, text.mid(eq + 1));
        constants.append({name, joinedPieces(firstValue.value(key))});
    }
    return constants;
}

} // namespace lang

void FillMiscConstantes(platform::IniFile &ini) {
    const QDir folder(DirAplicacion());
    QStringList collected;
    const QStringList sources =
        folder.entryList({QStringLiteral("*.pas")}, QDir::Files, QDir::Name);
    for (const QString &name : sources)
        if (name != QLatin1String("IniLang2.pas"))
            collected << lang::collectConstantLines(readSource(folder.filePath(name)));
    for (const auto &[name, value] : lang::miscConstants(collected))
        ini.writeString(QStringLiteral("Misc"), name, value);
}
