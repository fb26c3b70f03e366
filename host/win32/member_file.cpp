// The files an extraction writes on Windows: made new (CREATE_NEW never opens what is
// there, a reparse point included), never handed to a child.
#include <windows.h>

#include <string>

#include "host/dos_extraction.h"
#include "host/win32/wide_text.h"

namespace {

// Owns the handle from construction on and closes it when destroyed, so a handle must go to one
// object only.
class Win32MemberFile : public MemberFile {
 public:
  explicit Win32MemberFile(HANDLE handle) : handle_(handle) {}
  ~Win32MemberFile() override { ::CloseHandle(handle_); }
  // A write that puts fewer bytes than asked counts as failed, even where WriteFile itself reports
  // success.
  bool write(const char* bytes, std::size_t count) override {
    DWORD put = 0;
    return ::WriteFile(handle_, bytes, static_cast<DWORD>(count), &put, nullptr) && put == count;
  }

 private:
  HANDLE handle_;
};

}  // namespace

std::unique_ptr<MemberFile> createMemberFile(const std::string& path) {
  // Share mode 0 keeps other opens of the file out until this handle is closed.
  HANDLE handle = ::CreateFileW(widened(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<Win32MemberFile>(handle);
}

void removeMemberFile(const std::string& path) { ::DeleteFileW(widened(path).c_str()); }

bool isRegularFile(const std::string& path) {
  DWORD attributes = ::GetFileAttributesW(widened(path).c_str());
  constexpr DWORD kNoFile =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
  // A plain file with only the archive bit (0x20) passes; a directory (0x10) or a path whose
  // attributes cannot be read does not.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & kNoFile) == 0;
}

void takeAsWanted(const std::string& destination, const std::string& stored,
                  std::string_view wanted) {
  std::string from = destination + "\\" + stored;
  std::string to = destination + "\\" + std::string(wanted);
  // Only a regular file is renamed. The move's flags are 0, so a file already named as wanted is
  // not replaced and the stored one keeps its name.
  if (!isRegularFile(from) || from == to) return;
  ::MoveFileExW(widened(from).c_str(), widened(to).c_str(), 0);
}
