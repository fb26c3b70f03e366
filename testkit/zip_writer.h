// ZIP archives written in the process through libarchive, for the sample installations of
// the tests where no zip program is installed (on Windows), and gzip streams for tests
// that need one without Debian's gzip.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Writes a new archive at the host path holding the directories (as entries of their own),
// then the members (path, bytes), deflated, then the symbolic links (path, target), in the
// order given; false with *error set when that fails.
bool writeZipArchive(const std::string& archivePath, const std::vector<std::string>& directories,
                     const std::vector<std::pair<std::string, std::string>>& members,
                     std::string* error,
                     const std::vector<std::pair<std::string, std::string>>& links = {});

// The bytes as one gzip member at the best compression; false when libarchive fails.
bool gzipped(const std::string& bytes, std::string* out);
