// A file the publishing commands write whole before anyone sees it: the text goes into a
// new file beside the target, under a name of its own, and only a complete file takes
// the target's name, in one rename that replaces what stood there. A reader (a web
// server, a download) meets the old file or the whole new one, never a part. The text
// is gathered into blocks, so that a catalogue of any size costs one block of memory;
// a block of a mebibyte keeps the writes few (a catalogue runs to hundreds of MB).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "host/file_system.h"

class ReplacingFile {
 public:
  static constexpr std::size_t kBlockBytes = 1024 * 1024;

  ReplacingFile(FileSystem& files, std::string path) : files_(files), path_(std::move(path)) {}
  // A file never committed leaves nothing behind.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Makes the new file; its name is the target's with a dot before it and a number after.
  Status open();
  Status write(std::string_view text);
  // Writes what is left and gives the new file the target's name.
  Status commit();

  const std::string& path() const { return path_; }

 private:
  Status flush();
  Status writeOut(std::string_view text);

  FileSystem& files_;
  std::string path_;
  std::string tempPath_ = {};
  std::unique_ptr<File> file_ = {};
  std::uint64_t written_ = 0;
  std::string pending_ = {};
  bool committed_ = false;
};

// Where a command's text goes: a ReplacingFile, or a function that takes it as it comes
// (standard output).
class TextSink {
 public:
  explicit TextSink(ReplacingFile* file) : file_(file) {}
  explicit TextSink(std::function<void(std::string_view)> send) : send_(std::move(send)) {}

  Status write(std::string_view text);
  Status finish();

 private:
  ReplacingFile* file_ = nullptr;
  std::function<void(std::string_view)> send_ = {};
  std::string pending_ = {};
  Status status_ = {};
};

// "FOO/index.html" -> "FOO/", for a path in host or DOS form.
std::string directoryOf(std::string_view path);
