// What the host's extraction of a DOS archiver's formats shares between its two ways: the
// library in a worker child, and Debian's programs after a listing. Only the files that
// carry them out include it.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "host/dos_archivers.h"

inline constexpr std::size_t kExtractionBlockBytes = 64 * 1024;

// 0 for FILE_ID.DIZ, 1 for DESC.SDI.
std::size_t wantedIndex(std::string_view wanted);

// A member's new file in the extraction directory: made only when no file of the name is
// there, never through a link, closed when destroyed.
class MemberFile {
 public:
  virtual ~MemberFile() = default;
  // Writes all the bytes; false when the host took fewer.
  virtual bool write(const char* bytes, std::size_t count) = 0;
};

// Nothing when the file cannot be made new.
std::unique_ptr<MemberFile> createMemberFile(const std::string& path);
void removeMemberFile(const std::string& path);

// True when the path names a regular file itself, not through a link.
bool isRegularFile(const std::string& path);

// The member a program wrote under its stored name becomes the wanted name; anything but
// a regular file is left for the directory's clean-up.
void takeAsWanted(const std::string& destination, const std::string& stored,
                  std::string_view wanted);

// The library's way: libarchive in a worker child, and a member it cannot read handed to
// the Debian program for the format.
DescriptionExtraction extractWithLibrary(Spawner& spawner, const std::string& archivePath,
                                         const std::string& destination,
                                         const ChildLimits& limits);

// The way of arj, nomarch and unar: the program's listing, then the wanted names as stored.
DescriptionExtraction extractWithProgram(Spawner& spawner, DosArchiver archiver,
                                         const std::string& archive,
                                         const std::string& destination,
                                         const ChildLimits& limits);

// The Debian program for the format (unzip for a ZIP, unar for the others) reads the
// first top-level member of the wanted name, one the library could not read, within the
// limits. True when it is left whole under the wanted name; otherwise nothing of it is
// left and *why says what stopped it.
bool retryWithProgram(Spawner& spawner, bool zip, const std::string& archive,
                      const std::string& destination, const std::string& stored,
                      std::string_view wanted, const ChildLimits& limits, std::string* why);
