// mldview: shows a Quorvane file base and checks it, and publishes it as lists and a web
// catalogue, never writing the file base.
//
//   mldview [--data DIR] areas | list AREA | index | check
//   mldview [--data DIR] export AREA [-o FILE] | allfiles [--since DATE|DAYS] [--utf8] [-o FILE]
//                        | html DIR | unlisted AREA [-o FILE] | samefiles [AREA]
//   mldview --help | --version
#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/config_file.h"
#include "records/host_config.h"
#include "host/native_host.h"
#include "support/file_io.h"
#include "support/identity.h"
#include "support/text_helpers.h"
#include "support/unix_time.h"
#include "view/catalogue_html.h"
#include "view/catalogue_text.h"
#include "view/file_base_view.h"
#include "view/list_export.h"
#include "view/record_dates.h"
#include "view/replacing_file.h"
#include "view/same_files.h"
#include "view/unlisted_files.h"

namespace {

constexpr std::string_view kUsage =
    "usage: mldview [--data DIR] areas | list AREA | index | check\n"
    "       mldview [--data DIR] export AREA [-o FILE]\n"
    "       mldview [--data DIR] allfiles [--since DATE|DAYS] [--utf8] [-o FILE]\n"
    "       mldview [--data DIR] html DIR\n"
    "       mldview [--data DIR] unlisted AREA [-o FILE] | samefiles [AREA]\n"
    "       mldview --help | --version\n";

// The report's lines, each ending in a line feed, one error line apiece.
void sendErrorLines(Host& host, std::string_view lines) {
  while (!lines.empty()) {
    std::size_t end = lines.find('\n');
    host.console.errorLine(lines.substr(0, end));
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
  }
}

int usage(Host& host) {
  sendErrorLines(host, kUsage);
  return 2;
}

struct Installation {
  std::string dataDir = {};
  std::string bbsName = {};
};

// The data directory: --data, else CONFIG.QV's, found as melditor finds it. CONFIG.QV's
// layout has no field this program knows for the BBS's name, so the catalogues take it from
// MLDBBSNAME, and go without one when it is unset.
bool findInstallation(Host& host, const std::string& given, Installation* out) {
  out->bbsName = host.environment.get("MLDBBSNAME");
  if (!given.empty()) {
    out->dataDir = given;
    if (!endsWithSeparator(out->dataDir)) out->dataDir += separatorFor(out->dataDir);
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
  out->dataDir = config.dataDir.str();
  return true;
}

// The publishing commands' words: one operand, and the options that take a value or none.
struct Words {
  std::vector<std::string> operands = {};
  std::optional<std::string> output = {};
  std::optional<std::string> since = {};
  bool utf8 = false;
};

bool parseWords(const std::vector<std::string>& words, bool allowSince, Words* out) {
  for (std::size_t k = 1; k < words.size(); ++k) {
    const std::string& word = words[k];
    if ((word == "-o" || (allowSince && word == "--since")) && k + 1 < words.size()) {
      (word == "-o" ? out->output : out->since) = words[++k];
    } else if (allowSince && word == "--utf8") {
      out->utf8 = true;
    } else if (!word.empty() && word[0] == '-') {
      return false;
    } else {
      out->operands.push_back(word);
    }
  }
  return true;
}

// Standard output as the commands write it. A write that fails (a full disk, a reader
// gone) is kept: nothing more is sent, and the command ends with exit code 2, as a
// file named with -o that cannot be written does.
struct StandardOutput {
  bool failed = false;

  bool send(std::string_view text) {
    if (!failed && std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) failed = true;
    return !failed;
  }
  static std::string failureLine() {
    return "mldview: cannot write standard output (DOS error " +
           std::to_string(DosError::kDiskWrite) + ")";
  }
  // Whatever is buffered goes out; the command's exit code, or 2 with the line that
  // says standard output could not be written (unless the command's errors say it).
  int finish(Host& host, int exitCode, std::string_view errors = {}) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) failed = true;
    if (!failed) return exitCode;
    if (errors.find(failureLine()) == std::string_view::npos) host.console.errorLine(failureLine());
    return 2;
  }
};

