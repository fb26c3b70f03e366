#include "driver/scramble.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(ScrambleBytes, TwoCharacterKeyTurnsZerosIntoOddSteps) {
  std::array<std::uint8_t, 3> bytes = {0, 0, 0};
  scrambleBytes(bytes.data(), 3, "ky");
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 3>{1, 3, 5}));
}

TEST(ScrambleBytes, SecondCallWithTheSameKeyRestoresEveryByte) {
  const std::string key(38, 'K');
  std::vector<std::uint8_t> original(300);
  for (std::size_t i = 0; i < original.size(); ++i) {
    original[i] = static_cast<std::uint8_t>(i * 37 + 11);
  }
  std::vector<std::uint8_t> bytes = original;
  scrambleBytes(bytes.data(), static_cast<std::uint16_t>(bytes.size()), key);
  EXPECT_NE(bytes, original);
  scrambleBytes(bytes.data(), static_cast<std::uint16_t>(bytes.size()), key);
  EXPECT_EQ(bytes, original);
}

// Bytes worked out by hand: the sum starts at the key's length n and grows by n, wrapping
// at 256, and each byte b becomes sum - 1 - b.
TEST(ScrambleBytes, KnownBytesForKnownKeyLengths) {
  struct Case {
    std::size_t keyLength;
    std::vector<std::uint8_t> plain;
    std::vector<std::uint8_t> scrambled;
  };
  const Case cases[] = {
      // sums 200, 144, 88, 32, 232
      {200, {0x41, 0x42, 0x43, 0xFF, 0x00}, {134, 77, 20, 32, 231}},
      // the banner's key length; sums 38, 76, 114 over "MLD"
      {38, {'M', 'L', 'D'}, {216, 255, 45}},
      // sums 255, 254, 253
      {255, {0, 0, 0}, {254, 253, 252}},
  };
  for (const Case& c : cases) {
    for (char letter : {'a', 'z'}) {  // the key's characters do not count, only its length
      std::vector<std::uint8_t> bytes = c.plain;
      scrambleBytes(bytes.data(), static_cast<std::uint16_t>(bytes.size()),
                    std::string(c.keyLength, letter));
      EXPECT_EQ(bytes, c.scrambled) << "key length " << c.keyLength << ", letter " << letter;
    }
  }
}

TEST(ScrambleBytes, EmptyKeyOrZeroCountChangesNothing) {
  std::array<std::uint8_t, 4> bytes = {1, 2, 3, 4};
  scrambleBytes(bytes.data(), 4, "");
  scrambleBytes(bytes.data(), 0, "key");
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
}

TEST(ScrambleBytes, TouchesOnlyCountBytes) {
  std::array<std::uint8_t, 4> bytes = {0, 0, 0, 0};
  scrambleBytes(bytes.data(), 2, "abc");
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 4>{2, 5, 0, 0}));
}

}  // namespace
