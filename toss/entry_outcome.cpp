/*
 * Counts why entries were not taken, so that the list's report can name the reasons, and works out
 * the DOS name to suggest for a file with a long one.
 */
#include "toss/entry_outcome.h"

void countNotTaken(KeptListReasons& reasons, NotTaken why, const TossState& state) {
  switch (why) {
    case NotTaken::kNoName: ++reasons.namelessLines; return;
    case NotTaken::kNulInName: ++reasons.nulNames; return;
    case NotTaken::kDirectory: ++reasons.directories; return;
    case NotTaken::kList: ++reasons.lists; return;
    case NotTaken::kLongName:
      ++reasons.longNames;
      // Each long name is counted, but renames are collected up to kRenamesShown and no further.
      if (reasons.renames.size() < KeptListReasons::kRenamesShown) {
        reasons.renames.push_back(
            {state.listedWord.str(), renameTarget(state.entryName.view()).str()});
      }
      return;
    case NotTaken::kNotMoved:
      if (state.context.options.moveDupes == 0) {
        ++reasons.notPurged;
      } else {
        ++reasons.notMoved;
        reasons.dupeDir = state.context.options.dupeDir.str();
      }
      return;
    case NotTaken::kOther: ++reasons.others; return;
  }
  // Reached just for a value outside the enumeration, which still counts.
  ++reasons.others;
}

Text renameTarget(std::string_view entryName) {
  Text target;
  bool dotSeen = false;
  for (char c : entryName) {
    // "A.B.C" becomes "A.BC": the later dot goes, its letters stay.
    if (c == ' ' || (c == '.' && dotSeen)) continue;
    dotSeen = dotSeen || c == '.';
    target.append(c);
  }
  return target;
}
