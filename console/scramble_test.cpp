/*
 * Checks scrambleBytes, which changes a buffer in place, by worked values, by calling it twice to
 * get the original back, and at its limits of key and count.
 */
#include "console/scramble.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(ScrambleBytes, TwoCharacterKeyTurnsZerosIntoOddSteps) {
  std::array<std::uint8_t, 3> bytes = {0, 0, 0};
  scrambleBytes(bytes.data(), 3, "ky");
  // With a key length of 2 the running sums are 2, 4 and 6, each less 1 for a zero byte.
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 3>{1, 3, 5}));
}

TEST(ScrambleBytes, SecondCallWithTheSameKeyRestoresEveryByte) {
  const std::string key(38, 'K');
  // 300 bytes take the position past 256, and the step of 37, being odd, brings in every byte
  // value.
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

TEST(ScrambleBytes, OnlyTheKeyLengthCounts) {
  // Byte j becomes (n * (j + 1) - 1 - b) mod 256, the running sum wrapping at 256.
  std::vector<std::uint8_t> a = {0x41, 0x42, 0x43, 0xFF, 0x00};
  std::vector<std::uint8_t> b = a;
  scrambleBytes(a.data(), 5, std::string(200, 'a'));
  scrambleBytes(b.data(), 5, std::string(200, 'z'));
  EXPECT_EQ(a, b);
  const std::vector<std::uint8_t> plain = {0x41, 0x42, 0x43, 0xFF, 0x00};
  // For j = 1: 200 * 2 - 1 - 0x42 = 333, which wraps to 77.
  for (std::size_t j = 0; j < plain.size(); ++j) {
    EXPECT_EQ(a[j], static_cast<std::uint8_t>(200 * (j + 1) - 1 - plain[j])) << j;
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
  // Key length 3 gives 3 - 1 and 6 - 1; a third byte would have become 8.
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 4>{2, 5, 0, 0}));
}

}  // namespace
