// melditor_scale: tosses generated installations with the built melditor and, side by
// side in the same run, with the I/O floor (mldfloor, record by record and with its writes
// gathered into 64 KB blocks), and prints for every case the time, the entries per second,
// the ratio to the floor and the peak memory, then whether each target holds. Laying the
// installations out is not timed; each program gets a fresh copy.
//
//   build/melditor_scale [CASE ...]     (cases: a b c d e f g h p; all by default)
//   build/melditor_scale --lay-out CASE DIR   lays out the first installation of the case
//                                       in DIR and prints how to run melditor on it
//
// MLDSCALE_MELDITOR=PATH times another melditor (a build of an earlier commit) against
// the same floor.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "records/file_index_record.h"
#include "testkit/child_run.h"
#include "testkit/sample_tree.h"

namespace fs = std::filesystem;

namespace {

struct Layout {
  int entries = 0;          // N, in one list of one area, files in its directory
  int indexRecords = 0;     // M, generated FILES.IDX records
  bool lowerCase = false;   // the files stored in lower case
  bool halfDuplicates = false;  // every second name already indexed in another area
  // The entries spread over this many areas (each its own list and directory) instead
  // of NEW alone.
  int areas = 1;
  bool allDuplicates = false;  // every listed name already indexed in another area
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

// The name of area number (from 1) of a layout of many areas; also its names' prefix.
std::string manyAreaName(int number) {
  char name[8];
  std::snprintf(name, sizeof name, "A%02d", number % 100);
  return name;
}

std::string installationText(const Layout& layout) {
  // Directories in DOS form on drive C, so that a copy of the tree is an installation too.
  if (layout.areas > 1) {
    std::string text = "config data=DATA/ logs=LOGS/ swap=0 points=2,10,3\ndrive C\n";
    for (int area = 1; area <= layout.areas; ++area) {
      const std::string name = manyAreaName(area);
      text += "area " + name + " \"Area " + std::to_string(area) + "\" dir=FILES/" + name +
              "/ base=" + name + "\n" + "genlist FILES.BBS " +
              std::to_string(layout.entries / layout.areas) + " " + name + "\n";
    }
    return text + "genindex " + std::to_string(layout.indexRecords) + "\n";
  }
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
  if (layout.halfDuplicates || layout.allDuplicates) {
    // Every second listed name (or every one) is already in the index, in area 1.
    std::ofstream index(root / "DATA/FILES.IDX", std::ios::binary | std::ios::app);
    for (int i = 1; i <= layout.entries; i += layout.allDuplicates ? 1 : 2) {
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

// The environment melditor runs in on an installation laid out at root.
std::map<std::string, std::string> runEnvironment(const fs::path& root) {
  return {{"QUORVANE", (root / "DATA").string()},
          {"PATH", "/usr/local/bin:/usr/bin:/bin"},
          {"MLDDRIVES", "C=" + root.string()},
          {"TEMP", (root / "TEMP").string() + "/"},
          {"MLDDUPE", (root / "DUPES").string() + "/"}};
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
  request.environment = runEnvironment(root);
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
  const char* other = std::getenv("MLDSCALE_MELDITOR");
  once(other != nullptr && *other != '\0' ? other : MELDITOR_BINARY, options, &row.melditor,
       false);
  once(MLDFLOOR_BINARY, floorOptions, &row.floor, true);
  once(MLDFLOOR_BINARY, gatheredOptions, &row.gathered, true);
  return row;
}

void printRow(const Row& row) {
  double ratio = row.floor.seconds > 0 ? row.melditor.seconds / row.floor.seconds : 0;
  std::printf("| %-36s | %7d | %7.2f s | %9.0f | %6.2f s | %6.2f s | %5.2f | %6.1f MiB | %s\n",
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

// One row of the tables: its case letter (what the command line names), its key among
// the rows, its label, the installation and melditor's options.
struct Case {
  std::string group;
  std::string key;
  std::string label;
  Layout layout;
  std::vector<std::string> options;
  bool onlyWhenNamed = false;  // too long for a run of every case
};

std::vector<Case> allCases() {
  const Layout peerShape{.entries = 100000, .indexRecords = 0, .areas = 20};
  const Layout allMoved{.entries = 20000, .indexRecords = 1000, .allDuplicates = true};
  return {
      {"a", "a", "(a) 100,000 into 1,000,000, -F", {100000, 1000000}, {"-F"}},
      {"g", "g", "(g) 300,000 into 1,000,000, -F", {300000, 1000000}, {"-F"}},
      {"b", "b20", "(b) 20,000 entries, -F", {20000, 100000}, {"-F"}},
      {"b", "b100", "(b) 100,000 entries, -F", {100000, 100000}, {"-F"}},
      {"c", "cexact", "(c) 10,000 spelled as listed", {10000, 1000}, {"-F"}},
      {"c", "clower", "(c) 10,000 stored in lower case", {10000, 1000, true}, {"-F"}},
      {"d", "dnew", "(d) 20,000 new", {20000, 1000}, {"-F"}},
      {"d", "dmove", "(d) 20,000, half moved duplicates", {20000, 1000, false, true}, {"-F"}},
      {"d", "dpurge", "(d) 20,000, half purged (-V)", {20000, 1000, false, true}, {"-F", "-V"}},
      {"e", "e30", "(e) 30,000 files in one directory", {30000, 1000}, {"-F"}},
      {"e", "e60", "(e) 60,000 files in one directory", {60000, 1000}, {"-F"}},
      {"e", "e90", "(e) 90,000 files in one directory", {90000, 1000}, {"-F"}},
      {"f", "foff", "(f) 20,000 without -T", {20000, 1000}, {"-F"}},
      {"f", "fon", "(f) 20,000 with -T", {20000, 1000}, {"-F", "-T"}},
      {"h", "hmove", "(h) 20,000, all moved duplicates", allMoved, {"-F"}},
      {"h", "hpurge", "(h) 20,000, all purged (-V)", allMoved, {"-F", "-V"}},
      {"p", "p", "(p) 100,000 in 20 areas, empty index", peerShape, {"-F"}},
      {"l", "l10", "(l) 10,000 in 20 areas, empty index", {.entries = 10000, .indexRecords = 0, .areas = 20}, {"-F"}, true},
      {"l", "l100", "(l) 100,000 in 20 areas, empty index", peerShape, {"-F"}, true},
      {"l", "l1000", "(l) 1,000,000 in 20 areas, empty index", {.entries = 1000000, .indexRecords = 0, .areas = 20}, {"-F"}, true},
  };
}

// Lays out the first installation of the case in dir, for a run by hand (strace, perf).
int layOutOnly(const std::string& group, const fs::path& dir) {
  for (const Case& one : allCases()) {
    if (one.group != group && one.key != group) continue;
    if (!layOut(one.layout, dir)) return 1;
    std::printf("cd %s &&", dir.c_str());
    for (const auto& [name, value] : runEnvironment(dir)) {
      std::printf(" %s=%s", name.c_str(), value.c_str());
    }
    std::printf(" %s", MELDITOR_BINARY);
    for (const std::string& option : one.options) std::printf(" %s", option.c_str());
    std::printf("\n");
    return 0;
  }
  std::fprintf(stderr, "no case %s\n", group.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> wanted(argv + 1, argv + argc);
  if (!wanted.empty() && wanted[0] == "--lay-out") {
    if (wanted.size() != 3) {
      std::fprintf(stderr, "usage: melditor_scale --lay-out CASE DIR\n");
      return 2;
    }
    return layOutOnly(wanted[1], wanted[2]);
  }
  auto named = [&](const std::string& name) {
    return std::find(wanted.begin(), wanted.end(), name) != wanted.end();
  };
  std::printf("| %-36s | %7s | %9s | %9s | %8s | %8s | %5s | %10s |\n", "case", "entries",
              "melditor", "entries/s", "floor", "gathered", "ratio", "peak");
  std::map<std::string, Row> rows;
  for (const Case& one : allCases()) {
    if (!(named(one.group) || (wanted.empty() && !one.onlyWhenNamed))) continue;
    rows[one.key] = runCase(one.label, one.layout, one.options);
    printRow(rows[one.key]);
    std::fflush(stdout);
  }

  std::printf("\n");
  auto seconds = [&](const char* key) { return rows.count(key) ? rows[key].melditor.seconds : 0; };
  if (rows.count("a")) {
    const Row& a = rows["a"];
    check("(a) at most 1.2 times the floor", a.melditor.seconds <= 1.2 * a.floor.seconds,
          number(a.melditor.seconds / a.floor.seconds) + " times");
    check("(a) at most 1.5 times the floor with 64 KB writes",
          a.melditor.seconds <= 1.5 * a.gathered.seconds,
          number(a.melditor.seconds / a.gathered.seconds) + " times");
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
  if (rows.count("hmove")) {
    // The floor moves each duplicate as the program must (a copy under a name of its own,
    // renamed once whole, the source removed), so the whole run is the move's price.
    const Row& h = rows["hmove"];
    check("(h) a moved duplicate at most 1.5 times the floor's move",
          h.melditor.seconds <= 1.5 * h.floor.seconds,
          number(h.melditor.seconds / h.floor.seconds) + " times");
    if (rows.count("hpurge")) {
      // The copy and the rename alone: what the move adds to a purge, in each program.
      const Row& v = rows["hpurge"];
      double ours = h.melditor.seconds - v.melditor.seconds;
      double floors = h.floor.seconds - v.floor.seconds;
      std::printf("        (h) copy and rename alone: melditor %.1f us, floor %.1f us a file "
                  "(%s times)\n",
                  1e6 * ours / h.entries, 1e6 * floors / h.entries,
                  floors > 0 ? number(ours / floors).c_str() : "-");
    }
  }
  if (rows.count("p")) {
    const Row& p = rows["p"];
    check("(p) at most 1.5 times the floor with 64 KB writes",
          p.melditor.seconds <= 1.5 * p.gathered.seconds,
          number(p.melditor.seconds / p.gathered.seconds) + " times");
  }
  if (rows.count("l10") && rows.count("l1000")) {
    double perEntry10 = seconds("l10") / 10000, perEntry1000 = seconds("l1000") / 1000000;
    check("(l) linear from 10,000 to 1,000,000 entries", perEntry1000 <= 1.5 * perEntry10,
          number(perEntry1000 / perEntry10) + " times the time per entry");
  }
  if (rows.count("foff")) {
    check("(f) -T adds at most 20%", seconds("fon") <= 1.2 * seconds("foff"),
          number(100 * (seconds("fon") / seconds("foff") - 1)) + "% more");
  }
  return 0;
}
