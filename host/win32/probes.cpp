/*
 * Answers the hardware probes with fixed results and asks Windows itself for memory and version.
 * The methods share no state and can be called in any order.
 */
#include "host/win32/probes.h"

#include <windows.h>

bool Win32Probes::interrupt(std::uint8_t, Registers&) { return false; }

bool Win32Probes::readMemory(std::uint32_t, std::uint8_t*, std::uint32_t) { return false; }

// Bits 12 to 15 stay clear, as on an 80286 or later processor.
std::uint16_t Win32Probes::flagsAfterClearingHighBits() { return 0x0002; }

FreeMemory Win32Probes::freeMemory() {
  MEMORYSTATUSEX status = {};
  // The call checks this size and fails if it isn't set first.
  status.dwLength = sizeof status;
  if (!::GlobalMemoryStatusEx(&status)) return FreeMemory{};
  return FreeMemory{status.ullAvailPhys, status.ullAvailPhys};
}

// RtlGetVersion tells the real version; GetVersionEx answers what the manifest allows.
HostSystemName Win32Probes::hostSystem() {
  // Version 0.0 stays in place when the lookup or the call below fails.
  HostSystemName system{"Windows", "WIN", 0, 0};
  using RtlGetVersionCall = LONG(WINAPI*)(OSVERSIONINFOW*);
  HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  if (ntdll == nullptr) return system;
  auto call = reinterpret_cast<RtlGetVersionCall>(
      reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")));
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof info;
  // RtlGetVersion returns an NTSTATUS, where 0 means success.
  if (call != nullptr && call(&info) == 0) {
    system.major = static_cast<std::uint16_t>(info.dwMajorVersion);
    system.minor = static_cast<std::uint16_t>(info.dwMinorVersion);
  }
  return system;
}
