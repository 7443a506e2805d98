/*
 * Finds the version note in an ELF file by parsing the ELF header, walking the section header
 * table and scanning the SHT_NOTE sections for a note with the name and type from the header.
 * readLayout takes the table's offset, entry size and entry count from the first 64 bytes.
 * forEachNoteSection hands each note section's offset and size to a callback, which then runs
 * findInNotes on that section's bytes. readFileVersion does this on a file through seeks, and
 * findFileVersionOffset does it on an image held in memory; stampFileVersion overwrites the eight
 * descriptor bytes that the latter finds.
 */
#include "platform/FileVersionNote.h"

#include <QFile>

#include <cstring>

namespace platform {
namespace {

// The SHT_NOTE section type of the ELF standard.
constexpr std::uint32_t kShtNote = 7;
// Note sections larger than this are skipped rather than read.
constexpr qint64 kMaxNoteSection = 1 << 16;

// Little-endian reads that fail outside the buffer instead of running past it.
class Reader {
public:
    explicit Reader(const QByteArray &bytes) : m_bytes(bytes) {}
    bool has(qint64 offset, qint64 length) const {
        // Compares the length with size - offset rather than offset + length, so a huge length
        // read from the file cannot overflow the sum.
        return offset >= 0 && length >= 0 && offset <= m_bytes.size() &&
               length <= m_bytes.size() - offset;
    }
    std::uint64_t get(qint64 offset, int width) const {
        std::uint64_t value = 0;
        // Builds the value from the highest byte down, which makes it little-endian: the bytes 01
        // 02 at width 2 give 0x0201.
        for (int i = width - 1; i >= 0; --i)
            value = (value << 8) | std::uint8_t(m_bytes[int(offset + i)]);
        return value;
    }

private:
    const QByteArray &m_bytes;
};

struct ElfLayout {
    bool is64 = false;
    qint64 sectionTable = 0;
    qint64 sectionSize = 0;
    qint64 sectionCount = 0;
};

std::optional<ElfLayout> readLayout(const QByteArray &header) {
    const Reader r(header);
    // 52 bytes is the size of a 32-bit ELF header; byte 5 is the data encoding.
    if (!r.has(0, 52) ||
        std::memcmp(header.constData(),
                    "\x7f"
                    "ELF",
                    4) != 0 ||
        header[5] != 1) // little-endian only
        return std::nullopt;
    ElfLayout layout;
    // Byte 4 is the ELF class: 1 means 32 bits and 2 means 64 bits, and any other value is
    // refused.
    layout.is64 = header[4] == 2;
    if (!layout.is64 && header[4] != 1)
        return std::nullopt;
    if (layout.is64 && !r.has(0, 64))
        return std::nullopt;
    // e_shoff, e_shentsize and e_shnum at their offsets for each class. An offset above the qint64
    // range turns negative and is refused below.
    layout.sectionTable = qint64(layout.is64 ? r.get(0x28, 8) : r.get(0x20, 4));
    layout.sectionSize = qint64(r.get(layout.is64 ? 0x3A : 0x2E, 2));
    layout.sectionCount = qint64(r.get(layout.is64 ? 0x3C : 0x30, 2));
    // The entry size must be at least a standard section header, so the fields read from each
    // entry lie inside it.
    if (layout.sectionSize < (layout.is64 ? 64 : 40) || layout.sectionTable < 0)
        return std::nullopt;
    return layout;
}

std::uint64_t align4(std::uint64_t n) {
    // Rounds up to a multiple of four: 9 gives 12.
    return (n + 3) & ~std::uint64_t(3);
}

// Offset (inside `notes`) of the descriptor of our version note, if the notes hold one.
std::optional<qint64> findInNotes(const QByteArray &notes) {
    const Reader r(notes);
    const std::uint64_t nameLength = sizeof kVersionNoteName; // with its terminating zero
    // Each note starts with a 12-byte header of name size, descriptor size and type; a note that
    // runs past the buffer ends the search.
    for (qint64 at = 0; r.has(at, 12);) {
        const std::uint64_t nameSize = r.get(at, 4);
        const std::uint64_t descSize = r.get(at + 4, 4);
        const std::uint64_t type = r.get(at + 8, 4);
        const qint64 name = at + 12;
        const qint64 desc = name + qint64(align4(nameSize));
        if (!r.has(name, qint64(align4(nameSize))) || !r.has(desc, qint64(align4(descSize))))
            return std::nullopt;
        if (nameSize == nameLength && type == kVersionNoteType && descSize == 8 &&
            std::memcmp(notes.constData() + name, kVersionNoteName, nameLength) == 0)
            return desc;
        // The next note follows the padded descriptor.
        at = desc + qint64(align4(descSize));
    }
    return std::nullopt;
}

// Calls `visit(offset, size)` for each note section; stops when it returns true.
template <typename Visit>
bool forEachNoteSection(const ElfLayout &layout, const QByteArray &table, Visit visit) {
    const Reader r(table);
    for (qint64 i = 0; i < layout.sectionCount; ++i) {
        const qint64 at = i * layout.sectionSize;
        if (!r.has(at, layout.sectionSize))
            return false;
        if (r.get(at + 4, 4) != kShtNote)
            continue;
        // sh_offset and sh_size, at their offsets in the 32-bit and the 64-bit entry.
        const qint64 offset = qint64(layout.is64 ? r.get(at + 0x18, 8) : r.get(at + 0x10, 4));
        const qint64 size = qint64(layout.is64 ? r.get(at + 0x20, 8) : r.get(at + 0x14, 4));
        if (offset < 0 || size < 0 || size > kMaxNoteSection)
            continue;
        if (visit(offset, size))
            return true;
    }
    return false;
}

FileVersion versionAt(const QByteArray &bytes, qint64 offset) {
    const Reader r(bytes);
    // No bounds check is needed here, because findInNotes has already checked that the buffer
    // holds the 8 descriptor bytes.
    return {std::uint32_t(r.get(offset, 4)), std::uint32_t(r.get(offset + 4, 4))};
}

} // namespace

std::optional<FileVersion> readFileVersion(const QString &fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto layout = readLayout(file.read(64));
    // A short table read is handled by forEachNoteSection, which stops at the first entry it does
    // not fully hold.
    if (!layout || !file.seek(layout->sectionTable))
        return std::nullopt;
    const QByteArray table = file.read(layout->sectionCount * layout->sectionSize);
    std::optional<FileVersion> found;
    forEachNoteSection(*layout, table, [&](qint64 offset, qint64 size) {
        // Returning false only moves on to the next note section.
        if (!file.seek(offset))
            return false;
        const QByteArray notes = file.read(size);
        if (const auto desc = findInNotes(notes))
            found = versionAt(notes, *desc);
        return found.has_value();
    });
    return found;
}

std::optional<qint64> findFileVersionOffset(const QByteArray &image) {
    const auto layout = readLayout(image.left(64));
    const Reader r(image);
    if (!layout || !r.has(layout->sectionTable, layout->sectionCount * layout->sectionSize))
        return std::nullopt;
    const QByteArray table =
        image.mid(layout->sectionTable, layout->sectionCount * layout->sectionSize);
    std::optional<qint64> found;
    forEachNoteSection(*layout, table, [&](qint64 offset, qint64 size) {
        // A note section outside the image ends the visit with false, so the next section is
        // tried.
        if (!r.has(offset, size))
            return false;
        if (const auto desc = findInNotes(image.mid(offset, size)))
            found = offset + *desc;
        return found.has_value();
    });
    return found;
}

bool stampFileVersion(QByteArray &image, FileVersion version) {
    const auto offset = findFileVersionOffset(image);
    if (!offset)
        return false;
    const std::uint32_t words[2] = {version.mostSignificant, version.leastSignificant};
    for (int w = 0; w < 2; ++w)
        for (int b = 0; b < 4; ++b)
            image[*offset + 4 * w + b] = char((words[w] >> (8 * b)) & 0xFF);
    return true;
}

} // namespace platform
