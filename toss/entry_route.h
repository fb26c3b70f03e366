// EntryRoute: where the entry in hand goes. The duplicate check settles whether it is new,
// refreshes a record of the area or is passed by as a duplicate; the presence check then
// turns an entry whose file is missing into an offline entry or passes it by. The walk
// branches on the route, and the writer takes its place in the .FB from it.
#pragma once

#include <cstdint>
#include <optional>

class EntryRoute {
 public:
  enum class Kind : std::uint8_t {
    kUnset,          // not routed yet: the duplicate check has not run for the entry
    kAppend,         // a new record at the end of the area's .FB
    kRefresh,        // rewrites the area's own record for the name
    kSkipSameArea,   // the area holds the name and refresh is off
    kSkipDuplicate,  // another area holds the name: the file was moved or purged
    kSkipNotMoved,   // another area holds the name and the move failed: the file stays
    kOffline,        // the file is missing: an offline entry, appended or refreshing
    kSkipMissing,    // the file is missing and offline entries are off
  };

  EntryRoute() = default;

  static EntryRoute append() { return EntryRoute(Kind::kAppend, std::nullopt); }
  static EntryRoute refresh(std::int32_t record) { return EntryRoute(Kind::kRefresh, record); }
  static EntryRoute skipSameArea() { return EntryRoute(Kind::kSkipSameArea, std::nullopt); }
  static EntryRoute skipDuplicate() { return EntryRoute(Kind::kSkipDuplicate, std::nullopt); }
  static EntryRoute skipNotMoved() { return EntryRoute(Kind::kSkipNotMoved, std::nullopt); }
  static EntryRoute skipMissing() { return EntryRoute(Kind::kSkipMissing, std::nullopt); }

  // This route for an entry whose file is missing and becomes an offline entry: an entry
  // on its way to the writer keeps its place, a duplicate stays passed by.
  EntryRoute offline() const {
    if (isDuplicate() || kind_ == Kind::kSkipMissing) return *this;
    return EntryRoute(Kind::kOffline, record_);
  }

  Kind kind() const { return kind_; }
  // The duplicate check passed the entry by: its description is not taken.
  bool isDuplicate() const {
    return kind_ == Kind::kSkipSameArea || kind_ == Kind::kSkipDuplicate ||
           kind_ == Kind::kSkipNotMoved;
  }
  // The index of the area's record to rewrite; none for an entry that appends.
  std::optional<std::int32_t> refreshedRecord() const { return record_; }

  friend bool operator==(const EntryRoute&, const EntryRoute&) = default;

 private:
  EntryRoute(Kind kind, std::optional<std::int32_t> record) : kind_(kind), record_(record) {}

  Kind kind_ = Kind::kUnset;
  std::optional<std::int32_t> record_ = std::nullopt;
};
