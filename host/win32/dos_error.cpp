/*
 * Folds a Win32 error code into the DOS number the program reports: the named codes first, then
 * the low codes as they are, then a plain disk fault.
 */
#include <windows.h>

#include "host/dos_error.h"
#include "host/win32/error_numbers.h"

std::uint16_t dosErrorFromWin32(unsigned long code, bool parentExists, bool writing) {
  switch (code) {
    case ERROR_SUCCESS:
      return DosError::kNone;
    case ERROR_FILE_NOT_FOUND:
      // With its directory there, a missing name stays 2; without it, the answer becomes 3.
      return parentExists ? DosError::kFileNotFound : DosError::kPathNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_INVALID_DRIVE:
    case ERROR_DIRECTORY:
    case ERROR_CANT_RESOLVE_FILENAME:
      return DosError::kPathNotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    // A name already taken is access denied, so an exclusive create that loses a race answers like
    // one refused beforehand.
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_DELETE_PENDING:
    case ERROR_CANT_ACCESS_FILE:
      return DosError::kAccessDenied;
    case ERROR_TOO_MANY_OPEN_FILES:
      return DosError::kTooManyOpenFiles;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
      return DosError::kOutOfMemory;
    case ERROR_BAD_ENVIRONMENT:
      return 10;
    case ERROR_BAD_FORMAT:
    case ERROR_BAD_EXE_FORMAT:
      return 11;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
      return DosError::kDiskWrite;
    default:
      // Code 17 passes through as 17; 1117, a device I/O fault, becomes 101 when writing and 100
      // when reading.
      if (code <= 18) return static_cast<std::uint16_t>(code);
      return writing ? DosError::kDiskWrite : DosError::kDiskRead;
  }
}
