/*
 * Finds out which DOS, multitasker or Windows mode the program runs under and puts its name and
 * version into text. It asks through Probes, by software interrupts and one memory read, and an
 * interrupt that cannot be made counts as a failed test. detectEnvironment tries the tests in a
 * fixed order and returns the first kind that answers. The version and text functions take that
 * kind and repeat the matching call, as no result is kept between them.
 */
#include "support/environment_detect.h"

#include <array>
#include <cstring>

#include "support/text_helpers.h"

namespace {

std::uint8_t lowByte(std::uint16_t value) { return static_cast<std::uint8_t>(value & 0xFF); }
std::uint8_t highByte(std::uint16_t value) { return static_cast<std::uint8_t>(value >> 8); }
// Packs a version with the major number in the high byte, the form environmentVersion returns.
std::uint16_t makeVersion(std::uint8_t major, std::uint8_t minor) {
  return static_cast<std::uint16_t>((major << 8) | minor);
}

// One interrupt call with the given inputs and every other register 0. Empty when the
// probe cannot be made, which counts as a failed test.
struct Call {
  bool made = false;
  Registers out = {};
};

// The inputs are copied to out, and the probe replaces them there with the results. A register the
// interrupt leaves alone keeps its input value, which several tests below rely on.
Call callInterrupt(Probes& probes, std::uint8_t number, Registers in) {
  Call call;
  call.out = in;
  call.made = probes.interrupt(number, call.out);
  return call;
}

// This is the DOS call to set the date, with letters in place of a date. Plain DOS rejects them
// with AL = 0xFF, while DESQview recognises them and returns its version in BX.
Call desqViewCall(Probes& probes) {
  Registers in;
  in.ax = 0x2B01;
  in.cx = 0x4445;  // "DE"
  in.dx = 0x5351;  // "SQ"
  return callInterrupt(probes, 0x21, in);
}

Call topViewCall(Probes& probes) {
  Registers in;
  in.ax = 0x1022;
  // BX must go in as zero, because isTopView takes any other value coming back as an answer.
  in.bx = 0;
  return callInterrupt(probes, 0x15, in);
}

Call dosVersionCall(Probes& probes) {
  Registers in;
  in.ax = 0x3000;
  return callInterrupt(probes, 0x21, in);
}

Call windowsEnhancedCall(Probes& probes) {
  Registers in;
  in.ax = 0x1600;
  return callInterrupt(probes, 0x2F, in);
}

Call int15HostCall(Probes& probes) {
  Registers in;
  in.ax = 0x0000;
  return callInterrupt(probes, 0x15, in);
}

bool isDesqView(Probes& probes) {
  Call call = desqViewCall(probes);
  // BX holds the major version in its high byte, so the comparison accepts 2.26 (0x02, 0x1A) and
  // later.
  return call.made && lowByte(call.out.ax) != 0xFF && call.out.bx >= 0x021A;
}

bool isTopView(Probes& probes) {
  Call call = topViewCall(probes);
  return call.made && call.out.bx != 0;
}

bool dosMajorIs(Probes& probes, std::uint8_t major) {
  Call call = dosVersionCall(probes);
  return call.made && lowByte(call.out.ax) == major;
}

bool isWindowsEnhanced(Probes& probes) {
  Call call = windowsEnhancedCall(probes);
  if (!call.made) return false;
  std::uint8_t al = lowByte(call.out.ax);
  // AL 0x00 and 0x80 mean that enhanced mode is not running, and 0x01 and 0xFF stand for the old
  // Windows/386. Other values are the major version.
  return al != 0x00 && al != 0x01 && al != 0x80 && al != 0xFF;
}

bool isDoubleDos(Probes& probes) {
  Registers in;
  in.ax = 0xF400;
  Call call = callInterrupt(probes, 0x21, in);
  return call.made && (lowByte(call.out.ax) == 1 || lowByte(call.out.ax) == 2);
}

bool isWindowsStandard(Probes& probes) {
  Registers in;
  in.ax = 0x4680;
  Call call = callInterrupt(probes, 0x2F, in);
  // When nothing answers, AX keeps its input 0x4680, so zero can only come from a handler.
  return call.made && call.out.ax == 0;
}

bool isTaskSwitcher(Probes& probes) {
  Registers in;
  in.ax = 0x4B02;
  in.bx = 0;
  in.es = 0;
  in.di = 0;
  Call call = callInterrupt(probes, 0x2F, in);
  // An answer needs AX = 0 and an address in ES:DI. Both registers go in as zero, so a call nobody
  // handles leaves no address.
  return call.made && (call.out.es != 0 || call.out.di != 0) && call.out.ax == 0;
}

bool isMdosPlus(Probes& probes) {
  Registers in;
  in.ax = 0x3515;  // get the INT 15h vector into ES:BX
  Call call = callInterrupt(probes, 0x21, in);
  if (!call.made) return false;
  // A real-mode address is segment times 16 plus offset: F000:1234 becomes 0xF1234, and the five
  // bytes before the handler start at 0xF122F.
  std::uint32_t entry = std::uint32_t{call.out.es} * 16u + call.out.bx;
  if (entry < 5) return false;  // no five bytes lie below the start of memory
  std::array<std::uint8_t, 5> bytes = {};
  if (!probes.readMemory(entry - 5, bytes.data(), 5)) return false;
  return std::memcmp(bytes.data(), "MDOS+", 5) == 0;
}

bool isInt15Host(Probes& probes) {
  Call call = int15HostCall(probes);
  // DX goes in as zero, so this value must have been set by whoever handled the call.
  return call.made && call.out.dx == 0x0798;
}

// "<prefix><major>.<minor>" in plain decimals.
Text versionText(std::string_view prefix, std::uint8_t major, std::uint8_t minor) {
  // The minor number is not padded, and a log prefix such as "DOS (" opens a bracket that the text
  // leaves open.
  return prefix + intToText(major) + "." + intToText(minor);
}

// What the two texts say for a kind: the long name of the run summary and the short
// name of the log header, and which version follows them.
struct KindNames {
  const char* summary = "";
  const char* log = "";
};

KindNames namesOf(EnvironmentKind kind) {
  switch (kind) {
    case EnvironmentKind::kPlainDos: return {"DOS v", "DOS ("};
    case EnvironmentKind::kDesqView: return {"DESQ v", "DESQ ("};
    case EnvironmentKind::kTopView: return {"TopView v", "TOPV ("};
    case EnvironmentKind::kOs2: return {"OS/2 v", "OS/2 ("};
    case EnvironmentKind::kWindowsEnhanced: return {"WINDOWS v", "WIN ("};
    case EnvironmentKind::kDoubleDos: return {"DoubleDOS v", "DDOS ("};
    case EnvironmentKind::kWindowsStandard: return {"WIN-STD v", "WINS ("};
    case EnvironmentKind::kTaskSwitcher: return {"TaskSw v", "TSW ("};
    case EnvironmentKind::kMdosPlus: return {"MDOS+ v", "MDOS ("};
    case EnvironmentKind::kInt15Host: return {"INT15 v", "I15 ("};
    case EnvironmentKind::kDosVersion30: return {"DOS v", "DOS ("};
  }
  return {"DOS v", "DOS ("};
}

// Both texts of a kind. Plain DOS and the DOS that reports 30 show the DOS version
// itself; where DOS cannot be asked at all (a POSIX host) plain DOS names the host.
struct EnvironmentTexts {
  Text summary = {};
  Text log = {};
};

// The version comes from one of three places: DOS itself, the host system or environmentVersion.
// DOS 6.22 reports AL = 6 and AH = 22, which gives "DOS v6.22" and "DOS (6.22". For the DOS kinds
// the major number is in the low byte, for the others in the high byte.
EnvironmentTexts environmentTexts(Probes& probes, EnvironmentKind kind) {
  KindNames names = namesOf(kind);
  std::uint8_t major = 0;
  std::uint8_t minor = 0;
  if (kind == EnvironmentKind::kPlainDos || kind == EnvironmentKind::kDosVersion30) {
    Call call = dosVersionCall(probes);
    if (call.made) {
      major = lowByte(call.out.ax);
      minor = highByte(call.out.ax);
    } else if (kind == EnvironmentKind::kPlainDos) {
      HostSystemName host = probes.hostSystem();
      Text hostVersion = intToText(host.major) + "." + intToText(host.minor);
      Text summary = Text(host.name) + " v" + hostVersion;
      Text log = Text(host.shortName) + " (" + hostVersion;
      return {summary, log};
    }
  } else {
    std::uint16_t version = environmentVersion(probes, kind);
    major = highByte(version);
    minor = lowByte(version);
  }
  return {versionText(names.summary, major, minor), versionText(names.log, major, minor)};
}

}  // namespace

