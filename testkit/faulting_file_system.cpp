/*
 * Passes file calls through to an inner file system and makes chosen ones fail, fall short or wait
 * for a callback. A call that a plan can strike first reaches strikes(), which records it, counts
 * it against the armed plan and says whether to apply the fault; then the hooks that apply are
 * asked, and what is not refused goes to the inner object. Open files share the plan, the count
 * and the remaining disk room with their owner, so one plan runs across all of them.
 */
#include "testkit/faulting_file_system.h"

#include <algorithm>

// An open file of a FaultingFileSystem: its reads, writes and truncations go through the
// owner's plan and hooks.
class FaultingFile : public File {
 public:
  // The file keeps a reference to its owner, so the FaultingFileSystem must outlive the files it
  // opened.
  FaultingFile(std::unique_ptr<File> inner, FaultingFileSystem& owner)
      : inner_(std::move(inner)), owner_(owner) {}

  Status readAt(std::uint64_t offset, std::span<std::uint8_t> buffer, std::size_t* got) override {
    // The read is recorded and counted even when failRead then fails it. The hook is not asked
    // once the plan has failed the read, and the error is kDiskRead whatever plan_.error says.
    bool struck = owner_.strikes(FileCall::kRead, {"read", path(), offset, buffer.size()});
    if ((struck && owner_.plan_.kind == FaultKind::kFail) ||
        (owner_.failRead && owner_.failRead(path(), offset))) {
      *got = 0;
      return Status::failure(DosError::kDiskRead, "read", path());
    }
    return inner_->readAt(offset, buffer, got);
  }

  Status writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes,
                 std::size_t* put) override {
    bool struck = owner_.strikes(FileCall::kWrite, {"write", path(), offset, bytes.size()});
    if (owner_.failWrite) {
      // A failure from the hook returns before the plan's limits are worked out, though the plan
      // has already counted the call.
      Status failed = owner_.failWrite(path(), offset);
      if (!failed.ok()) {
        *put = 0;
        return failed;
      }
    }
    if (struck && owner_.plan_.kind == FaultKind::kStopInWrite) {
      return writeStopped(offset, bytes, put);
    }
    // An unset limit lets the whole write through. A third rounds down, so 10 bytes give 3 and 2
    // bytes give 0.
    std::optional<std::size_t> limit;
    if (struck && owner_.plan_.kind == FaultKind::kFail) limit = 0;
    if (struck && owner_.plan_.kind == FaultKind::kShortWrite) limit = bytes.size() / 3;
    if (struck && owner_.plan_.kind == FaultKind::kDiskFull) owner_.diskFull_ = true;
    // diskFull_ stays set until the next arm(), so later writes are held to the room left even
    // when they are not struck themselves.
    if (owner_.diskFull_) limit = roomFor(offset, bytes.size());
    if (!limit && owner_.limitWrite) limit = owner_.limitWrite(path(), offset, bytes.size());
    if (limit && *limit < bytes.size()) {
      *put = 0;
      // A write that takes nothing still succeeds; the caller can tell the full disk only from
      // *put.
      if (*limit == 0) return Status::success();
      return inner_->writeAt(offset, bytes.first(*limit), put);
    }
    return inner_->writeAt(offset, bytes, put);
  }

  Status size(std::uint64_t* sizeBytes) override { return inner_->size(sizeBytes); }
  Status facts(FileFacts* out) override {
    Status refused = owner_.struck(FileCall::kFacts, "facts", path());
    return refused.ok() ? inner_->facts(out) : refused;
  }
  Status truncate(std::uint64_t sizeBytes) override {
    // The new length is recorded in the call's offset field.
    if (owner_.strikes(FileCall::kTruncate, {"truncate", path(), sizeBytes, 0}) &&
        owner_.plan_.kind == FaultKind::kFail) {
      return Status::failure(owner_.plan_.error, "truncate", path());
    }
    return inner_->truncate(sizeBytes);
  }
  const std::string& path() const override { return inner_->path(); }

 private:
  // The struck write of a stop inside it: the first third, the stop, the rest.
  Status writeStopped(std::uint64_t offset, std::span<const std::uint8_t> bytes,
                      std::size_t* put) {
    std::size_t first = 0;
    Status status = inner_->writeAt(offset, bytes.first(bytes.size() / 3), &first);
    if (owner_.plan_.onStop) owner_.plan_.onStop();
    *put = first;
    // An empty write or a failed first part ends here; onStop has run in both cases.
    if (!status.ok() || first == bytes.size()) return status;
    std::size_t rest = 0;
    // For 10 bytes at offset 3, the first 3 went to 3 and the other 7 go to 6. Going on from
    // first, not from the third asked for, also covers an inner write that took less.
    status = inner_->writeAt(offset + first, bytes.subspan(first), &rest);
    *put = first + rest;
    return status;
  }

  // What a write fits into the room the disk has left: all it puts inside the file, and
  // as much of the growth as there is room for, which it then takes.
  std::size_t roomFor(std::uint64_t offset, std::size_t sizeBytes) {
    std::uint64_t end = 0;
    // A write that stays inside the file needs no room, and when the size cannot be read no limit
    // is set.
    if (!inner_->size(&end).ok() || offset + sizeBytes <= end) return sizeBytes;
    std::uint64_t growth = std::min<std::uint64_t>(offset + sizeBytes - end,
                                                   owner_.plan_.roomBytes);
    owner_.plan_.roomBytes -= growth;
    // With a 5-byte file, 10 bytes at 0 and roomBytes 2, the growth of 5 is cut to 2, so 5 - 0 + 2
    // = 7 bytes fit. The min here keeps the unsigned subtraction from wrapping when the write
    // starts past the end.
    return static_cast<std::size_t>(end - std::min(offset, end) + growth);
  }

  std::unique_ptr<File> inner_;
  FaultingFileSystem& owner_;
};

