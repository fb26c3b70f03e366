// mldview: shows a Quorvane file base and checks it, never writing anything.
//
//   mldview [--data DIR] areas | list AREA | index | check
#include <array>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "records/config_file.h"
#include "records/host_config.h"
#include "host/native_host.h"
#include "support/file_io.h"
#include "support/text_helpers.h"
#include "view/file_base_view.h"

namespace {

int usage() {
  std::cerr << "usage: mldview [--data DIR] areas | list AREA | index | check\n";
  return 2;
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
    std::cerr << "mldview: cannot locate CONFIG.QV (set QUORVANE, or give --data DIR)\n";
    return false;
  }
  HostConfig config;
  Status status = readHostConfig(host.files, location.path, &config);
  if (!status.ok()) {
    std::cerr << "mldview: cannot read CONFIG.QV (" << status.operation << "): "
              << location.path.str() << "\n";
    return false;
  }
  *dir = config.dataDir.str();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  std::string given;
  if (words.size() >= 2 && words[0] == "--data") {
    given = words[1];
    words.erase(words.begin(), words.begin() + 2);
  }
  if (words.empty()) return usage();
  NativeHost nativeHost(1, argv);
  Host& host = nativeHost.host();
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
    return usage();
  }
  std::fflush(stdout);
  std::fwrite(out.errors.data(), 1, out.errors.size(), stderr);
  return out.exitCode;
}
