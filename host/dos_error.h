// DOS error numbers and the small result that every host call returns: the number and
// the path or operation it concerned, kept for the run-time I/O error report.
#pragma once

#include <cstdint>
#include <string>

namespace DosError {
inline constexpr std::uint16_t kNone = 0;
inline constexpr std::uint16_t kFileNotFound = 2;
inline constexpr std::uint16_t kPathNotFound = 3;
inline constexpr std::uint16_t kTooManyOpenFiles = 4;
inline constexpr std::uint16_t kAccessDenied = 5;
inline constexpr std::uint16_t kOutOfMemory = 8;
inline constexpr std::uint16_t kDiskRead = 100;   // run time: read beyond the end, read fault
inline constexpr std::uint16_t kDiskWrite = 101;  // run time: disk full, write fault
}  // namespace DosError

// What the failed call was doing, for the report ("open", "read", "write", ...).
struct [[nodiscard]] Status {
  std::uint16_t code = DosError::kNone;
  std::string operation = {};
  std::string path = {};

  bool ok() const { return code == DosError::kNone; }
  static Status success() { return Status{}; }
  static Status failure(std::uint16_t code, std::string operation, std::string path) {
    return Status{code, std::move(operation), std::move(path)};
  }
};

// Short English name of a DOS or run-time error number ("file not found").
const char* dosErrorName(std::uint16_t code);

// The one translation of a host errno into a DOS error number. parentExists tells
// "file not found" (2) from "path not found" (3) for a missing name; writing selects
// 101 rather than 100 for an I/O fault.
std::uint16_t dosErrorFromErrno(int hostErrno, bool parentExists, bool writing);
