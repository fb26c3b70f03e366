// An open file on Windows: a handle read and written at offsets (OVERLAPPED), with its
// facts from GetFileInformationByHandle and whether its name still leads to it; and the DOS
// stamp of a file time.
#pragma once

#include <windows.h>

#include <string>

#include "host/file_system.h"

class Win32File : public File {
 public:
  // path: the program's text of it; hostPath: the name it was opened by.
  Win32File(HANDLE handle, std::string path, std::string hostPath)
      : handle_(handle), path_(std::move(path)), hostPath_(std::move(hostPath)) {}
  ~Win32File() override { ::CloseHandle(handle_); }
  Win32File(const Win32File&) = delete;
  Win32File& operator=(const Win32File&) = delete;

  Status readAt(std::uint64_t offset, std::span<std::uint8_t> buffer, std::size_t* got) override;
  Status writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes,
                 std::size_t* put) override;
  Status size(std::uint64_t* sizeBytes) override;
  Status facts(FileFacts* out) override;
  Status truncate(std::uint64_t sizeBytes) override;
  const std::string& path() const override { return path_; }
  HANDLE handle() const { return handle_; }

 private:
  HANDLE handle_;
  std::string path_;
  std::string hostPath_;
};

FileFacts factsOfHandle(const BY_HANDLE_FILE_INFORMATION& info);
DosStamp dosStampOf(const FILETIME& written);
