#include "testkit/raw_archives.h"

#include <array>
#include <cstdint>

namespace {

// 1996-06-07 12:00:00 in DOS form, the date every raw member carries.
constexpr std::uint16_t kDosDate = ((1996 - 1980) << 9) | (6 << 5) | 7;
constexpr std::uint16_t kDosTime = 12 << 11;

std::uint32_t crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// The CRC-16 of ARC and ZOO (polynomial 0xA001, from zero).
std::uint16_t crc16(const std::string& bytes) {
  std::uint16_t crc = 0;
  for (unsigned char byte : bytes) {
    crc = static_cast<std::uint16_t>(crc ^ byte);
    for (int bit = 0; bit < 8; ++bit) {
      crc = static_cast<std::uint16_t>((crc >> 1) ^ ((crc & 1u) ? 0xA001u : 0u));
    }
  }
  return crc;
}

void put8(std::string& out, unsigned value) { out += static_cast<char>(value & 0xFF); }
void put16(std::string& out, unsigned value) {
  put8(out, value);
  put8(out, value >> 8);
}
void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}
void set16(std::string& out, std::size_t at, unsigned value) {
  out[at] = static_cast<char>(value & 0xFF);
  out[at + 1] = static_cast<char>((value >> 8) & 0xFF);
}
void set32(std::string& out, std::size_t at, std::uint32_t value) {
  set16(out, at, value & 0xFFFF);
  set16(out, at + 2, value >> 16);
}
std::uint32_t size32(const std::string& bytes) { return static_cast<std::uint32_t>(bytes.size()); }

// The simplest shrink stream: every byte one 9-bit literal code, lowest bit first.
std::string shrunk(const std::string& bytes) {
  std::string out;
  std::uint32_t pending = 0;
  int bits = 0;
  for (unsigned char byte : bytes) {
    pending |= static_cast<std::uint32_t>(byte) << bits;
    bits += 9;
    while (bits >= 8) {
      put8(out, pending);
      pending >>= 8;
      bits -= 8;
    }
  }
  if (bits > 0) put8(out, pending);
  return out;
}

std::string zip(const std::vector<std::string>& dirs, const std::vector<RawMember>& members) {
  std::vector<RawMember> entries;
  for (const std::string& dir : dirs) entries.push_back(RawMember{dir + "/", "", 0});
  entries.insert(entries.end(), members.begin(), members.end());
  std::string out, central;
  for (const RawMember& entry : entries) {
    std::string data = entry.method == 1 ? shrunk(entry.bytes) : entry.bytes;
    bool isDir = entry.name.back() == '/';
    std::uint32_t offset = size32(out);
    std::string common;
    put16(common, 10);  // version needed: 1.0
    put16(common, 0);   // flags
    put16(common, static_cast<unsigned>(entry.method));
    put16(common, kDosTime);
    put16(common, kDosDate);
    put32(common, crc32(entry.bytes) ^ (entry.wrongCrc ? 1u : 0u));
    put32(common, size32(data));
    put32(common, size32(entry.bytes));
    put16(common, static_cast<unsigned>(entry.name.size()));
    put16(common, 0);  // extra field
    put32(out, 0x04034B50u);
    out += common + entry.name + data;
    put32(central, 0x02014B50u);
    put16(central, 10);  // made by MS-DOS, 1.0
    central += common;
    put16(central, 0);  // comment
    put16(central, 0);  // disk
    put16(central, 0);  // internal attributes
    put32(central, isDir ? 0x10u : 0x20u);
    put32(central, offset);
    central += entry.name;
  }
  std::uint32_t centralAt = size32(out);
  out += central;
  put32(out, 0x06054B50u);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<unsigned>(entries.size()));
  put16(out, static_cast<unsigned>(entries.size()));
  put32(out, size32(central));
  put32(out, centralAt);
  put16(out, 0);
  return out;
}