// Standard output that is a terminal gets no control byte: a list holds the uploaders'
// bytes as they are.
bool sendToStandardOutput(StandardOutput& out, std::string_view text, bool terminal,
                          bool utf8Text, bool utf8Terminal) {
  if (!terminal) return out.send(text);
  std::string safe(text);
  for (char& c : safe) {
    auto byte = static_cast<unsigned char>(c);
    bool control = (byte < 0x20 && byte != '\n' && byte != '\r') || byte == 0x7F ||
                   (!utf8Text && !utf8Terminal && byte >= 0x80 && byte < 0xA0);
    if (control) c = '?';
  }
  return out.send(safe);
}

// Whether nothing stands at the path (a separator at its end aside).
bool isMissing(FileSystem& files, std::string path) {
  while (path.size() > 1 && endsWithSeparator(path)) path.pop_back();
  FileFacts facts;
  Status status = files.facts(path, &facts);
  return status.code == DosError::kFileNotFound || status.code == DosError::kPathNotFound;
}

// Runs a command that writes one text, into FILE or to standard output.
int writeText(Host& host, const Words& words, bool utf8Text,
              const std::function<PublishOutcome(TextSink&)>& command) {
  ConsoleOutputOptions console = standardOutputOptions();
  PublishOutcome outcome;
  if (words.output) {
    // The program's own file system: whole blocks are written on a second thread.
    ReplacingFile file(host.files, *words.output, true);
    Status status = file.open();
    if (!status.ok()) {
      host.console.errorLine("mldview: cannot write " + *words.output + " (DOS error " +
                             std::to_string(status.code) + ")");
      return 2;
    }
    TextSink sink(&file);
    outcome = command(sink);
  } else {
    StandardOutput out;
    TextSink sink = TextSink::checked([&](std::string_view text) {
      return sendToStandardOutput(out, text, console.ansi, utf8Text, console.utf8)
                 ? Status::success()
                 : Status::failure(DosError::kDiskWrite, "write", "standard output");
    });
    outcome = command(sink);
    sendErrorLines(host, outcome.errors);
    return out.finish(host, outcome.exitCode, outcome.errors);
  }
  sendErrorLines(host, outcome.errors);
  return outcome.exitCode;
}

// The clock in milliseconds since 1970, as its local date and time count.
// The moment of the run in a record's seconds, as the toss stamps its uploads.
std::int32_t storedSeconds(Host& host, TzCache& cache, const DateTime& when) {
  std::int32_t seconds = 0;
  toUnixTime(when, seconds, cache, host.environment);
  return seconds;
}

int publish(Host& host, const Installation& installation, const std::vector<std::string>& words) {
  const std::string& command = words[0];
  Words parsed;
  if (!parseWords(words, command == "allfiles", &parsed)) return usage(host);
  TzCache cache;
  const DateTime now = localDateTime(host.clock);
  const std::int32_t today = storedSeconds(host, cache, now);
  if (command == "export" && parsed.operands.size() == 1) {
    return writeText(host, parsed, false, [&](TextSink& sink) {
      return exportList(host.files, installation.dataDir, parsed.operands[0], sink, true);
    });
  }
  if (command == "unlisted" && parsed.operands.size() == 1) {
    return writeText(host, parsed, false, [&](TextSink& sink) {
      return listUnlistedFiles(host.files, installation.dataDir, parsed.operands[0], sink);
    });
  }
  if (command == "allfiles" && parsed.operands.empty()) {
    CatalogueOptions options;
    options.bbsName = installation.bbsName;
    options.today = today;
    options.utf8 = parsed.utf8;
    options.readAhead = true;
    if (parsed.since) {
      std::int64_t since = 0;
      // As the toss stamps an upload, but wide: a bound past the records' range keeps none.
      auto stored = [&](const DateTime& when) {
        return wideCountOf(when) + std::int64_t{tzOffsetHours(cache, host.environment)} * 3600;
      };
      if (!parseSince(*parsed.since, now, stored, &since)) {
        host.console.errorLine(
            "mldview: --since takes a date (YYYY-MM-DD, 1901-12-13 to 2038-01-19) or a number "
            "of days, not " + *parsed.since);
        return 2;
      }
      options.since = since;
    }
    return writeText(host, parsed, parsed.utf8, [&](TextSink& sink) {
      return writeTextCatalogue(host.files, installation.dataDir, options, sink);
    });
  }
  if (command == "html" && parsed.operands.size() == 1 && !parsed.output) {
    const std::string& given = parsed.operands[0];
    // An empty name is no directory: taken as a path, it would name the root.
    if (given.empty()) {
      host.console.errorLine("mldview: html takes a directory, not an empty name");
      return 2;
    }
    std::string dir = given;
    if (!endsWithSeparator(dir)) dir += separatorFor(dir);
    if (!host.files.isDirectory(dir)) {
      host.console.errorLine("mldview: " + given + (isMissing(host.files, given)
                                                        ? " does not exist (make the directory first)"
                                                        : " is not a directory"));
      return 2;
    }
    HtmlOptions options;
    options.bbsName = installation.bbsName;
    options.today = today;
    options.writeBehind = true;
    options.readAhead = true;
    PublishOutcome outcome = writeHtmlCatalogue(host.files, installation.dataDir, dir, options);
    sendErrorLines(host, outcome.errors);
    return outcome.exitCode;
  }
  return usage(host);
}

}  // namespace

