#include "host/dos_archivers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DosArchiverNames, FirstWordInAnyCaseWithOrWithoutDirectoryAndSuffix) {
  const std::pair<std::string, DosArchiver> cases[] = {
      {"PKUNZIP -o", DosArchiver::kLibrary},
      {"PKUNZIP.EXE -o -e", DosArchiver::kLibrary},
      {"C:\\UTIL\\pkunzip.exe -o", DosArchiver::kLibrary},
      {"  lha e", DosArchiver::kLibrary},
      {"LHARC.COM e", DosArchiver::kLibrary},
      {"RAR e", DosArchiver::kLibrary},
      {"/usr/local/bin/UNRAR e", DosArchiver::kLibrary},
      {"ARJ e -y", DosArchiver::kArj},
      {"arj", DosArchiver::kArj},
      {"PKXARC", DosArchiver::kArc},
      {"PAK e", DosArchiver::kArc},
      {"ZOO e", DosArchiver::kZoo},
      {"unzip -o", DosArchiver::kNone},  // a Linux program: the command processor runs it
      {"sh -c 'arj e \"$1\"' x", DosArchiver::kNone},
      {"PKUNZIPX", DosArchiver::kNone},
      {"", DosArchiver::kNone},
  };
  for (const auto& [part, archiver] : cases) EXPECT_EQ(dosArchiverOf(part), archiver) << part;
}

}  // namespace
