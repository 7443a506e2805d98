/*
 * Turns fuzzer input bytes into a string_view over the same memory, or into a QByteArray that
 * holds its own copy.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

inline std::string_view bytes(const uint8_t *data, size_t size) {
    return {reinterpret_cast<const char *>(data), size};
}

inline QByteArray byteArray(const uint8_t *data, size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

} // namespace fuzz
