// A FIFO in place of any file of an installation never holds a run up: melditor (real and
// dry) and mldview end at once, with access denied (5) where they need the file, with the
// missing file's own answer where they look for it first, and without stopping where the
// file is a log.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/installation_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr unsigned kTimeLimitSeconds = 30;
constexpr const char* kNotice = "Dry run: nothing will be changed.";

struct FifoCase {
  const char* file;  // below the installation's root
  int exitCode;      // melditor's, real and dry alike
  const char* error;  // what standard error holds; "" for nothing
};

// A log that cannot be written is left out, as a read-only one is; a list that is no
// regular file is not found; CONFIG.QV and FAREAS.DAT are looked for before they are
// read, so a FIFO there is a file that is not there.
const FifoCase kCases[] = {
    {"DATA/FILES.IDX", 5, "run-time error 5 (access denied) during create: C:\\DATA\\FILES.IDX"},
    {"DATA/UTIL.FB", 5, "run-time error 5 (access denied) during open: C:\\DATA\\UTIL.FB"},
    {"DATA/UTIL.FBE", 5, "run-time error 5 (access denied) during open: C:\\DATA\\UTIL.FBE"},
    {"DATA/ARCHIVE.DAT", 5, "run-time error 5 (access denied) during open: C:\\DATA\\ARCHIVE.DAT"},
    {"LOGS/MELDITOR.LOG", 0, ""},
    {"LOGS/MLDDUPE.LOG", 0, ""},
    {"DATA/CONFIG.QV", 1, ""},
    {"DATA/FAREAS.DAT", 1, "holds no FAREAS.DAT"},
    {"FILES/UTIL/FILES.BBS", 0, ""},
};

class NonRegularFilesTest : public InstallationTest {
 protected:
  // A fresh sample installation in place of the last one.
  void rebuild() {
    for (const fs::directory_entry& entry : fs::directory_iterator(root())) {
      fs::remove_all(entry.path());
    }
    build(sampleDescription());
  }

  void putFifo(const std::string& relative) {
    fs::remove(path(relative));
    ASSERT_EQ(::mkfifo(path(relative).c_str(), 0644), 0) << relative;
  }

  ChildRunResult view(const std::vector<std::string>& arguments) {
    return runView(arguments, {}, kTimeLimitSeconds);
  }
};

// Makes a socket file at the path; false when it cannot.
bool putSocket(const fs::path& at) {
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  const std::string text = at.string();
  if (text.size() >= sizeof address.sun_path) return false;
  text.copy(address.sun_path, text.size());
  int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (socket < 0) return false;
  bool made = ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(socket);
  return made;
}

std::string joined(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

std::vector<std::string> withoutNotice(std::vector<std::string> rows) {
  std::erase(rows, kNotice);
  return rows;
}

TEST_F(NonRegularFilesTest, AFifoAtEachInstallationFileEndsMelditorAtOnceRealAndDryAlike) {
  for (const FifoCase& fifo : kCases) {
    SCOPED_TRACE(fifo.file);
    rebuild();
    putFifo(fifo.file);
    ChildRunResult dry = run({"-N", "-T"}, {}, kTimeLimitSeconds);
    ChildRunResult real = run({"-T"}, {}, kTimeLimitSeconds);
    ASSERT_FALSE(dry.timedOut);
    ASSERT_FALSE(real.timedOut);
    EXPECT_EQ(real.exitCode, fifo.exitCode) << real.standardError;
    EXPECT_EQ(dry.exitCode, real.exitCode) << dry.standardError;
    EXPECT_EQ(dry.standardError, real.standardError);
    EXPECT_NE(real.standardError.find(fifo.error), std::string::npos) << real.standardError;
    if (*fifo.error == '\0' && fifo.exitCode == 0) {
      EXPECT_EQ(real.standardError, "");
    }
    EXPECT_EQ(maskTimes(joined(withoutNotice(rows(dry)))),
              maskTimes(joined(rows(real))));
    EXPECT_TRUE(fs::is_fifo(path(fifo.file))) << "the FIFO stays as it was";
  }
}

TEST_F(NonRegularFilesTest, AFifoAtEachInstallationFileEndsEveryViewerCommandAtOnce) {
  for (const FifoCase& fifo : kCases) {
    SCOPED_TRACE(fifo.file);
    rebuild();
    ASSERT_EQ(run({"-T", "-D"}).exitCode, 0);
    putFifo(fifo.file);
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"check"}, std::vector<std::string>{"list", "1"},
          std::vector<std::string>{"index"}}) {
      SCOPED_TRACE(command.front());
      ChildRunResult result = view(command);
      ASSERT_TRUE(result.started);
      ASSERT_FALSE(result.timedOut);
      EXPECT_GE(result.exitCode, 0);
      EXPECT_LE(result.exitCode, 2);
      // A file the command cannot read is named with the error a device name gives.
      std::size_t error = result.standardError.find("DOS error ");
      if (error != std::string::npos) {
        EXPECT_EQ(result.standardError.substr(error, 11), "DOS error 5") << result.standardError;
      }
    }
  }
}

// The duplicate GAMES lists (ARJ241.EXE, also in UTIL) is no file on disk: -V purges
// nothing then, as the move without it moves nothing.
TEST_F(NonRegularFilesTest, PurgingDuplicatesLeavesWhatIsNoFileAtTheDuplicatesName) {
  const std::string duplicate = "FILES/GAMES/ARJ241.EXE";
  struct Kind {
    const char* name;
    void (*make)(const fs::path& at);
    bool (*isIt)(const fs::path& at);
  };
  const Kind kinds[] = {
      {"FIFO", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0644), 0); },
       [](const fs::path& at) { return fs::is_fifo(fs::symlink_status(at)); }},
      {"socket", [](const fs::path& at) { ASSERT_TRUE(putSocket(at)); },
       [](const fs::path& at) { return fs::is_socket(fs::symlink_status(at)); }},
      {"link to a device", [](const fs::path& at) { fs::create_symlink("/dev/null", at); },
       [](const fs::path& at) { return fs::is_symlink(at); }},
      {"link to a FIFO",
       [](const fs::path& at) {
         fs::path fifo = at.parent_path() / "PIPE";
         ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
         fs::create_symlink(fifo, at);
       },
       [](const fs::path& at) { return fs::is_symlink(at) && fs::is_fifo(at); }},
  };
  for (const Kind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    rebuild();
    fs::remove(path(duplicate));
    kind.make(path(duplicate));
    ChildRunResult result = run({"-V", "-T"}, {}, kTimeLimitSeconds);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    EXPECT_TRUE(kind.isIt(path(duplicate))) << "still there as it was";
  }
}

}  // namespace
