#include "host/posix/signal_safe_removal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include "testkit/scoped_temp_dir.h"
#include <string>

namespace fs = std::filesystem;

namespace {

class SignalSafeRemoval : public testing::Test {
 protected:
  SignalSafeRemoval() {
    fs::create_directories(root / "OUTSIDE/INNER");
    write("OUTSIDE/KEEP", "kept");
    write("OUTSIDE/INNER/KEEP", "kept");
  }

  void write(const std::string& relative, const std::string& bytes) const {
    std::ofstream(root / relative, std::ios::binary) << bytes;
  }

  // A chain of directories levels deep below the private directory, each with a file
  // and a link to a file and to a directory outside; the path of the deepest.
  fs::path nest(const fs::path& top, int levels) const {
    fs::create_directory(top);
    fs::path at = top;
    for (int level = 0; level < levels; ++level) {
      at /= "L" + std::to_string(level);
      fs::create_directory(at);
      std::ofstream(at / "FILE_ID.DIZ") << "level " << level;
      fs::create_symlink(root / "OUTSIDE/KEEP", at / "file-link");
      fs::create_directory_symlink(root / "OUTSIDE/INNER", at / "dir-link");
    }
    return at;
  }

  bool outsideIntact() const {
    return fs::exists(root / "OUTSIDE/KEEP") && fs::exists(root / "OUTSIDE/INNER/KEEP");
  }

  ScopedTempDir dir_{"mldsig-"};
  fs::path root = dir_.path();
};

TEST_F(SignalSafeRemoval, TreesOfEveryDepthGoWithNothingTheirLinksNameTouched) {
  // Up to the depth it keeps open, and far past it (moved up, pass after pass).
  for (int levels : {0, 1, kSignalSafeRemovalDepth - 1, kSignalSafeRemovalDepth,
                     kSignalSafeRemovalDepth + 1, 5 * kSignalSafeRemovalDepth}) {
    fs::path top = root / "MLDa1B2c3";
    nest(top, levels);
    // A name the deep directories would be moved up under, taken already.
    write("MLDa1B2c3/~MLDDEEP1", "taken");
    EXPECT_TRUE(removePrivateDirectoryTree(top.c_str())) << levels << " levels";
    EXPECT_FALSE(fs::exists(fs::symlink_status(top))) << levels << " levels";
    EXPECT_TRUE(outsideIntact()) << levels << " levels";
  }
}

TEST_F(SignalSafeRemoval, DirectoriesWithoutRightsForTheirOwnerGoToo) {
  fs::path top = root / "MLDlocked";
  fs::path deepest = nest(top, 3);
  for (fs::path at = deepest; at != top; at = at.parent_path()) {
    fs::permissions(at, fs::perms::none, fs::perm_options::replace);
  }
  fs::permissions(top, fs::perms::owner_read, fs::perm_options::replace);
  EXPECT_TRUE(removePrivateDirectoryTree(top.c_str()));
  EXPECT_FALSE(fs::exists(top));
}

TEST_F(SignalSafeRemoval, WhatIsNoPrivateDirectoryIsLeftAlone) {
  fs::create_directory(root / "MLDshort");
  write("MLDshort/A", "a");
  fs::create_directory(root / "TEMPDIRXX");
  write("TEMPDIRXX/A", "a");
  fs::create_directory_symlink(root / "OUTSIDE", root / "MLDlinked");
  write("MLDafile1", "a file");
  for (const char* name : {"MLDshort", "TEMPDIRXX", "MLDlinked", "MLDafile1", "MLDmissin"}) {
    EXPECT_FALSE(removePrivateDirectoryTree((root / name).c_str())) << name;
  }
  EXPECT_TRUE(fs::exists(root / "MLDshort/A"));
  EXPECT_TRUE(fs::exists(root / "TEMPDIRXX/A"));
  EXPECT_TRUE(fs::is_symlink(root / "MLDlinked"));
  EXPECT_TRUE(fs::exists(root / "MLDafile1"));
  EXPECT_TRUE(outsideIntact());
}

}  // namespace
