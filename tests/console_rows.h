// The console rows a toss shows for an entry, as the end-to-end tests expect them: the
// indent of the lines under a "File:" row, the archive lines, and the stored-description
// row with its dot fill and its <ext> or <n/v> mark.
#pragma once

#include <cstddef>
#include <string>

inline const std::string kIndent(17, ' ');
inline const std::string kSwapped =
    kIndent + "Swapping out - using available DISK space   - Returned (0)";
inline const std::string kUsingFileId =
    kIndent + "Using archive FILE_ID.DIZ contents as description";
inline const std::string kUsingDescSdi = kIndent + "Using archive DESC.SDI contents as description";
inline const std::string kNoDescFile = kIndent + "Archive does not contain a FILE_ID.DIZ or DESC.SDI";
inline const std::string kNoArchiver = "Cannot determine archive type; using files.bb? desc. ";

// The screen's fill character (CP437 250), count times.
inline std::string dots(std::size_t count) { return std::string(count, '\xFA'); }

inline std::string entryRow(const std::string& description, bool extended) {
  return kIndent + "- " + description + dots(45 - description.size()) +
         (extended ? "   <ext>" : "   <n/v>");
}
