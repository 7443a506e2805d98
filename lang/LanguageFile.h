#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

namespace lang {

/// A language file read whole into memory: an INI text of sections and keys.
///
/// - Encoding: a byte-order mark selects UTF-8, UTF-16 LE or UTF-16 BE; without one the bytes
///   are Windows-1252. CR LF, LF and CR each end a line.
/// - Every line is trimmed of blanks and control characters (codes up to 32) at both ends;
///   empty lines and lines beginning with ";" are skipped; "[name]" opens section `name`
///   (trimmed); inside a section, "key = value" defines the trimmed key with the trimmed value
///   (the line is cut at its first "="). Lines before the first section and lines without "="
///   define nothing.
/// - Section and key names compare without regard to letter case. A key defined again in its
///   section replaces the earlier value; a section opened again replaces the earlier section
///   with everything it held.
class LanguageFile {
public:
    LanguageFile() = default;
    static LanguageFile fromBytes(const QByteArray &bytes);
    static LanguageFile fromText(const QString &text);

    /// The value of the key in the section; `defaultValue` when either is missing.
    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue) const;

    bool hasSection(const QString &section) const;

private:
    using Section = QHash<QString, QString>; // folded key -> value
    QHash<QString, Section> m_sections;      // folded section name -> section
};

/// Text of a language file's bytes as described above.
QString decodeLanguageText(const QByteArray &bytes);

/// Removes blanks and control characters (codes up to 32) at both ends.
QString trimBlanks(const QString &text);

} // namespace lang
