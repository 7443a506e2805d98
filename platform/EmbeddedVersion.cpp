// Compiled into each of our programs (not into a library, where the linker could drop it):
// the version note that platform/FileVersionNote.h describes.
#include "platform/FileVersionNote.h"

namespace {

struct VersionNote {
    std::uint32_t nameSize;
    std::uint32_t descSize;
    std::uint32_t type;
    char name[12]; // "Vortelan" and its zero, padded to four bytes
    std::uint32_t mostSignificant;
    std::uint32_t leastSignificant;
};
static_assert(sizeof(platform::kVersionNoteName) == 9, "the name field holds 9 bytes padded");

[[gnu::used, gnu::section(".note.vortelan"), gnu::aligned(4)]] const VersionNote kVersionNote = {
    9,
    8,
    platform::kVersionNoteType,
    "Vortelan",
    (std::uint32_t(VORTELAN_VERSION_MAJOR) << 16) | std::uint32_t(VORTELAN_VERSION_MINOR),
    (std::uint32_t(VORTELAN_VERSION_PATCH) << 16) | std::uint32_t(VORTELAN_VERSION_TWEAK),
};

} // namespace
