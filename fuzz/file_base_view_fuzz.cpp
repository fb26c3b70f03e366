// mldview over any file base: the check, and the areas, area and index views. The first
// byte chooses the run: bits 0 and 1 the view shown beside the check (none, areas, the
// area the input names, the index), bit 2 the publishing commands too (the export of
// that area and the text catalogue, taken as they come, and the HTML form of its name), bit 4 whether the output is taken in blocks, bit 5
// a terminal and bit 6 UTF-8 for the text form, bit 7 the installation's place. The
// rest is the installation's files, each a tag byte, a 16-bit length and the bytes: tag 0 FAREAS.DAT,
// 1 FAREAS.IDX, 2 FILES.IDX, 3 and 4 the .FB and .FBE of area (tag >> 3), 5 the area to
// show.
//
// Without bit 7 the files are in the in-memory file system, each area's .FB and .FBE
// where its FAREAS.DAT record says. With it they are laid out in a temporary directory
// through the real host file system, every area's base moved into the data directory
// (so that no record can point the viewer elsewhere on the machine); the tree is the
// same after the views as before, to the byte and the modification time.
//
// No output byte is a control byte other than the line end, in any form: under UTF-8
// the output is well-formed and holds no C0 or C1 control character; outside it no byte
// below 32, no 127, and on a terminal none from 128 to 159. Nothing is ever written; the check's exit code is 0 or 1, and 2 exactly when FAREAS.DAT
// or FILES.IDX is missing; its last line counts the problems it listed; each view's code
// is 0, or 2 when the file it shows is missing. An export is lines that each end in CR LF,
// with no Ctrl-Z; the catalogue holds no control byte but its line ends and ends with its
// total when it could be read; HTML text holds no character that could start markup.
// No line of the check, the areas or an area's records passes kLineColumns.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "filebase/store_file.h"
#include "fuzz/fuzz_check.h"
#include "testkit/memory_file_system.h"
#include "testkit/fake_host.h"
#include "testkit/faulting_file_system.h"
#include "records/area_record.h"
#include "view/catalogue_html.h"
#include "view/catalogue_text.h"
#include "view/console_lines.h"
#include "view/file_base_view.h"
#include "view/list_export.h"

namespace {

constexpr std::string_view kDataDir = "C:\\DATA\\";

struct Installation {
  std::optional<std::vector<std::uint8_t>> areas = {};      // FAREAS.DAT
  std::optional<std::vector<std::uint8_t>> areaIndex = {};  // FAREAS.IDX
  std::optional<std::vector<std::uint8_t>> fileIndex = {};  // FILES.IDX
  std::map<std::size_t, std::vector<std::uint8_t>> fileRecords = {};  // by area
  std::map<std::size_t, std::vector<std::uint8_t>> extDescs = {};
  std::string shownArea = "1";
};

Installation readInstallation(FuzzInput& input) {
  Installation in;
  while (!input.empty()) {
    std::uint8_t tag = input.byte();
    std::span<const std::uint8_t> piece = input.take(input.u16());
    std::vector<std::uint8_t> bytes(piece.begin(), piece.end());
    std::size_t area = tag >> 3;
    switch (tag & 7) {
      case 0: in.areas = std::move(bytes); break;
      case 1: in.areaIndex = std::move(bytes); break;
      case 2: in.fileIndex = std::move(bytes); break;
      case 3: in.fileRecords[area] = std::move(bytes); break;
      case 4: in.extDescs[area] = std::move(bytes); break;
      case 5: in.shownArea = std::string(FuzzInput::text(piece)); break;
      default: break;
    }
  }
  return in;
}

std::vector<AreaRecord> areasOf(const Installation& in) {
  std::vector<AreaRecord> areas;
  if (!in.areas) return areas;
  for (std::size_t at = 0; at + AreaRecord::kSize <= in.areas->size(); at += AreaRecord::kSize) {
    areas.push_back(decodeAreaRecord(std::span(*in.areas).subspan(at, AreaRecord::kSize)));
  }
  return areas;
}

// The character that starts at `at`, which moves past it; false when no well-formed
// UTF-8 character starts there.
bool nextCharacter(std::string_view text, std::size_t* at, char32_t* c) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  std::uint8_t lead = byte(*at);
  std::size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
  if (length == 0 || *at + length > text.size()) return false;
  *c = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & 0x0F;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(*at + i) & 0xC0) != 0x80) return false;
    *c = (*c << 6) | (byte(*at + i) & 0x3F);
  }
  *at += length;
  return true;
}

