/*
 * Builds a sample installation in a test's own directory, runs the programs on it as child
 * processes, and turns what they leave behind into values a test can compare. The build has to
 * come first, because it fills the tree_ result from which each run takes its QUORVANE and
 * MLDDRIVES settings. After a run, console output is split into rows, while data files and the log
 * are read back from below root_ and decoded. Masking of times and dates lets the output of two
 * runs be compared as text.
 */
#include "tests/installation_fixture.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "records/ext_desc_record.h"
#include "tests/record_bytes.h"

namespace fs = std::filesystem;

InstallationTest::InstallationTest() = default;

// The path is compiled in, so the working directory doesn't matter. If the file can't be opened
// the result is an empty string, not an error.
std::string InstallationTest::sampleDescription() {
  std::ifstream in(MELDITOR_SOURCE_DIR "/tests/fixtures/sample.txt", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// This is the exact standard error expected from a toss of the sample, final newline included,
// since tests compare it as a whole.
std::string InstallationTest::sampleTossHints() {
#if defined(_WIN32)
  return "MELDITOR: hint: ARJ in ARCHIVE.DAT needs a DOS or Windows ARJ.EXE in PATH (this "
         "build has no reader of its own for the format): install it there\n";
#else
  return "";
#endif
}

InstallationTest::~InstallationTest() = default;

std::string InstallationTest::defaultPath() {
#if defined(_WIN32)
  constexpr char kSeparator = ';';
#else
  constexpr char kSeparator = ':';
#endif
  // The archiver's directory comes last, so a program of the same name in an earlier directory
  // wins. The separator is made a string first because adding a char to a literal would move the
  // pointer instead of appending.
  return "/usr/local/bin:/usr/bin:/bin" + std::string(1, kSeparator) +
         fs::path(MLDTESTARC_BINARY).parent_path().string();
}

void InstallationTest::build(const std::string& description) {
  tree_ = buildSampleTree(description, root());
  // A failed assertion returns from this function only: the calling test goes on, without the TEMP
  // and DUPES directories made below.
  ASSERT_TRUE(tree_.ok) << tree_.error;
  fs::create_directories(root_ / "TEMP");
  fs::create_directories(root_ / "DUPES");
}

ChildRunResult InstallationTest::run(const std::vector<std::string>& parameters,
                                     const std::map<std::string, std::string>& environment,
                                     unsigned timeoutSeconds) {
  ChildRunRequest request;
  request.timeoutSeconds = timeoutSeconds;
  request.program = MELDITOR_BINARY;
  request.arguments = parameters;
  request.workingDirectory = root().string();
  request.environment["PATH"] = defaultPath();
  request.environment["QUORVANE"] = tree_.quorvane;
  if (!tree_.mlddrives.empty()) request.environment["MLDDRIVES"] = tree_.mlddrives;
  request.environment["TEMP"] = (root_ / "TEMP").string() + "/";
  request.environment["MLDDUPE"] = (root_ / "DUPES").string() + "/";
  // The test's values are applied after the defaults so that they win. An empty value removes the
  // variable altogether: {"MLDDUPE", ""} runs the program with no MLDDUPE in the request, not with
  // an empty one.
  for (const auto& [name, value] : environment) {
    if (value.empty()) {
      request.environment.erase(name);
    } else {
      request.environment[name] = value;
    }
  }
  ChildRunResult result = runChild(request);
  // This check isn't fatal, so a child that didn't start is reported and its result still reaches
  // the caller.
  EXPECT_TRUE(result.started);
  return result;
}

namespace {

// A run of mldview or mldfix: the installation's settings over the test's environment.
ChildRunResult runTool(const char* program, const std::vector<std::string>& arguments,
                       const std::map<std::string, std::string>& environment,
                       unsigned timeoutSeconds, const std::string& workingDirectory,
                       const SampleTreeResult& tree) {
  ChildRunRequest request;
  request.timeoutSeconds = timeoutSeconds;
  request.program = program;
  request.arguments = arguments;
  request.workingDirectory = workingDirectory;
  request.environment = environment;
  // Set after the test's environment is copied, so unlike in run() a test can't replace or remove
  // these two. PATH and TEMP get no defaults here, and an empty value is passed on as it is.
  request.environment["QUORVANE"] = tree.quorvane;
  request.environment["MLDDRIVES"] = tree.mlddrives;
  ChildRunResult result = runChild(request);
  EXPECT_TRUE(result.started);
  return result;
}

}  // namespace

ChildRunResult InstallationTest::runView(const std::vector<std::string>& arguments,
                                         const std::map<std::string, std::string>& environment,
                                         unsigned timeoutSeconds) {
  return runTool(MLDVIEW_BINARY, arguments, environment, timeoutSeconds, root().string(), tree_);
}

ChildRunResult InstallationTest::runFix(const std::vector<std::string>& arguments,
                                        const std::map<std::string, std::string>& environment,
                                        unsigned timeoutSeconds) {
  return runTool(MLDFIX_BINARY, arguments, environment, timeoutSeconds, root().string(), tree_);
}

// A final newline ends the last row and doesn't open another: "a\n\nb\n" gives "a", "" and "b".
// Text after the last newline still counts as a row, and empty output gives no rows.
std::vector<std::string> InstallationTest::rows(const ChildRunResult& result) {
  std::vector<std::string> out;
  const std::string& text = result.standardOutput;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      out.push_back(text.substr(start));
      break;
    }
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

bool InstallationTest::exists(const std::string& relative) const {
  return fs::exists(root_ / relative);
}

// Binary mode keeps CR LF pairs and record bytes as they are on disk. A missing file reads as an
// empty string, so use exists() to tell it from an empty one.
std::string InstallationTest::readFile(const std::string& relative) const {
  std::ifstream in(root_ / relative, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Makes the parent directories as needed and replaces whatever the file held.
void InstallationTest::writeFile(const std::string& relative, const std::string& bytes) const {
  fs::create_directories((root_ / relative).parent_path());
  std::ofstream out(root_ / relative, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The three record readers differ only in the record size and decoder they pass along with the
// file's bytes.
std::vector<FileRecord> InstallationTest::fileRecords(const std::string& relative) const {
  return decodedRecords<FileRecord>(readFile(relative), FileRecord::kSize, decodeFileRecord);
}

std::vector<ExtDescRecord> InstallationTest::extDescRecords(const std::string& relative) const {
  return decodedRecords<ExtDescRecord>(readFile(relative), ExtDescRecord::kSize, decodeExtDescRecord);
}

std::vector<FileIndexRecord> InstallationTest::indexRecords(const std::string& relative) const {
  return decodedRecords<FileIndexRecord>(readFile(relative), FileIndexRecord::kSize,
                                    decodeFileIndexRecord);
}

// Keeps the rows from the first "File: " up to, but not including, the first "Removing: " after
// it. Without a "Removing: " row it runs to the end; without a "File: " row both iterators are at
// the end and the result is empty.
std::vector<std::string> InstallationTest::entryRows(const ChildRunResult& result) {
  std::vector<std::string> shown = rows(result);
  auto first = std::find_if(shown.begin(), shown.end(),
                            [](const std::string& row) { return row.rfind("File: ", 0) == 0; });
  auto last = std::find_if(first, shown.end(), [](const std::string& row) {
    return row.rfind("Removing: ", 0) == 0;
  });
  return std::vector<std::string>(first, last);
}

std::vector<std::string> InstallationTest::logEvents() const {
  // Times are masked before the search, so the returned events can be compared between runs.
  std::string log = maskTimes(readFile("LOGS/MELDITOR.LOG"));
  std::size_t body = log.find("\r\n-----------  ---");
  std::vector<std::string> events;
  // body is at the line break before the dashed line; skipping its two characters makes this find
  // the break that ends that line, where the events start.
  std::size_t at = log.find("\r\n", body + 2);
  // at stays on the break before the next event. When that break closes the log, at + 2 equals the
  // size and the loop stops without adding an empty event. A last line with no break is taken up
  // to the end of the text.
  while (at != std::string::npos && at + 2 < log.size()) {
    std::size_t end = log.find("\r\n", at + 2);
    events.push_back(log.substr(at + 2, end - at - 2));
    at = end;
  }
  return events;
}

std::string InstallationTest::maskTimes(const std::string& text) {
  static const std::regex kDateLine("-----------  [A-Za-z]+, [0-9]{2}/[0-9]{2}/[0-9]{4},");
  static const std::regex kTime("[0-9]{2}:[0-9]{2}:[0-9]{2}");
  static const std::regex kDate("[0-9]{2}/[0-9]{2}/[0-9]{4}");
  // The dated heading must go first, while its digits are still there to match: "-----------  Mon,
  // 03/04/2024," becomes "-----------  <date>,". Were kDate applied before it, the weekday would
  // stay and differ between days.
  std::string out = std::regex_replace(text, kDateLine, "-----------  <date>,");
  out = std::regex_replace(out, kTime, "hh:mm:ss");
  return std::regex_replace(out, kDate, "mm/dd/yyyy");
}
