/*
 * Works out the path of the configuration file and reads its single record. locateConfigFile takes
 * the first source that answers: the environment variable, the current directory, then the PATH
 * entries in order. It returns a path even when the search finds nothing, so findHostConfig tests
 * for the file afterwards, and readHostConfig opens the path it is given.
 */
#include "run/config_file.h"

#include <array>
#include <string>
#include <vector>

#include "support/file_presence.h"
#include "support/file_io.h"
#include "support/text_helpers.h"

namespace {

Text joinPath(std::string_view dir, std::string_view fileName) {
  Text path(dir);
  // A bare drive gets no separator: "C:" and "A.CFG" give "C:A.CFG", a name in that drive's
  // current directory.
  if (!endsWithSeparator(dir) && !(dir.size() > 0 && dir.back() == ':')) {
    path += separatorFor(dir);
  }
  path += fileName;
  return path;
}

// A search hit is an ordinary file; directories and labels do not count.
bool isFile(FileSystem& files, std::string_view path) {
  std::vector<DirEntry> found;
  Status status = files.findFiles(path, &found);
  return status.ok() && !found.empty();
}

}  // namespace

PString<79> locateConfigFile(Host& host, std::string_view variable, std::string_view fileName) {
  std::string value = host.environment.get(variable);
  // A variable that is set settles the matter: its directory is not checked, and neither the
  // current directory nor PATH is tried after it.
  if (!value.empty()) {
    Text path(value);
    if (!endsWithSeparator(path)) path += separatorFor(path);
    return PString<79>(path + fileName);
  }
  if (isFile(host.files, fileName)) return PString<79>(fileName);
  std::string pathList = host.environment.get("PATH");
  char separator = host.environment.pathListSeparator();
  std::size_t start = 0;
  // With "A;B" and ';' the entries start at 0 and 2; then end is 3, start becomes 4 and the loop
  // ends. Empty entries are skipped.
  while (start <= pathList.size()) {
    std::size_t end = pathList.find(separator, start);
    if (end == std::string::npos) end = pathList.size();
    std::string_view entry(pathList.data() + start, end - start);
    if (!entry.empty()) {
      Text candidate = joinPath(entry, fileName);
      if (isFile(host.files, candidate)) return PString<79>(candidate);
    }
    start = end + 1;
  }
  return PString<79>(joinPath(host.files.currentDirectory(), fileName));
}

ConfigLocation findHostConfig(Host& host) {
  ConfigLocation location;
  location.path = locateConfigFile(host, "QUORVANE", "CONFIG.QV");
  location.present = fileExists(host.files, location.path);
  return location;
}

Status readHostConfig(FileSystem& files, std::string_view path, HostConfig* config) {
  std::unique_ptr<File> file;
  Status status = files.open(path, OpenMode::kRead, &file);
  if (!status.ok()) return status;
  std::array<std::uint8_t, HostConfig::kRecordSize> record = {};
  std::size_t got = 0;
  status = readFully(*file, 0, record, &got);
  if (!status.ok()) return status;
  // A short read can still come back as success, so the count is checked too. *config is written
  // only after a full record, and keeps its old value on failure.
  if (got < record.size()) {
    return Status::failure(DosError::kDiskRead,
                           "read of its record: the file is too short (" +
                               std::to_string(got) + " of " +
                               std::to_string(HostConfig::kRecordSize) + " bytes)",
                           std::string(path));
  }
  *config = decodeHostConfig(record);
  return Status::success();
}
