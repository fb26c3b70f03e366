// A file the publishing commands write whole before anyone sees it: the text goes into a
// new file beside the target, under a name of its own, and only a complete file takes
// the target's name, in one rename that replaces what stood there. A reader (a web
// server, a download) meets the old file or the whole new one, never a part. The text
// is gathered into blocks, so that a catalogue of any size costs one block of memory;
// a block of a mebibyte keeps the writes few (a catalogue runs to hundreds of MB). With
// writeBehind, whole blocks are written on a second thread while the next is made; only
// the program's own file system takes that (a fake's files are not for two threads).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/background_writer.h"
#include "host/file_system.h"

class ReplacingFile {
 public:
  static constexpr std::size_t kBlockBytes = 1024 * 1024;

  ReplacingFile(FileSystem& files, std::string path, bool writeBehind = false)
      : files_(files), path_(std::move(path)), writeBehind_(writeBehind) {}
  // A file never committed leaves nothing behind.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Makes the new file; its name is the target's with a dot before it and a number after.
  Status open();
  Status write(std::string_view text);
  // Takes the first `size` bytes of a block of `capacity` bytes. A whole block written
  // behind is kept until it is written: *block is then another one of the same capacity,
  // for the caller to fill next.
  Status writeBlock(std::unique_ptr<char[]>* block, std::size_t size, std::size_t capacity);
  // Writes what is left and gives the new file the target's name.
  Status commit();
  // commit in two steps, for a set of files that are to be put in place together: the
  // new file is written whole and closed under its own name, then handed over (its name
  // is the result), and this object no longer removes it; the caller renames it over the
  // target or removes it.
  Status finishWriting();
  std::string handOver();

  const std::string& path() const { return path_; }

 private:
  Status flush();
  Status writeOut(std::string_view text);

  FileSystem& files_;
  std::string path_;
  bool writeBehind_ = false;
  std::string tempPath_ = {};
  std::unique_ptr<File> file_ = {};
  std::uint64_t written_ = 0;
  std::string pending_ = {};
  bool committed_ = false;
  // The block out with the writer (or free once it is written), then the writer: it ends
  // before the block and the file go.
  std::unique_ptr<char[]> outBlock_ = {};
  std::size_t outCapacity_ = 0;
  std::unique_ptr<BackgroundWriter> behind_ = {};
};

// Where a command's text goes: a ReplacingFile, or a function that takes it as it comes
// (standard output).
class TextSink {
 public:
  explicit TextSink(ReplacingFile* file) : file_(file) {}
  explicit TextSink(std::function<void(std::string_view)> send)
      : send_([send = std::move(send)](std::string_view text) {
          send(text);
          return Status::success();
        }) {}
  // A function that says whether its text went out: after a failure nothing more is
  // sent, and write and finish give that failure.
  static TextSink checked(std::function<Status(std::string_view)> send) {
    TextSink sink;
    sink.send_ = std::move(send);
    return sink;
  }

  Status write(std::string_view text);
  // A block to take, as ReplacingFile::writeBlock takes it (a function takes its text).
  Status writeBlock(std::unique_ptr<char[]>* block, std::size_t size, std::size_t capacity);
  Status finish();

 private:
  TextSink() = default;

  ReplacingFile* file_ = nullptr;
  std::function<Status(std::string_view)> send_ = {};
  std::string pending_ = {};
  Status status_ = {};
};

// "FOO/index.html" -> "FOO/", for a path in host or DOS form.
std::string directoryOf(std::string_view path);
