// The description of the entry in hand: up to 50 lines of 45 characters, slots 1 to 50
// (slot 0 is not used), and the count that goes with them.
#pragma once

#include <array>
#include <cstddef>

#include "support/pstring.h"

inline constexpr std::size_t kDescSlots = 50;
inline constexpr std::size_t kDescLineChars = 45;

using DescLine = PString<kDescLineChars>;
using DescLines = std::array<DescLine, kDescSlots + 1>;
