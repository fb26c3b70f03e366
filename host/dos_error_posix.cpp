// The one place where a host errno becomes a DOS error number, and the names of the
// numbers for the run-time I/O error report.
#include "host/dos_error.h"

#include <cerrno>

const char* dosErrorName(std::uint16_t code) {
  switch (code) {
    case DosError::kNone: return "no error";
    case DosError::kFileNotFound: return "file not found";
    case DosError::kPathNotFound: return "path not found";
    case DosError::kTooManyOpenFiles: return "too many open files";
    case DosError::kAccessDenied: return "access denied";
    case 6: return "invalid file handle";
    case DosError::kOutOfMemory: return "not enough memory";
    case 10: return "invalid environment";
    case 11: return "invalid format";
    case DosError::kDiskRead: return "disk read error";
    case DosError::kDiskWrite: return "disk write error";
    case 102: return "file not assigned";
    case 103: return "file not open";
    case 104: return "file not open for input";
    case 105: return "file not open for output";
    default: return "unknown error";
  }
}

std::uint16_t dosErrorFromErrno(int hostErrno, bool parentExists, bool writing) {
  switch (hostErrno) {
    case 0:
      return DosError::kNone;
    case ENOENT:
      return parentExists ? DosError::kFileNotFound : DosError::kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return DosError::kPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EEXIST:
    case ETXTBSY:
    case ENXIO:  // a socket, or a device without its driver, where a file is wanted
      return DosError::kAccessDenied;
    case EMFILE:
    case ENFILE:
      return DosError::kTooManyOpenFiles;
    case ENOMEM:
    case EAGAIN:
      return DosError::kOutOfMemory;
    case E2BIG:
      return 10;  // the program's arguments and environment do not fit
    case ENOEXEC:
      return 11;  // not a program the host can start
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return DosError::kDiskWrite;
    default:
      return writing ? DosError::kDiskWrite : DosError::kDiskRead;
  }
}