// ZOO 2.x: a header, then a chain of directory entries, each before its stored data, and
// an empty entry that ends the chain. The path's directory goes into the long fields.
std::string zoo(const std::vector<RawMember>& members) {
  constexpr std::uint32_t kTag = 0xFDC4A7DCu;
  std::string out = "ZOO 2.10 Archive.\x1a";
  out.resize(20, '\0');
  put32(out, kTag);
  put32(out, 34);
  put32(out, static_cast<std::uint32_t>(-34));
  put8(out, 2);
  put8(out, 0);
  auto entry = [&](const RawMember* member) {
    std::size_t at = out.size();
    std::string name, dir;
    if (member != nullptr) {
      std::size_t slash = member->name.rfind('/');
      name = slash == std::string::npos ? member->name : member->name.substr(slash + 1);
      dir = slash == std::string::npos ? std::string() : member->name.substr(0, slash);
    }
    std::string variable;
    put8(variable, static_cast<unsigned>(name.size() + 1));
    put8(variable, dir.empty() ? 0u : static_cast<unsigned>(dir.size() + 1));
    variable += name + std::string(1, '\0');
    if (!dir.empty()) variable += dir + std::string(1, '\0');
    put16(variable, 0);  // system: MS-DOS
    put8(variable, 0);   // three bytes of attributes
    put16(variable, 0);
    put16(variable, 0);  // no generations
    put16(variable, 0);
    const std::string bytes = member == nullptr ? std::string() : member->bytes;
    put32(out, kTag);
    put8(out, 2);  // entry type 2: with the long fields
    put8(out, 0);  // stored
    std::size_t nextAt = out.size();
    put32(out, 0);
    std::size_t offsetAt = out.size();
    put32(out, 0);
    put16(out, member == nullptr ? 0 : kDosDate);
    put16(out, member == nullptr ? 0 : kDosTime);
    put16(out, crc16(bytes) ^ (member != nullptr && member->wrongCrc ? 1u : 0u));
    put32(out, size32(bytes));
    put32(out, size32(bytes));
    put8(out, 2);
    put8(out, 1);
    put8(out, 0);  // not deleted
    put8(out, 0);
    put32(out, 0);  // no comment
    put16(out, 0);
    std::string shortName = name.substr(0, 12);
    shortName.resize(13, '\0');
    out += shortName;
    put16(out, static_cast<unsigned>(variable.size()));
    put8(out, 127);  // no time zone
    std::size_t crcAt = out.size();
    put16(out, 0);
    out += variable;
    set16(out, crcAt, crc16(out.substr(at)));
    if (member == nullptr) return;
    set32(out, offsetAt, size32(out));
    out += bytes;
    set32(out, nextAt, size32(out));
  };
  for (const RawMember& member : members) entry(&member);
  entry(nullptr);
  return out;
}

// RAR 1.5 to 4: the marker, the archive header, a file header before each stored member
// (directories as entries of their own), the end block. Each header's CRC is the low half
// of the CRC-32 of its bytes after the CRC.
std::string rar(const std::vector<std::string>& dirs, const std::vector<RawMember>& members) {
  std::string out("Rar!\x1a\x07\x00", 7);
  auto block = [&out](std::string header) {
    std::uint16_t crc = static_cast<std::uint16_t>(crc32(header) & 0xFFFF);
    put16(out, crc);
    out += header;
  };
  std::string main;
  put8(main, 0x73);
  put16(main, 0);
  put16(main, 13);
  put16(main, 0);
  put32(main, 0);
  block(main);
  auto file = [&](const std::string& name, const std::string& bytes, bool isDir, int method,
                  bool wrongCrc) {
    std::string header;
    put8(header, 0x74);
    put16(header, 0x8000u | (isDir ? 0x00E0u : 0u));
    put16(header, static_cast<unsigned>(32 + name.size()));
    put32(header, size32(bytes));
    put32(header, size32(bytes));
    put8(header, 3);  // written on Unix: '/' between the parts of a path
    put32(header, crc32(bytes) ^ (wrongCrc ? 1u : 0u));
    put32(header, (static_cast<std::uint32_t>(kDosDate) << 16) | kDosTime);
    put8(header, 20);
    put8(header, static_cast<unsigned>(0x30 + method));  // 0x30: stored
    put16(header, static_cast<unsigned>(name.size()));
    put32(header, isDir ? 040755u : 0100644u);
    header += name;
    block(header);
    out += bytes;
  };
  for (const std::string& dir : dirs) file(dir, "", true, 0, false);
  for (const RawMember& member : members) {
    file(member.name, member.bytes, false, member.method, member.wrongCrc);
  }
  std::string end;
  put8(end, 0x7B);
  put16(end, 0x4000);
  put16(end, 7);
  block(end);
  return out;
}

