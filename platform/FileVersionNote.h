#pragma once

// Our programs carry their four-part version in an ELF note, so that it can be read back from
// the file alone, as the version resource of a Windows program is: a section ".note.vortelan"
// of type SHT_NOTE holding one note with the name "Vortelan", the type 1 and a descriptor of
// two little-endian 32-bit words, (major << 16 | minor) and (revision << 16 | build).

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace platform {

inline constexpr char kVersionNoteName[] = "Vortelan";
inline constexpr std::uint32_t kVersionNoteType = 1;

/// The two 32-bit halves of a fixed file version.
struct FileVersion {
    std::uint32_t mostSignificant = 0;
    std::uint32_t leastSignificant = 0;
};

/// The version note of an ELF file (32 or 64 bits, little-endian); none when the file cannot
/// be read, is no such ELF file, or holds no version note.
std::optional<FileVersion> readFileVersion(const QString &fileName);

/// Offset of the note's descriptor inside the file image.
std::optional<qint64> findFileVersionOffset(const QByteArray &image);

/// Writes another version into the image's version note; false when it has none.
bool stampFileVersion(QByteArray &image, FileVersion version);

} // namespace platform
