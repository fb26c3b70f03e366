// The one temporary directory of a test: made, empty and under a fresh name, when the
// helper is made, and removed with everything in it when it goes, read-only files too.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

class ScopedTempDir {
 public:
  // The name starts with prefix ("mldtest-") and goes on with a number nobody chose.
  explicit ScopedTempDir(std::string_view prefix = "mldtest-");
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& relative) const {
    return path_ / relative;
  }

 private:
  std::filesystem::path path_ = {};
};
