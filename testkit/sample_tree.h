// Builds a small Quorvane BBS installation on disk from a short readable description,
// for the tests, the benchmark and the README's demonstration. The description is line
// based; '#' starts a comment:
//
//   config data=DATA/ logs=LOGS/ swap=0 points=2,10,3   the CONFIG.QV fields
//   drive C                  store directories in DOS form on drive C (the tree's root)
//   shortmsg                 an empty SHORTMSG.DAT in the data directory
//   area UTIL "Utilities" dir=FILES/UTIL/ [base=UTIL] [basedir=DATA/] [cdrom] [label=X]
//   file NAME SIZE           a file of SIZE bytes in the last area's directory
//   file NAME "text"         a file holding that text; [readonly] [date=1996-06-07T12:00:00]
//   list FILES.BBS [eol=E]   the lines up to "endlist" form a list in the area's directory
//                            (\xHH escapes), each ended with CR LF, or E: lf, cr, or none
//                            (joined as they are: escapes give any mix of line ends)
//   genlist FILES.BBS N P    a list of N entries named P00001.ZIP ..., their files made too
//                            (generatedListName below gives the names)
//   index NAME AREA          a FILES.IDX record (the header comes first, see indexsorted)
//   indexsorted N            the header's sortedCount (default 1)
//   genindex N               N generated sorted names (I0000001.ZIP ...) in area 0 ...
//   archiver EXT [inactive] : COMMAND   an ARCHIVE.DAT record; the rest of the line after
//                            " : " is its command text as it stands ("" for EXT: none)
//   noarchivedat             no ARCHIVE.DAT (one is written otherwise, maybe empty)
//   archive NAME zip|arj|arc|lha|7z [password=X] [names=encrypted] [packing=M]   a real
//                            archive in the last area's directory, made by that Debian
//                            program (zip, arj and 7z take a password; 7z encrypts its
//                            names and packs with method M, such as Deflate64) from the
//                            members up to "endarchive";
//   archive NAME rawzip|zoo|rar|rawarc   one written byte by byte, members stored (ZIP:
//                            of their method), ARC names in the case given:
//     member NAME [noeol] [eol=lf|cr] [method=shrink|N] [wrongcrc]   the lines up to
//                            "endmember" joined with CR LF or the line end given (\xHH
//                            escapes; noeol: none after the last line); method: rawzip,
//                            rawarc, rawarj and rar (1 to 5: packed, yet the bytes stored); wrongcrc: a CRC
//                            that does not match the bytes (a Debian program's archive
//                            stores its members and one bit of the member is turned over);
//                            rename=NAME: 7z renames the member once it is written (two
//                            members of one name)
//     link NAME TARGET       a symbolic link stored as a link (zip only)
//     dir NAME               a directory entry, ahead of the members inside it (zip, lha,
//                            7z, rawzip, rar; zoo keeps only the members' paths)
//
// Directories are relative to the tree's root and end in '/'.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

struct SampleTreeResult {
  bool ok = false;
  std::string error = {};      // the line and what is wrong with it
  std::string quorvane = {};   // the value for QUORVANE (the host data directory)
  std::string mlddrives = {};  // the value for MLDDRIVES when "drive" was given
};

// The name of entry number (from 1) of a genlist with that prefix (letters, up to three
// used): P00001.ZIP to P99999.ZIP and P00000.ZIP for 100,000; past that the prefix's first
// two letters and six digits (NE100001.ZIP), so that up to 999,999 names differ.
std::string generatedListName(std::string_view prefix, std::size_t number);

SampleTreeResult buildSampleTree(const std::string& description, const std::filesystem::path& root);
