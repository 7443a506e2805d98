#include "platform/IniFile.h"

#include "platform/Codepage.h"
#include "platform/Errors.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace platform {
namespace {

QString decode(const QByteArray &bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder ansi("windows-1252");
    if (ansi.isValid())
        return ansi(bytes);
    return QString::fromLatin1(bytes);
}

QString unquote(const QString &value) {
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')))
        return value.mid(1, value.size() - 2);
    return value;
}

QString quoteForWriting(QString value) {
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (!value.isEmpty() && value.front() == value.back() &&
        (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')))
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

bool sameName(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

std::optional<int> parseIniInteger(const QString &text) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

IniFile::IniFile(QString fileName) : m_fileName(std::move(fileName)) {
    QFile file(m_fileName);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        // Saving over a file we could not read would lose what it holds.
        m_unreadable = true;
        return;
    }
    parse(decode(file.readAll()));
}

void IniFile::parse(const QString &text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (QString &raw : lines) {
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        Line line;
        line.text = raw;
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            line.kind = Line::Kind::Section;
            const int close = trimmed.indexOf(QLatin1Char(']'));
            line.name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
        } else if (!trimmed.startsWith(QLatin1Char(';')) && trimmed.contains(QLatin1Char('='))) {
            const int eq = trimmed.indexOf(QLatin1Char('='));
            line.kind = Line::Kind::Entry;
            line.name = trimmed.left(eq).trimmed();
            line.value = trimmed.mid(eq + 1).trimmed();
        }
        m_lines.push_back(std::move(line));
    }
}

int IniFile::findSection(const QString &section) const {
    const QString name = section.trimmed();
    for (int i = 0; i < int(m_lines.size()); ++i)
        if (m_lines[i].kind == Line::Kind::Section && sameName(m_lines[i].name, name))
            return i;
    return -1;
}

int IniFile::sectionEnd(int header) const {
    int i = header + 1;
    while (i < int(m_lines.size()) && m_lines[i].kind != Line::Kind::Section)
        ++i;
    return i;
}

int IniFile::findKey(const QString &section, const QString &key) const {
    const int header = findSection(section);
    if (header < 0)
        return -1;
    const QString name = key.trimmed();
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (m_lines[i].kind == Line::Kind::Entry && sameName(m_lines[i].name, name))
            return i;
    return -1;
}

bool IniFile::sectionExists(const QString &section) const {
    return findSection(section) >= 0;
}

bool IniFile::keyExists(const QString &section, const QString &key) const {
    return findKey(section, key) >= 0;
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const {
    const int i = findKey(section, key);
    return i < 0 ? defaultValue : unquote(m_lines[i].value);
}

QHash<QString, QString> IniFile::readSection(const QString &section) const {
    QHash<QString, QString> entries;
    const int header = findSection(section);
    if (header < 0)
        return entries;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i)
        if (m_lines[i].kind == Line::Kind::Entry) {
            const QString key = m_lines[i].name.toCaseFolded();
            if (!entries.contains(key))
                entries.insert(key, unquote(m_lines[i].value));
        }
    return entries;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const {
    return parseIniInteger(readString(section, key, QString())).value_or(defaultValue);
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value) {
    Line entry;
    entry.kind = Line::Kind::Entry;
    entry.value = quoteForWriting(value);
    const int existing = findKey(section, key);
    if (existing >= 0) {
        Line &line = m_lines[existing];
        line.value = entry.value;
        line.text = line.name + QLatin1Char('=') + line.value;
        return;
    }
    entry.name = key.trimmed();
    entry.text = entry.name + QLatin1Char('=') + entry.value;

    const int header = findSection(section);
    if (header >= 0) {
        int at = header + 1;
        const int end = sectionEnd(header);
        for (int i = header + 1; i < end; ++i)
            if (m_lines[i].kind == Line::Kind::Entry)
                at = i + 1;
        m_lines.insert(m_lines.begin() + at, std::move(entry));
        return;
    }
    if (!m_lines.empty() && !m_lines.back().text.trimmed().isEmpty())
        m_lines.push_back(Line());
    Line head;
    head.kind = Line::Kind::Section;
    head.name = section.trimmed();
    head.text = QLatin1Char('[') + head.name + QLatin1Char(']');
    m_lines.push_back(std::move(head));
    m_lines.push_back(std::move(entry));
}

void IniFile::writeInteger(const QString &section, const QString &key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::eraseSection(const QString &section) {
    for (int header = findSection(section); header >= 0; header = findSection(section))
        m_lines.erase(m_lines.begin() + header, m_lines.begin() + sectionEnd(header));
}

void IniFile::save(TextEncoding encoding) const {
    const Exception failure(QStringLiteral("Unable to write to %1").arg(m_fileName));
    if (m_unreadable || m_fileName.isEmpty())
        throw failure;
    QByteArray bytes;
    for (const Line &line : m_lines) {
        bytes += encoding == TextEncoding::Utf8 ? line.text.toUtf8() : toWindows1252(line.text);
        bytes += "\r\n";
    }
    QSaveFile file(m_fileName);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw failure;
}

} // namespace platform
