#include "view/file_base_view.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "testkit/fake_host.h"
#include "records/area_record.h"
#include "records/file_index_record.h"

namespace {

// An installation of two areas, UTIL and GAMES, with empty file bases.
class AreaViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = t.path("DATA") + "/";
    std::string areas;
    for (const char* name : {"UTIL", "GAMES"}) {
      AreaRecord area;
      area.areaName = name;
      area.baseName = name;
      area.baseDir = dataDir;
      std::array<std::uint8_t, AreaRecord::kSize> bytes = {};
      encodeAreaRecord(area, bytes);
      areas.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    t.writeFile("DATA/FAREAS.DAT", areas);
    std::array<std::uint8_t, FileIndexRecord::kSize> header = {};
    encodeFileIndexRecord(FileIndexRecord{"", 1, 0, {}}, header);
    t.writeFile("DATA/FILES.IDX", std::string(header.begin(), header.end()));
  }

  ViewOutput view(const std::string& area) { return viewArea(t.host().files, dataDir, area); }

  TestHost t;
  std::string dataDir;
};

TEST_F(AreaViewTest, ANumberShowsTheAreaAsTheConsoleCountsThem) {
  ViewOutput out = view("2");
  EXPECT_EQ(out.exitCode, 0) << out.errors;
  EXPECT_EQ(out.text, "Base 2: GAMES (0 records)\n");
}

// Numbers of any length are read without overflow: one too long for any integer names no
// area, and neither does one that a wrapping count would take for area 1.
TEST_F(AreaViewTest, ANumberPastTheLastAreaNamesNone) {
  for (std::string number : {"0", "3", "99999999999999999999999999", "18446744073709551617"}) {
    ViewOutput out = view(number);
    EXPECT_EQ(out.exitCode, 2) << number;
    EXPECT_EQ(out.text, "") << number;
    EXPECT_EQ(out.errors, "mldview: no area " + number +
                              ": name it by its number, its FAREAS.IDX name or the base name "
                              "of its .FB, as mldview areas shows them\n")
        << number;
  }
}

}  // namespace
