/*
 * Records console calls and log appends as bytes in one string while holding, and plays them back
 * in order at release. Each override either passes its call to the console at once or adds a kind
 * byte and its length-prefixed fields to held_; release reads them back with field, which must
 * take exactly as many fields as were added for that kind. hold has to come first for anything to
 * be kept, and the attribute is tracked here meanwhile, because the console's own lags behind the
 * held calls.
 */
#include "support/held_output.h"

namespace {

constexpr char kWrite = 'W';
constexpr char kAttribute = 'A';
constexpr char kBell = 'B';
constexpr char kDirectVideo = 'V';
constexpr char kErrorLine = 'E';
constexpr char kLog = 'L';
constexpr char kGroupBegin = 'G';
constexpr char kGroupEnd = 'g';

}  // namespace

void HeldOutput::hold() {
  // A second hold must not read the console's attribute again: held changes have not reached it,
  // and attribute_ would fall back to an old value.
  if (holding_) return;
  attribute_ = console_.attribute();
  holding_ = true;
}

void HeldOutput::addField(std::string_view bytes) {
  auto size = static_cast<std::uint32_t>(bytes.size());
  // Lowest byte first, as field reads it: a size of 300 is stored as 0x2C 0x01 0x00 0x00.
  const char length[4] = {static_cast<char>(size), static_cast<char>(size >> 8),
                          static_cast<char>(size >> 16), static_cast<char>(size >> 24)};
  held_.append(length, sizeof length);
  held_.append(bytes);
}

std::string_view HeldOutput::field(std::string_view held, std::size_t* at) {
  std::uint32_t size = 0;
  for (int k = 0; k < 4; ++k) {
    // Going through an unsigned byte keeps a char such as 0xC8 from being sign-extended where char
    // is signed, which would set all the higher bits of the size.
    size |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(held[*at + k])) << (8 * k);
  }
  // A view into held, not a copy: it is good only while that string lives unchanged.
  std::string_view bytes(held.data() + *at + 4, size);
  *at += 4 + size;
  return bytes;
}

void HeldOutput::add(char kind, std::string_view bytes) {
  held_.push_back(kind);
  addField(bytes);
}

void HeldOutput::appendToLog(std::string_view path, std::string_view header,
                             std::string_view bytes) {
  if (!holding_) {
    writeLog_(path, header, bytes);
    return;
  }
  held_.push_back(kLog);
  addField(path);
  addField(header);
  addField(bytes);
}

void HeldOutput::beginGroup(std::string_view name) {
  // Without holding, the group's lines go out at once and can no longer be dropped, so no mark is
  // needed.
  if (holding_) add(kGroupBegin, name);
}

void HeldOutput::endGroup() {
  // The end mark carries an empty field, so that release can read one field after every kind but a
  // log append.
  if (holding_) add(kGroupEnd, {});
}

void HeldOutput::release(const DroppedGroup* dropped) {
  // Cleared before the playback, so that what dropped writes through this object goes straight
  // out, in the place of the group, and is not held again.
  holding_ = false;
  std::string held;
  // The playback reads its own string; calls made from dropped cannot change it under the views.
  held.swap(held_);
  std::size_t at = 0;
  bool inDroppedGroup = false;
  while (at < held.size()) {
    char kind = held[at++];
    if (kind == kLog) {
      std::string_view path = field(held, &at);
      std::string_view header = field(held, &at);
      std::string_view bytes = field(held, &at);
      // The three fields are read even in a dropped group, since at must reach the next kind byte.
      if (!inDroppedGroup) writeLog_(path, header, bytes);
      continue;
    }
    std::string_view bytes = field(held, &at);
    if (kind == kGroupBegin) {
      inDroppedGroup = dropped != nullptr;
      // Called at the begin mark, so the replacement stands where the group's first line would
      // have been.
      if (inDroppedGroup) (*dropped)(bytes);
      continue;
    }
    if (kind == kGroupEnd) {
      inDroppedGroup = false;
      continue;
    }
    if (inDroppedGroup) continue;
    switch (kind) {
      case kWrite: console_.write(bytes); break;
      case kAttribute: console_.setAttribute(static_cast<std::uint8_t>(bytes[0])); break;
      case kBell: console_.bell(); break;
      case kDirectVideo: console_.setDirectVideo(bytes[0] != 0); break;
      case kErrorLine: console_.errorLine(bytes); break;
      default: break;
    }
  }
  // The next block is held in the room this one took.
  if (held_.empty()) {
    // Clearing a string leaves its capacity in place, so the swap hands the grown buffer back to
    // held_.
    held.clear();
    held_.swap(held);
  }
}

std::uint8_t HeldOutput::attribute() const {
  return holding_ ? attribute_ : console_.attribute();
}

void HeldOutput::setAttribute(std::uint8_t attribute) {
  if (!holding_) {
    console_.setAttribute(attribute);
    return;
  }
  // The console takes the held calls in order, so one that keeps its attribute is no call.
  if (attribute == attribute_) return;
  attribute_ = attribute;
  const char value = static_cast<char>(attribute);
  add(kAttribute, std::string_view(&value, 1));
}

void HeldOutput::write(std::string_view bytes) {
  if (holding_) {
    add(kWrite, bytes);
  } else {
    console_.write(bytes);
  }
}

void HeldOutput::bell() {
  if (holding_) {
    add(kBell, {});
  } else {
    console_.bell();
  }
}

void HeldOutput::setDirectVideo(bool direct) {
  if (holding_) {
    const char value = direct ? '\1' : '\0';
    add(kDirectVideo, std::string_view(&value, 1));
  } else {
    console_.setDirectVideo(direct);
  }
}

// What is held goes out at its release, after its records.
void HeldOutput::flush() {
  if (!holding_) console_.flush();
}

void HeldOutput::sendWholeRows() {
  if (!holding_) console_.sendWholeRows();
}

void HeldOutput::errorLine(std::string_view line) {
  if (holding_) {
    add(kErrorLine, line);
  } else {
    console_.errorLine(line);
  }
}
