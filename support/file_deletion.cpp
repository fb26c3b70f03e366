/*
 * Hands back only the code of the remove's status, so 0 means deleted.
 */
#include "support/file_deletion.h"

std::uint16_t deleteFile(FileSystem& files, std::string_view path) {
  return files.remove(path).code;
}