int main(int argc, char** argv) {
  NativeHost nativeHost(argc, argv);
  Host& host = nativeHost.host();
  std::vector<std::string> words = host.environment.parameters();
  // --help and --version, anywhere on the line, are answered before any installation is
  // looked for (--help when both are there).
  if (std::find(words.begin(), words.end(), "--help") != words.end()) {
    StandardOutput out;
    out.send(kUsage);
    return out.finish(host, 0);
  }
  if (std::find(words.begin(), words.end(), "--version") != words.end()) {
    StandardOutput out;
    out.send(std::string("mldview ") + Identity::kFullVersion + "\n");
    return out.finish(host, 0);
  }
  std::string given;
  if (words.size() >= 2 && words[0] == "--data") {
    given = words[1];
    words.erase(words.begin(), words.begin() + 2);
  }
  if (words.empty()) return usage(host);
  Installation installation;
  if (!findInstallation(host, given, &installation)) return 2;
  const std::string& dir = installation.dataDir;
  if (words[0] == "export" || words[0] == "allfiles" || words[0] == "html" ||
      words[0] == "unlisted") {
    return publish(host, installation, words);
  }
  // Record texts go out as melditor's console sends them; the output leaves as it is made.
  ConsoleOutputOptions console = standardOutputOptions();
  ViewOptions options;
  options.form = TextForm{console.utf8, console.ansi};
  StandardOutput standardOutput;
  options.sendText = [&standardOutput](std::string_view text) { standardOutput.send(text); };
  ViewOutput out;
  if (words[0] == "areas" && words.size() == 1) {
    out = viewAreas(host.files, dir, options);
  } else if (words[0] == "list" && words.size() == 2) {
    out = viewArea(host.files, dir, words[1], options);
  } else if (words[0] == "index" && words.size() == 1) {
    out = viewIndex(host.files, dir, options);
  } else if (words[0] == "check" && words.size() == 1) {
    out = checkFileBase(host.files, dir, options);
  } else if (words[0] == "samefiles" && words.size() <= 2) {
    SameFilesOptions same;
    same.view = options;
    // A progress line only where someone watches: it is written over in place.
    if (console.ansi) {
      same.nowMs = [&host] { return static_cast<std::int64_t>(host.clock.steadyNow().count()); };
      same.showProgress = [&standardOutput](std::string_view line) {
        standardOutput.send("\r" + std::string(line) + "\x1b[K");
        std::fflush(stdout);
      };
    }
    out = findSameFiles(host.files, dir, words.size() == 2 ? words[1] : "", same);
  } else {
    return usage(host);
  }
  sendErrorLines(host, out.errors);
  return standardOutput.finish(host, out.exitCode);
}