namespace {

bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

// Starts the count afresh but leaves calls alone, so count() still sees the calls made before. The
// hooks stay set too.
void FaultingFileSystem::arm(FaultPlan plan) {
  plan_ = std::move(plan);
  counted = 0;
  fired = false;
  diskFull_ = false;
}

bool FaultingFileSystem::strikes(unsigned kind, const Call& call) {
  calls.push_back(call);
  if ((plan_.calls & kind) == 0 || plan_.atCall <= 0) return false;
  ++counted;
  // With atCall 2, call 1 passes, call 2 is struck, and call 3 passes unless persist is set.
  if (counted < plan_.atCall || (counted > plan_.atCall && !plan_.persist)) return false;
  fired = true;
  // A stop reports no strike, so the caller carries on with the call. onStop runs at atCall alone,
  // even with persist.
  if (plan_.kind == FaultKind::kStop) {
    if (counted == plan_.atCall && plan_.onStop) plan_.onStop();
    return false;
  }
  return true;
}

int FaultingFileSystem::count(const std::string& operation, const std::string& suffix) const {
  return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const Call& call) {
    return call.operation == operation && endsWith(call.path, suffix);
  }));
}

Status FaultingFileSystem::refusal(unsigned kind, const std::string& operation,
                                   std::string_view path) {
  // The plan goes first, so failOpen is not asked about a call the plan refuses.
  Status refused = struck(kind, operation, path);
  if (!refused.ok()) return refused;
  // The hooks know a presence test as the open it stands for.
  if (failOpen) return failOpen(kind == FileCall::kPresence ? "open" : operation, path);
  return Status::success();
}

Status FaultingFileSystem::struck(unsigned kind, const std::string& operation,
                                  std::string_view path) {
  // strikes() stands first in the test because it must record the call whatever the kind of fault.
  // Only kFail refuses here; the other kinds let the call pass.
  if (strikes(kind, {operation, std::string(path), 0, 0}) && plan_.kind == FaultKind::kFail) {
    return Status::failure(plan_.error, operation, std::string(path));
  }
  return Status::success();
}

