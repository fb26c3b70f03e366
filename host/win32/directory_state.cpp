#include "host/directory_state.h"

#include <windows.h>

#include "host/win32/wide_text.h"

DirectoryState directoryStateAt(const std::string& hostPath) {
  std::string path = hostPath;
  while (path.size() > 3 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  std::wstring wide = widened(path);
  DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return DirectoryState::kMissing;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    // A link's target decides: opening it follows the link.
    HANDLE target = ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (target == INVALID_HANDLE_VALUE) return DirectoryState::kDanglingLink;
    ::CloseHandle(target);
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return DirectoryState::kNotDirectory;
  // The read-only attribute on a directory is the DOS one, as the POSIX host takes no
  // write bit for anyone.
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) return DirectoryState::kReadOnly;
  return DirectoryState::kWritable;
}
