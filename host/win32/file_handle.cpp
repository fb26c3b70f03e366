#include "host/win32/file_handle.h"

#include <algorithm>

#include "host/win32/error_numbers.h"
#include "host/win32/wide_text.h"

namespace {

constexpr std::size_t kMaxTransferBytes = 1u << 30;
// The last position a Windows file has (a signed 64-bit one): an offset above it is none,
// and the two highest ones mean "at the end" and "at the file pointer" to WriteFile, so a
// write there would land elsewhere.
constexpr std::uint64_t kMaxPosition = (std::uint64_t{1} << 63) - 1;
// FILETIME counts 100 ns from 1601; the program counts from 1970.
constexpr std::int64_t kEpochTicks = 116444736000000000LL;
// More than the coarsest tick in which a host stamps modification times (FAT: 2 s).
constexpr std::int64_t kStampTickNs = 2'100'000'000;

std::int64_t ticksOf(const FILETIME& time) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                   time.dwLowDateTime);
}

OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED where = {};
  where.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
  where.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return where;
}

bool sameTime(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// A name that leads to nothing, or to a file pending deletion (which no open reaches).
bool nameIsGone(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_ACCESS_DENIED;
}

// Whether the name a file was opened by leads to that file still. The name's size and
// times are read first, which costs no open: when they are the open file's own, it is the
// same file (a file made under a name just freed takes over the old one's creation time,
// but not its size and last write to the 100 ns). Otherwise the file the name leads to is
// opened and compared. A failure other than a name gone says nothing either way.
bool stillUnderItsName(const std::string& hostPath, const BY_HANDLE_FILE_INFORMATION& open) {
  if (hostPath.empty()) return true;
  const std::wstring name = widened(hostPath);
  WIN32_FILE_ATTRIBUTE_DATA named = {};
  if (!::GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &named)) {
    return !nameIsGone(::GetLastError());
  }
  if (named.nFileSizeLow == open.nFileSizeLow && named.nFileSizeHigh == open.nFileSizeHigh &&
      sameTime(named.ftLastWriteTime, open.ftLastWriteTime) &&
      sameTime(named.ftCreationTime, open.ftCreationTime)) {
    return true;
  }
  // No access asked for: no sharing mode of another program's handles bars it.
  HANDLE other = ::CreateFileW(name.c_str(), 0,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (other == INVALID_HANDLE_VALUE) return !nameIsGone(::GetLastError());
  BY_HANDLE_FILE_INFORMATION info = {};
  bool same = true;
  if (::GetFileInformationByHandle(other, &info)) {
    same = info.dwVolumeSerialNumber == open.dwVolumeSerialNumber &&
           info.nFileIndexHigh == open.nFileIndexHigh && info.nFileIndexLow == open.nFileIndexLow;
  }
  ::CloseHandle(other);
  return same;
}

}  // namespace

Status Win32File::readAt(std::uint64_t offset, std::span<std::uint8_t> buffer, std::size_t* got) {
  std::size_t total = 0;
  if (offset > kMaxPosition) {
    *got = 0;  // far past any end
    return Status::success();
  }
  while (total < buffer.size()) {
    DWORD chunk = static_cast<DWORD>(std::min(buffer.size() - total, kMaxTransferBytes));
    OVERLAPPED where = at(offset + total);
    DWORD n = 0;
    if (!::ReadFile(handle_, buffer.data() + total, chunk, &n, &where)) {
      DWORD error = ::GetLastError();
      if (error == ERROR_HANDLE_EOF) break;
      *got = total;
      return Status::failure(dosErrorFromWin32(error, true, false), "read", path_);
    }
    if (n == 0) break;
    total += n;
  }
  *got = total;
  return Status::success();
}

Status Win32File::writeAt(std::uint64_t offset, std::span<const std::uint8_t> bytes,
                          std::size_t* put) {
  std::size_t total = 0;
  if (offset > kMaxPosition || bytes.size() > kMaxPosition - offset) {
    *put = 0;
    return Status::failure(DosError::kDiskWrite, "write", path_);
  }
  while (total < bytes.size()) {
    DWORD chunk = static_cast<DWORD>(std::min(bytes.size() - total, kMaxTransferBytes));
    OVERLAPPED where = at(offset + total);
    DWORD n = 0;
    if (!::WriteFile(handle_, bytes.data() + total, chunk, &n, &where)) {
      *put = total;
      return Status::failure(dosErrorFromWin32(::GetLastError(), true, true), "write", path_);
    }
    if (n == 0) break;  // the host takes no more
    total += n;
  }
  *put = total;
  return Status::success();
}

Status Win32File::size(std::uint64_t* sizeBytes) {
  LARGE_INTEGER size = {};
  if (!::GetFileSizeEx(handle_, &size)) {
    return Status::failure(dosErrorFromWin32(::GetLastError(), true, false), "size", path_);
  }
  *sizeBytes = size.QuadPart < 0 ? 0 : static_cast<std::uint64_t>(size.QuadPart);
  return Status::success();
}

Status Win32File::facts(FileFacts* out) {
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!::GetFileInformationByHandle(handle_, &info)) {
    return Status::failure(dosErrorFromWin32(::GetLastError(), true, false), "size", path_);
  }
  *out = factsOfHandle(info);
  // A file deleted or replaced while open stays until its last handle closes, pending
  // deletion: it has no name any more.
  FILE_STANDARD_INFO standard = {};
  if (::GetFileInformationByHandleEx(handle_, FileStandardInfo, &standard, sizeof standard) &&
      standard.DeletePending) {
    out->links = 0;
  }
  // Windows lets no program rename a file onto one that is open: another program replaces
  // it by moving it aside and putting a new one under its name. A file its name no longer
  // leads to is replaced as well.
  if (out->links > 0 && !stillUnderItsName(hostPath_, info)) out->links = 0;
  return Status::success();
}

Status Win32File::truncate(std::uint64_t sizeBytes) {
  FILE_END_OF_FILE_INFO end = {};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(std::min<std::uint64_t>(sizeBytes, INT64_MAX));
  if (!::SetFileInformationByHandle(handle_, FileEndOfFileInfo, &end, sizeof end)) {
    return Status::failure(dosErrorFromWin32(::GetLastError(), true, true), "truncate", path_);
  }
  return Status::success();
}

FileFacts factsOfHandle(const BY_HANDLE_FILE_INFORMATION& info) {
  FILETIME now = {};
  ::GetSystemTimeAsFileTime(&now);
  FileFacts facts;
  facts.sizeBytes = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  facts.modifiedNs = (ticksOf(info.ftLastWriteTime) - kEpochTicks) * 100;
  facts.device = info.dwVolumeSerialNumber;
  facts.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  facts.links = info.nNumberOfLinks;
  facts.regular = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  facts.settled = facts.modifiedNs + kStampTickNs < (ticksOf(now) - kEpochTicks) * 100;
  return facts;
}

DosStamp dosStampOf(const FILETIME& written) {
  FILETIME local = {};
  SYSTEMTIME parts = {};
  if (!::FileTimeToLocalFileTime(&written, &local) || !::FileTimeToSystemTime(&local, &parts)) {
    return DosStamp{};
  }
  DosStamp stamp;
  stamp.year = parts.wYear;
  stamp.month = parts.wMonth;
  stamp.day = parts.wDay;
  stamp.hour = parts.wHour;
  stamp.minute = parts.wMinute;
  stamp.second = static_cast<std::uint16_t>(std::min<WORD>(parts.wSecond, 59) & ~1);
  return stamp;
}
