/*
 * Creates a uniquely named directory under the system's temporary path and deletes the whole tree
 * when its owner is destroyed.
 */
#include "testkit/scoped_temp_dir.h"

#include <random>

namespace fs = std::filesystem;

namespace {

fs::path freshDirectory(std::string_view prefix) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  fs::path base = fs::temp_directory_path();
  for (;;) {
    fs::path candidate = base / (std::string(prefix) + std::to_string(random()));
    std::error_code error;
    // This is false without an error when the name already exists, so a directory found there is
    // never adopted and another number is drawn.
    if (fs::create_directory(candidate, error)) {
      fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace, error);
      return candidate;
    }
  }
}

}  // namespace

ScopedTempDir::ScopedTempDir(std::string_view prefix) : path_(freshDirectory(prefix)) {}

ScopedTempDir::~ScopedTempDir() {
  std::error_code error;
  // Tests make files read-only; the write bits come back so that the directory can go.
  for (const auto& entry : fs::recursive_directory_iterator(path_, error)) {
    // Setting permissions follows a symbolic link, so this would change its target, perhaps
    // outside the tree.
    if (entry.is_symlink(error)) continue;
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
  }
  fs::remove_all(path_, error);
}
