#include "driver/scramble.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Bytes worked out by hand: the sum starts at the key's length n and grows by n, wrapping
// at 256, and each of the first count bytes b becomes sum - 1 - b; the bytes after them
// stay as they are.
struct ScrambleCase {
  const char* name;
  std::string key;
  std::vector<std::uint8_t> plain;
  std::uint16_t count;
  std::vector<std::uint8_t> scrambled;
};

void PrintTo(const ScrambleCase& c, std::ostream* out) { *out << c.name; }

class ScrambleBytesCases : public ::testing::TestWithParam<ScrambleCase> {};

TEST_P(ScrambleBytesCases, GiveTheBytesWorkedOutByHand) {
  const ScrambleCase& c = GetParam();
  std::vector<std::uint8_t> bytes = c.plain;
  scrambleBytes(bytes.data(), c.count, c.key);
  EXPECT_EQ(bytes, c.scrambled);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ScrambleBytesCases,
    ::testing::Values(
        // sums 2, 4, 6
        ScrambleCase{"TwoCharacterKeyTurnsZerosIntoOddSteps", "ky", {0, 0, 0}, 3, {1, 3, 5}},
        // sums 200, 144, 88, 32, 232; the key's characters do not count, only its length
        ScrambleCase{"KeyLength200", std::string(200, 'a'), {0x41, 0x42, 0x43, 0xFF, 0x00}, 5,
                     {134, 77, 20, 32, 231}},
        ScrambleCase{"KeyLength200OtherLetter", std::string(200, 'z'),
                     {0x41, 0x42, 0x43, 0xFF, 0x00}, 5, {134, 77, 20, 32, 231}},
        // the banner's key length; sums 38, 76, 114 over "MLD"
        ScrambleCase{"KeyLength38", std::string(38, 'a'), {'M', 'L', 'D'}, 3, {216, 255, 45}},
        ScrambleCase{"KeyLength38OtherLetter", std::string(38, 'z'), {'M', 'L', 'D'}, 3,
                     {216, 255, 45}},
        // sums 255, 254, 253
        ScrambleCase{"KeyLength255", std::string(255, 'a'), {0, 0, 0}, 3, {254, 253, 252}},
        ScrambleCase{"KeyLength255OtherLetter", std::string(255, 'z'), {0, 0, 0}, 3,
                     {254, 253, 252}},
        ScrambleCase{"EmptyKeyChangesNothing", "", {1, 2, 3, 4}, 4, {1, 2, 3, 4}},
        ScrambleCase{"ZeroCountChangesNothing", "key", {1, 2, 3, 4}, 0, {1, 2, 3, 4}},
        // sums 3, 6
        ScrambleCase{"TouchesOnlyCountBytes", "abc", {0, 0, 0, 0}, 2, {2, 5, 0, 0}}),
    [](const ::testing::TestParamInfo<ScrambleCase>& caseInfo) {
      return std::string(caseInfo.param.name);
    });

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

}  // namespace
