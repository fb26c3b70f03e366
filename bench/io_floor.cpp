// mldfloor: the I/O floor of a toss, the least a program can do to import the lists of an
// installation that the scale benchmark lays out: FAREAS.DAT, FILES.IDX, every area's
// directory and list read once; names in memory; one stat per entry; each .FBE, .FB and
// FILES.IDX record written with its own write before the next entry (or, with --gather,
// all of them gathered into 64 KB writes); the console text buffered and written at the
// end. A duplicate of another area is moved to DUPES/ (copied by the kernel under a name of
// its own and renamed into place once whole, as the program must, then its source deleted) or,
// with -V, deleted. -T writes one log line per entry, each with its own write. It uses the
// program's record codecs, so the records it writes have the program's layouts.
//
// It measures the host itself, so it calls the host directly rather than through host/.
// ROOT stands for drive C, where the benchmark's installation keeps its directories.
//
//   mldfloor ROOT [--gather] [-V] [-T]
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/ext_desc_record.h"
#include "records/file_index_record.h"
#include "records/file_record.h"
#include "support/text_helpers.h"
#include "records/area_record.h"
#include "host/dos_names.h"

namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;

std::string readWhole(const std::string& path) {
  std::string bytes;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return bytes;
  std::array<char, kBlockBytes> block = {};
  for (;;) {
    ssize_t got = ::read(fd, block.data(), block.size());
    if (got <= 0) break;
    bytes.append(block.data(), static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}


// A directory of the BBS's files ("C:\FILES\NEW\") as a host path below the root, which
// stands for drive C.
std::string hostDir(const std::string& root, std::string dir) {
  if (dir.size() >= 2 && dir[1] == ':') dir = root + "/" + dir.substr(3);
  for (char& c : dir) {
    if (c == '\\') c = '/';
  }
  return dir;
}

std::string upper(std::string_view text) { return upperCaseText(text).str(); }
std::string padded(std::string_view name) { return paddedFileName(name); }


// The names of FILES.IDX in one flat open-addressing table: no allocation per name.
class NameTable {
 public:
  explicit NameTable(std::size_t names) {
    std::size_t capacity = 16;
    while (capacity < names * 2) capacity *= 2;
    slots_.assign(capacity, Slot{});
  }
  void add(std::string_view name, std::int16_t area) {
    Slot& slot = find(name);
    if (slot.used) return;
    slot.used = true;
    slot.area = area;
    slot.length = static_cast<std::uint8_t>(std::min<std::size_t>(name.size(), 12));
    std::memcpy(slot.name.data(), name.data(), slot.length);
  }
  // The area of the name, or -1.
  int areaOf(std::string_view name) {
    const Slot& slot = find(name);
    return slot.used ? slot.area : -1;
  }

 private:
  struct Slot {
    std::array<char, 12> name = {};
    std::uint8_t length = 0;
    bool used = false;
    std::int16_t area = 0;
  };
  Slot& find(std::string_view name) {
    std::uint64_t hash = 1469598103934665603ull;
    for (char c : name) hash = (hash ^ static_cast<std::uint8_t>(c)) * 1099511628211ull;
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (!slot.used || std::string_view(slot.name.data(), slot.length) == name) return slot;
    }
  }
  std::vector<Slot> slots_;
};

// Stores written either record by record or gathered into blocks.
struct Store {
  int fd = -1;
  std::uint64_t size = 0;
  std::string pending = {};
  bool gather = false;

  void open(const std::string& path, bool gathering) {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    struct stat st = {};
    if (fd >= 0 && ::fstat(fd, &st) == 0) size = static_cast<std::uint64_t>(st.st_size);
    gather = gathering;
  }
  void write(std::span<const std::uint8_t> bytes) {
    if (gather) {
      pending.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      if (pending.size() >= kBlockBytes) flush();
      return;
    }
    (void)::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(size));
    size += bytes.size();
  }
  void flush() {
    if (pending.empty()) return;
    (void)::pwrite(fd, pending.data(), pending.size(), static_cast<off_t>(size));
    size += pending.size();
    pending.clear();
  }
  void close() {
    flush();
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
};

// The least a move of a duplicate can be: the copy made by the kernel (no fsync, as the
// program makes none) under a name of its own that is known to be free, renamed to the
// duplicate's name once whole; the caller removes the source.
void copyFile(const std::string& from, const std::string& to) {
  const std::string partial = to.substr(0, to.find_last_of('/') + 1) + "~MLD0001.TMP";
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  int out = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  while (::copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0) > 0) {
  }
  ::close(in);
  ::close(out);
  (void)::rename(partial.c_str(), to.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: mldfloor ROOT [--gather] [-V] [-T]\n");
    return 2;
  }
  const std::string root = argv[1];
  bool gather = false, purge = false, log = false;
  for (int i = 2; i < argc; ++i) {
    gather = gather || std::strcmp(argv[i], "--gather") == 0;
    purge = purge || std::strcmp(argv[i], "-V") == 0;
    log = log || std::strcmp(argv[i], "-T") == 0;
  }
  const std::string data = root + "/DATA/";

  std::string indexBytes = readWhole(data + "FILES.IDX");
  NameTable known(indexBytes.size() / FileIndexRecord::kSize + 1);
  for (std::size_t at = FileIndexRecord::kSize; at + FileIndexRecord::kSize <= indexBytes.size();
       at += FileIndexRecord::kSize) {
    FileIndexRecord record = decodeFileIndexRecord(std::span(
        reinterpret_cast<const std::uint8_t*>(indexBytes.data()) + at, FileIndexRecord::kSize));
    known.add(record.name.view(), record.areaIndex);
  }
  Store index;
  index.open(data + "FILES.IDX", gather);
  index.size = indexBytes.size() / FileIndexRecord::kSize * FileIndexRecord::kSize;
  int logFd = log ? ::open((root + "/LOGS/MELDITOR.LOG").c_str(),
                           O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)
                  : -1;

  std::string console;
  std::string areas = readWhole(data + "FAREAS.DAT");
  for (std::size_t areaNo = 0; (areaNo + 1) * AreaRecord::kSize <= areas.size(); ++areaNo) {
    AreaRecord area = decodeAreaRecord(std::span(
        reinterpret_cast<const std::uint8_t*>(areas.data()) + areaNo * AreaRecord::kSize,
        AreaRecord::kSize));
    std::string dir = hostDir(root, area.fileDir.str());
    std::string list = readWhole(dir + "FILES.BBS");
    if (list.empty()) continue;
    std::unordered_map<std::string, std::string> spelled;
    if (DIR* listing = ::opendir(dir.c_str())) {
      while (const dirent* entry = ::readdir(listing)) spelled.emplace(upper(entry->d_name), entry->d_name);
      ::closedir(listing);
    }
    Store records, extDescs;
    std::string baseDir = hostDir(root, area.baseDir.str());
    records.open(baseDir + area.baseName.str() + ".FB", gather);
    extDescs.open(baseDir + area.baseName.str() + ".FBE", gather);

    std::size_t at = 0;
    auto nextLine = [&](std::string* line) {
      if (at >= list.size()) return false;
      std::size_t end = list.find('\r', at);
      if (end == std::string::npos) end = list.size();
      *line = list.substr(at, end - at);
      at = end + 2;
      return true;
    };
    std::string line;
    bool have = nextLine(&line);
    while (have) {
      std::string name = upper(line.substr(0, line.find(' ')));
      std::string description = line.substr(std::min(line.size(), line.find_first_not_of(' ', name.size())));
      std::vector<std::string> more;
      while ((have = nextLine(&line)) && !line.empty() && line[0] == ' ') {
        more.push_back(line.substr(std::min(line.size(), line.find_first_not_of(" |"))));
      }
      int hit = known.areaOf(padded(name));
      auto host = spelled.find(name);
      std::string path = dir + (host == spelled.end() ? name : host->second);
      console += "File: " + path + "\n";
      if (hit >= 0 && hit != static_cast<int>(areaNo)) {
        if (!purge) copyFile(path, root + "/DUPES/" + name);
        ::unlink(path.c_str());
        continue;
      }
      struct stat st = {};
      bool present = ::stat(path.c_str(), &st) == 0;
      FileRecord record;
      record.name = padded(name);
      record.description = description;
      record.size = present ? static_cast<std::int32_t>(st.st_size) : 0;
      record.fileDate = present ? static_cast<std::int32_t>(st.st_mtime) : 0;
      record.flags = present ? 40 : 56;
      std::int32_t chain = static_cast<std::int32_t>(extDescs.size / ExtDescRecord::kSize +
                                                     extDescs.pending.size() / ExtDescRecord::kSize);
      record.extDescIndex = more.empty() ? -1 : chain;
      for (std::size_t first = 0; first < more.size(); first += ExtDescRecord::kLines) {
        ExtDescRecord ext;
        ext.name = record.name;
        for (std::size_t k = 0; k < ExtDescRecord::kLines && first + k < more.size(); ++k) {
          ext.lines[k] = more[first + k];
        }
        bool last = first + ExtDescRecord::kLines >= more.size();
        ext.next = last ? -1 : chain + 1;
        ++chain;
        std::array<std::uint8_t, ExtDescRecord::kSize> bytes = {};
        encodeExtDescRecord(ext, bytes);
        extDescs.write(bytes);
      }
      std::array<std::uint8_t, FileRecord::kSize> bytes = {};
      encodeFileRecord(record, bytes);
      records.write(bytes);
      FileIndexRecord indexRecord;
      indexRecord.name = record.name;
      indexRecord.areaIndex = static_cast<std::int16_t>(areaNo);
      std::array<std::uint8_t, FileIndexRecord::kSize> indexEntry = {};
      encodeFileIndexRecord(indexRecord, indexEntry);
      index.write(indexEntry);
      console += "                 - " + description + "\n";
      if (logFd >= 0) {
        std::string note = "%  00:00:00  Wrote entry: " + name + ", " +
                           std::to_string(record.size) + " bytes, 0 pts.,\r\n";
        (void)::write(logFd, note.data(), note.size());
      }
    }
    records.close();
    extDescs.close();
    ::unlink((dir + "FILES.BBS").c_str());
  }
  index.close();
  if (logFd >= 0) ::close(logFd);
  for (std::size_t at = 0; at < console.size(); at += kBlockBytes) {
    std::size_t length = std::min(kBlockBytes, console.size() - at);
    (void)::write(STDOUT_FILENO, console.data() + at, length);
  }
  return 0;
}