Status FaultingFileSystem::findFiles(std::string_view pattern, std::vector<DirEntry>* found) {
  Status refused = struck(FileCall::kFind, "find", pattern);
  if (!refused.ok()) {
    // Entries left from an earlier search must not look like results of the failed one.
    found->clear();
    return refused;
  }
  return inner_.findFiles(pattern, found);
}

Status FaultingFileSystem::facts(std::string_view path, FileFacts* out) {
  Status refused = struck(FileCall::kFacts, "facts", path);
  return refused.ok() ? inner_.facts(path, out) : refused;
}

Status FaultingFileSystem::lockFile(std::string_view path, std::uint64_t waitMs,
                                    std::unique_ptr<FileLock>* lock) {
  Status refused = struck(FileCall::kLock, "lock", path);
  return refused.ok() ? inner_.lockFile(path, waitMs, lock) : refused;
}

Status FaultingFileSystem::wrap(Status status, std::unique_ptr<File>* file) {
  // Only a successfully opened file is wrapped; this is what brings its reads and writes under the
  // plan.
  if (status.ok() && *file) *file = std::make_unique<FaultingFile>(std::move(*file), *this);
  return status;
}

Status FaultingFileSystem::open(std::string_view path, OpenMode mode,
                                std::unique_ptr<File>* file) {
  Status refused = refusal(FileCall::kOpen, "open", path);
  if (!refused.ok()) return refused;
  return wrap(inner_.open(path, mode, file), file);
}

Status FaultingFileSystem::create(std::string_view path, CreateMode mode,
                                  std::unique_ptr<File>* file) {
  Status refused = refusal(FileCall::kCreate, "create", path);
  if (!refused.ok()) return refused;
  return wrap(inner_.create(path, mode, file), file);
}

Status FaultingFileSystem::remove(std::string_view path) {
  Status refused = refusal(FileCall::kRemove, "remove", path);
  if (!refused.ok()) return refused;
  return inner_.remove(path);
}

Status FaultingFileSystem::rename(std::string_view from, std::string_view to) {
  Status refused = refusal(FileCall::kRename, "rename", to);
  if (!refused.ok()) return refused;
  return inner_.rename(from, to);
}

Status FaultingFileSystem::createPrivateDirectory(std::string_view parentDir, std::string* name) {
  Status refused = refusal(FileCall::kMakeDirectory, "mkdir", parentDir);
  if (!refused.ok()) return refused;
  return inner_.createPrivateDirectory(parentDir, name);
}

bool FaultingFileSystem::opensForReadWrite(std::string_view path) {
  if (!refusal(FileCall::kPresence, "presence", path).ok()) return false;
  return inner_.opensForReadWrite(path);
}

// Kind 0 shares no bit with a plan's set, so the call is recorded but neither counted nor struck.
bool FaultingFileSystem::isDirectory(std::string_view path) {
  (void)strikes(0, {"directory", std::string(path), 0, 0});
  return inner_.isDirectory(path);
}

NameFacts FaultingFileSystem::nameFacts(std::string_view path) {
  if (!struck(FileCall::kPresence, "name facts", path).ok()) return NameFacts{};
  NameFacts facts = inner_.nameFacts(path);
  // Asked after the lookup, so a refused open changes this one answer and leaves the file's kind
  // and size as found.
  if (failOpen && !failOpen("open", path).ok()) facts.opensForReadWrite = false;
  return facts;
}

Status FaultingFileSystem::findNames(std::string_view pattern, std::vector<std::string>* names) {
  Status refused = struck(FileCall::kFind, "find", pattern);
  if (!refused.ok()) {
    names->clear();
    return refused;
  }
  return inner_.findNames(pattern, names);
}
