#include "host/file_system.h"

NameFacts FileSystem::nameFacts(std::string_view path) {
  NameFacts out;
  if (isDirectory(path)) {
    out.kind = NameFacts::Kind::kDirectory;
    return out;
  }
  out.opensForReadWrite = opensForReadWrite(path);
  addSearchFacts(path, &out);
  // What the presence test refuses a file that is there is taken for the attribute.
  out.readOnly = out.isFile() && !out.opensForReadWrite;
  return out;
}

Status FileSystem::findNames(std::string_view pattern, std::vector<std::string>* names) {
  names->clear();
  std::vector<DirEntry> found;
  Status status = findFiles(pattern, &found);
  for (DirEntry& entry : found) names->push_back(std::move(entry.name));
  return status;
}

void FileSystem::addSearchFacts(std::string_view path, NameFacts* out) {
  // Without wildcards the search finds the one file, if it is a regular one not hidden.
  std::vector<DirEntry> found;
  if (findFiles(path, &found).ok() && found.size() == 1) {
    out->searchable = true;
    out->sizeBytes = found.front().sizeBytes;
    out->stamp = found.front().stamp;
  }
  if (out->opensForReadWrite || out->searchable) {
    out->kind = NameFacts::Kind::kFile;
  } else if (FileFacts facts; this->facts(path, &facts).ok()) {
    out->kind = facts.regular ? NameFacts::Kind::kFile : NameFacts::Kind::kOther;
  }
}
