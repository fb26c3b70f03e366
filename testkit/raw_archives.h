// Archives written byte by byte for the formats and members that no Debian program
// writes: ZOO, RAR and ARJ with stored members (ARJ for hosts without an arj program),
// ARC with member names in any letter case, and ZIP members of a given method (1, shrink,
// which libarchive does not read; a number no reader knows, over stored bytes) and RAR
// members that claim a packing they lack.
#pragma once

#include <string>
#include <vector>

struct RawMember {
  std::string name = {};   // the path inside the archive, '/' between its parts
  std::string bytes = {};
  // ZIP: 0 stored, 1 shrink, any other number over stored bytes; RAR: 0 stored, 1 to 5 a
  // packing level over stored bytes (data no reader can unpack); ARC and ARJ: the method
  // byte over stored bytes (0: stored as the format marks it)
  int method = 0;
  bool wrongCrc = false;   // the headers give a CRC the bytes do not have
};

enum class RawFormat { kZip, kZoo, kRar, kArc, kArj };

// The archive's bytes: the directories first (entries of their own where the format has
// them), then the members in their order.
std::string rawArchive(RawFormat format, const std::vector<std::string>& dirs,
                       const std::vector<RawMember>& members);
