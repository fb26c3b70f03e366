// mldtestarc: the archiver the end-to-end tests name in ARCHIVE.DAT where no POSIX shell
// runs the commands (Windows). Its first word chooses one job; melditor appends the
// archive, the two description names and the extraction directory after the words of
// the command part, so a job finds them as its last four arguments.
//   extract [-w FILE] ARCHIVE NAME... DIR   the named top-level members, any letter case,
//                                           into DIR (ARJ stored members too); with -w,
//                                           first every argument word, one per line, to FILE
//   unpack ARCHIVE NAME1 NAME2 DIR          everything, paths, directories and links
//                                           as they are, into DIR (unzip -o -d DIR)
//   exit CODE ...                           ends with CODE
//   sleep SECONDS MARKER ...                starts a second copy of itself that writes
//                                           "started" to MARKER, then both sleep SECONDS;
//                                           the copy adds "lived" to MARKER if not ended
//   big BYTES ARCHIVE NAME1 NAME2 DIR       writes BYTES of text to DIR/NAME1
//   fill ARCHIVE NAME1 NAME2 DIR            plants DIR/FILE_ID.DIZ, then empty files
#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Words = std::vector<std::string>;
using Member = std::pair<std::string, std::string>;  // path inside the archive, bytes

std::string upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool writeAll(const fs::path& file, const std::string& bytes, bool append = false) {
  std::ofstream out(file, std::ios::binary | (append ? std::ios::app : std::ios::trunc));
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

unsigned little(const std::string& bytes, std::size_t at, int count) {
  unsigned value = 0;
  for (int i = count - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

// The stored members of an ARJ archive (the format libarchive does not read): each local
// header is 0x60 0xEA, its size, the header, a CRC and extended headers, then the data.
bool arjMembers(const std::string& bytes, std::vector<Member>* members) {
  std::size_t at = 0;
  bool first = true;
  while (at + 4 <= bytes.size() && little(bytes, at, 2) == 0xEA60u) {
    std::size_t size = little(bytes, at + 2, 2);
    if (size == 0) return true;
    std::size_t header = at + 4;
    if (header + size + 6 > bytes.size() || size < 30) return false;
    unsigned fixed = static_cast<unsigned char>(bytes[header]);
    unsigned method = static_cast<unsigned char>(bytes[header + 5]);
    unsigned type = static_cast<unsigned char>(bytes[header + 6]);
    std::size_t packed = little(bytes, header + 12, 4);
    std::size_t nameAt = header + fixed;
    std::size_t nameEnd = bytes.find('\0', nameAt);
    if (nameEnd == std::string::npos || nameEnd > header + size) return false;
    at = header + size + 4;
    while (at + 2 <= bytes.size() && little(bytes, at, 2) != 0) at += 2 + little(bytes, at, 2) + 4;
    at += 2;
    if (at + packed > bytes.size()) return false;
    if (!first && type == 0 && method == 0) {
      members->emplace_back(bytes.substr(nameAt, nameEnd - nameAt), bytes.substr(at, packed));
    }
    at += packed;
    first = false;
  }
  return !first;
}

// The regular members of any archive libarchive reads.
bool libraryMembers(const std::string& archivePath, std::vector<Member>* members) {
  archive* reader = archive_read_new();
  archive_read_support_format_all(reader);
  archive_read_support_filter_all(reader);
  bool ok = archive_read_open_filename(reader, archivePath.c_str(), 16384) == ARCHIVE_OK;
  archive_entry* entry = nullptr;
  while (ok) {
    int got = archive_read_next_header(reader, &entry);
    if (got == ARCHIVE_EOF) break;
    if (got != ARCHIVE_OK && got != ARCHIVE_WARN) {
      ok = false;
      break;
    }
    if (archive_entry_filetype(entry) != AE_IFREG) continue;
    std::string bytes;
    char buffer[16384];
    la_ssize_t read = 0;
    while ((read = archive_read_data(reader, buffer, sizeof buffer)) > 0) {
      bytes.append(buffer, static_cast<std::size_t>(read));
    }
    if (read < 0) {
      ok = false;
      break;
    }
    members->emplace_back(archive_entry_pathname(entry), bytes);
  }
  archive_read_free(reader);
  return ok;
}

int extract(Words args) {
  if (args.size() >= 2 && args[0] == "-w") {
    std::string words;
    for (std::size_t i = 2; i < args.size(); ++i) words += args[i] + "\n";
    if (!writeAll(args[1], words, true)) return 3;
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() < 3) return 2;
  const std::string archivePath = args.front();
  const fs::path dir = args.back();
  std::vector<Member> members;
  std::string bytes = readAll(archivePath);
  bool ok = bytes.size() >= 2 && little(bytes, 0, 2) == 0xEA60u ? arjMembers(bytes, &members)
                                                                 : libraryMembers(archivePath, &members);
  if (!ok) return 2;
  for (const auto& [name, data] : members) {
    if (name.find_first_of("/\\") != std::string::npos) continue;
    for (std::size_t i = 1; i + 1 < args.size(); ++i) {
      if (upper(name) == upper(args[i]) && !writeAll(dir / name, data)) return 3;
    }
  }
  return 0;
}

int unpack(const Words& args) {
  if (args.size() < 4) return 2;
  archive* reader = archive_read_new();
  archive_read_support_format_all(reader);
  archive_read_support_filter_all(reader);
  archive* disk = archive_write_disk_new();
  archive_write_disk_set_options(disk, ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                           ARCHIVE_EXTRACT_SECURE_SYMLINKS);
  bool ok = archive_read_open_filename(reader, args[0].c_str(), 16384) == ARCHIVE_OK;
  archive_entry* entry = nullptr;
  while (ok) {
    int got = archive_read_next_header(reader, &entry);
    if (got == ARCHIVE_EOF) break;
    const std::string to = (fs::path(args[3]) / archive_entry_pathname(entry)).string();
    archive_entry_set_pathname(entry, to.c_str());
    ok = (got == ARCHIVE_OK || got == ARCHIVE_WARN) && archive_write_header(disk, entry) == ARCHIVE_OK;
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    while (ok && (got = archive_read_data_block(reader, &block, &size, &offset)) == ARCHIVE_OK) {
      ok = archive_write_data_block(disk, block, size, offset) == ARCHIVE_OK;
    }
    ok = ok && got == ARCHIVE_EOF && archive_write_finish_entry(disk) == ARCHIVE_OK;
    if (!ok) std::cerr << "mldtestarc: " << archive_error_string(disk) << "\n";
  }
  archive_read_free(reader);
  archive_write_free(disk);
  return ok ? 0 : 2;
}

int sleep(const Words& args, const std::string& self) {
  if (args.size() < 2) return 2;
  const unsigned seconds = static_cast<unsigned>(std::stoul(args[0]));
  const std::string command = "\"" + self + "\" sleeper " + args[0] + " \"" + args[1] + "\"";
#if defined(_WIN32)
  // cmd.exe takes off the outer quotes of /c's text.
  const std::string line = "\"" + command + "\"";
#else
  const std::string line = command;
#endif
  std::thread([line] { static_cast<void>(std::system(line.c_str())); }).detach();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  return 0;
}

int sleeper(const Words& args) {
  if (args.size() < 2) return 2;
  if (!writeAll(args[1], "started\n")) return 3;
  std::this_thread::sleep_for(std::chrono::seconds(std::stoul(args[0])));
  writeAll(args[1], "lived\n", true);
  return 0;
}

int big(const Words& args) {
  if (args.size() < 5) return 2;
  const std::uint64_t bytes = std::stoull(args[0]);
  std::ofstream out(fs::path(args[4]) / args[2], std::ios::binary | std::ios::trunc);
  std::string block;
  while (block.size() < 65536) block += "Cut short\r\n";
  for (std::uint64_t written = 0; written < bytes && out; written += block.size()) {
    out.write(block.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(block.size(), bytes - written)));
  }
  return out ? 0 : 3;
}

int fill(const Words& args) {
  if (args.size() < 4) return 2;
  const fs::path dir = args[3];
  if (!writeAll(dir / "FILE_ID.DIZ", "Planted\r\n")) return 3;
  // Bounded, so that a host that fails to end it still sees the run finish.
  for (int i = 1; i <= 100000; ++i) {
    if (!writeAll(dir / ("F" + std::to_string(i)), "")) return 3;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: mldtestarc extract|unpack|exit|sleep|big|fill ...\n";
    return 2;
  }
  const std::string job = argv[1];
  const Words args(argv + 2, argv + argc);
  try {
    if (job == "extract") return extract(args);
    if (job == "unpack") return unpack(args);
    if (job == "exit") return args.empty() ? 0 : std::stoi(args[0]);
    if (job == "sleep") return sleep(args, argv[0]);
    if (job == "sleeper") return sleeper(args);
    if (job == "big") return big(args);
    if (job == "fill") return fill(args);
  } catch (const std::exception& error) {
    // A test tool: a number it cannot read is a mistake in the test's ARCHIVE.DAT.
    std::cerr << "mldtestarc: " << error.what() << "\n";
    return 2;
  }
  std::cerr << "mldtestarc: no job " << job << "\n";
  return 2;
}
