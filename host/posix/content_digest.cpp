// The SHA-256 of a file's contents from libgcrypt.
#include "host/content_digest.h"

#include <gcrypt.h>

#include <cstring>

namespace {

// libgcrypt wants its version checked once before any other call; a digest needs no
// secure memory, so none is set up.
bool libraryReady() {
  static const bool ready = [] {
    if (gcry_check_version(nullptr) == nullptr) return false;
    gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
    return true;
  }();
  return ready;
}

}  // namespace

struct ContentDigest::State {
  gcry_md_hd_t handle = nullptr;
};

ContentDigest::ContentDigest() : state_(std::make_unique<State>()) {
  if (!libraryReady()) return;
  if (gcry_md_open(&state_->handle, GCRY_MD_SHA256, 0) != 0) state_->handle = nullptr;
}

ContentDigest::~ContentDigest() {
  if (state_->handle != nullptr) gcry_md_close(state_->handle);
}

bool ContentDigest::ready() const { return state_->handle != nullptr; }

void ContentDigest::add(std::span<const std::uint8_t> bytes) {
  if (state_->handle != nullptr && !bytes.empty()) {
    gcry_md_write(state_->handle, bytes.data(), bytes.size());
  }
}

ContentDigest::Value ContentDigest::finish() {
  Value value = {};
  if (state_->handle == nullptr) return value;
  const unsigned char* digest = gcry_md_read(state_->handle, GCRY_MD_SHA256);
  if (digest != nullptr) std::memcpy(value.data(), digest, value.size());
  gcry_md_reset(state_->handle);
  return value;
}
