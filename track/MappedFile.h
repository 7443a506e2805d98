#pragma once

#include <QString>

#include <string_view>

namespace track {

/// A file's bytes mapped read-only into memory for as long as the object lives.
/// Throws platform::Exception when the path names no file, a folder, or an unreadable file.
class MappedFile {
public:
    explicit MappedFile(const QString &path);
    ~MappedFile();
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    std::string_view bytes() const { return {static_cast<const char *>(m_data), m_size}; }

private:
    void *m_data = nullptr;
    size_t m_size = 0;
};

} // namespace track
