// melditor_scale: tosses generated installations with the built melditor and, side by
// side in the same run, with the I/O floor (mldfloor, record by record and with its writes
// gathered into 64 KB blocks), and prints for every case the time, the entries per second,
// the ratio to the floor and the peak memory, then whether each target holds. Laying the
// installations out is not timed; each program gets a fresh copy.
//
//   build/melditor_scale [CASE ...]     (cases: a b c d e f g; all by default)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "records/file_index_record.h"
#include "host/child_run.h"
#include "tools/sample_tree.h"

namespace fs = std::filesystem;

namespace {

struct Layout {
  int entries = 0;          // N, in one list of one area, files in its directory
  int indexRecords = 0;     // M, generated FILES.IDX records
  bool lowerCase = false;   // the files stored in lower case
  bool halfDuplicates = false;  // every second name already indexed in another area
};

struct Timing {
  double seconds = 0;
  double peakKb = 0;
  bool ok = false;
};

struct Row {
  std::string label;
  std::string command;
  int entries = 0;
  Timing melditor;
  Timing floor;
  Timing gathered;
  double indexBytes = 0;
};

fs::path freshFolder() {
  std::random_device seed;
  return fs::temp_directory_path() / ("mldscale-" + std::to_string(seed()));
}

std::string installationText(const Layout& layout) {
  // Directories in DOS form on drive C, so that a copy of the tree is an installation too.
  return "config data=DATA/ logs=LOGS/ swap=0 points=2,10,3\n"
         "drive C\n"
         "area NEW \"New uploads\" dir=FILES/NEW/ base=NEW\n"
         "genlist FILES.BBS " + std::to_string(layout.entries) + " NEW\n"
         "area OLD \"Older uploads\" dir=FILES/OLD/ base=OLD\n"
         "genindex " + std::to_string(layout.indexRecords) + "\n";
}

bool layOut(const Layout& layout, const fs::path& root) {
  SampleTreeResult tree = buildSampleTree(installationText(layout), root);
  if (!tree.ok) {
    std::fprintf(stderr, "cannot lay out: %s\n", tree.error.c_str());
    return false;
  }
  for (const char* dir : {"TEMP", "DUPES", "LOGS"}) fs::create_directories(root / dir);
  fs::path files = root / "FILES/NEW";
  if (layout.lowerCase) {
    for (const auto& entry : fs::directory_iterator(files)) {
      std::string name = entry.path().filename().string();
      if (name == "FILES.BBS") continue;
      std::string lower = name;
      std::transform(lower.begin(), lower.end(), lower.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      fs::rename(entry.path(), files / lower);
    }
  }
  if (layout.halfDuplicates) {
    // Every second listed name is already in the index, in area 1.
    std::ofstream index(root / "DATA/FILES.IDX", std::ios::binary | std::ios::app);
    for (int i = 1; i <= layout.entries; i += 2) {
      FileIndexRecord record;
      record.name = generatedListName("NEW", static_cast<std::size_t>(i));
      record.areaIndex = 1;
      std::array<std::uint8_t, FileIndexRecord::kSize> bytes = {};
      encodeFileIndexRecord(record, bytes);
      index.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
  }
  return true;
}

// Runs the program under GNU time for its peak memory; the wall time is taken here.
Timing timeRun(const std::string& program, const std::vector<std::string>& arguments,
               const fs::path& root) {
  Timing timing;
  fs::path memory = root / "peak.txt";
  ChildRunRequest request;
  request.program = "/usr/bin/time";
  request.arguments = {"-f", "%M", "-o", memory.string(), program};
  request.arguments.insert(request.arguments.end(), arguments.begin(), arguments.end());
  request.workingDirectory = root.string();
  request.environment = {{"QUORVANE", (root / "DATA").string()},
                         {"PATH", "/usr/local/bin:/usr/bin:/bin"},
                         {"MLDDRIVES", "C=" + root.string()},
                         {"TEMP", (root / "TEMP").string() + "/"},
                         {"MLDDUPE", (root / "DUPES").string() + "/"}};
  auto start = std::chrono::steady_clock::now();
  ChildRunResult result = runChild(request);
  timing.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  timing.ok = result.started && result.exitCode == 0;
  std::ifstream(memory) >> timing.peakKb;
  return timing;
}

Row runCase(const std::string& label, const Layout& layout, const std::vector<std::string>& options) {
  Row row;
  row.label = label;
  row.entries = layout.entries;
  std::string joined;
  for (const std::string& option : options) joined += " " + option;
  row.command = "melditor" + joined;
  // The best of five runs, each on a fresh copy: the machine's own noise only slows.
  auto once = [&](const std::string& program, std::vector<std::string> arguments, Timing* out,
                  bool floorRun) {
    fs::path root = freshFolder();
    if (!layOut(layout, root)) return;
    fs::path copy = root.string() + "-run";
    if (floorRun) arguments.insert(arguments.begin(), copy.string());
    row.indexBytes = static_cast<double>(fs::file_size(root / "DATA/FILES.IDX"));
    for (int attempt = 0; attempt < 5; ++attempt) {
      fs::remove_all(copy);
      fs::copy(root, copy, fs::copy_options::recursive);
      Timing timing = timeRun(program, arguments, copy);
      if (attempt == 0 || timing.seconds < out->seconds) *out = timing;
    }
    fs::remove_all(copy);
    fs::remove_all(root);
  };
  std::vector<std::string> floorOptions;
  for (const std::string& option : options) {
    if (option == "-V" || option == "-T") floorOptions.push_back(option);
  }
  std::vector<std::string> gatheredOptions = floorOptions;
  gatheredOptions.push_back("--gather");
  once(MELDITOR_BINARY, options, &row.melditor, false);
  once(MLDFLOOR_BINARY, floorOptions, &row.floor, true);
  once(MLDFLOOR_BINARY, gatheredOptions, &row.gathered, true);
  return row;
}

void printRow(const Row& row) {
  double ratio = row.floor.seconds > 0 ? row.melditor.seconds / row.floor.seconds : 0;
  std::printf("| %-34s | %7d | %7.2f s | %9.0f | %6.2f s | %6.2f s | %5.2f | %6.1f MiB | %s\n",
              row.label.c_str(), row.entries, row.melditor.seconds,
              row.entries / std::max(row.melditor.seconds, 1e-9), row.floor.seconds,
              row.gathered.seconds, ratio, row.melditor.peakKb / 1024.0,
              row.melditor.ok && row.floor.ok ? "" : "(a run failed)");
}

void check(const char* target, bool holds, const std::string& detail) {
  std::printf("%s  %s  (%s)\n", holds ? "MET   " : "MISSED", target, detail.c_str());
}

std::string number(double value) {
  std::ostringstream out;
  out.precision(3);
  out << value;
  return out.str();
}

// The peak against the FILES.IDX the run found.
void checkPeakMemory(const char* target, const Row& row) {
  check(target, row.melditor.peakKb * 1024.0 <= 2.0 * row.indexBytes,
        number(row.melditor.peakKb / 1024.0) + " MiB for " + number(row.indexBytes / 1048576.0) +
            " MiB");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> wanted(argv + 1, argv + argc);
  auto wants = [&](const std::string& name) {
    return wanted.empty() || std::find(wanted.begin(), wanted.end(), name) != wanted.end();
  };
  std::printf("| %-34s | %7s | %9s | %9s | %8s | %8s | %5s | %10s |\n", "case", "entries",
              "melditor", "entries/s", "floor", "gathered", "ratio", "peak");
  std::map<std::string, Row> rows;
  auto run = [&](const std::string& key, const std::string& label, const Layout& layout,
                 const std::vector<std::string>& options) {
    rows[key] = runCase(label, layout, options);
    printRow(rows[key]);
    std::fflush(stdout);
  };
  if (wants("a")) run("a", "(a) 100,000 into 1,000,000, -F", {100000, 1000000}, {"-F"});
  if (wants("g")) run("g", "(g) 300,000 into 1,000,000, -F", {300000, 1000000}, {"-F"});
  if (wants("b")) {
    run("b20", "(b) 20,000 entries, -F", {20000, 100000}, {"-F"});
    run("b100", "(b) 100,000 entries, -F", {100000, 100000}, {"-F"});
  }
  if (wants("c")) {
    run("cexact", "(c) 10,000 spelled as listed", {10000, 1000}, {"-F"});
    run("clower", "(c) 10,000 stored in lower case", {10000, 1000, true}, {"-F"});
  }
  if (wants("d")) {
    run("dnew", "(d) 20,000 new", {20000, 1000}, {"-F"});
    run("dmove", "(d) 20,000, half moved duplicates", {20000, 1000, false, true}, {"-F"});
    run("dpurge", "(d) 20,000, half purged (-V)", {20000, 1000, false, true}, {"-F", "-V"});
  }
  if (wants("e")) {
    run("e30", "(e) 30,000 files in one directory", {30000, 1000}, {"-F"});
    run("e60", "(e) 60,000 files in one directory", {60000, 1000}, {"-F"});
    run("e90", "(e) 90,000 files in one directory", {90000, 1000}, {"-F"});
  }
  if (wants("f")) {
    run("foff", "(f) 20,000 without -T", {20000, 1000}, {"-F"});
    run("fon", "(f) 20,000 with -T", {20000, 1000}, {"-F", "-T"});
  }

  std::printf("\n");
  auto seconds = [&](const char* key) { return rows.count(key) ? rows[key].melditor.seconds : 0; };
  if (rows.count("a")) {
    const Row& a = rows["a"];
    check("(a) at most 2 times the floor", a.melditor.seconds <= 2 * a.floor.seconds,
          number(a.melditor.seconds / a.floor.seconds) + " times");
    checkPeakMemory("peak memory at most twice FILES.IDX", a);
  }
  if (rows.count("g")) {
    // The run's own appends grow the table past what it read: still within twice the
    // file as the run found it.
    checkPeakMemory("(g) peak memory at most twice FILES.IDX", rows["g"]);
  }
  if (rows.count("b20") && rows.count("b100")) {
    check("(b) 20,000 to 100,000 at most 5.5 times the time", seconds("b100") <= 5.5 * seconds("b20"),
          number(seconds("b100") / seconds("b20")) + " times");
  }
  if (rows.count("cexact") && rows.count("clower")) {
    check("(c) lower case within 1.5 times", seconds("clower") <= 1.5 * seconds("cexact"),
          number(seconds("clower") / seconds("cexact")) + " times");
  }
  if (rows.count("dnew")) {
    check("(d) half moved within 2 times", seconds("dmove") <= 2 * seconds("dnew"),
          number(seconds("dmove") / seconds("dnew")) + " times");
    check("(d) half purged within 2 times", seconds("dpurge") <= 2 * seconds("dnew"),
          number(seconds("dpurge") / seconds("dnew")) + " times");
  }
  if (rows.count("e30")) {
    double perEntry30 = seconds("e30") / 30000, perEntry90 = seconds("e90") / 90000;
    check("(e) linear past 32,768 and 65,536 files", perEntry90 <= 1.5 * perEntry30,
          number(perEntry90 / perEntry30) + " times the time per entry");
  }
  if (rows.count("foff")) {
    check("(f) -T adds at most 20%", seconds("fon") <= 1.2 * seconds("foff"),
          number(100 * (seconds("fon") / seconds("foff") - 1)) + "% more");
  }
  return 0;
}