void checkNoControls(std::string_view text, TextForm form) {
  if (form.utf8) {
    for (std::size_t at = 0; at < text.size();) {
      char32_t c = 0;
      FUZZ_CHECK(nextCharacter(text, &at, &c));
      FUZZ_CHECK(c == '\n' || (c >= 0x20 && c != 0x7F && (c < 0x80 || c >= 0xA0)));
    }
    return;
  }
  for (char ch : text) {
    auto byte = static_cast<std::uint8_t>(ch);
    FUZZ_CHECK(byte == '\n' || (byte >= 0x20 && byte != 0x7F));
    if (form.terminal) FUZZ_CHECK(byte < 0x80 || byte >= 0xA0);
  }
}

void checkPublishing(FileSystem& files, const Installation& in, bool utf8) {
  std::string list;
  TextSink listSink([&list](std::string_view text) { list += text; });
  PublishOutcome exported = exportList(files, kDataDir, in.shownArea, listSink);
  FUZZ_CHECK(exported.exitCode >= 0 && exported.exitCode <= 2);
  FUZZ_CHECK(exported.errors.empty() || exported.errors.ends_with("\n"));
  if (!in.areas) FUZZ_CHECK(exported.exitCode == 2);
  for (std::size_t at = 0; at < list.size(); ++at) {
    FUZZ_CHECK(list[at] != '\x1a');
    if (list[at] == '\r') FUZZ_CHECK(at + 1 < list.size() && list[at + 1] == '\n');
    if (list[at] == '\n') FUZZ_CHECK(at > 0 && list[at - 1] == '\r');
  }
  FUZZ_CHECK(list.empty() || list.ends_with("\r\n"));

  CatalogueOptions options;
  options.utf8 = utf8;
  std::string text;
  TextSink sink([&text](std::string_view part) { text += part; });
  PublishOutcome catalogue = writeTextCatalogue(files, kDataDir, options, sink);
  // 1: a description broken off by a damaged .FBE, named on standard error.
  FUZZ_CHECK(catalogue.exitCode >= 0 && catalogue.exitCode <= 2);
  FUZZ_CHECK((catalogue.exitCode != 0) == !catalogue.errors.empty());
  if (!in.areas) FUZZ_CHECK(catalogue.exitCode == 2);
  std::string lines;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (!utf8 && text[at] == '\r') {
      FUZZ_CHECK(at + 1 < text.size() && text[at + 1] == '\n');
      continue;
    }
    lines += text[at];
  }
  checkNoControls(lines, TextForm{utf8, false});
  if (catalogue.exitCode != 2) FUZZ_CHECK(text.find("Total: ") != std::string::npos);

  std::string html;
  appendHtmlText(html, in.shownArea);
  FUZZ_CHECK(html.find_first_of("<>\"'") == std::string::npos);
  for (std::size_t at = html.find('&'); at != std::string::npos; at = html.find('&', at + 1)) {
    std::string_view rest = std::string_view(html).substr(at);
    FUZZ_CHECK(rest.starts_with("&amp;") || rest.starts_with("&lt;") || rest.starts_with("&gt;") ||
               rest.starts_with("&quot;") || rest.starts_with("&#39;"));
  }
}

void checkViews(FileSystem& files, const Installation& in, std::uint8_t mode) {
  bool readable = in.areas.has_value() && in.fileIndex.has_value();
  ViewOptions options;
  options.form = TextForm{(mode & 0x40) != 0, (mode & 0x20) != 0};
  std::string sent;
  if ((mode & 0x10) != 0) options.sendText = [&sent](std::string_view text) { sent += text; };
  auto finished = [&](ViewOutput out) {
    out.text = sent + out.text;
    sent.clear();
    checkNoControls(out.text, options.form);
    checkNoControls(out.errors, options.form);
    return out;
  };
  auto fitsTheConsole = [&options](std::string_view text) {
    for (std::size_t start = 0; start < text.size();) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      FUZZ_CHECK(shownColumns(text.substr(start, end - start), options.form) <= kLineColumns);
      start = end + 1;
    }
  };
  ViewOutput check = finished(checkFileBase(files, kDataDir, options));
  fitsTheConsole(check.text);
  FUZZ_CHECK(check.exitCode == 0 || check.exitCode == 1 || check.exitCode == 2);
  FUZZ_CHECK((check.exitCode == 2) == !readable);
  FUZZ_CHECK(check.errors.empty() == (check.exitCode != 2));
  if (check.exitCode == 0) {
    FUZZ_CHECK(check.text == "mldview check: no problems found\n");
  } else if (check.exitCode == 1) {
    // The last line counts the problems, one or more.
    std::string_view text = check.text;
    FUZZ_CHECK(text.ends_with(" problem\n") || text.ends_with(" problems\n"));
    std::size_t lineStart = text.rfind('\n', text.size() - 2);
    std::string_view last = text.substr(lineStart == std::string_view::npos ? 0 : lineStart + 1);
    FUZZ_CHECK(last.starts_with("mldview check: "));
    FUZZ_CHECK(last.substr(15, 1) >= "1" && last.substr(15, 1) <= "9");
    FUZZ_CHECK(text.size() > last.size());
  }

  ViewOutput shown;
  switch (mode & 3) {
    case 1:
      shown = finished(viewAreas(files, kDataDir, options));
      fitsTheConsole(shown.text);
      FUZZ_CHECK(shown.exitCode == (in.areas ? 0 : 2));
      break;
    case 2:
      shown = finished(viewArea(files, kDataDir, in.shownArea, options));
      fitsTheConsole(shown.text);
      FUZZ_CHECK(shown.exitCode >= 0 && shown.exitCode <= 2);  // 1: a .FBE broke a description off
      if (!in.areas) FUZZ_CHECK(shown.exitCode == 2);
      break;
    case 3:
      shown = finished(viewIndex(files, kDataDir, options));
      FUZZ_CHECK(shown.exitCode == (in.fileIndex ? 0 : 2));
      break;
    default:
      break;
  }
  FUZZ_CHECK(shown.errors.empty() == (shown.exitCode == 0));
  if ((mode & 4) != 0) checkPublishing(files, in, (mode & 0x40) != 0);
}

