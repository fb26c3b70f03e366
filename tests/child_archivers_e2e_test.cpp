// What an archiver may cost the run that starts it, through the built program with real
// archives and real programs: an archiver never waits on the terminal, never outlives a
// run killed under it, and the host's own extraction ends at its bounds of memory and
// processor time with the box, the list's description and a hint that names the bound.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/native_spawner.h"
#include "testkit/posix/terminal_run.h"
#include "tests/installation_fixture.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

const std::string kHeader = "config data=DATA/ logs=LOGS/\ndrive C\n";

long long secondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
}

// The processes of the group that still run (a zombie has ended), from the system's
// process table.
int liveMembersOf(const std::string& group) {
  int live = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    if (!std::getline(stat, text)) continue;
    std::size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    std::string parent, itsGroup;
    std::istringstream fields(text.substr(close + 2));
    fields >> state >> parent >> itsGroup;
    if (itsGroup == group && state != 'Z') ++live;
  }
  return live;
}

// The group's processes are the real program's children, ended in real time: the table is
// looked at again every 50 ms until they are gone, for the seconds given at most.
bool groupGoneWithin(const std::string& group, int seconds) {
  const Clock::time_point start = Clock::now();
  while (liveMembersOf(group) > 0) {
    if (secondsSince(start) >= seconds) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The CRC-32 of xz's headers (the ZIP polynomial).
std::uint32_t crc32Of(const std::string& bytes, std::size_t from, std::size_t count) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = from; i < from + count; ++i) {
    crc ^= static_cast<unsigned char>(bytes[i]);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Skips one of xz's variable-length numbers.
std::size_t afterNumber(const std::string& bytes, std::size_t at) {
  while (at < bytes.size() && (static_cast<unsigned char>(bytes[at]) & 0x80) != 0) ++at;
  return at + 1;
}

// Sets the LZMA2 dictionary size that the first block of the xz stream declares (its
// one-byte code: 39 is 3 GiB) and mends the block header's CRC; false when the stream
// is not as xz writes it.
bool declareDictionary(std::string& xz, unsigned char code) {
  constexpr std::size_t kBlock = 12;  // after the stream header
  if (xz.size() < kBlock + 8) return false;
  std::size_t headerBytes = (static_cast<unsigned char>(xz[kBlock]) + 1u) * 4u;
  unsigned char flags = static_cast<unsigned char>(xz[kBlock + 1]);
  std::size_t at = kBlock + 2;
  if ((flags & 0x40) != 0) at = afterNumber(xz, at);  // compressed size
  if ((flags & 0x80) != 0) at = afterNumber(xz, at);  // uncompressed size
  int filters = (flags & 3) + 1;
  for (int i = 0; i < filters; ++i) {
    unsigned char id = static_cast<unsigned char>(xz[at]);
    at = afterNumber(xz, at);
    std::size_t propertyBytes = static_cast<unsigned char>(xz[at]);
    at = afterNumber(xz, at);
    if (id == 0x21 && propertyBytes == 1) {
      xz[at] = static_cast<char>(code);
      std::uint32_t crc = crc32Of(xz, kBlock, headerBytes - 4);
      for (int b = 0; b < 4; ++b) {
        xz[kBlock + headerBytes - 4 + static_cast<std::size_t>(b)] =
            static_cast<char>((crc >> (8 * b)) & 0xFF);
      }
      return true;
    }
    at += propertyBytes;
  }
  return false;
}

class ChildArchiversTest : public InstallationTest {
 protected:
  // Runs a Debian program in the tree's root; its standard output comes back.
  std::string runProgram(const std::string& name, const std::vector<std::string>& arguments) {
    ChildRunRequest request;
    request.program = installedProgram(name);
    request.arguments = arguments;
    request.workingDirectory = root().string();
    request.environment["PATH"] = "/usr/local/bin:/usr/bin:/bin";
    ChildRunResult result = runChild(request);
    EXPECT_EQ(result.exitCode, 0) << name << ": " << result.standardError;
    return result.standardOutput;
  }

  // How run() starts melditor, for a start of another kind.
  ChildRunRequest melditorRequest() const {
    ChildRunRequest request;
    request.program = MELDITOR_BINARY;
    request.workingDirectory = root().string();
    request.environment = {{"PATH", defaultPath()},
                           {"QUORVANE", tree().quorvane},
                           {"MLDDRIVES", tree().mlddrives},
                           {"TEMP", (root() / "TEMP").string() + "/"},
                           {"MLDDUPE", (root() / "DUPES").string() + "/"}};
    return request;
  }

  std::string listedDescription() const {
    std::vector<FileRecord> records = fileRecords("DATA/UTIL.FB");
    return records.empty() ? std::string() : records[0].description.str();
  }
};

TEST_F(ChildArchiversTest, AnEncryptedZipThroughUnzipFromATerminalFailsAtOnce) {
  // The README's unzip command: unzip asks for the password on the terminal, where it can
  // neither read nor wait, so the member is skipped at once.
  build(kHeader + R"(archiver ZIP : sh -c 'unzip -qqojC "$1" "$2" "$3" -d "$4" 2>/dev/null;exit $(($?%11))' x~
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
archive FOO.ZIP zip password=secret
member FILE_ID.DIZ
Locked away
endmember
endarchive
list FILES.BBS
FOO.ZIP  the list's words
endlist
)");
  ChildRunRequest request = melditorRequest();
  request.environment["TERM"] = "dumb";
  request.environment["MLDARCTIME"] = "60";
  request.timeoutSeconds = 50;
  const Clock::time_point start = Clock::now();
  ChildRunResult result = runChildInTerminal(request);
  ASSERT_TRUE(result.started);
  EXPECT_FALSE(result.timedOut);
  EXPECT_LT(secondsSince(start), 10) << "the archiver waited on the terminal";
  EXPECT_EQ(result.exitCode, 0) << result.standardOutput;
  EXPECT_NE(result.standardOutput.find("Memory Swap Error!"), std::string::npos)
      << result.standardOutput;
  EXPECT_EQ(result.standardOutput.find("(MLDARCTIME"), std::string::npos) << result.standardOutput;
  EXPECT_EQ(listedDescription(), "the list's words");
}

TEST_F(ChildArchiversTest, AnArchiverEndsWithTheRunKilledUnderIt) {
  // The archiver notes its process group, leaves a job running in it, kills melditor
  // (found among its ancestors) with SIGKILL, and goes on as a slow archiver would.
  writeFile("SLOW.SH",
            "read -r _ _ _ _ g _ < /proc/$$/stat; echo \"$g\" > GROUP.TXT\n"
            "sleep 30 >/dev/null 2>&1 &\n"
            "p=$$\n"
            "while [ \"$p\" -gt 1 ]; do\n"
            "  if [ \"$(cat /proc/$p/comm)\" = melditor ]; then kill -9 \"$p\"; break; fi\n"
            "  read -r _ _ _ p _ < /proc/$p/stat\n"
            "done\n"
            "exec sleep 30 >/dev/null 2>&1\n");
  build(kHeader + R"(archiver ZIP : sh SLOW.SH x~
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
file FOO.ZIP "not read"
list FILES.BBS
FOO.ZIP  the list's words
endlist
)");
  // Plain, and under nohup, which leaves SIGHUP ignored for the run and its children.
  for (bool nohup : {false, true}) {
    SCOPED_TRACE(nohup ? "under nohup" : "plain");
    fs::remove(path("GROUP.TXT"));
    ChildRunRequest request = melditorRequest();
    if (nohup) {
      request.program = installedProgram("nohup");
      request.arguments = {MELDITOR_BINARY};
    }
    request.timeoutSeconds = 40;
    const Clock::time_point start = Clock::now();
    ChildRunResult result = runChild(request);
    EXPECT_EQ(result.exitCode, 128 + 9) << result.standardError;
    // Everything that held the run's output went with it.
    EXPECT_LT(secondsSince(start), 5);
    std::ifstream noted(path("GROUP.TXT"));
    std::string group;
    noted >> group;
    ASSERT_FALSE(group.empty());
    EXPECT_TRUE(groupGoneWithin(group, 3)) << liveMembersOf(group) << " still run";
  }
}

TEST_F(ChildArchiversTest, AnUploadThatDeclaresAHugeDictionaryEndsAtTheWorkersMemoryBound) {
  if (!NativeSpawner::boundsWorkerMemory()) {
    GTEST_SKIP() << "the sanitizer reserves the address space itself; this build leaves the "
                    "worker's memory unbounded";
  }
  // A tar.xz that calls itself FOO.ZIP, its LZMA2 dictionary declared as 3 GiB.
  build(kHeader + R"(archiver ZIP : PKUNZIP -o~
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
list FILES.BBS
FOO.ZIP  the list's words
endlist
)");
  writeFile("FILE_ID.DIZ", "Behind a huge dictionary\r\n");
  std::string xz = runProgram("tar", {"-cJf", "-", "FILE_ID.DIZ"});
  ASSERT_TRUE(declareDictionary(xz, 39));
  writeFile("FILES/UTIL/FOO.ZIP", xz);
  ChildRunResult result = run({}, {{"MLDARCTIME", "60"}});
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_NE(result.standardOutput.find("Memory Swap Error!"), std::string::npos);
  EXPECT_EQ(result.standardError,
            "MELDITOR: hint: the archiver command PKUNZIP needed more than 512 MiB of memory and "
            "was ended; the list's description stays\n");
  EXPECT_EQ(listedDescription(), "the list's words");
  EXPECT_TRUE(fs::is_empty(path("TEMP")));
}

TEST_F(ChildArchiversTest, ASlowBombEndsAtTheProcessorTimeBoundBeforeTheDecompressedOne) {
  // A tar.bz2.xz that calls itself FOO.ZIP: one member of over a GB of a 20,000-byte
  // random run repeated, as bzip2 streams of 890,000 bytes each, one after the other, and
  // the streams (alike but for the first) in xz, so that the upload is some 80 KB. bzip2
  // unpacks such a run slowly enough that 5 seconds pass long before the 2 GiB bound.
  build(kHeader + R"(archiver ZIP : PKUNZIP -o~
area UTIL "Utilities" dir=FILES/UTIL/ base=UTIL
list FILES.BBS
FOO.ZIP  the list's words
endlist
)");
  std::string unit(20000, '\0');
  std::uint32_t seed = 12345;
  for (char& byte : unit) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<char>(seed >> 24);
  }
  std::string block;
  while (block.size() < 890000) block += unit;
  block.resize(890000);
  // A ustar header of a member of 8 GiB less a byte.
  std::string header(512, '\0');
  header.replace(0, 9, "ZEROS.BIN");
  header.replace(100, 7, "0000644");
  header.replace(108, 7, "0000000");
  header.replace(116, 7, "0000000");
  header.replace(124, 11, "77777777777");
  header.replace(136, 11, "00000000000");
  header[156] = '0';
  header.replace(257, 6, std::string("ustar\0", 6));
  header.replace(263, 2, "00");
  header.replace(148, 8, std::string(8, ' '));
  unsigned sum = 0;
  for (unsigned char byte : header) sum += byte;
  char octal[8] = {};
  std::snprintf(octal, sizeof octal, "%06o", sum);
  header.replace(148, 7, std::string(octal, 6) + std::string(1, '\0'));
  writeFile("FIRST.BIN", header + block);
  writeFile("BLOCK.BIN", block);
  std::string streams = runProgram("bzip2", {"-c", "FIRST.BIN"});
  const std::string repeat = runProgram("bzip2", {"-c", "BLOCK.BIN"});
  ASSERT_FALSE(repeat.empty());
  for (int i = 0; i < 1250; ++i) streams += repeat;
  writeFile("STREAMS.BIN", streams);
  const std::string bomb = runProgram("xz", {"-1", "-c", "STREAMS.BIN"});
  for (const char* name : {"FIRST.BIN", "BLOCK.BIN", "STREAMS.BIN"}) fs::remove(path(name));
  ASSERT_LT(bomb.size(), 1024u * 1024u);
  writeFile("FILES/UTIL/FOO.ZIP", bomb);
  const Clock::time_point start = Clock::now();
  ChildRunResult result = run({}, {{"MLDARCTIME", "120"}}, 100);
  EXPECT_LT(secondsSince(start), 60);
  EXPECT_EQ(result.exitCode, 0) << result.standardError;
  EXPECT_NE(result.standardOutput.find("Memory Swap Error!"), std::string::npos);
  EXPECT_EQ(result.standardError,
            "MELDITOR: hint: the archiver command PKUNZIP used more than 5 seconds of processor "
            "time on one archive and was ended; the list's description stays\n");
  EXPECT_EQ(listedDescription(), "the list's words");
  EXPECT_TRUE(fs::is_empty(path("TEMP")));
}

}  // namespace
