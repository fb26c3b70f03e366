// The fixture of the end-to-end tests: lays out a BBS installation from a sample
// description in a fresh temporary folder, runs the built melditor on it as a child
// process, and reads back what the run left: console rows, store records, logs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "records/ext_desc_record.h"
#include "records/file_index_record.h"
#include "records/file_record.h"
#include "testkit/child_run.h"
#include "testkit/scoped_temp_dir.h"
#include "testkit/sample_tree.h"

class InstallationTest : public ::testing::Test {
 protected:
  InstallationTest();
  ~InstallationTest() override;

  // The description of the sample installation the README's demonstration tosses.
  static std::string sampleDescription();
  // What a whole toss of the sample writes on standard error: nothing where every archiver
  // of its ARCHIVE.DAT is there, the hint for LIST.ARJ's missing ARJ.EXE on Windows.
  static std::string sampleTossHints();

  // The PATH of a run: the system's programs, then the directory of the built programs,
  // where the tests' archiver mldtestarc is found by its name alone (ARCHIVE.DAT's command
  // part holds 78 characters, too few for a whole build path).
  static std::string defaultPath();

  // Lays out the installation (the test fails when the description is wrong). The tree
  // gets TEMP/ and DUPES/ directories, which the run's TEMP and MLDDUPE name.
  void build(const std::string& description);

  // Runs melditor with the parameters, in the tree's root as working directory, with
  // QUORVANE, MLDDRIVES, TEMP, MLDDUPE and PATH (defaultPath()) set; `environment` adds or replaces
  // variables (an empty value removes one).
  // A run still going after timeoutSeconds (0: no limit) is killed, timedOut set.
  ChildRunResult run(const std::vector<std::string>& parameters,
                     const std::map<std::string, std::string>& environment = {},
                     unsigned timeoutSeconds = 0);

  // Runs mldview with the arguments in the tree's root, with QUORVANE and MLDDRIVES set
  // (over any of `environment`, which the child gets besides).
  ChildRunResult runView(const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment = {},
                         unsigned timeoutSeconds = 0);

  // Runs mldfix with the arguments, as runView runs mldview.
  ChildRunResult runFix(const std::vector<std::string>& arguments,
                        const std::map<std::string, std::string>& environment = {},
                        unsigned timeoutSeconds = 0);

  // The console output of a run, not a terminal, so plain text: one host line per screen
  // row (a last row without line end included).
  static std::vector<std::string> rows(const ChildRunResult& result);

  std::filesystem::path path(const std::string& relative) const { return root() / relative; }
  // The rows of an entry-by-entry toss: from the first "File: " row up to the first
  // "Removing: " row of a list.
  static std::vector<std::string> entryRows(const ChildRunResult& result);

  // MELDITOR.LOG's event lines after its header, times masked.
  std::vector<std::string> logEvents() const;

  bool exists(const std::string& relative) const;
  std::string readFile(const std::string& relative) const;
  void writeFile(const std::string& relative, const std::string& bytes) const;

  // The whole records of a store file below the root (a partial trailing record left out).
  std::vector<FileRecord> fileRecords(const std::string& relative) const;
  std::vector<ExtDescRecord> extDescRecords(const std::string& relative) const;
  std::vector<FileIndexRecord> indexRecords(const std::string& relative) const;

  // A log's text with every HH:MM:SS time replaced by "hh:mm:ss" and the header's date
  // line's weekday and date by "<date>", so that runs compare across clocks.
  static std::string maskTimes(const std::string& text);

  const std::filesystem::path& root() const { return root_.path(); }
  const SampleTreeResult& tree() const { return tree_; }

 private:
  ScopedTempDir root_{"mlde2e-"};
  SampleTreeResult tree_ = {};
};
