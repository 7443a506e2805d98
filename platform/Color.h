#pragma once

#include <cstdint>

/// A colour with red in the lowest byte, green in the second and blue in the third.
using TColor = std::uint32_t;
