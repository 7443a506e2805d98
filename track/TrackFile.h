#pragma once

#include <QString>

#include <cstddef>
#include <string_view>

namespace track {

/// A track file opened for reading, with its start read. Throws platform::Exception when the
/// path names no file, a folder or anything else that is no regular file (a FIFO, a device),
/// an unreadable file, or a file that does not start as an XML document does; std::bad_alloc
/// when the file is larger than the memory available.
class TrackFile {
public:
    explicit TrackFile(const QString &path);
    ~TrackFile();
    TrackFile(const TrackFile &) = delete;
    TrackFile &operator=(const TrackFile &) = delete;

    /// The file's size when it was opened.
    size_t size() const { return m_size; }
    /// Its first few KB (all of it when it is small; less when it shrank meanwhile).
    std::string_view start() const { return {m_start, m_startBytes}; }
    /// Reads on after what has been read so far, up to the size the file had when it was
    /// opened; 0 at its end (sooner when it shrank meanwhile). Throws when reading fails.
    size_t read(char *into, size_t room);

    static constexpr size_t kStartBytes = 4096;

private:
    QString m_path;
    int m_fd = -1;
    size_t m_size = 0;
    size_t m_read = 0;
    size_t m_startBytes = 0;
    char m_start[kStartBytes];
};

} // namespace track
