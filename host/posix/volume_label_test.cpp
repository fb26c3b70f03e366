#include "host/posix/volume_label.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include "testkit/scoped_temp_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(VolumeLabelLinkName, DecodesHexEscapes) {
  EXPECT_EQ(decodeLabelLinkName("MY\\x20DISC"), "MY DISC");
  EXPECT_EQ(decodeLabelLinkName("A\\x2fB\\x5C"), "A/B\\");
  EXPECT_EQ(decodeLabelLinkName("PLAIN"), "PLAIN");
  // an escape that is cut off or not hex stays as it is
  EXPECT_EQ(decodeLabelLinkName("END\\x2"), "END\\x2");
  EXPECT_EQ(decodeLabelLinkName("BAD\\xZZ"), "BAD\\xZZ");
}

class FilesystemLabelTest : public testing::Test {
 protected:
  FilesystemLabelTest() {
    fs::create_directories(root / "links");
  }
  // A block device node in the link folder, for the device of the test folder itself
  // (sameDevice) or for some other device. False where nodes cannot be made.
  bool makeDeviceLink(const std::string& name, bool sameDevice) {
    std::string links = (root / "links").string();
    std::string command = "d=$(stat -c %d '" + root.string() + "') && ";
    command += sameDevice ? "mknod '" + links + "/" + name +
                                "' b $((d >> 8 & 0xfff)) $(((d & 0xff) | (d >> 12 & 0xfff00)))"
                          : "mknod '" + links + "/" + name + "' b 259 $(((d & 0xff) ^ 0x55))";
    command += " 2>/dev/null";
    return std::system(command.c_str()) == 0;
  }
  ScopedTempDir dir_{"mldlabel-"};
  fs::path root = dir_.path();
};

TEST_F(FilesystemLabelTest, FindsTheLinkToTheDeviceHoldingThePath) {
  if (!makeDeviceLink("AAA\\x20OTHER", false) || !makeDeviceLink("GAMES\\x20DISK01", true)) {
    GTEST_SKIP() << "device nodes cannot be made here";
  }
  std::string links = (root / "links").string();
  EXPECT_EQ(filesystemLabel(root.string(), links), "GAMES DISK01");
  // a directory not there lies on the drive of its nearest existing ancestor
  EXPECT_EQ(filesystemLabel((root / "not/there").string(), links), "GAMES DISK01");
}

TEST_F(FilesystemLabelTest, NoLinkToTheDeviceMeansNoLabel) {
  fs::create_symlink(root / "links", root / "links" / "NOT_A_DEVICE");
  EXPECT_EQ(filesystemLabel(root.string(), (root / "links").string()), std::nullopt);
  EXPECT_EQ(filesystemLabel(root.string(), (root / "missing").string()), std::nullopt);
}

}  // namespace
