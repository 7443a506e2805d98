/*
 * Deletes, or moves to the trash, the folder entries whose names match shell wildcards.
 * shellDelete() splits each pattern at its last slash into a folder and a mask, tests every entry
 * with wildcardMatch(), hidden and system entries included, and hands the matches to
 * removeEntry().
 */
#include "platform/ShellDelete.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <system_error>
#include <filesystem>

namespace platform {
namespace {

bool onlyStarsAndDots(const QString &s, int from) {
    for (int i = from; i < s.size(); ++i)
        if (s.at(i) != QLatin1Char('*') && s.at(i) != QLatin1Char('.'))
            return false;
    return true;
}

bool matchFrom(const QString &p, int pi, const QString &n, int ni) {
    while (pi < p.size()) {
        const QChar c = p.at(pi);
        if (c == QLatin1Char('*')) {
            // A star tries every run length, from none up to the whole rest of the name,
            // backtracking until the remaining pattern matches; "*.*" against "readme" succeeds
            // once the star takes all six characters.
            for (int k = ni; k <= n.size(); ++k)
                if (matchFrom(p, pi + 1, n, k))
                    return true;
            return false;
        }
        // Checked before '?', so a '?' never matches past the end of the name.
        if (ni == n.size())
            return c == QLatin1Char('.') && onlyStarsAndDots(p, pi);
        if (c != QLatin1Char('?') && c.toCaseFolded() != n.at(ni).toCaseFolded())
            return false;
        ++pi;
        ++ni;
    }
    return ni == n.size();
}

bool removeEntry(const QFileInfo &entry, bool toTrash) {
    const QString path = entry.absoluteFilePath();
    if (toTrash)
        return QFile::moveToTrash(path);
    std::error_code ec;
    // The error_code form reports a failure instead of throwing.
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(path).toStdString()), ec);
    return !ec;
}

} // namespace

bool wildcardMatch(const QString &pattern, const QString &name) {
    return matchFrom(pattern, 0, name, 0);
}

bool shellDelete(const QStringList &patterns, bool toTrash) {
    bool ok = true;
    for (const QString &pattern : patterns) {
        const int slash = pattern.lastIndexOf(QLatin1Char('/'));
        const QDir folder(slash < 0 ? QStringLiteral(".") : pattern.left(slash));
        const QString mask = pattern.mid(slash + 1);
        // A missing folder deletes nothing and does not count as a failure.
        if (!folder.exists())
            continue;
        const auto entries = folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                  QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries)
            if (wildcardMatch(mask, entry.fileName()) && !removeEntry(entry, toTrash))
                ok = false;
    }
    return ok;
}

void shellDeleteFolder(const QString &folder) {
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(folder).toStdString()), ec);
}

} // namespace platform
