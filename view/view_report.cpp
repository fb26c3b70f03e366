/*
 * Gathers a view's text in the caller's ViewOutput; without a sendText it all stays there.
 */
#include "view/view_report.h"

void ViewReport::add(std::string_view text) {
  out_.text += text;
  // Tested after the append, so blocks can exceed kBlockBytes: 65,000 held plus 1,000 leaves as
  // 66,000.
  if (options_.sendText && out_.text.size() >= kBlockBytes) {
    options_.sendText(out_.text);
    out_.text.clear();
  }
}

void ViewReport::error(std::string_view line, int exitCode) {
  out_.errors.append("mldview: ").append(line).append("\n");
  // The latest error's code replaces earlier ones.
  out_.exitCode = exitCode;
}

ViewOutput& ViewReport::finish() {
  if (options_.sendText && !out_.text.empty()) {
    options_.sendText(out_.text);
    out_.text.clear();
  }
  return out_;
}
