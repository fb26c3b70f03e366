// The names of the DOS and run-time error numbers, for the run-time I/O error report.
#include "host/dos_error.h"

// Each answer is a string literal, so the caller frees nothing; a number without a case, such as
// 7, gives "unknown error" and not null.
const char* dosErrorName(std::uint16_t code) {
  switch (code) {
    case DosError::kNone: return "no error";
    case DosError::kFileNotFound: return "file not found";
    case DosError::kPathNotFound: return "path not found";
    case DosError::kTooManyOpenFiles: return "too many open files";
    case DosError::kAccessDenied: return "access denied";
    case 6: return "invalid file handle";
    case DosError::kOutOfMemory: return "not enough memory";
    // 10 and 11 have no DosError constant: dosErrorFromErrno and dosErrorFromWin32 return them as
    // bare numbers, so a change must reach all three.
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
