#include "host/cmd_quoting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct QuotingCase {
  const char* argument;
  const char* quoted;
};

// The C run-time reads each of these back as the argument itself.
TEST(RuntimeQuoting, EveryArgumentComesBackWhole) {
  for (const QuotingCase& c : {QuotingCase{"PLAIN.ZIP", "PLAIN.ZIP"},
                               QuotingCase{"", "\"\""},
                               QuotingCase{"A B.ZIP", "\"A B.ZIP\""},
                               QuotingCase{"say \"hi\"", "\"say \\\"hi\\\"\""},
                               QuotingCase{"C:\\A B\\", "\"C:\\A B\\\\\""},
                               QuotingCase{"C:\\DIR\\X.ZIP", "C:\\DIR\\X.ZIP"},
                               QuotingCase{"a\\\\\"b", "\"a\\\\\\\\\\\"b\""}}) {
    EXPECT_EQ(quotedForRuntime(c.argument), c.quoted) << c.argument;
  }
}

// Words a POSIX shell's single quotes left as cmd.exe hands them over, and words that are
// none: a quote inside a value, a word that is no option.
TEST(SingleQuotedOption, TheOptionAWordInAPosixShellsQuotesStandsFor) {
  struct Case {
    const char* word;
    const char* option;  // nullptr: none
  };
  for (const Case& c : {Case{"'-BUTIL'", "-BUTIL"},
                        Case{"'/bgames'", "/bgames"},
                        Case{"'-B\"UTIL\"'", "-B\"UTIL\""},
                        Case{"'-N'", "-N"},
                        Case{"'-N", "-N"},
                        Case{"-B'UTIL'", "-BUTIL"},
                        Case{"-U'Night_Owl'", "-UNight_Owl"},
                        Case{"-B''", "-B"},
                        Case{"-BUTIL", nullptr},
                        Case{"-MO'Neil", nullptr},
                        Case{"-UChris'", nullptr},
                        Case{"'-'", nullptr},
                        Case{"'UTIL'", nullptr},
                        Case{"-N", nullptr}}) {
    std::optional<std::string> option = optionInSingleQuotes(c.word);
    if (c.option == nullptr) {
      EXPECT_FALSE(option) << c.word;
    } else {
      EXPECT_EQ(option.value_or("(none)"), c.option) << c.word;
    }
  }
}

TEST(CommandProcessorTail, RunsTheCommandWithoutAutoRunAndWithOnlyTheOuterQuotesRemoved) {
  EXPECT_EQ(commandProcessorTail(" /c PKUNZIP X.ZIP> nul"), " /d /s /c \"PKUNZIP X.ZIP> nul\"");
  EXPECT_EQ(commandProcessorTail(" /C \"C:\\A B\\ARJ.EXE\" e"),
            " /d /s /c \"\"C:\\A B\\ARJ.EXE\" e\"");
  EXPECT_EQ(commandProcessorTail(" /k echo"), " /k echo");
  EXPECT_EQ(commandProcessorTail(""), "");
}

// A path reaches the command only as a quoted variable, so none of cmd.exe's characters
// in a list entry's name (A&B.ZIP, A^B.ZIP, %PATH%.ZIP) is ever in the command line.
TEST(CommandProcessorTail, PathsAreQuotedVariables) {
  EXPECT_EQ(variableReference("MELDITOR_PATH1"), "\"%MELDITOR_PATH1%\"");
}

}  // namespace
