// melditor_publish: times mldview's three publishing commands (export, allfiles, html)
// over a file base of 1,000,000 records, beside a plain read of the same store files
// (every byte of the .FB and .FBE read in 64 KiB blocks, as cat would), and prints each
// time, its ratio to the read and whether it holds the target of at most twice it;
// and, for comparison, its ratio to the same read with every record decoded (and a row for
// the read with only the fields the commands show decoded).
// The file base is written record by record with the record codecs (not timed), in one
// area: every record has a description line, every second one an .FBE record of two
// further lines, every hundredth is offline. The read runs first, so every run meets
// the files in the page cache. Each time is the best of five. Before each run of a
// command its output files of the run before are removed, untimed: replacing them would
// charge the command with letting go of their pages, which the read does not do. A row
// times `mldview areas`, what starting the program and finding the installation costs.
// MLDPUBLISH_MLDVIEW names another mldview to time (a build of an earlier commit).
//
//   build/melditor_publish [RECORDS]
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "testkit/child_run.h"
#include "records/ext_desc_record.h"
#include "records/file_record.h"
#include "testkit/sample_tree.h"

namespace fs = std::filesystem;

namespace {

constexpr double kTargetRatio = 2.0;

struct Timing {
  double seconds = 0;
  std::uint64_t peakKb = 0;
  bool ok = false;
};

bool writeFileBase(const fs::path& data, int records) {
  std::ofstream fb(data / "BIG.FB", std::ios::binary | std::ios::trunc);
  std::ofstream fbe(data / "BIG.FBE", std::ios::binary | std::ios::trunc);
  std::array<std::uint8_t, FileRecord::kSize> fbBytes = {};
  std::array<std::uint8_t, ExtDescRecord::kSize> extBytes = {};
  std::int32_t extCount = 0;
  for (int i = 0; i < records; ++i) {
    FileRecord r;
    char name[16];
    std::snprintf(name, sizeof name, "F%07d.ZIP", i);
    r.name = name;
    r.description = "Generated upload number " + std::to_string(i) + " for the benchmark";
    r.size = 1000 + i;
    r.uploadDate = 850000000 + i * 60;
    r.fileDate = r.uploadDate;
    r.flags = (i % 100 == 99) ? 56 : 40;
    r.uploader = "MLD 1.10";
    if (i % 2 == 0) {
      ExtDescRecord ext;
      ext.name = r.name;
      ext.lines[0] = " with a second line & <markup> to escape";
      ext.lines[1] = "|and a third \xC9\xCD\xBB";
      encodeExtDescRecord(ext, extBytes);
      fbe.write(reinterpret_cast<const char*>(extBytes.data()), extBytes.size());
      r.extDescIndex = extCount++;
    }
    encodeFileRecord(r, fbBytes);
    fb.write(reinterpret_cast<const char*>(fbBytes.data()), fbBytes.size());
  }
  return fb.good() && fbe.good();
}

double plainRead(const std::vector<fs::path>& files) {
  auto start = std::chrono::steady_clock::now();
  std::vector<char> block(64 * 1024);
  std::uint64_t total = 0;
  for (const fs::path& file : files) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (in == nullptr) return -1;
    std::size_t got = 0;
    while ((got = std::fread(block.data(), 1, block.size(), in)) > 0) total += got;
    std::fclose(in);
  }
  if (total == 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The same files read in the same blocks, each record decoded field by field with the
// record codecs, whole or (listedOnly) only the fields the commands show.
double decodedRead(const std::vector<fs::path>& files, bool listedOnly) {
  auto start = std::chrono::steady_clock::now();
  std::vector<std::uint8_t> block(64 * 1024);
  std::uint64_t sizes = 0;
  for (std::size_t k = 0; k < files.size(); ++k) {
    std::FILE* in = std::fopen(files[k].c_str(), "rb");
    if (in == nullptr) return -1;
    const std::size_t recordSize = k == 0 ? FileRecord::kSize : ExtDescRecord::kSize;
    const std::size_t perBlock = block.size() / recordSize;
    std::size_t got = 0;
    while ((got = std::fread(block.data(), recordSize, perBlock, in)) > 0) {
      for (std::size_t r = 0; r < got; ++r) {
        std::span<const std::uint8_t> bytes(block.data() + r * recordSize, recordSize);
        if (k == 0) {
          sizes += static_cast<std::uint64_t>(listedOnly ? decodeFileListing(bytes).size
                                                         : decodeFileRecord(bytes).size);
        } else {
          sizes += listedOnly ? decodeExtDescLines(bytes).lines[0].size()
                              : decodeExtDescRecord(bytes).lines[0].size();
        }
      }
    }
    std::fclose(in);
  }
  if (sizes == 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Timing timeView(const fs::path& root, const std::string& quorvane,
                const std::vector<std::string>& arguments, const std::vector<fs::path>& outputs) {
  std::error_code ignored;
  for (const fs::path& output : outputs) fs::remove(output, ignored);
  ChildRunRequest request;
  const char* other = std::getenv("MLDPUBLISH_MLDVIEW");
  request.program = other != nullptr ? other : MLDVIEW_BINARY;
  request.arguments = arguments;
  request.workingDirectory = root.string();
  request.environment = {{"QUORVANE", quorvane}, {"MLDDRIVES", "C=" + root.string()},
                         {"MLDBBSNAME", "Benchmark BBS"}};
  auto start = std::chrono::steady_clock::now();
  ChildRunResult result = runChild(request);
  Timing timing;
  timing.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  timing.peakKb = result.maxResidentKb;
  timing.ok = result.started && result.exitCode == 0;
  if (!timing.ok) std::fprintf(stderr, "mldview %s: %s", arguments[0].c_str(), result.standardError.c_str());
  return timing;
}

}  // namespace

int main(int argc, char** argv) {
  int records = argc > 1 ? std::atoi(argv[1]) : 1000000;
  std::random_device seed;
  const fs::path root = fs::temp_directory_path() / ("mldpublish-" + std::to_string(seed()));
  SampleTreeResult tree = buildSampleTree(
      "config data=DATA/ logs=LOGS/ swap=0 points=2,10,3\ndrive C\n"
      "area BIG \"A million uploads\" dir=FILES/BIG/ base=BIG\n",
      root);
  if (!tree.ok || !writeFileBase(root / "DATA", records)) {
    std::fprintf(stderr, "cannot lay out the file base: %s\n", tree.error.c_str());
    return 1;
  }
  fs::create_directories(root / "WWW");
  const std::vector<fs::path> stores = {root / "DATA/BIG.FB", root / "DATA/BIG.FBE"};
  plainRead(stores);  // brings the files into the page cache
  // The best of five, for the read and for each command alike.
  auto bestOf = [](auto run) {
    Timing fastest;
    for (int k = 0; k < 5; ++k) {
      Timing t = run();
      if (!t.ok) return t;
      if (!fastest.ok || t.seconds < fastest.seconds) fastest = t;
    }
    return fastest;
  };
  Timing read = bestOf([&] { return Timing{plainRead(stores), 0, true}; });
  Timing decoded = bestOf([&] { return Timing{decodedRead(stores, false), 0, true}; });
  Timing listed = bestOf([&] { return Timing{decodedRead(stores, true), 0, true}; });
  struct Row {
    const char* label;
    std::vector<std::string> arguments;
    std::vector<fs::path> outputs;
  };
  const fs::path www = root / "WWW";
  const std::vector<Row> rows = {
      {"export BIG -o FILES.BBS", {"export", "BIG", "-o", (root / "FILES.BBS").string()},
       {root / "FILES.BBS"}},
      {"allfiles -o ALLFILES.TXT", {"allfiles", "-o", (root / "ALLFILES.TXT").string()},
       {root / "ALLFILES.TXT"}},
      {"allfiles --since 1997-01-01",
       {"allfiles", "--since", "1997-01-01", "-o", (root / "NEWFILES.TXT").string()},
       {root / "NEWFILES.TXT"}},
      {"html WWW", {"html", www.string()},
       {www / "catalogue.css", www / "area-1.html", www / "index.html"}},
  };
  std::uintmax_t storeBytes = fs::file_size(stores[0]) + fs::file_size(stores[1]);
  std::printf("%d records, %.1f MB of .FB and .FBE\n", records, static_cast<double>(storeBytes) / 1e6);
  std::printf("%-30s %9s %7s %9s %9s %8s\n", "command", "seconds", "x read", "x decode", "peak KB",
              "target");
  std::printf("%-30s %9.3f %7s %9.1f %9s %8s\n", "plain read of .FB and .FBE", read.seconds, "1.0",
              read.seconds / decoded.seconds, "-", "");
  std::printf("%-30s %9.3f %7.1f %9s %9s %8s\n", "read, every record decoded", decoded.seconds,
              decoded.seconds / read.seconds, "1.0", "-", "");
  std::printf("%-30s %9.3f %7.1f %9.1f %9s %8s\n", "read, listed fields decoded", listed.seconds,
              listed.seconds / read.seconds, listed.seconds / decoded.seconds, "-", "");
  Timing start = bestOf([&] { return timeView(root, tree.quorvane, {"areas"}, {}); });
  std::printf("%-30s %9.3f %7.1f %9.1f %9llu %8s\n", "mldview areas (the start)", start.seconds,
              start.seconds / read.seconds, start.seconds / decoded.seconds,
              static_cast<unsigned long long>(start.peakKb), "");
  bool allHeld = true;
  for (const Row& row : rows) {
    Timing t = bestOf([&] { return timeView(root, tree.quorvane, row.arguments, row.outputs); });
    double ratio = t.seconds / read.seconds;
    bool held = t.ok && ratio <= kTargetRatio;
    allHeld = allHeld && held;
    std::printf("%-30s %9.3f %7.1f %9.1f %9llu %8s\n", row.label, t.seconds, ratio,
                t.seconds / decoded.seconds, static_cast<unsigned long long>(t.peakKb),
                held ? "held" : "MISSED");
  }
  std::error_code ignored;
  if (std::getenv("MLDPUBLISH_KEEP") == nullptr) fs::remove_all(root, ignored);
  else std::printf("kept %s\n", root.c_str());
  return allHeld ? 0 : 1;
}
