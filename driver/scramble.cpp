#include "driver/scramble.h"

void scrambleBytes(std::uint8_t* buffer, std::uint16_t count, std::string_view key) {
  // Only the key's length enters the transform; a text key holds at most 255 characters.
  std::uint8_t n = static_cast<std::uint8_t>(key.size() > 255 ? 255 : key.size());
  if (n == 0 || count == 0 || buffer == nullptr) return;
  std::uint8_t sum = n;
  for (std::uint16_t j = 0; j < count; ++j) {
    buffer[j] = static_cast<std::uint8_t>(sum - 1 - buffer[j]);
    sum = static_cast<std::uint8_t>(sum + n);
  }
}
