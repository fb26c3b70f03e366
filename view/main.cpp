// mldview: shows a Quorvane file base and checks it, never writing anything.
//
//   mldview [--data DIR] areas | list AREA | index | check
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "host/console_posix.h"
#include "run/config_file.h"
#include "records/host_config.h"
#include "host/host_posix.h"
#include "support/file_io.h"
#include "support/text_helpers.h"
#include "view/file_base_view.h"

namespace {

int usage(Host& host) {
  host.console.errorLine("usage: mldview [--data DIR] areas | list AREA | index | check");
  return 2;
}

// The report's lines, each ending in a line feed, one error line apiece.
void sendErrorLines(Host& host, std::string_view lines) {
  while (!lines.empty()) {
    std::size_t end = lines.find('\n');
    host.console.errorLine(lines.substr(0, end));
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
  }
}

// The data directory: --data, else CONFIG.QV's, found as melditor finds it.
bool dataDirectory(Host& host, const std::string& given, std::string* dir) {
  if (!given.empty()) {
    *dir = given;
    if (!endsWithSeparator(*dir)) *dir += separatorFor(*dir);
    return true;
  }
  ConfigLocation location = findHostConfig(host);
  if (!location.present) {
    host.console.errorLine("mldview: cannot locate CONFIG.QV (set QUORVANE, or give --data DIR)");
    return false;
  }
  HostConfig config;
  Status status = readHostConfig(host.files, location.path, &config);
  if (!status.ok()) {
    host.console.errorLine("mldview: cannot read CONFIG.QV (" + status.operation +
                           "): " + location.path.str());
    return false;
  }
  *dir = config.dataDir.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  PosixHost posixHost(argc, argv);
  Host& host = posixHost.host();
  std::vector<std::string> words = host.environment.parameters();
  std::string given;
  if (words.size() >= 2 && words[0] == "--data") {
    given = words[1];
    words.erase(words.begin(), words.begin() + 2);
  }
  if (words.empty()) return usage(host);
  std::string dir;
  if (!dataDirectory(host, given, &dir)) return 2;
  // Record texts go out as melditor's console sends them; the output leaves as it is made.
  ConsoleOutputOptions console = standardOutputOptions();
  ViewOptions options;
  options.form = TextForm{console.utf8, console.ansi};
  options.sendText = [](std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); };
  ViewOutput out;
  if (words[0] == "areas" && words.size() == 1) {
    out = viewAreas(host.files, dir, options);
  } else if (words[0] == "list" && words.size() == 2) {
    out = viewArea(host.files, dir, words[1], options);
  } else if (words[0] == "index" && words.size() == 1) {
    out = viewIndex(host.files, dir, options);
  } else if (words[0] == "check" && words.size() == 1) {
    out = checkFileBase(host.files, dir, options);
  } else {
    return usage(host);
  }
  std::fflush(stdout);
  sendErrorLines(host, out.errors);
  return out.exitCode;
}
