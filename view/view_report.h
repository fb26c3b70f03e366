// The output of one view as it is made: the viewer's own text, record texts in the
// console's form, error lines and the exit code. With a sendText the standard output
// leaves in blocks, so a long listing is never held whole.
#pragma once

#include <string>
#include <string_view>

#include "view/file_base_view.h"

class ViewReport {
 public:
  static constexpr std::size_t kBlockBytes = 64 * 1024;

  ViewReport(const ViewOptions& options, ViewOutput* out) : options_(options), out_(*out) {}

  // The viewer's own text, as it is.
  void add(std::string_view text);
  // A text from a record, in the console's form.
  std::string shown(std::string_view recordText) const {
    return ::shown(recordText, options_.form);
  }
  TextForm form() const { return options_.form; }
  std::string shownPadded(std::string_view recordText, std::size_t width) const {
    return ::shownPadded(recordText, width, options_.form);
  }
  // "mldview: " and the line on standard error; the view ends with exitCode.
  void error(std::string_view line, int exitCode);
  void setExitCode(int exitCode) { out_.exitCode = exitCode; }
  // Hands over what is left; the last call on a report.
  ViewOutput& finish();

 private:
  const ViewOptions& options_;
  ViewOutput& out_;
};
