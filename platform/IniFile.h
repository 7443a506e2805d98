#pragma once

#include "platform/TextFile.h"

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace platform {

/// An INI file held in memory, read and written the way the system's private-profile functions
/// treat it: section and key names are compared without regard to letter case and trimmed,
/// the first of several equal sections or keys wins, and lines that are no entry (comments,
/// blank lines) are kept as they are.
///
/// The file is read once by the constructor; changes stay in memory until save().
class IniFile {
public:
    /// Reads the file; a missing or unreadable file gives an empty one, and so does a file
    /// larger than `kMaxFileBytes` (no settings file of ours comes near it), which save()
    /// then replaces. Text that is valid UTF-8 is read as UTF-8, anything else as
    /// Windows-1252 (files written on Windows).
    explicit IniFile(QString fileName);

    static constexpr qint64 kMaxFileBytes = qint64(4) << 20;

    const QString &fileName() const { return m_fileName; }
    /// True when the file was not read for its size.
    bool tooLarge() const { return m_tooLarge; }

    bool sectionExists(const QString &section) const;
    bool keyExists(const QString &section, const QString &key) const;

    /// The key's value with blanks around it removed and one pair of surrounding quotes
    /// (both " or both ') taken off; `defaultValue` when the key is missing. A key that is
    /// present with nothing after "=" gives an empty text, not the default.
    QString readString(const QString &section, const QString &key,
                       const QString &defaultValue) const;
    /// Every entry of the section (of its first copy), keys folded to lower case, values as
    /// readString gives them; the first of equal keys wins.
    QHash<QString, QString> readSection(const QString &section) const;
    /// The value as a decimal integer; `defaultValue` when missing or not a number.
    int readInteger(const QString &section, const QString &key, int defaultValue) const;

    /// Replaces the key's value where it stands, or adds the key after the last entry of its
    /// section, or adds the section at the end. A value that begins and ends with the same
    /// quote character is written inside an extra pair of double quotes, so that readString
    /// gives it back unchanged. Line breaks in the value are written as blanks, so a value
    /// can never start a new line of the file.
    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);

    /// Removes the section (every copy of it) with all its lines.
    void eraseSection(const QString &section);

    /// Writes the file, every line ending with CR LF, in UTF-8 or, for files that Windows
    /// programs read, in Windows-1252. Throws platform::Exception "Unable to write to <file
    /// name>" when it cannot be written; the file on disk is then left as it was.
    void save(TextEncoding encoding = TextEncoding::Utf8) const;

private:
    struct Line {
        enum class Kind { Other, Section, Entry };
        Kind kind = Kind::Other;
        QString text;  ///< the line as it stands in the file
        QString name;  ///< section name or key, trimmed
        QString value; ///< the raw value after "=", trimmed
    };

    // A section: its header line and the lines up to the next one. The keys of a section
    // with many are found through a hash, so that reading and writing stay linear in the
    // file; those of a small one by a look along its lines, so that a file of many small
    // sections costs not much more memory than its text.
    struct Section {
        Line header; ///< Kind::Other for the lines before the first section
        std::vector<Line> lines;
        QHash<QString, int> keys; ///< first line of each key (folded) once it has many
        int entries = 0;          ///< lines that are entries
        int lastEntry = -1;       ///< where the last entry stands in `lines`
        void indexEntry(int at);
        int find(const QString &key) const; ///< first line of the key, or -1
    };

    static QString folded(const QString &name);
    void parse(const QString &text);
    void appendSection(Line header);
    const Section *findSection(const QString &section) const;
    Section *findSection(const QString &section);
    const Line *findKey(const QString &section, const QString &key) const;

    QString m_fileName;
    std::vector<Section> m_sections;    ///< the first holds the lines before any section
    QHash<QString, int> m_sectionIndex; ///< first section of each name
    bool m_unreadable = false;
    bool m_tooLarge = false;
};

/// A decimal integer with optional sign and surrounding blanks that fits 32 bits; nothing
/// for any other text.
std::optional<int> parseIniInteger(const QString &text);

} // namespace platform
