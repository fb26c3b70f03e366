/*
 * Drives the environment detection, its versions and texts, and the SHARE test with scripted
 * interrupts instead of a real machine. Machine::answer installs a list of Answer entries as the
 * handler of the FakeProbes; a call that is not in the list fails, which is how a test makes an
 * environment absent. The constants hold one good reply for each detection step, and the tests
 * combine them, leave some out or alter a register to find the limits. Memory bytes and the record
 * of calls live in the same probes object and outlast a change of answers, so a test clears them
 * where they would disturb the next check.
 */
#include "support/environment_detect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "testkit/fake_host.h"

namespace {

// One scripted interrupt: the call it answers (number and AX as passed in) and the
// registers it gives back. Calls that no answer matches cannot be made.
struct Answer {
  std::uint8_t number = 0;
  std::uint16_t ax = 0;
  Registers out = {};
};

// Takes the registers in the order AX, BX, DX, ES, DI; CX cannot be set here, and those left out
// are 0.
Registers regs(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t dx = 0,
               std::uint16_t es = 0, std::uint16_t di = 0) {
  Registers r;
  r.ax = ax;
  r.bx = bx;
  r.dx = dx;
  r.es = es;
  r.di = di;
  return r;
}

// The calls of the ten tests, in table order, each answered so that its test succeeds.
const Answer kDesqView226 = {0x21, 0x2B01, regs(0x0000, 0x021A)};
// TopView gives its version in BX with the major number in the low byte: 0102h is 2.1.
const Answer kTopView = {0x15, 0x1022, regs(0x1022, 0x0102)};
// The DOS version call puts the major number in AL and the minor in AH: 1E14h is 20 and 30, DOS
// 20.30, which is taken as OS/2 2.3.
const Answer kDos2030 = {0x21, 0x3000, regs(0x1E14)};
// AL is the major number and AH the minor: 0A03h is 3.10.
const Answer kWindows310 = {0x2F, 0x1600, regs(0x0A03)};
const Answer kDoubleDos = {0x21, 0xF400, regs(0xF401)};
const Answer kWindowsStandard = {0x2F, 0x4680, regs(0x0000)};
const Answer kTaskSwitcher = {0x2F, 0x4B02, regs(0x0000, 0, 0, 0x1234, 0x0010)};
// The vector comes back in ES:BX, here F000:1005.
const Answer kInt15Vector = {0x21, 0x3515, regs(0x3515, 0x1005, 0, 0xF000)};
// Segment F000h times 16 plus offset 1005h is F1005h; five bytes below it is F1000h, where the
// mark must begin.
const std::uint32_t kMdosPlusAt = 0xF0000 + 0x1005 - 5;
// DX is what identifies this host; AX carries the version with the major number in the high byte,
// so 0102h is 1.2.
const Answer kInt15Host = {0x15, 0x0000, regs(0x0102, 0, 0x0798)};
// AL is 1Eh, which is 30, and AH is 0: DOS 30.0.
const Answer kDos30 = {0x21, 0x3000, regs(0x001E)};
const Answer kDos622 = {0x21, 0x3000, regs(0x1606)};

class Machine : public ::testing::Test {
 protected:
  // Replaces the whole earlier script. The handler keeps its own copy of the list, so a temporary
  // list may be passed.
  void answer(std::vector<Answer> answers) {
    probes.onInterrupt = [answers](std::uint8_t number, Registers& r) {
      for (const Answer& a : answers) {
        // Only the interrupt number and AX are compared, and the first match wins. Other input
        // registers do not matter here; ProbesRunInTableOrderWithTheirInputs checks them from the
        // recorded calls.
        if (a.number == number && a.ax == r.ax) {
          r = a.out;
          return true;
        }
      }
      return false;
    };
  }
  // Writes the five characters of the mark to consecutive linear addresses starting at the given
  // one.
  void placeMdosPlus(std::uint32_t at) {
    const std::string mark = "MDOS+";
    for (std::uint32_t i = 0; i < 5; ++i) probes.memory[at + i] = static_cast<std::uint8_t>(mark[i]);
  }
  std::string summary(EnvironmentKind kind) { return environmentSummaryText(probes, kind).str(); }
  std::string log(EnvironmentKind kind) { return environmentLogText(probes, kind).str(); }

