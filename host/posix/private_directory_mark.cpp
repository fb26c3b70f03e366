#include "host/posix/private_directory_mark.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

constexpr std::size_t kNameLength = 9;  // MLD and six characters
constexpr int kAttempts = 100;

std::string joined(const std::string& parent, std::string_view name) {
  return (parent == "/" ? std::string() : parent) + "/" + std::string(name);
}

// The last name is MLD and six characters of the mkstemp alphabet.
bool isPrivateName(std::string_view name) {
  if (name.size() != kNameLength || name.substr(0, 3) != "MLD") return false;
  for (char c : name.substr(3)) {
    bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!alnum) return false;
  }
  return true;
}

// The start time of the process (field 22 of /proc/PID/stat); nothing when the process
// is not there or the host does not tell.
std::optional<std::uint64_t> startTimeOf(pid_t pid) {
  std::string path = "/proc/" + std::to_string(pid) + "/stat";
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::array<char, 1024> buffer = {};
  ssize_t got = ::read(fd, buffer.data(), buffer.size() - 1);
  ::close(fd);
  if (got <= 0) return std::nullopt;
  std::string_view text(buffer.data(), static_cast<std::size_t>(got));
  // The command name, field 2, is in parentheses and may hold blanks and parentheses.
  std::size_t close = text.rfind(')');
  if (close == std::string_view::npos) return std::nullopt;
  std::size_t at = close + 1;
  for (int field = 3; field <= 22; ++field) {
    while (at < text.size() && text[at] == ' ') ++at;
    std::size_t end = text.find(' ', at);
    if (end == std::string_view::npos) end = text.size();
    if (field == 22) {
      std::uint64_t value = 0;
      if (at == end) return std::nullopt;
      for (std::size_t i = at; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
      }
      return value;
    }
    at = end;
  }
  return std::nullopt;
}

std::string ownMarkText() {
  pid_t self = ::getpid();
  return std::to_string(self) + " " + std::to_string(startTimeOf(self).value_or(0)) + "\n";
}

// What a mark says: its maker's process id and start time.
struct Owner {
  pid_t pid = 0;
  std::uint64_t start = 0;
};

// The mark at the path, when it is a regular file of this user (never through a link)
// that holds a process id and a start time.
std::optional<Owner> readMark(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st = {};
  std::array<char, 64> buffer = {};
  ssize_t got = -1;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
    got = ::read(fd, buffer.data(), buffer.size() - 1);
  }
  ::close(fd);
  if (got <= 0) return std::nullopt;
  std::string_view text(buffer.data(), static_cast<std::size_t>(got));
  std::array<std::uint64_t, 2> numbers = {};
  std::size_t at = 0;
  for (std::uint64_t& number : numbers) {
    std::size_t start = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - start < 19) {
      number = number * 10 + static_cast<std::uint64_t>(text[at] - '0');
      ++at;
    }
    if (at == start) return std::nullopt;
    if (at < text.size() && (text[at] == ' ' || text[at] == '\n')) ++at;
  }
  if (numbers[0] == 0 || numbers[0] > static_cast<std::uint64_t>(INT32_MAX)) return std::nullopt;
  return Owner{static_cast<pid_t>(numbers[0]), numbers[1]};
}

// Gone for sure: no process of that id, or one that started at another time. A process
// the host tells nothing of beyond its being there counts as the maker, alive.
bool ownerGone(const Owner& owner) {
  if (::kill(owner.pid, 0) != 0 && errno == ESRCH) return true;
  std::optional<std::uint64_t> start = startTimeOf(owner.pid);
  if (!start) return false;
  return owner.start != 0 && *start != owner.start;
}

bool isOwnDirectory(const std::string& path) {
  struct stat st = {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

template <typename Visit>
void forEachEntry(const std::string& hostParent, Visit visit) {
  DIR* dir = ::opendir(hostParent.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) visit(std::string_view(entry->d_name));
  ::closedir(dir);
}

}  // namespace

int makeMarkedPrivateDirectory(const std::string& hostParent, std::string* hostDir) {
  const std::string text = ownMarkText();
  int error = EEXIST;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string mark = joined(hostParent, "MLDXXXXXX") + std::string(kOwnerMarkSuffix);
    // mkstemps picks an unguessable name and never takes one that exists already.
    int fd = ::mkstemps(mark.data(), static_cast<int>(kOwnerMarkSuffix.size()));
    if (fd < 0) return errno;
    bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    std::string dir = mark.substr(0, mark.size() - kOwnerMarkSuffix.size());
    if (written && ::mkdir(dir.c_str(), 0700) == 0) {
      *hostDir = dir;
      return 0;
    }
    error = written ? errno : EIO;
    ::unlink(mark.c_str());
    if (error != EEXIST) return error;
  }
  return error;
}

std::vector<std::string> abandonedPrivateDirectories(const std::string& hostParent) {
  std::vector<std::string> names;
  forEachEntry(hostParent, [&](std::string_view name) {
    if (!isPrivateName(name)) return;
    std::string dir = joined(hostParent, name);
    if (!isOwnDirectory(dir)) return;
    std::optional<Owner> owner = readMark(dir + std::string(kOwnerMarkSuffix));
    if (owner && ownerGone(*owner)) names.emplace_back(name);
  });
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> abandonedMarks(const std::string& hostParent) {
  std::vector<std::string> names;
  forEachEntry(hostParent, [&](std::string_view name) {
    if (name.size() != kNameLength + kOwnerMarkSuffix.size() ||
        name.substr(kNameLength) != kOwnerMarkSuffix || !isPrivateName(name.substr(0, kNameLength))) {
      return;
    }
    struct stat st = {};
    std::string dir = joined(hostParent, name.substr(0, kNameLength));
    if (::lstat(dir.c_str(), &st) == 0 || errno != ENOENT) return;
    std::optional<Owner> owner = readMark(joined(hostParent, name));
    if (owner && ownerGone(*owner)) names.emplace_back(name);
  });
  return names;
}
