/*
 * Creates directories that carry their access list from the moment they exist, and deletes
 * directory trees. The creating path reads the user's SID from the process token, builds a
 * descriptor around it and hands that to CreateDirectoryW with a random name. The deleting path
 * empties a directory depth first, then removes the directory itself if asked. Failures travel up
 * as Win32 error codes, with 0 for success.
 */
#include "host/win32/private_directory.h"

#include <windows.h>
#include <bcrypt.h>

#include <cstdio>
#include <vector>

#include "host/win32_path.h"
#include "host/win32/wide_text.h"

namespace {

// Eight letters and digits nobody can know beforehand.
bool randomName(std::string* name) {
  unsigned char bytes[5] = {};
  if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, bytes, sizeof bytes,
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    return false;
  }
  // The 32 characters match five bits exactly, so each is equally likely: low bits 11010 (26) pick
  // '0'. Five picks use 25 of the 40 random bits.
  constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
  std::uint64_t bits = 0;
  for (unsigned char b : bytes) bits = (bits << 8) | b;
  *name = "MLD";
  for (int i = 0; i < 5; ++i) {
    *name += kLetters[bits & 31];
    bits >>= 5;
  }
  return true;
}

// Windows refuses to delete a read-only entry, so that attribute is cleared first.
DWORD removeEntry(const std::wstring& path, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    ::SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  bool directory = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  bool removed = directory ? ::RemoveDirectoryW(path.c_str()) : ::DeleteFileW(path.c_str());
  return removed ? 0 : ::GetLastError();
}

// Removes what the directory holds; a reparse point is removed itself, never entered.
DWORD removeInside(const std::wstring& dir) {
  WIN32_FIND_DATAW data = {};
  HANDLE search = ::FindFirstFileW((dir + L"\\*").c_str(), &data);
  if (search == INVALID_HANDLE_VALUE) return 0;
  DWORD first = 0;
  do {
    std::wstring name = data.cFileName;
    // Entering these would loop or climb out of the tree; continue still runs the FindNextFileW in
    // the loop's condition.
    if (name == L"." || name == L"..") continue;
    std::wstring path = dir + L"\\" + name;
    DWORD error = 0;
    bool enter = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                 (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    if (enter) error = removeInside(path);
    // A directory that could not be emptied is left, so the error from inside it is the one kept.
    if (error == 0) error = removeEntry(path, data.dwFileAttributes);
    // The loop goes on after a failure and removes what else it can.
    if (first == 0) first = error;
  } while (::FindNextFileW(search, &data));
  ::FindClose(search);
  return first;
}

}  // namespace

std::vector<std::uint8_t> currentUserSid() {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  // This call, given no buffer, only yields the size needed.
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<std::uint8_t> buffer(size);
  bool known = size > 0 && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size);
  ::CloseHandle(token);
  if (!known) return {};
  // The SID lies inside buffer, so it is copied out before buffer goes.
  auto* user = reinterpret_cast<TOKEN_USER*>(buffer.data());
  DWORD sidSize = ::GetLengthSid(user->User.Sid);
  std::vector<std::uint8_t> sid(sidSize);
  if (!::CopySid(sidSize, sid.data(), user->User.Sid)) return {};
  return sid;
}

unsigned long describeOwnerOnly(std::vector<std::uint8_t>* aclStorage,
                                SECURITY_DESCRIPTOR* descriptor) {
  std::vector<std::uint8_t> sid = currentUserSid();
  if (sid.empty()) return ERROR_ACCESS_DENIED;
  // ACCESS_ALLOWED_ACE already counts the SID's first four bytes, so this is slightly roomy: a
  // 28-byte SID gives 8 + 12 + 28 = 48, where 44 would do.
  DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + static_cast<DWORD>(sid.size());
  aclStorage->assign(aclSize, 0);
  // The descriptor will point into aclStorage, which must stay alive and unresized while the
  // descriptor is used.
  auto* acl = reinterpret_cast<ACL*>(aclStorage->data());
  *descriptor = {};
  if (!::InitializeAcl(acl, aclSize, ACL_REVISION) ||
      !::AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                               GENERIC_ALL, sid.data()) ||
      !::InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION) ||
      !::SetSecurityDescriptorDacl(descriptor, TRUE, acl, FALSE) ||
      !::SetSecurityDescriptorControl(descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
    return ::GetLastError();
  }
  return 0;
}

unsigned long makePrivateDirectory(const std::string& hostParent, std::string* name) {
  std::vector<std::uint8_t> aclStorage;
  SECURITY_DESCRIPTOR descriptor = {};
  if (unsigned long error = describeOwnerOnly(&aclStorage, &descriptor); error != 0) {
    return error;
  }
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, &descriptor, FALSE};
  // A name that is taken already is never used: another is drawn.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate;
    if (!randomName(&candidate)) return ERROR_ACCESS_DENIED;
    if (::CreateDirectoryW(widened(win32Join(hostParent, candidate)).c_str(), &attributes)) {
      *name = candidate;
      return 0;
    }
    DWORD error = ::GetLastError();
    // Only a taken name leads to another draw; any other error would meet the next name too.
    if (error != ERROR_ALREADY_EXISTS) return error;
  }
  return ERROR_ALREADY_EXISTS;
}

unsigned long removeHostTree(const std::string& hostDir, bool keepTop) {
  std::wstring dir = widened(hostDir);
  DWORD error = removeInside(dir);
  if (error != 0 || keepTop) return error;
  DWORD attributes = ::GetFileAttributesW(dir.c_str());
  // With unreadable attributes the path is treated as a directory, so RemoveDirectoryW supplies
  // the error returned.
  return removeEntry(dir, attributes == INVALID_FILE_ATTRIBUTES ? FILE_ATTRIBUTE_DIRECTORY
                                                                : attributes);
}
