/*
 * Builds archives through libarchive's write interface. Both public functions open a writer, pass
 * entries to addEntry, which writes a header and then any data, and finish with close and free.
 * writeZipArchive sends its output to a file, while gzipped collects it in a string through a
 * callback. A failed step turns ok false, which skips the entries still to come but not the close
 * and the free.
 */
#include "testkit/zip_writer.h"

#include <archive.h>
#include <archive_entry.h>

#include <ctime>

namespace {

// A directory, a member with its bytes, or (linkTarget set) a symbolic link.
bool addEntry(archive* writer, const std::string& path, bool directory, const std::string& bytes,
              const std::string& linkTarget = {}) {
  const bool link = !linkTarget.empty();
  archive_entry* entry = archive_entry_new();
  archive_entry_set_pathname(entry, directory ? (path + "/").c_str() : path.c_str());
  archive_entry_set_filetype(entry, directory ? AE_IFDIR : link ? AE_IFLNK : AE_IFREG);
  archive_entry_set_perm(entry, directory || link ? 0755 : 0644);
  archive_entry_set_size(entry, directory || link ? 0 : static_cast<la_int64_t>(bytes.size()));
  if (link) archive_entry_set_symlink(entry, linkTarget.c_str());
  archive_entry_set_mtime(entry, std::time(nullptr), 0);
  // Directories, links and empty members consist of their header alone. For the others a short
  // write counts as a failure too.
  bool ok = archive_write_header(writer, entry) == ARCHIVE_OK &&
            (directory || link || bytes.empty() ||
             archive_write_data(writer, bytes.data(), bytes.size()) ==
                 static_cast<la_ssize_t>(bytes.size()));
  archive_entry_free(entry);
  return ok;
}

}  // namespace

bool writeZipArchive(const std::string& archivePath, const std::vector<std::string>& directories,
                     const std::vector<std::pair<std::string, std::string>>& members,
                     std::string* error,
                     const std::vector<std::pair<std::string, std::string>>& links) {
  archive* writer = archive_write_new();
  bool ok = archive_write_set_format_zip(writer) == ARCHIVE_OK &&
            archive_write_open_filename(writer, archivePath.c_str()) == ARCHIVE_OK;
  for (const std::string& dir : directories) ok = ok && addEntry(writer, dir, true, {});
  for (const auto& [path, bytes] : members) ok = ok && addEntry(writer, path, false, bytes);
  for (const auto& [path, target] : links) ok = ok && addEntry(writer, path, false, {}, target);
  if (!ok) {
    // The text belongs to the writer, so it is copied into *error before the writer is freed.
    const char* why = archive_error_string(writer);
    *error = std::string("libarchive could not write the ZIP archive: ") +
             (why == nullptr ? "unknown error" : why);
  }
  // The close stands left of && so that it runs after a failure too. It writes the ZIP's central
  // directory, so the archive is complete only if it succeeds.
  ok = archive_write_close(writer) == ARCHIVE_OK && ok;
  archive_write_free(writer);
  return ok;
}

namespace {

la_ssize_t appendTo(archive*, void* sink, const void* data, size_t size) {
  static_cast<std::string*>(sink)->append(static_cast<const char*>(data), size);
  // Returning the full size tells libarchive that the whole block was taken.
  return static_cast<la_ssize_t>(size);
}

}  // namespace

bool gzipped(const std::string& bytes, std::string* out) {
  out->clear();
  archive* writer = archive_write_new();
  // The raw format stores one entry's bytes without its name, so "data" does not reach the output.
  // A last block of one byte keeps libarchive from padding the end of the stream with zeros.
  bool ok = archive_write_add_filter_gzip(writer) == ARCHIVE_OK &&
            archive_write_set_filter_option(writer, "gzip", "compression-level", "9") ==
                ARCHIVE_OK &&
            archive_write_set_format_raw(writer) == ARCHIVE_OK &&
            archive_write_set_bytes_in_last_block(writer, 1) == ARCHIVE_OK &&
            archive_write_open(writer, out, nullptr, appendTo, nullptr) == ARCHIVE_OK &&
            addEntry(writer, "data", false, bytes);
  ok = archive_write_close(writer) == ARCHIVE_OK && ok;
  archive_write_free(writer);
  return ok;
}