  // GoogleTest builds a new fixture for each test, so no answers, memory or recorded calls carry
  // over between tests.
  FakeProbes probes = {};
};

TEST_F(Machine, ProbesRunInTableOrderWithTheirInputs) {
  // Nothing can be asked, as on a POSIX host: every test fails and the kind is plain DOS.
  EXPECT_EQ(detectEnvironment(probes), EnvironmentKind::kPlainDos);
  // Interrupt number and AX of each call. The DOS version is asked twice, third for OS/2 and last
  // for DOS 30, so a stop at the first failure or a shared answer would change this list.
  const std::vector<std::pair<std::uint8_t, std::uint16_t>> order = {
      {0x21, 0x2B01}, {0x15, 0x1022}, {0x21, 0x3000}, {0x2F, 0x1600}, {0x21, 0xF400},
      {0x2F, 0x4680}, {0x2F, 0x4B02}, {0x21, 0x3515}, {0x15, 0x0000}, {0x21, 0x3000}};
  // An assertion that ends the test, because the loop below indexes both lists by the same number.
  ASSERT_EQ(probes.calls.size(), order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    EXPECT_EQ(probes.calls[i].first, order[i].first) << i;
    EXPECT_EQ(probes.calls[i].second.ax, order[i].second) << i;
  }
  const Registers& desq = probes.calls[0].second;
  EXPECT_EQ(desq.cx, 0x4445);
  EXPECT_EQ(desq.dx, 0x5351);
  // BX must go in as 0: a BX of 0 on return means no TopView, so a handler that leaves the
  // register alone is not mistaken for one. The zeros in ES and DI below serve the task switcher
  // test in the same way.
  EXPECT_EQ(probes.calls[1].second.bx, 0);
  const Registers& taskSwitch = probes.calls[6].second;
  EXPECT_EQ(taskSwitch.bx, 0);
  EXPECT_EQ(taskSwitch.es, 0);
  EXPECT_EQ(taskSwitch.di, 0);
  EXPECT_EQ(environmentVersion(probes, EnvironmentKind::kPlainDos), 0);
}

TEST_F(Machine, EachTestWinsOverEveryLaterOne) {
  std::vector<Answer> all = {kDesqView226, kTopView,         kDos2030,      kWindows310,
                             kDoubleDos,   kWindowsStandard, kTaskSwitcher, kInt15Vector,
                             kInt15Host};
  placeMdosPlus(kMdosPlusAt);
  const EnvironmentKind expected[] = {
      EnvironmentKind::kDesqView,        EnvironmentKind::kTopView,
      EnvironmentKind::kOs2,             EnvironmentKind::kWindowsEnhanced,
      EnvironmentKind::kDoubleDos,       EnvironmentKind::kWindowsStandard,
      EnvironmentKind::kTaskSwitcher,    EnvironmentKind::kMdosPlus,
      EnvironmentKind::kInt15Host,       EnvironmentKind::kDosVersion30};
  // Each round drops one more answer from the front, so the first test still answered must decide.
  // In the last round the list is used up and only kDos30 is left, which selects the tenth kind.
  for (std::size_t first = 0; first < 10; ++first) {
    std::vector<Answer> answers;
    // The mark stays in memory throughout, but once kInt15Vector is dropped the vector call fails
    // and the mark no longer counts.
    for (std::size_t i = first; i < all.size(); ++i) answers.push_back(all[i]);
    // Tests 3 and 10 share the DOS version call: past test 3 it reports 30.
    if (first >= 3) answers.push_back(kDos30);
    answer(answers);
    EXPECT_EQ(detectEnvironment(probes), expected[first]) << "first answering test " << first + 1;
  }
}

TEST_F(Machine, OldDesqViewFallsToTopView) {
  // 0219h is version 2.25, one step below the 2.26 (021Ah) that is accepted, so detection goes on
  // to the next test.
  answer({{0x21, 0x2B01, regs(0x0000, 0x0219)}, kTopView});
  EXPECT_EQ(detectEnvironment(probes), EnvironmentKind::kTopView);
  answer({kDesqView226, kTopView});
  EXPECT_EQ(detectEnvironment(probes), EnvironmentKind::kDesqView);
  // AL = FFh is the plain DOS answer to the call, whatever BX holds.
  answer({{0x21, 0x2B01, regs(0x00FF, 0x0300)}});
  EXPECT_EQ(detectEnvironment(probes), EnvironmentKind::kPlainDos);
}

TEST_F(Machine, WindowsEnhancedOnlyForRealVersionNumbers) {
  // These AL values do not count as a version even with 0Ah in AH. DoubleDOS is answered as well,
  // to show that detection goes on to the later tests.
  for (std::uint16_t al : std::initializer_list<std::uint16_t>{0x00, 0x01, 0x80, 0xFF}) {
    answer({{0x2F, 0x1600, regs(static_cast<std::uint16_t>(0x0A00 | al))}, kDoubleDos});
    EXPECT_EQ(detectEnvironment(probes), EnvironmentKind::kDoubleDos) << al;
  }
  // A minor number of 0 is no obstacle: AL 4 alone is enough.
  answer({{0x2F, 0x1600, regs(0x0004)}});
  EXPECT_EQ(detectEnvironment(probes), EnvironmentKind::kWindowsEnhanced);
}

struct SingleCase {
  // Also the source of the generated test name, so two cases must still differ once everything but
  // letters and digits is removed.
  const char* name;
  Answer answer;
  EnvironmentKind kind;
};

// Machine already derives from ::testing::Test, so only the parameter interface is added; a second
// Test base would clash.
class SingleAnswer : public Machine, public ::testing::WithParamInterface<SingleCase> {};

TEST_P(SingleAnswer, SelectsItsKindOrNone) {
  answer({GetParam().answer});
  EXPECT_EQ(detectEnvironment(probes), GetParam().kind) << GetParam().name;
}

// The cases sit on both sides of each condition. DoubleDOS takes AL 2 but neither 0 nor 3; the
// task switcher needs AX 0 and an ES:DI that is not zero, where DI alone is enough; the INT 15h
// host goes by DX, even when AX is 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SingleAnswer,
    ::testing::Values(
        SingleCase{"TopView BX 0", {0x15, 0x1022, regs(0x1022, 0)}, EnvironmentKind::kPlainDos},
        SingleCase{"DOS 20.00", {0x21, 0x3000, regs(0x0014)}, EnvironmentKind::kOs2},
        SingleCase{"DOS 10.10", {0x21, 0x3000, regs(0x0A0A)}, EnvironmentKind::kPlainDos},
        SingleCase{"DoubleDOS AL 2", {0x21, 0xF400, regs(0xF402)}, EnvironmentKind::kDoubleDos},
        SingleCase{"DoubleDOS AL 0", {0x21, 0xF400, regs(0xF400)}, EnvironmentKind::kPlainDos},
        SingleCase{"DoubleDOS AL 3", {0x21, 0xF400, regs(0x0003)}, EnvironmentKind::kPlainDos},
        SingleCase{"WinStd AX kept", {0x2F, 0x4680, regs(0x4680)}, EnvironmentKind::kPlainDos},
        SingleCase{"Switcher ES:DI zero", {0x2F, 0x4B02, regs(0x0000, 0, 0, 0, 0)},
                   EnvironmentKind::kPlainDos},
        SingleCase{"Switcher AX set", {0x2F, 0x4B02, regs(0x4B02, 0, 0, 0x1234, 0)},
                   EnvironmentKind::kPlainDos},
        SingleCase{"Switcher DI only", {0x2F, 0x4B02, regs(0x0000, 0, 0, 0, 0x0100)},
                   EnvironmentKind::kTaskSwitcher},
        SingleCase{"Int15 DX other", {0x15, 0x0000, regs(0x0102, 0, 0x0799)},
                   EnvironmentKind::kPlainDos},
        SingleCase{"Int15 DX 0798", {0x15, 0x0000, regs(0x0000, 0, 0x0798)},
                   EnvironmentKind::kInt15Host},
        SingleCase{"DOS 30", kDos30, EnvironmentKind::kDosVersion30},
        SingleCase{"DOS 6.22", kDos622, EnvironmentKind::kPlainDos}),
    [](const ::testing::TestParamInfo<SingleCase>& caseInfo) {
      // GoogleTest does not accept spaces or punctuation in a test name, so "DOS 6.22" becomes
      // "DOS622".
      std::string name;
      for (const char* c = caseInfo.param.name; *c != '\0'; ++c) {
        if ((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9')) {
          name += *c;
        }
      }
      return name;
    });

TEST_F(Machine, MdosPlusReadsFiveBytesBelowTheInt15Entry) {
  answer({kInt15Vector});
  EXPECT_EQ(detectEnvironment(probes), EnvironmentKind::kPlainDos);  // nothing readable there
  placeMdosPlus(kMdosPlusAt + 1);  // one byte off
  EXPECT_EQ(detectEnvironment(probes), EnvironmentKind::kPlainDos);
  // The shifted mark would otherwise leave its last byte behind at F1005h.
  probes.memory.clear();
  placeMdosPlus(kMdosPlusAt);
  EXPECT_EQ(detectEnvironment(probes), EnvironmentKind::kMdosPlus);
  // A difference in the fifth byte alone is enough to refuse the mark, so the whole of it is
  // compared.
  probes.memory[kMdosPlusAt + 4] = '-';
  EXPECT_EQ(detectEnvironment(probes), EnvironmentKind::kPlainDos);
  // An entry point below linear address 5 has no five bytes before it.
  answer({{0x21, 0x3515, regs(0x3515, 0x0003, 0, 0x0000)}});
  EXPECT_EQ(detectEnvironment(probes), EnvironmentKind::kPlainDos);
}

TEST_F(Machine, VersionsByKind) {
  answer({kDesqView226, kTopView, kDos2030, kWindows310, kInt15Host});
  // Each source has its own byte order, and the result puts the major number high: BX 021Ah is
  // kept as it is, while the Windows AX 0A03h is swapped to 030Ah.
  EXPECT_EQ(environmentVersion(probes, EnvironmentKind::kDesqView), 0x021A);
  EXPECT_EQ(environmentVersion(probes, EnvironmentKind::kWindowsEnhanced), 0x030A);
  // DOS 20.30 becomes 2.3: both numbers are divided by ten.
  EXPECT_EQ(environmentVersion(probes, EnvironmentKind::kOs2), 0x0203);
  EXPECT_EQ(environmentVersion(probes, EnvironmentKind::kTopView), 0x0201);
  EXPECT_EQ(environmentVersion(probes, EnvironmentKind::kInt15Host), 0x0102);
  // These kinds have no version of their own. Plain DOS gives 0 even though the DOS version call
  // is answered here.
  for (EnvironmentKind kind :
       {EnvironmentKind::kPlainDos, EnvironmentKind::kDoubleDos,
        EnvironmentKind::kWindowsStandard, EnvironmentKind::kTaskSwitcher,
        EnvironmentKind::kMdosPlus, EnvironmentKind::kDosVersion30}) {
    EXPECT_EQ(environmentVersion(probes, kind), 0) << static_cast<int>(kind);
  }
  answer({{0x21, 0x3000, regs(0x0014)}});
  EXPECT_EQ(environmentVersion(probes, EnvironmentKind::kOs2), 0x0200);
  // Both values have 1 in BL, and the minor number in BH (0 or 10) makes no difference: no version
  // is reported.
  for (std::uint16_t bx : std::initializer_list<std::uint16_t>{0x0001, 0x0A01}) {
    answer({{0x15, 0x1022, regs(0x1022, bx)}});
    EXPECT_EQ(environmentVersion(probes, EnvironmentKind::kTopView), 0) << bx;
  }
  // Read afresh: a probe that can no longer be made gives 0.
  answer({});
  EXPECT_EQ(environmentVersion(probes, EnvironmentKind::kDesqView), 0);
}

TEST_F(Machine, TextsOfTheSpecifiedKinds) {
  answer({kDesqView226, kDos2030, kWindows310});
  // The bytes are printed in decimal, so 021Ah reads 2.26.
  EXPECT_EQ(summary(EnvironmentKind::kDesqView), "DESQ v2.26");
  EXPECT_EQ(log(EnvironmentKind::kDesqView), "DESQ (2.2");  // cut to nine
  EXPECT_EQ(summary(EnvironmentKind::kOs2), "OS/2 v2.3");
  EXPECT_EQ(log(EnvironmentKind::kOs2), "OS/2 (2.3");
  EXPECT_EQ(summary(EnvironmentKind::kWindowsEnhanced), "WINDOWS v3.10");
  EXPECT_EQ(log(EnvironmentKind::kWindowsEnhanced), "WIN (3.10");
  answer({kDos622});
  EXPECT_EQ(summary(EnvironmentKind::kPlainDos), "DOS v6.22");
  EXPECT_EQ(log(EnvironmentKind::kPlainDos), "DOS (6.22");
  answer({{0x21, 0x3000, regs(0x0005)}});
  // A minor number below ten is not padded: 5.0 and not 5.00.
  EXPECT_EQ(summary(EnvironmentKind::kPlainDos), "DOS v5.0");
  EXPECT_EQ(log(EnvironmentKind::kPlainDos), "DOS (5.0");
}

TEST_F(Machine, PlainDosOnAHostWithoutDosNamesTheHost) {
  // With no answers installed the DOS version call fails, and the name and version come from
  // probes.system, here as the FakeProbes sets it up.
  EXPECT_EQ(summary(EnvironmentKind::kPlainDos), "Linux v6.1");
  EXPECT_EQ(log(EnvironmentKind::kPlainDos), "LNX (6.1");
  // The long name goes to the summary and the short one to the log, followed by the major and
  // minor numbers. "DFLY (6.12" has ten characters, so the log text loses its last digit.
  probes.system = {"DragonFlyBSD", "DFLY", 6, 12};
  EXPECT_EQ(summary(EnvironmentKind::kPlainDos), "DragonFlyBSD v");  // cut to fourteen
  EXPECT_EQ(log(EnvironmentKind::kPlainDos), "DFLY (6.1");
}

TEST_F(Machine, TextsOfTheOtherKinds) {
  answer({kTopView, kInt15Host, kDos30});
  EXPECT_EQ(summary(EnvironmentKind::kTopView), "TopView v2.1");
  EXPECT_EQ(log(EnvironmentKind::kTopView), "TOPV (2.1");
  // A kind without a version still prints one, as 0.0.
  EXPECT_EQ(summary(EnvironmentKind::kDoubleDos), "DoubleDOS v0.0");
  EXPECT_EQ(log(EnvironmentKind::kDoubleDos), "DDOS (0.0");
  EXPECT_EQ(summary(EnvironmentKind::kWindowsStandard), "WIN-STD v0.0");
  EXPECT_EQ(log(EnvironmentKind::kWindowsStandard), "WINS (0.0");
  EXPECT_EQ(summary(EnvironmentKind::kTaskSwitcher), "TaskSw v0.0");
  EXPECT_EQ(log(EnvironmentKind::kTaskSwitcher), "TSW (0.0");
  EXPECT_EQ(summary(EnvironmentKind::kMdosPlus), "MDOS+ v0.0");
  EXPECT_EQ(log(EnvironmentKind::kMdosPlus), "MDOS (0.0");
  EXPECT_EQ(summary(EnvironmentKind::kInt15Host), "INT15 v1.2");
  EXPECT_EQ(log(EnvironmentKind::kInt15Host), "I15 (1.2");
  // The text shows 30.0, although environmentVersion gives 0 for this kind.
  EXPECT_EQ(summary(EnvironmentKind::kDosVersion30), "DOS v30.0");
  EXPECT_EQ(log(EnvironmentKind::kDosVersion30), "DOS (30.0");
}

TEST_F(Machine, TextsStayWithinTheirCapacities) {
  // Largest versions everywhere: every text is cut, none overruns.
  answer({{0x21, 0x2B01, regs(0x0000, 0xFFFF)}, {0x15, 0x1022, regs(0, 0xFFFF)},
          {0x21, 0x3000, regs(0xFFFF)}, {0x2F, 0x1600, regs(0xFFFF)},
          {0x15, 0x0000, regs(0xFFFF, 0, 0x0798)}});
  // Runs through the numeric values of EnvironmentKind, 0 to 10, so a kind added later needs a
  // higher limit here.
  for (int k = 0; k <= 10; ++k) {
    auto kind = static_cast<EnvironmentKind>(k);
    EXPECT_LE(environmentSummaryText(probes, kind).size(), 14u) << k;
    EXPECT_LE(environmentLogText(probes, kind).size(), 9u) << k;
    EXPECT_FALSE(environmentLogText(probes, kind).empty()) << k;
  }
  // "WINDOWS v255.255" has 16 characters and loses the last two.
  EXPECT_EQ(summary(EnvironmentKind::kWindowsEnhanced), "WINDOWS v255.2");
}

TEST_F(Machine, ShareNeedsDos3AndTheMultiplexAnswer) {
  EXPECT_FALSE(shareLoaded(probes));  // DOS cannot be asked
  // SHARE would answer yes here, but AL 2 makes this DOS 2.30, which is too old for the question
  // to be asked.
  answer({{0x21, 0x3000, regs(0x1E02)}, {0x2F, 0x1000, regs(0x00FF)}});
  probes.calls.clear();
  EXPECT_FALSE(shareLoaded(probes));  // DOS 2.30
  // A single call shows that the version check ended the test before the multiplex interrupt was
  // tried.
  ASSERT_EQ(probes.calls.size(), 1u);
  EXPECT_EQ(probes.calls[0].first, 0x21);
  // The same minor number with major 3 passes the version check, and FFh in AL then means that
  // SHARE is loaded.
  answer({{0x21, 0x3000, regs(0x1E03)}, {0x2F, 0x1000, regs(0x00FF)}});
  EXPECT_TRUE(shareLoaded(probes));
  // The call succeeds, but AL 0 says that SHARE is not there.
  answer({kDos622, {0x2F, 0x1000, regs(0x0000)}});
  EXPECT_FALSE(shareLoaded(probes));
  answer({kDos622});
  EXPECT_FALSE(shareLoaded(probes));  // the multiplex call cannot be made
}

}  // namespace
