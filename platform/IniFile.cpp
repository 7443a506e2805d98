/*
 * Holds an INI file as a list of sections, each a header line plus its raw lines, so save() writes
 * comments and blank lines back as they stood. The constructor reads and decodes once; parse
 * classifies each line and feeds appendSection and Section::indexEntry, which keep two lookups:
 * m_sectionIndex maps a folded section name to its first section, and a section hashes its keys
 * once it has 16 entries. Reads go through findSection and then Section::find with folded names;
 * writes change a line in place or insert one, keeping both lookups current, and eraseSection
 * rebuilds m_sectionIndex because positions shift.
 */
#include "platform/IniFile.h"

#include "platform/Codepage.h"
#include "platform/Errors.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <utility>

namespace platform {
namespace {

QString decode(const QByteArray &bytes) {
    // Stateless, so hasError covers the whole input; any invalid UTF-8 sends the bytes to
    // Windows-1252, or to Latin-1 when that codec is missing.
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
    // Exactly one matching pair comes off: 'a' gives a, "a' stays as it is, and a single quote
    // character stays because the size is below 2.
    if (value.size() >= 2 && value.front() == value.back() &&
        (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')))
        return value.mid(1, value.size() - 2);
    return value;
}

QString quoteForWriting(QString value) {
    // CR LF turns into one blank and lone CR or LF into one blank each. A value such as 'x' is
    // written as "'x'", which unquote turns back into 'x'.
    value.replace(QLatin1String("\r\n"), QLatin1String(" "));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (!value.isEmpty() && value.front() == value.back() &&
        (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')))
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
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
    // Section 0 always exists, so m_sections.back() is valid in parse and writeString even for an
    // empty file.
    m_sections.emplace_back(); // the lines before the first section
    QFile file(m_fileName);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        // Saving over a file we could not read would lose what it holds.
        m_unreadable = true;
        return;
    }
    // A file far larger than any settings file (a hole, or a file grown by something else)
    // would cost its size many times over to read: it reads as empty.
    if (file.size() > kMaxFileBytes) {
        m_tooLarge = true;
        return;
    }
    parse(decode(file.readAll()));
}

void IniFile::parse(const QString &text) {
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final newline leaves an empty last piece; dropping it keeps save from adding a blank line.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    for (QString &raw : lines) {
        // Only the CR of CR LF endings goes; save writes CR LF again after every line.
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        Line line;
        line.text = raw;
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(QLatin1Char('['))) {
            line.kind = Line::Kind::Section;
            const int close = trimmed.indexOf(QLatin1Char(']'));
            // The name runs to the first "]", or to the end of the line when there is none: "[ab]"
            // has close 3 and gives mid(1, 2), "ab"; "[ab" gives "ab".
            line.name = trimmed.mid(1, close < 0 ? -1 : close - 1).trimmed();
            appendSection(std::move(line));
            continue;
        }
        // Lines starting with ";" and lines without "=" stay Kind::Other and are kept verbatim.
        // The split is at the first "=", so "a=b=c" gives key a and value b=c.
        if (!trimmed.startsWith(QLatin1Char(';')) && trimmed.contains(QLatin1Char('='))) {
            const int eq = trimmed.indexOf(QLatin1Char('='));
            line.kind = Line::Kind::Entry;
            line.name = trimmed.left(eq).trimmed();
            line.value = trimmed.mid(eq + 1).trimmed();
        }
        Section &section = m_sections.back();
        section.lines.push_back(std::move(line));
        if (section.lines.back().kind == Line::Kind::Entry)
            section.indexEntry(int(section.lines.size()) - 1);
    }
}

QString IniFile::folded(const QString &name) {
    return name.trimmed().toCaseFolded();
}

namespace {
constexpr int kHashedFrom = 16; // entries of a section from which its keys are hashed
} // namespace

void IniFile::Section::indexEntry(int at) {
    lastEntry = at;
    // Entries before the first section belong to none and are never found.
    if (header.kind != Line::Kind::Section)
        return;
    ++entries;
    // Below the threshold find scans the lines, so no hash is built for small sections.
    if (entries < kHashedFrom)
        return;
    const auto add = [this](int i) {
        const QString key = folded(lines[i].name);
        if (!keys.contains(key))
            keys.insert(key, i); // the first of equal keys wins
    };
    // At the 16th entry the earlier entries are hashed in file order, so the first of equal keys
    // keeps its index; after that only the new entry is added.
    if (entries == kHashedFrom) // the entries so far all stand before `at`
        for (int i = 0; i < at; ++i)
            if (lines[i].kind == Line::Kind::Entry)
                add(i);
    add(at);
}

int IniFile::Section::find(const QString &key) const {
    if (header.kind != Line::Kind::Section)
        return -1;
    if (entries >= kHashedFrom) {
        const auto it = keys.constFind(key);
        return it == keys.cend() ? -1 : *it;
    }
    for (int i = 0; i < int(lines.size()); ++i)
        if (lines[i].kind == Line::Kind::Entry && folded(lines[i].name) == key)
            return i;
    return -1;
}

void IniFile::appendSection(Line header) {
    const QString name = folded(header.name);
    m_sections.emplace_back();
    m_sections.back().header = std::move(header);
    // A repeated header still gets its own Section with its lines, but lookups reach only the
    // first.
    if (!m_sectionIndex.contains(name)) // the first of equal sections wins
        m_sectionIndex.insert(name, int(m_sections.size()) - 1);
}

const IniFile::Section *IniFile::findSection(const QString &section) const {
    const auto it = m_sectionIndex.constFind(folded(section));
    return it == m_sectionIndex.cend() ? nullptr : &m_sections[*it];
}

IniFile::Section *IniFile::findSection(const QString &section) {
    return const_cast<Section *>(std::as_const(*this).findSection(section));
}

const IniFile::Line *IniFile::findKey(const QString &section, const QString &key) const {
    const Section *s = findSection(section);
    if (!s)
        return nullptr;
    // Section::find expects an already folded key.
    const int at = s->find(folded(key));
    return at < 0 ? nullptr : &s->lines[at];
}

bool IniFile::sectionExists(const QString &section) const {
    return findSection(section) != nullptr;
}

bool IniFile::keyExists(const QString &section, const QString &key) const {
    return findKey(section, key) != nullptr;
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const {
    const Line *line = findKey(section, key);
    return line ? unquote(line->value) : defaultValue;
}

QHash<QString, QString> IniFile::readSection(const QString &section) const {
    QHash<QString, QString> entries;
    const Section *s = findSection(section);
    if (!s)
        return entries;
    for (const Line &line : s->lines)
        if (line.kind == Line::Kind::Entry) {
            // Names are trimmed by parse already, so folding alone matches folded().
            const QString key = line.name.toCaseFolded();
            if (!entries.contains(key))
                entries.insert(key, unquote(line.value));
        }
    return entries;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const {
    // A missing key and a key with an empty value both read as empty text, which fails to parse
    // and gives the default.
    return parseIniInteger(readString(section, key, QString())).value_or(defaultValue);
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value) {
    Line entry;
    entry.kind = Line::Kind::Entry;
    entry.value = quoteForWriting(value);
    Section *s = findSection(section);
    if (s) {
        const int at = s->find(folded(key));
        if (at >= 0) {
            Line &line = s->lines[at];
            line.value = entry.value;
            // The line is rebuilt from the trimmed name and value, so its original spacing around
            // "=" is not kept.
            line.text = line.name + QLatin1Char('=') + line.value;
            return;
        }
    }
    entry.name = key.trimmed();
    entry.text = entry.name + QLatin1Char('=') + entry.value;
    if (!s) {
        const Section &last = m_sections.back();
        // A section without lines is judged by its header; section 0 has an empty header, so
        // writing into an empty file adds no blank line before the new section.
        const Line &lastLine = last.lines.empty() ? last.header : last.lines.back();
        if (!lastLine.text.trimmed().isEmpty())
            m_sections.back().lines.emplace_back();
        Line head;
        head.kind = Line::Kind::Section;
        head.name = section.trimmed();
        head.text = QLatin1Char('[') + head.name + QLatin1Char(']');
        appendSection(std::move(head));
        // Taken after appendSection, because emplace_back may move the vector's elements.
        s = &m_sections.back();
    }
    // After the section's last entry: only lines that are no entry move down.
    const int at = s->lastEntry + 1;
    s->lines.insert(s->lines.begin() + at, std::move(entry));
    s->indexEntry(at);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::eraseSection(const QString &section) {
    const QString name = folded(section);
    if (!m_sectionIndex.contains(name))
        return;
    // The first entry holds the lines before any section and is never erased.
    m_sections.erase(
        std::remove_if(m_sections.begin() + 1, m_sections.end(),
                       [&name](const Section &s) { return folded(s.header.name) == name; }),
        m_sections.end());
    // Erasing shifts the later sections, so every stored index is rebuilt, keeping the first of
    // equal names.
    m_sectionIndex.clear();
    for (int i = 1; i < int(m_sections.size()); ++i) {
        const QString other = folded(m_sections[i].header.name);
        if (!m_sectionIndex.contains(other))
            m_sectionIndex.insert(other, i);
    }
}

void IniFile::save(TextEncoding encoding) const {
    const Exception failure(QStringLiteral("Unable to write to %1").arg(m_fileName));
    // An unreadable file is never written over; a too-large one is, as the header states.
    if (m_unreadable || m_fileName.isEmpty())
        throw failure;
    QByteArray bytes;
    const auto add = [&bytes, encoding](const Line &line) {
        bytes += encoding == TextEncoding::Utf8 ? line.text.toUtf8() : toWindows1252(line.text);
        bytes += "\r\n";
    };
    for (const Section &section : m_sections) {
        // Section 0 has no header line and writes only its lines.
        if (section.header.kind == Line::Kind::Section)
            add(section.header);
        for (const Line &line : section.lines)
            add(line);
    }
    if (!saveBytes(m_fileName, bytes))
        throw failure;
}

} // namespace platform
