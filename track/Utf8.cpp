/*
 * Validates and cuts UTF-8 text. sequenceLength reads a sequence's length from its lead byte.
 * isValidUtf8 first tests for pure ASCII eight bytes at a time, then walks the text sequence by
 * sequence, checking continuation bytes and the forbidden second bytes. cutUtf8ToUnits steps over
 * sequences, counting the UTF-16 units each one becomes.
 */
#include "track/Utf8.h"

#include <cstring>

namespace track {
namespace {

// Length of the sequence that begins with this byte; 0 for a byte that cannot begin one.
int sequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

bool isAscii(std::string_view bytes) {
    size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        unsigned long long word;
        std::memcpy(&word, bytes.data() + i, 8);
        // The mask keeps the top bit of each of the eight bytes, so any nonzero result means a
        // byte of 0x80 or more.
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < bytes.size(); ++i)
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return false;
    return true;
}

} // namespace

bool isValidUtf8(std::string_view bytes) {
    if (isAscii(bytes))
        return true;
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        const int n = sequenceLength(*p);
        if (n == 0 || end - p < n)
            return false;
        for (int k = 1; k < n; ++k)
            if ((p[k] & 0xC0) != 0x80)
                return false;
        // These second-byte limits reject overlong three- and four-byte forms, the surrogates
        // U+D800 to U+DFFF, and values above U+10FFFF.
        if ((p[0] == 0xE0 && p[1] < 0xA0) || (p[0] == 0xED && p[1] > 0x9F) ||
            (p[0] == 0xF0 && p[1] < 0x90) || (p[0] == 0xF4 && p[1] > 0x8F))
            return false;
        p += n;
    }
    return true;
}

std::string_view cutUtf8ToUnits(std::string_view utf8, int units) {
    if (units < 0)
        units = 0;
    // Every UTF-16 unit takes at least one byte, so a short text always fits.
    if (utf8.size() <= static_cast<size_t>(units))
        return utf8;
    size_t pos = 0;
    int used = 0;
    while (pos < utf8.size()) {
        const int n = sequenceLength(static_cast<unsigned char>(utf8[pos]));
        const int need = n == 4 ? 2 : 1;
        if (n == 0 || used + need > units)
            break;
        pos += static_cast<size_t>(n);
        used += need;
    }
    return utf8.substr(0, pos);
}

} // namespace track
