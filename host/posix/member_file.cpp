// The files an extraction writes on a POSIX host: made new with O_EXCL and O_NOFOLLOW,
// never handed to a child (O_CLOEXEC).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "host/dos_extraction.h"

namespace {

class PosixMemberFile : public MemberFile {
 public:
  explicit PosixMemberFile(int fd) : fd_(fd) {}
  ~PosixMemberFile() override { ::close(fd_); }
  // A short write, as on a full disk, fails just as an error does. Nothing is retried, and the
  // bytes that did get out stay in the file.
  bool write(const char* bytes, std::size_t count) override {
    return ::write(fd_, bytes, count) == static_cast<ssize_t>(count);
  }

 private:
  int fd_;
};

}  // namespace

std::unique_ptr<MemberFile> createMemberFile(const std::string& path) {
  // A name already there gives null, even when it is a dangling link, so an existing file is never
  // truncated.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixMemberFile>(fd);
}

void removeMemberFile(const std::string& path) { ::unlink(path.c_str()); }

bool isRegularFile(const std::string& path) {
  // lstat looks at the link itself, so a link to a regular file gives false.
  struct stat st = {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void takeAsWanted(const std::string& destination, const std::string& stored,
                  std::string_view wanted) {
  std::string from = destination + "/" + stored;
  std::string to = destination + "/" + std::string(wanted);
  // Equal paths need no move. Otherwise rename replaces a file already at the wanted name, and
  // when it fails the member keeps its stored name.
  if (!isRegularFile(from) || from == to) return;
  (void)::rename(from.c_str(), to.c_str());
}
