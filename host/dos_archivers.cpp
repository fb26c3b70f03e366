// Which DOS archiver a command names, and the description members an archive holds: the
// same on every host.
#include "host/dos_archivers.h"

#include <string>

namespace {

// Changes only a to z, whatever the locale; digits, punctuation and bytes from 128 up stay as they
// are.
std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace

std::string_view wantedDescriptionName(std::string_view memberPath) {
  while (memberPath.substr(0, 2) == "./") memberPath.remove_prefix(2);
  // A trailing separator is refused as well, so a directory entry "FILE_ID.DIZ/" does not match.
  if (memberPath.find_first_of("/\\") != std::string_view::npos) return {};
  std::string name = upper(memberPath);
  for (std::string_view wanted : kWantedDescriptions) {
    // Returns the constant's own text, not a view of memberPath, so the result outlives the
    // argument.
    if (name == wanted) return wanted;
  }
  return {};
}

// Narrows the text step by step: "C:\UTIL\pkunzip.exe -o" becomes "C:\UTIL\pkunzip.exe", then
// "pkunzip.exe", then "PKUNZIP". The whole name must then match, so "PKUNZIPX" gives kNone.
DosArchiver dosArchiverOf(std::string_view commandPart) {
  while (!commandPart.empty() && commandPart.front() == ' ') commandPart.remove_prefix(1);
  std::string_view word = commandPart.substr(0, commandPart.find(' '));
  std::size_t cut = word.find_last_of("\\/:");
  if (cut != std::string_view::npos) word.remove_prefix(cut + 1);
  std::string name = upper(word);
  for (std::string_view suffix : {std::string_view(".EXE"), std::string_view(".COM")}) {
    // The strict comparison leaves a bare ".EXE" whole instead of reducing it to an empty name.
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
      name.resize(name.size() - suffix.size());
    }
  }
  if (name == "PKUNZIP" || name == "LHA" || name == "LHARC" || name == "RAR" || name == "UNRAR" ||
      name == "7Z" || name == "7ZA" || name == "7ZR") {
    return DosArchiver::kLibrary;
  }
  if (name == "ARJ") return DosArchiver::kArj;
  if (name == "PKXARC" || name == "PAK") return DosArchiver::kArc;
  if (name == "ZOO") return DosArchiver::kZoo;
  return DosArchiver::kNone;
}

const char* debianPackageOf(DosArchiver archiver) {
  switch (archiver) {
    case DosArchiver::kArj: return "arj";
    case DosArchiver::kArc: return "nomarch";
    case DosArchiver::kZoo: return "unar";
    default: return "";
  }
}
