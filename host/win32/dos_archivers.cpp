// The DOS archivers on Windows: the formats libarchive reads in the process. ARJ, ARC/PAK
// and ZOO have no reader here: their command runs through the command processor as the
// sysop wrote it when the program is in PATH; otherwise it gives what a missing program
// gives, and the sysop is told what to install.
#include "host/dos_archivers.h"

#include <windows.h>

#include "host/dos_error.h"
#include "host/dos_extraction.h"
#include "host/win32/wide_text.h"

namespace {

// The program the command part's first word names, with .EXE or .COM, is in PATH.
bool programInPath(std::string_view commandPart) {
  while (!commandPart.empty() && commandPart.front() == ' ') commandPart.remove_prefix(1);
  std::wstring word = widened(commandPart.substr(0, commandPart.find(' ')));
  wchar_t found[MAX_PATH + 1] = {};
  for (const wchar_t* extension : {L".exe", L".com"}) {
    DWORD length = ::SearchPathW(nullptr, word.c_str(), extension, MAX_PATH, found, nullptr);
    if (length > 0 && length <= MAX_PATH) return true;
  }
  return false;
}

const char* programOf(DosArchiver archiver) {
  switch (archiver) {
    case DosArchiver::kArj: return "ARJ.EXE";
    case DosArchiver::kArc: return "PKXARC.EXE or PAK.EXE";
    case DosArchiver::kZoo: return "ZOO.EXE";
    default: return "";
  }
}

}  // namespace

DosArchiver hostArchiverOf(std::string_view commandPart) {
  DosArchiver archiver = dosArchiverOf(commandPart);
  if (archiver == DosArchiver::kLibrary || archiver == DosArchiver::kNone) return archiver;
  return programInPath(commandPart) ? DosArchiver::kNone : archiver;
}

std::string missingArchiverAdvice(DosArchiver archiver) {
  return std::string("needs a DOS or Windows ") + programOf(archiver) +
         " in PATH (this build has no reader of its own for the format): install it there";
}

DescriptionExtraction extractDescriptions(Spawner& spawner, DosArchiver archiver,
                                          const std::string& archiveHostPath,
                                          const std::string& destinationHostDir,
                                          const ChildLimits& limits) {
  DescriptionExtraction out;
  switch (archiver) {
    case DosArchiver::kLibrary:
      return extractWithLibrary(spawner, archiveHostPath, destinationHostDir, limits);
    case DosArchiver::kArj:
    case DosArchiver::kArc:
    case DosArchiver::kZoo:
      out.spawn = SpawnResult{DosError::kFileNotFound, DosError::kFileNotFound, false};
      return out;
    case DosArchiver::kNone:
      break;
  }
  out.spawn = SpawnResult{1, 0, true};
  return out;
}

bool retryWithProgram(Spawner& spawner, bool zip, const std::string& archive,
                      const std::string& destination, const std::string& stored,
                      std::string_view wanted, const ChildLimits& limits, std::string* why) {
  // Debian's programs are not there: the library's reading is the only one.
  (void)spawner;
  (void)archive;
  (void)destination;
  (void)stored;
  (void)wanted;
  (void)limits;
  *why = std::string(zip ? "unzip" : "unar") + " is not installed";
  return false;
}
