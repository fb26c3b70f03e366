/*
 * Feeds short descriptions to the tree builder and compares what comes back, either the exact
 * error text or the files and directories left on disk. The fixture gives each test its own
 * temporary directory, so the trees of different tests never meet, while cases looped inside one
 * test share a root. Successful builds are asserted before their output is read. The name
 * generator is checked apart, as it needs no tree.
 */
#include "testkit/sample_tree.h"
#include "support/text_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include "testkit/child_run.h"
#include "testkit/scoped_temp_dir.h"
#include <string>

namespace {

namespace fs = std::filesystem;

class SampleTreeTest : public ::testing::Test {
 protected:
  // Must stay declared ahead of root_, whose initializer reads it: members are initialized in
  // declaration order.
  ScopedTempDir dir_{"mldsample-"};
  fs::path root_ = dir_ / "tree";
};

TEST_F(SampleTreeTest, MalformedLinesAreNamedNotThrown) {
  struct Case {
    const char* description;
    const char* error;
  };
  for (const Case& c : {Case{"area A \"a\"\nfile X.ZIP abc\n", "line 2: file NAME SIZE|\"text\""},
                        Case{"config swap=x\n", "line 1: swap=NUMBER"},
                        Case{"area A \"a\"\ngenlist FILES.BBS -3 P\n",
                             "line 2: genlist LISTNAME COUNT PREFIX"},
                        Case{"index FOO.ZIP 99999\n", "line 1: index NAME AREA"},
                        Case{"indexsorted one\n", "line 1: indexsorted N"},
                        Case{"file X.ZIP 1\n", "line 1: 'file' before any area"},
                        Case{"list FILES.BBS\n", "line 1: 'list' before any area"},
                        Case{"area A \"a\"\nlist FILES.BBS\nX.ZIP x\n", "line 3: list without endlist"},
                        Case{"area A \"a\"\nlist FILES.BBS eol=unix\nendlist\n",
                             "line 2: list LISTNAME [eol=crlf|lf|cr|none]"},
                        Case{"bogus\n", "line 1: unknown word 'bogus'"}}) {
    SampleTreeResult result = buildSampleTree(c.description, root_);
    EXPECT_FALSE(result.ok) << c.description;
    EXPECT_EQ(result.error, c.error) << c.description;
  }
}

TEST_F(SampleTreeTest, ListsGetTheLineEndsTheyAskFor) {
  struct Case {
    const char* eol;
    std::string bytes;
  };
  // All cases write the same FILES.BBS under one root, so each build has to replace the list of
  // the one before. With eol=none the two lines meet as "A.ZIP a" + " B" + byte 1, the second
  // line's leading space kept.
  for (const Case& c : {Case{"", "A.ZIP a\r\n B\x01\r\n"}, Case{" eol=crlf", "A.ZIP a\r\n B\x01\r\n"},
                        Case{" eol=lf", "A.ZIP a\n B\x01\n"}, Case{" eol=cr", "A.ZIP a\r B\x01\r"},
                        Case{" eol=none", "A.ZIP a B\x01"}}) {
    SampleTreeResult result = buildSampleTree(
        std::string("area A \"a\"\nlist FILES.BBS") + c.eol + "\nA.ZIP a\n B\\x01\nendlist\n", root_);
    ASSERT_TRUE(result.ok) << result.error;
    // Binary mode keeps CR LF from being translated on reading, which would hide the very bytes
    // compared here.
    std::ifstream in(root_ / "FILES" / "A" / "FILES.BBS", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, c.bytes) << c.eol;
  }
}

TEST_F(SampleTreeTest, DriveFormAndHostFormDirectories) {
  // The lower-case drive letter comes back as "C=", and with no dir= given area A lands in
  // FILES/A.
  SampleTreeResult onDrive = buildSampleTree("drive c\narea A \"a\"\n", root_ / "dos");
  ASSERT_TRUE(onDrive.ok) << onDrive.error;
  EXPECT_EQ(onDrive.mlddrives, "C=" + fs::absolute(root_ / "dos").string());
  EXPECT_TRUE(fs::exists(root_ / "dos" / "DATA" / "CONFIG.QV"));
  EXPECT_TRUE(fs::is_directory(root_ / "dos" / "FILES" / "A"));

  SampleTreeResult onHost = buildSampleTree("area A \"a\"\n", root_ / "host");
  ASSERT_TRUE(onHost.ok) << onHost.error;
  EXPECT_TRUE(onHost.mlddrives.empty());
  const std::string data = fs::absolute(root_ / "host" / "DATA").string();
  EXPECT_EQ(onHost.quorvane, data + separatorFor(data));
}

// The ARJ written byte by byte where no arj is installed is one that arj itself reads back
// member for member.
TEST_F(SampleTreeTest, StoredArjArchiveIsReadBackByArj) {
  SampleTreeResult tree = buildSampleTree(
      "area A \"a\"\narchive X.ARJ rawarj\nmember DESC.SDI\nOne line\nendmember\n"
      "member FILE_ID.DIZ eol=lf\nAnother\nendmember\nendarchive\n",
      root_);
  ASSERT_TRUE(tree.ok) << tree.error;
  // Looked up only after the build is asserted, so writing the archive is tested even where the
  // read-back is skipped.
  const std::string arj = installedProgram("arj");
  if (arj.empty()) GTEST_SKIP() << "no arj installed to read the archive back";
  fs::create_directories(root_ / "OUT");
  ChildRunRequest request;
  request.program = arj;
  // The path is absolute because the child runs in OUT, where a relative one would no longer
  // resolve; -y answers arj's prompts so that it does not wait for input.
  request.arguments = {"e", "-y", fs::absolute(root_ / "FILES/A/X.ARJ").string()};
  request.workingDirectory = (root_ / "OUT").string();
  ChildRunResult result = runChild(request);
  EXPECT_EQ(result.exitCode, 0) << result.standardOutput;
  // A file that was not extracted reads as an empty string and so fails the comparison below.
  auto bytes = [this](const char* name) {
    std::ifstream in(root_ / "OUT" / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(bytes("DESC.SDI"), "One line\r\n");
  EXPECT_EQ(bytes("FILE_ID.DIZ"), "Another\n");
}

TEST(GeneratedListNames, StayEightThreeAndDistinctPastAHundredThousand) {
  struct Case {
    const char* prefix;
    std::size_t number;
    const char* name;
  };
  // Both sides of the switch are covered: 100000 still takes three letters and wraps to 00000,
  // free because numbering starts at 1, while 100001 drops to "NE" plus six digits, still eight
  // characters.
  for (const Case& c : {Case{"NEW", 1, "NEW00001.ZIP"}, Case{"NEW", 99999, "NEW99999.ZIP"},
                        Case{"NEW", 100000, "NEW00000.ZIP"}, Case{"NEW", 100001, "NE100001.ZIP"},
                        Case{"NEW", 300000, "NE300000.ZIP"}, Case{"P", 7, "P00007.ZIP"},
                        Case{"P", 250000, "P250000.ZIP"}, Case{"LONGER", 12, "LON00012.ZIP"}}) {
    EXPECT_EQ(generatedListName(c.prefix, c.number), c.name) << c.prefix << " " << c.number;
  }
}

}  // namespace
