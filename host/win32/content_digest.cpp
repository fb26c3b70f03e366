// The SHA-256 of a file's contents from Windows' own CNG (bcrypt.dll, which libarchive
// already has the programs import): libgcrypt there brings USER32 and WS2_32 into every
// process that links it, and with them several megabytes of working set for a hash.
#include "host/content_digest.h"

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <limits>

namespace {

bool succeeded(NTSTATUS status) { return status >= 0; }

}  // namespace

struct ContentDigest::State {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;

  void startHash() {
    hash = nullptr;
    if (algorithm == nullptr ||
        !succeeded(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0))) {
      hash = nullptr;
    }
  }
};

ContentDigest::ContentDigest() : state_(std::make_unique<State>()) {
  if (!succeeded(BCryptOpenAlgorithmProvider(&state_->algorithm, BCRYPT_SHA256_ALGORITHM,
                                             nullptr, 0))) {
    state_->algorithm = nullptr;
    return;
  }
  state_->startHash();
}

ContentDigest::~ContentDigest() {
  if (state_->hash != nullptr) BCryptDestroyHash(state_->hash);
  if (state_->algorithm != nullptr) BCryptCloseAlgorithmProvider(state_->algorithm, 0);
}

bool ContentDigest::ready() const { return state_->hash != nullptr; }

void ContentDigest::add(std::span<const std::uint8_t> bytes) {
  if (state_->hash == nullptr) return;
  // One call takes at most a ULONG's worth.
  while (!bytes.empty()) {
    const std::size_t part =
        std::min<std::size_t>(bytes.size(), std::numeric_limits<ULONG>::max());
    BCryptHashData(state_->hash, const_cast<PUCHAR>(bytes.data()), static_cast<ULONG>(part), 0);
    bytes = bytes.subspan(part);
  }
}

ContentDigest::Value ContentDigest::finish() {
  Value value = {};
  if (state_->hash == nullptr) return value;
  if (!succeeded(BCryptFinishHash(state_->hash, value.data(), static_cast<ULONG>(value.size()), 0))) {
    value = {};
  }
  BCryptDestroyHash(state_->hash);
  state_->startHash();
  return value;
}
