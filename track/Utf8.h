#pragma once

#include <string_view>

namespace track {

/// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool isValidUtf8(std::string_view bytes);

/// The longest prefix of valid UTF-8 text that holds at most `units` UTF-16 code units
/// (QString's length); never splits a character.
std::string_view cutUtf8ToUnits(std::string_view utf8, int units);

} // namespace track
