// RunOptions: every setting of the run. Filled by setOptionDefaults from the built-in
// defaults and the environment, then by the command line; read-only afterwards.
#pragma once

#include <cstdint>

#include "support/pstring.h"

struct RunOptions {
  PString<78> tempDir = {};
  PString<78> dupeDir = {};
  PString<78> altListDir = "-1";  // "-1": no alternate list directory
  PString<36> uploaderName = {};
  std::uint8_t refreshExisting = 0;
  std::uint8_t useCdRomAreas = 0;
  std::uint8_t checkCdLabels = 1;
  std::uint8_t useArchiveDesc = 1;
  std::uint8_t purgeLists = 1;
  std::uint8_t ignoreExtDesc = 0;
  std::uint8_t importMissing = 1;
  std::uint8_t keepColourCodes = 1;
  std::uint8_t loggingOn = 0;
  std::uint8_t keepHighAscii = 1;
  std::uint8_t normalizeCase = 0;
  std::uint8_t moveDupes = 1;
  std::uint8_t defaultFlagF = 0;
  std::uint8_t defaultFlagN = 0;
  std::uint8_t defaultFlagV = 0;
  std::uint8_t writeShortMsg = 1;
  std::uint8_t wrapLongLines = 0;
  std::int16_t singleArea = -1;  // -1: all areas
  std::int16_t swapType = -1;    // -1: -E not given
  bool directVideo = true;       // -Z clears it
  std::uint8_t dryRun = 0;       // -N: the run shows everything and changes nothing on disk
  // MLDLOCKWAIT: how long the run waits for another run to let go of the installation.
  std::uint32_t lockWaitSeconds = 60;
  // MLDARCTIME: how long an archiver may run before it is ended.
  std::uint32_t archiverTimeLimitSeconds = kDefaultArchiverSeconds;

  static constexpr std::uint32_t kDefaultArchiverSeconds = 60;
  static constexpr std::uint32_t kMostArchiverSeconds = 24 * 60 * 60;

  bool hasAltListDir() const { return !(altListDir == "-1"); }
};

