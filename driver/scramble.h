// The byte scrambler that deciphers the banner's stored texts; its own inverse.
#pragma once

#include <cstdint>
#include <string_view>

void scrambleBytes(std::uint8_t* buffer, std::uint16_t count, std::string_view key);
