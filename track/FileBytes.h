#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <string_view>

namespace track {

class TrackFile;

/// A file's bytes, read whole into memory of their own. A copy rather than a mapping: a file
/// that another program truncates or rewrites while it is read must end in a read error, and
/// pages of a mapped file that no longer exist kill the reader with SIGBUS.
/// Throws what TrackFile throws, and std::bad_alloc when the memory is not there.
class FileBytes {
public:
    using Progress = std::function<void(size_t read, size_t size)>;
    /// Where reading may end early: at the first NUL character, which no XML document holds
    /// (a zero byte, or a zero unit of two bytes in UTF-16). The bytes then end with it.
    enum class StopAtNul { No, Byte, Utf16Unit };

    /// `progress` (when set) hears the bytes read so far of the file's size after every
    /// slice of a few MB.
    explicit FileBytes(const QString &path, const Progress &progress = {});
    /// The rest of a file whose start has been read.
    explicit FileBytes(TrackFile &file, const Progress &progress = {},
                       StopAtNul stop = StopAtNul::No);
    ~FileBytes();
    FileBytes(const FileBytes &) = delete;
    FileBytes &operator=(const FileBytes &) = delete;

    /// What the file held up to its size when it was opened (less when it shrank meanwhile).
    std::string_view bytes() const { return {m_data, m_size}; }

private:
    void read(TrackFile &file, const Progress &progress, StopAtNul stop);
    bool endAtNul(size_t from, StopAtNul stop);

    char *m_data = nullptr;
    size_t m_size = 0;
    size_t m_mapped = 0;
};

} // namespace track
