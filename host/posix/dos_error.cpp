// The one place where a host errno becomes a DOS error number.
#include "host/dos_error.h"

#include <cerrno>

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