// The order decides when more than one test would pass. A DOS box reporting version 20 is OS/2
// even if a Windows call would also be answered, and enhanced mode is tried before standard mode.
// Plain DOS is what remains when every test fails.
EnvironmentKind detectEnvironment(Probes& probes) {
  if (isDesqView(probes)) return EnvironmentKind::kDesqView;
  if (isTopView(probes)) return EnvironmentKind::kTopView;
  if (dosMajorIs(probes, 20)) return EnvironmentKind::kOs2;
  if (isWindowsEnhanced(probes)) return EnvironmentKind::kWindowsEnhanced;
  if (isDoubleDos(probes)) return EnvironmentKind::kDoubleDos;
  if (isWindowsStandard(probes)) return EnvironmentKind::kWindowsStandard;
  if (isTaskSwitcher(probes)) return EnvironmentKind::kTaskSwitcher;
  if (isMdosPlus(probes)) return EnvironmentKind::kMdosPlus;
  if (isInt15Host(probes)) return EnvironmentKind::kInt15Host;
  if (dosMajorIs(probes, 30)) return EnvironmentKind::kDosVersion30;
  return EnvironmentKind::kPlainDos;
}

std::uint16_t environmentVersion(Probes& probes, EnvironmentKind kind) {
  switch (kind) {
    case EnvironmentKind::kDesqView: {
      Call call = desqViewCall(probes);
      return call.made ? call.out.bx : 0;  // BH major, BL minor
    }
    case EnvironmentKind::kWindowsEnhanced: {
      Call call = windowsEnhancedCall(probes);
      // Windows returns the major version in AL and the minor in AH, so the bytes change places:
      // 3.10 arrives as 0x0A03 and becomes 0x030A.
      return call.made ? makeVersion(lowByte(call.out.ax), highByte(call.out.ax)) : 0;
    }
    case EnvironmentKind::kOs2: {
      // The DOS box reports 10 times the OS/2 version: 20.30 is OS/2 2.3.
      Call call = dosVersionCall(probes);
      if (!call.made) return 0;
      unsigned dosVersion = lowByte(call.out.ax) * 256u + highByte(call.out.ax);
      // Dividing the packed number divides both parts, as the major number is a multiple of 10: 20
      // * 256 + 30 = 5150 becomes 515, which is 0x0203 or 2.3.
      return static_cast<std::uint16_t>(dosVersion / 10u);
    }
    case EnvironmentKind::kTopView: {
      Call call = topViewCall(probes);
      // These two values still count as TopView in isTopView, but give no version, so the texts
      // show 0.0.
      if (!call.made || call.out.bx == 0x0001 || call.out.bx == 0x0A01) return 0;
      return makeVersion(lowByte(call.out.bx), highByte(call.out.bx));  // BL major, BH minor
    }
    case EnvironmentKind::kInt15Host: {
      Call call = int15HostCall(probes);
      return call.made ? call.out.ax : 0;  // AH major, AL minor
    }
    default:
      // The kinds without a version call of their own end up here and are shown as 0.0.
      return 0;
  }
}

bool shareLoaded(Probes& probes) {
  Call version = dosVersionCall(probes);
  // SHARE came with DOS 3, and on an older DOS the INT 2Fh call below may have no handler to
  // answer it, so the version is checked first.
  if (!version.made || lowByte(version.out.ax) < 3) return false;
  Registers in;
  in.ax = 0x1000;
  Call call = callInterrupt(probes, 0x2F, in);
  // AL = 0xFF is the answer of an installed SHARE.
  return call.made && lowByte(call.out.ax) == 0xFF;
}

// The 14 characters just hold "DoubleDOS v0.0", so a longer name or version needs a larger type
// here and in the declaration.
PString<14> environmentSummaryText(Probes& probes, EnvironmentKind kind) {
  return environmentTexts(probes, kind).summary;
}

// The 9 characters just hold "DOS (6.22" or "DDOS (0.0".
PString<9> environmentLogText(Probes& probes, EnvironmentKind kind) {
  return environmentTexts(probes, kind).log;
}
