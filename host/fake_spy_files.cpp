/*
 * Stands between a test and another file system, logging reads and writes and letting hooks spoil
 * them. Calls that the failOpen hook covers ask it first and reach inner_ only if it agrees;
 * wrap() then puts a SpyFile around each file opened or created. A SpyFile logs into its owner's
 * calls and consults its owner's hooks, so the SpyFileSystem must outlive the files it handed out.
 */
#include "host/fake_spy_files.h"

#include <algorithm>

namespace {

class SpyFile : public File {
 public:
  SpyFile(std::unique_ptr<File> inner, SpyFileSystem& owner)
      : inner_(std::move(inner)), owner_(owner) {}

  Status readAt(std::uint64_t offset, std::span<std::uint8_t> buffer, std::size_t* got) override {
    // Logged before the hook is asked, so a read that fails is in the log too, with the size asked
    // for and not the size got.
    owner_.calls.push_back({"read", inner_->path(), offset, buffer.size()});
    if (owner_.failRead && owner_.failRead(inner_->path(), offset)) {
      *got = 0;
      return Status::failure(DosError::kDiskRead, "read", inner_->path());
    }
    return inner_->readAt(offset, buffer, got);
  }
  Status writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes,
                 std::size_t* put) override {
    owner_.calls.push_back({"write", inner_->path(), offset, bytes.size()});
    if (owner_.limitWrite) {
      std::optional<std::size_t> limit = owner_.limitWrite(inner_->path(), offset, bytes.size());
      // A limit at or above the size changes nothing. For 10 bytes and a limit of 4, the first 4
      // go to the inner file and *put tells how many it took.
      if (limit && *limit < bytes.size()) {
        *put = 0;
        // Taking nothing is still a success, so the caller can notice the full disk only by
        // comparing *put with what it asked for.
        if (*limit == 0) return Status::success();
        return inner_->writeAt(offset, bytes.first(*limit), put);
      }
    }
    return inner_->writeAt(offset, bytes, put);
  }
  Status size(std::uint64_t* sizeBytes) override { return inner_->size(sizeBytes); }
  Status facts(FileFacts* out) override { return inner_->facts(out); }
  Status truncate(std::uint64_t sizeBytes) override { return inner_->truncate(sizeBytes); }
  const std::string& path() const override { return inner_->path(); }

 private:
  std::unique_ptr<File> inner_;
  SpyFileSystem& owner_;
};

bool endsWith(const std::string& text, const std::string& suffix) {
  // The size test comes first, since the subtraction would wrap for a text shorter than the
  // suffix.
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

int SpyFileSystem::count(const std::string& operation, const std::string& suffix) const {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const Call& call) {
    return call.operation == operation && endsWith(call.path, suffix);
  }));
}

// Takes the file by pointer because the inner call, made while the arguments are evaluated, fills
// it before this body reads it. A failed status passes through with the file left as the inner
// call left it.
Status SpyFileSystem::wrap(Status status, std::unique_ptr<File>* file) {
  if (status.ok() && *file) *file = std::make_unique<SpyFile>(std::move(*file), *this);
  return status;
}

Status SpyFileSystem::open(std::string_view path, OpenMode mode, std::unique_ptr<File>* file) {
  if (failOpen) {
    Status failed = failOpen("open", path);
    if (!failed.ok()) return failed;
  }
  return wrap(inner_.open(path, mode, file), file);
}

Status SpyFileSystem::create(std::string_view path, CreateMode mode, std::unique_ptr<File>* file) {
  if (failOpen) {
    // Asked before the inner call, so a refused create makes no file and truncates none.
    Status failed = failOpen("create", path);
    if (!failed.ok()) return failed;
  }
  return wrap(inner_.create(path, mode, file), file);
}

Status SpyFileSystem::remove(std::string_view path) {
  if (failOpen) {
    Status failed = failOpen("remove", path);
    if (!failed.ok()) return failed;
  }
  return inner_.remove(path);
}

Status SpyFileSystem::rename(std::string_view from, std::string_view to) {
  if (failOpen) {
    Status failed = failOpen("rename", to);
    if (!failed.ok()) return failed;
  }
  return inner_.rename(from, to);
}

Status SpyFileSystem::createPrivateDirectory(std::string_view parentDir, std::string* name) {
  if (failOpen) {
    Status failed = failOpen("mkdir", parentDir);
    if (!failed.ok()) return failed;
  }
  return inner_.createPrivateDirectory(parentDir, name);
}

bool SpyFileSystem::opensForReadWrite(std::string_view path) {
  // Only success or failure of the hook counts here; its error code is lost in the bool.
  if (failOpen && !failOpen("open", path).ok()) return false;
  return inner_.opensForReadWrite(path);
}
