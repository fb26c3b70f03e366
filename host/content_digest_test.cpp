/*
 * Compares the digest with known SHA-256 values for no bytes, for one short piece and for a text
 * added in several pieces. One object serves all three, so each finish() must also leave it ready
 * for the next text.
 */
#include "host/content_digest.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "host/file_system.h"

namespace {

std::string hex(const ContentDigest::Value& value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (std::uint8_t byte : value) {
    // High half first, so the byte 0xBA is written "ba".
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
  return out;
}

// The published SHA-256 test vectors; a text given in pieces hashes as the whole.
TEST(ContentDigest, GivesTheStandardSha256OfTheBytesHoweverTheyArePieced) {
  ContentDigest digest;
  ASSERT_TRUE(digest.ready());
  EXPECT_EQ(hex(digest.finish()),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  digest.add(textBytes("abc"));
  EXPECT_EQ(hex(digest.finish()),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const std::string_view text = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  // The 56 characters go in as eight pieces of 7. With the padding and length they no longer fit
  // one 64-byte block, so a second block is hashed too.
  for (std::size_t at = 0; at < text.size(); at += 7) digest.add(textBytes(text.substr(at, 7)));
  EXPECT_EQ(hex(digest.finish()),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

}  // namespace
