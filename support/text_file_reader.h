// TextFileReader reads a DOS text file line by line over an open host File, in large
// blocks: a line ends at CR, at CR LF, CR CR LF and LF CR (one line end each) and at an
// LF alone, as lists and descriptions written on a Unix host end their lines; a Ctrl-Z
// ends the text as the physical end does. A UTF-8 byte-order mark at the start of the
// file is no text. No CR or LF byte is ever part of a line. It owns the
// block buffer and the read position; the File stays the caller's. A reader can be held
// to the first maxBytes of the file: the rest is never read, as if the file ended there.
#pragma once

#include <cstddef>
#include <array>
#include <cstdint>
#include <vector>

#include "host/file_system.h"
#include "support/pstring.h"

class TextFileReader {
 public:
  static constexpr std::size_t kBlockBytes = 64 * 1024;
  static constexpr std::uint64_t kWholeFile = ~std::uint64_t{0};

  explicit TextFileReader(File& file, std::uint64_t maxBytes = kWholeFile);

  // True when the file has no further line, as the DOS run time's end-of-file test: a
  // file "A\r\n" has one line, "A\r\n\r\n" two, "A\n\r" one, "A" one, an empty file none. A failed
  // block read is kept: atEnd() then says false, so the next readLine reports it.
  bool atEnd();

  // Reads the next line and its line end. The line is cut to maxLength characters (at
  // most 255); the rest of a longer line up to its end is dropped. At the end of the text
  // the line comes back empty. A failed read is returned, now and on every later call.
  [[nodiscard]] Status readLine(std::size_t maxLength, Text& line);

 private:
  static constexpr std::uint8_t kCarriageReturn = 13;
  static constexpr std::uint8_t kLineFeed = 10;
  static constexpr std::uint8_t kCtrlZ = 26;
  static constexpr std::array<std::uint8_t, 3> kByteOrderMark = {0xEF, 0xBB, 0xBF};

  // Makes sure a byte of the text is in hand; false at the end of the text or after a
  // failed read.
  bool haveByte();
  // Makes sure count bytes from the read position are in the block, as far as the text
  // has them; false when it has fewer or a read failed.
  bool haveBytes(std::size_t count);
  // Steps over a byte-order mark at the start of the file.
  void skipByteOrderMark();
  // Whether the byte in hand, or the one after it, is that byte; the second may read on.
  bool nextByteIs(std::uint8_t byte);
  bool byteAfterNextIs(std::uint8_t byte);

  File& file_;
  std::vector<std::uint8_t> block_ = {};
  std::size_t blockUsed_ = 0;   // bytes of block_ filled by the last read
  std::size_t blockPos_ = 0;    // next byte of block_ to take
  std::uint64_t fileOffset_ = 0;  // where the next block read starts
  std::uint64_t maxBytes_ = kWholeFile;
  bool textEnded_ = false;        // physical end or Ctrl-Z reached
  Status readError_ = {};
};
