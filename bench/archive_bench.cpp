// What descriptions from archives cost: a list of 1,000 real ZIP archives, each holding a
// FILE_ID.DIZ, tossed with the unzip command of the sample installation, beside the same
// toss with -F (no archiver runs) and with a command that starts the shell and does
// nothing (the child run alone). Laying out the installation is not timed.
//
//   build/melditor_bench --benchmark_filter=Archive
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_toss.h"

namespace fs = std::filesystem;

namespace {

constexpr int kArchives = 1000;

enum class Mode { kUnzip, kNoArchiveDesc, kEmptyChild };

std::string installation(Mode mode) {
  std::string command =
      mode == Mode::kEmptyChild
          ? ":~"
          : "sh -c 'unzip -qqojC \"$1\" \"$2\" \"$3\" -d \"$4\" 2>/dev/null;exit $(($?%11))' x~";
  return "config data=DATA/ logs=LOGS/ swap=0 points=2,10,3\n"
         "archiver ZIP : " + command + "\n"
         "area NEW \"New uploads\" dir=FILES/NEW/ base=NEW\n"
         "archive TEMPLATE.ZIP zip\n"
         "member FILE_ID.DIZ\n"
         "A generated archive - the best of its kind\n"
         " with a second line of description\n"
         "endmember\n"
         "member PROGRAM.EXE\n"
         "not a program\n"
         "endmember\n"
         "endarchive\n";
}

// Copies of the template under their own names, and the list that names them.
void layOutArchives(const fs::path& root) {
  fs::path dir = root / "FILES/NEW";
  std::ofstream list(dir / "FILES.BBS", std::ios::binary);
  for (int i = 1; i <= kArchives; ++i) {
    std::string name = "Z" + std::to_string(100000 + i).substr(1) + ".ZIP";
    fs::copy_file(dir / "TEMPLATE.ZIP", dir / name);
    list << name << "  from the list\r\n";
  }
  fs::remove(dir / "TEMPLATE.ZIP");
}

void tossArchives(benchmark::State& state, Mode mode) {
  std::vector<std::string> arguments;
  if (mode == Mode::kNoArchiveDesc) arguments = {"-F"};
  for (auto _ : state) {
    if (!timeOneToss(state, installation(mode), arguments, layOutArchives)) break;
  }
  state.SetItemsProcessed(state.iterations() * kArchives);
}

BENCHMARK_CAPTURE(tossArchives, Unzip, Mode::kUnzip)
    ->Name("Archive1000/unzip")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(tossArchives, EmptyChild, Mode::kEmptyChild)
    ->Name("Archive1000/empty-child")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK_CAPTURE(tossArchives, NoArchiveDesc, Mode::kNoArchiveDesc)
    ->Name("Archive1000/-F")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace
