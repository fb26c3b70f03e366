// The SHA-256 of a file's contents, made as the bytes come, block by block, so that a
// file of any size costs one fixed state. The hashing itself is libgcrypt's on POSIX
// hosts and Windows' own CNG there (host/posix/, host/win32/); nothing above host/ sees
// either.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

class ContentDigest {
 public:
  static constexpr std::size_t kBytes = 32;
  using Value = std::array<std::uint8_t, kBytes>;

  ContentDigest();
  ~ContentDigest();
  ContentDigest(const ContentDigest&) = delete;
  ContentDigest& operator=(const ContentDigest&) = delete;

  // False when the library could not give a hash at all (no SHA-256 in it).
  bool ready() const;
  void add(std::span<const std::uint8_t> bytes);
  // The digest of every byte added since the start or the last finish; it starts again.
  Value finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};
