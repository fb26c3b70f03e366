// The Windows pieces an end-to-end run under a test cannot show: the private directory's
// access list, what a console event does to a running child and the private directories,
// and how output to a pipe is chosen.
#include <windows.h>
#include <aclapi.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/win32/console_ctrl.h"
#include "host/native_host.h"
#include "host/win32/private_directory.h"
#include "testkit/scoped_temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Wine keeps no access list of a file of its own: there the one read back is a default.
bool underWine() {
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The list holds one entry: full control for the user, inherited by all made inside.
void expectOwnerOnly(PACL dacl, SECURITY_DESCRIPTOR_CONTROL control) {
  ASSERT_NE(dacl, nullptr);
  // Protected: nothing the parent directory grants reaches it.
  EXPECT_NE(control & SE_DACL_PROTECTED, 0);
  std::vector<std::uint8_t> user = currentUserSid();
  ASSERT_FALSE(user.empty());
  ASSERT_EQ(dacl->AceCount, 1u);
  void* ace = nullptr;
  ASSERT_TRUE(::GetAce(dacl, 0, &ace));
  auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
  EXPECT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
  EXPECT_TRUE(::EqualSid(reinterpret_cast<PSID>(&allowed->SidStart), user.data()));
  EXPECT_EQ(allowed->Header.AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE),
            OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
}

TEST(PrivateDirectoryWin32, OnlyTheUserHoldsItsAccessListAndItsNameIsDrawnAfresh) {
  std::vector<std::uint8_t> aclStorage;
  SECURITY_DESCRIPTOR made = {};
  ASSERT_EQ(describeOwnerOnly(&aclStorage, &made), 0u);
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL madeDacl = nullptr;
  ASSERT_TRUE(::GetSecurityDescriptorDacl(&made, &present, &madeDacl, &defaulted));
  EXPECT_TRUE(present);
  SECURITY_DESCRIPTOR_CONTROL madeControl = 0;
  DWORD revision = 0;
  ASSERT_TRUE(::GetSecurityDescriptorControl(&made, &madeControl, &revision));
  expectOwnerOnly(madeDacl, madeControl);

  ScopedTempDir temp;
  std::string first;
  std::string second;
  ASSERT_EQ(makePrivateDirectory(temp.path().string(), &first), 0u);
  ASSERT_EQ(makePrivateDirectory(temp.path().string(), &second), 0u);
  EXPECT_NE(first, second);
  EXPECT_EQ(first.size(), 8u);
  EXPECT_EQ(first.rfind("MLD", 0), 0u);
  if (underWine()) GTEST_SKIP() << "Wine keeps no access list of a directory: read back on Windows";

  std::wstring path = (temp.path() / first).wstring();
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, &dacl, nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  ASSERT_TRUE(::GetSecurityDescriptorControl(descriptor, &control, &revision));
  expectOwnerOnly(dacl, control);
  ::LocalFree(descriptor);
}

TEST(PrivateDirectoryWin32, RemovalTakesReadOnlyFilesAndSubdirectoriesWithIt) {
  ScopedTempDir temp;
  std::string name;
  ASSERT_EQ(makePrivateDirectory(temp.path().string(), &name), 0u);
  fs::path dir = temp.path() / name;
  fs::create_directories(dir / "SUB");
  std::ofstream(dir / "SUB" / "FILE_ID.DIZ") << "text";
  std::ofstream(dir / "DESC.SDI") << "text";
  ASSERT_TRUE(::SetFileAttributesW((dir / "DESC.SDI").wstring().c_str(),
                                   FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(removeHostTree(dir.string(), true), 0u);
  EXPECT_TRUE(fs::is_directory(dir));
  EXPECT_TRUE(fs::is_empty(dir));
  EXPECT_EQ(removeHostTree(dir.string(), false), 0u);
  EXPECT_FALSE(fs::exists(dir));
}

// What Ctrl-C, Ctrl-Break or closing the window brings: the handler's work, called as the
// handler's thread calls it.
TEST(ConsoleCtrlWin32, AnEventEndsTheRunningChildsJobAndRemovesThePrivateDirectories) {
  ScopedTempDir temp;
  std::string name;
  ASSERT_EQ(makePrivateDirectory(temp.path().string(), &name), 0u);
  fs::path dir = temp.path() / name;
  std::ofstream(dir / "FILE_ID.DIZ") << "half written";

  // A child that runs for half a minute unless it is ended.
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child = {};
  std::wstring command = L"ping.exe -n 30 127.0.0.1";
  HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
  ASSERT_NE(job, nullptr);
  ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE,
                               CREATE_SUSPENDED | CREATE_NO_WINDOW, nullptr, nullptr, &startup, &child));
  ASSERT_TRUE(::AssignProcessToJobObject(job, child.hProcess));
  ::ResumeThread(child.hThread);
  EXPECT_EQ(::WaitForSingleObject(child.hProcess, 200), static_cast<DWORD>(WAIT_TIMEOUT));

  noteChildJob(job);
  notePrivateDirectory(dir.string());
  EXPECT_EQ(cleanupAfterConsoleEvent(), static_cast<unsigned long>(STATUS_CONTROL_C_EXIT));
  forgetChildJob();
  forgetPrivateDirectory(dir.string());

  EXPECT_EQ(::WaitForSingleObject(child.hProcess, 5000), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = 0;
  ::GetExitCodeProcess(child.hProcess, &code);
  EXPECT_EQ(code, static_cast<DWORD>(STATUS_CONTROL_C_EXIT));
  EXPECT_FALSE(fs::exists(dir));
  for (HANDLE h : {child.hProcess, child.hThread, job}) ::CloseHandle(h);
}

// Under a test the output is a pipe: no escape sequence goes there, and its characters are
// those of the console's code page.
TEST(ConsoleWin32, OutputToAPipeIsPlainTextInTheConsolesCodePage) {
  ConsoleOutputOptions options = standardOutputOptions();
  EXPECT_FALSE(options.ansi);
  EXPECT_EQ(options.utf8, ::GetConsoleOutputCP() == CP_UTF8);
}

}  // namespace