void viewInMemory(const Installation& in, std::uint8_t mode) {
  MemoryFileSystem files;
  files.writable = false;
  std::string dir(kDataDir);
  if (in.areas) files.addFile(dir + "FAREAS.DAT", *in.areas);
  if (in.areaIndex) files.addFile(dir + "FAREAS.IDX", *in.areaIndex);
  if (in.fileIndex) files.addFile(dir + "FILES.IDX", *in.fileIndex);
  std::vector<AreaRecord> areas = areasOf(in);
  for (const auto& [area, bytes] : in.fileRecords) {
    if (area < areas.size()) files.addFile(fileRecordsPath(areas[area]).view(), bytes);
  }
  for (const auto& [area, bytes] : in.extDescs) {
    if (area < areas.size()) files.addFile(extDescsPath(areas[area]).view(), bytes);
  }
  auto before = files.files;
  checkViews(files, in, mode);
  FUZZ_CHECK(files.changes == 0);
  FUZZ_CHECK(files.files == before);
}

// The tree under a directory: each file's bytes and modification time.
using Tree = std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>>;

Tree treeOf(const std::filesystem::path& root) {
  Tree tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    tree[entry.path().string()] = {std::move(bytes), entry.last_write_time()};
  }
  return tree;
}

void writeBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

void viewOnDisk(Installation in, std::uint8_t mode) {
  // One temporary installation for the whole run, laid out afresh for each input.
  static TestHost disk;
  static bool mapped = false;
  if (!mapped) {
    disk.setDrives("C=@/");
    mapped = true;
  }
  std::filesystem::path data = disk.root() / "DATA";
  std::filesystem::remove_all(data);
  std::filesystem::create_directories(data);

  // Every area's base is DATA/A<n>; the rest of its record is the input's.
  std::vector<AreaRecord> areas = areasOf(in);
  for (std::size_t n = 0; n < areas.size(); ++n) {
    areas[n].baseDir = kDataDir;
    areas[n].baseName = "A" + std::to_string(n);
    std::span<std::uint8_t> record(in.areas->data() + n * AreaRecord::kSize, AreaRecord::kSize);
    encodeAreaRecord(areas[n], record);
  }
  if (in.areas) writeBytes(data / "FAREAS.DAT", *in.areas);
  if (in.areaIndex) writeBytes(data / "FAREAS.IDX", *in.areaIndex);
  if (in.fileIndex) writeBytes(data / "FILES.IDX", *in.fileIndex);
  for (const auto& [area, bytes] : in.fileRecords) {
    if (area < areas.size()) writeBytes(data / ("A" + std::to_string(area) + ".FB"), bytes);
  }
  for (const auto& [area, bytes] : in.extDescs) {
    if (area < areas.size()) writeBytes(data / ("A" + std::to_string(area) + ".FBE"), bytes);
  }

  FaultingFileSystem files(disk.host().files);
  int changes = 0;
  files.failOpen = [&changes](const std::string& operation, std::string_view) {
    if (operation != "open") ++changes;
    return Status::success();
  };
  Tree before = treeOf(disk.root());
  checkViews(files, in, mode);
  FUZZ_CHECK(changes == 0);
  for (const FaultingFileSystem::Call& call : files.calls) FUZZ_CHECK(call.operation != "write");
  FUZZ_CHECK(treeOf(disk.root()) == before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  std::uint8_t mode = input.byte();
  Installation in = readInstallation(input);
  if ((mode & 0x80) != 0) {
    viewOnDisk(std::move(in), mode);
  } else {
    viewInMemory(in, mode);
  }
  return 0;
}
