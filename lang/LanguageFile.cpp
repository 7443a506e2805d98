/*
 * Turns a language file's bytes into text and that text into a two-level hash of sections and
 * keys. decodeLanguageText chooses the decoding from a byte-order mark. fromText splits the text
 * with forEachLine, trims each line with trimmedView and files each key under the section opened
 * last. Names are stored case-folded and looked up folded, so readString and hasSection match
 * regardless of letter case.
 */
#include "lang/LanguageFile.h"

#include "platform/Codepage.h"

#include <QStringDecoder>

#include <algorithm>

namespace lang {
namespace {

QString folded(const QString &name) {
    return name.toCaseFolded();
}

bool startsWith(const QByteArray &bytes, const char *bom, int length) {
    return bytes.size() >= length && std::equal(bom, bom + length, bytes.constData());
}

QString decodeUtf16(const QByteArray &bytes, QStringConverter::Encoding encoding) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    // mid(2) drops the two-byte mark; Stateless keeps no decoder state beyond this one call.
    return decoder.decode(bytes.mid(2));
}

// Calls `onLine` for each line; CR LF, LF and CR each end one.
template <typename OnLine> void forEachLine(const QString &text, OnLine onLine) {
    const qsizetype size = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        onLine(QStringView(text).mid(start, i - start));
        // A CR directly followed by LF is one break, so the LF is skipped rather than ending an
        // empty line: "a\r\nb" gives "a", "b", but "a\n\rb" gives "a", "", "b".
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // Text after the last break becomes a final line; a trailing break adds no empty line.
    if (start < size)
        onLine(QStringView(text).mid(start));
}

QStringView trimmedView(QStringView s) {
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && s.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && s.at(end - 1).unicode() <= 32)
        --end;
    return s.mid(begin, end - begin);
}

} // namespace

QString trimBlanks(const QString &text) {
    return trimmedView(text).toString();
}

QString decodeLanguageText(const QByteArray &bytes) {
    if (startsWith(bytes, "\xEF\xBB\xBF", 3))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (startsWith(bytes, "\xFF\xFE", 2))
        return decodeUtf16(bytes, QStringConverter::Utf16LE);
    if (startsWith(bytes, "\xFE\xFF", 2))
        return decodeUtf16(bytes, QStringConverter::Utf16BE);
    return platform::fromWindows1252(bytes);
}

LanguageFile LanguageFile::fromBytes(const QByteArray &bytes) {
    return fromText(decodeLanguageText(bytes));
}

LanguageFile LanguageFile::fromText(const QString &text) {
    LanguageFile file;
    Section *current = nullptr;
    forEachLine(text, [&](QStringView raw) {
        const QStringView line = trimmedView(raw);
        if (line.isEmpty() || line.front() == u';')
            return;
        if (line.front() == u'[' && line.back() == u']' && line.size() >= 2) {
            const QString name = folded(trimmedView(line.mid(1, line.size() - 2)).toString());
            // Assigning a fresh Section wipes any earlier section of the same folded name. current
            // is taken again from each insertion, because a pointer into the hash holds only until
            // the hash grows.
            current = &(file.m_sections[name] = Section());
            return;
        }
        // The line is cut at the first "=", so "k = a=b" stores key "k" with value "a=b".
        const qsizetype equals = line.indexOf(u'=');
        if (!current || equals < 0)
            return;
        current->insert(folded(trimmedView(line.left(equals)).toString()),
                        trimmedView(line.mid(equals + 1)).toString());
    });
    return file;
}

QString LanguageFile::readString(const QString &section, const QString &key,
                                 const QString &defaultValue) const {
    // Both names are folded exactly as on insertion, which is what makes the lookup case-blind.
    const auto s = m_sections.constFind(folded(section));
    if (s == m_sections.constEnd())
        return defaultValue;
    const auto v = s->constFind(folded(key));
    return v == s->constEnd() ? defaultValue : *v;
}

bool LanguageFile::hasSection(const QString &section) const {
    return m_sections.contains(folded(section));
}

} // namespace lang