// ARC: each member stored (method 2) under its name as given, then the end mark.
std::string arc(const std::vector<RawMember>& members) {
  std::string out;
  for (const RawMember& member : members) {
    put8(out, 0x1A);
    put8(out, member.method == 0 ? 2u : static_cast<unsigned>(member.method));
    std::string name = member.name.substr(0, 12);
    name.resize(13, '\0');
    out += name;
    put32(out, size32(member.bytes));
    put16(out, kDosDate);
    put16(out, kDosTime);
    put16(out, crc16(member.bytes) ^ (member.wrongCrc ? 1u : 0u));
    put32(out, size32(member.bytes));
    out += member.bytes;
  }
  put8(out, 0x1A);
  put8(out, 0);
  return out;
}

// ARJ: the main header, a local header before each stored member (method 0), and the
// empty header that ends the archive. Each header's CRC-32 covers its bytes from the
// first header size to the comment's terminating zero.
std::string arj(const std::vector<RawMember>& members) {
  std::string out;
  auto header = [&out](unsigned fileType, const std::string& name, const std::string& bytes,
                       bool wrongCrc, int method) {
    std::string basic;
    put8(basic, 30);  // the fixed part: no extra data
    put8(basic, 11);  // written by version 11
    put8(basic, 1);   // read by version 1 and later
    put8(basic, 0);   // host: MS-DOS
    put8(basic, 0);   // no flags
    put8(basic, static_cast<unsigned>(method));  // 0: stored
    put8(basic, fileType);
    put8(basic, 0);
    put32(basic, (static_cast<std::uint32_t>(kDosDate) << 16) | kDosTime);
    put32(basic, size32(bytes));
    put32(basic, size32(bytes));
    put32(basic, fileType == 2 ? 0u : crc32(bytes) ^ (wrongCrc ? 1u : 0u));
    put16(basic, 0);     // the name has no path part
    put16(basic, 0x20);  // the archive attribute
    put16(basic, 0);
    basic += name + std::string(1, '\0');
    basic += std::string(1, '\0');  // no comment
    put16(out, 0xEA60u);
    put16(out, static_cast<unsigned>(basic.size()));
    out += basic;
    put32(out, crc32(basic));
    put16(out, 0);  // no extended header
    out += bytes;
  };
  header(2, "ARCHIVE.ARJ", "", false, 0);
  for (const RawMember& member : members) {
    header(0, member.name, member.bytes, member.wrongCrc, member.method);
  }
  put16(out, 0xEA60u);
  put16(out, 0);
  return out;
}

}  // namespace

std::string rawArchive(RawFormat format, const std::vector<std::string>& dirs,
                       const std::vector<RawMember>& members) {
  switch (format) {
    case RawFormat::kZip: return zip(dirs, members);
    case RawFormat::kZoo: return zoo(members);
    case RawFormat::kRar: return rar(dirs, members);
    case RawFormat::kArc: return arc(members);
    case RawFormat::kArj: return arj(members);
  }
  return {};
}
