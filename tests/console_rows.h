// The console rows a toss shows for an entry, as the end-to-end tests expect them: the
// indent of the lines under a "File:" row, the archive lines, and the stored-description
// row with its dot fill and its <ext> or <n/v> mark.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

inline const std::string kIndent(17, ' ');
inline const std::string kSwapped =
    kIndent + "Swapping out - using available DISK space   - Returned (0)";
inline const std::string kUsingFileId =
    kIndent + "Using archive FILE_ID.DIZ contents as description";
inline const std::string kUsingDescSdi = kIndent + "Using archive DESC.SDI contents as description";
inline const std::string kNoDescFile = kIndent + "Archive does not contain a FILE_ID.DIZ or DESC.SDI";
inline const std::string kNoArchiver = "Cannot determine archive type; using files.bb? desc. ";

// The box of a failed archiver whose kit code is still 0.
inline std::vector<std::string> failureBox() {
  const std::string v(1, '\xB3');
  return {
      "",
      kIndent + "\xDA" + std::string(43, '\xC4') + "\xBF",
      kIndent + v + std::string(12, ' ') + "Memory Swap Error!" + std::string(13, ' ') + v,
      kIndent + v + std::string(15, ' ') + "Unknown Error" + std::string(15, ' ') + v,
      kIndent + v + "      Contact the MELDITOR developers      " + v,
      kIndent + "\xC0" + std::string(43, '\xC4') + "\xD9",
  };
}

// The screen's fill character (CP437 250), count times.
inline std::string dots(std::size_t count) { return std::string(count, '\xFA'); }

inline std::string entryRow(const std::string& description, bool extended) {
  return kIndent + "- " + description + dots(45 - description.size()) +
         (extended ? "   <ext>" : "   <n/v>");
}
